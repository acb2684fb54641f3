#include "app/diagram/HistorySnapshots.h"

#include "app/core/ApplicationGlobals.h"
#include "app/core/CanvasSurface.h"
#include "app/core/EditState.h"
#include "app/core/Processing.h"
#include "app/core/RecordAccess.h"
#include "app/core/Utilities.h"
#include "app/diagram/BoxList.h"
#include "app/diagram/FileInterface.h"
#include "app/diagram/FontAndColor.h"
#include "app/diagram/PadDraw.h"
#include "app/diagram/PadUtilities.h"
#include "app/diagram/SearchEngine.h"
#include "platform/filesystem/FileReplace.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/richtext/RichTextBox.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace vellumora {

namespace {

namespace fs = platform::filesystem;

// One file of a snapshot: its part and what writes it.
struct SnapshotPart {
    FilePart part;
    std::function<void()> write;
};

// The files of a step's snapshot: the document header (part 0), the canvas list ("ci"), and the
// open canvases that the step and the step before it change (every open one when either is -1),
// which the record lists.
std::vector<SnapshotPart> SnapshotParts(HistoryRecord& record)
{
    record.canvases.clear();
    std::vector<SnapshotPart> parts = {{0, [] { PadDocumentWrite(false, false); }}, {"ci", HistoryCanvasInfoWrite}};
    const bool every = record.canvas < 0 || record.previousCanvas < 0;
    if (!every && record.canvas <= 0 && record.previousCanvas <= 0)
        return parts;
    for (std::size_t i = 1; i < B.size(); ++i) {
        const auto canvas = static_cast<std::int16_t>(i);
        if (B[i].header.state != CanvasState::Open)
            continue;
        if (!every && canvas != record.canvas && canvas != record.previousCanvas)
            continue;
        parts.push_back({canvas, [canvas] { BoxListWrite(canvas, -1, true, true, true, true); }});
        record.canvases.push_back(canvas);
    }
    return parts;
}

// Writes the files beside the ring, in the order of the parts; a file that cannot be written
// leaves none of them behind.
std::vector<QString> SnapshotWrite(const std::vector<SnapshotPart>& parts)
{
    std::vector<QString> written;
    try {
        for (const SnapshotPart& part : parts) {
            written.push_back(TemporaryFileName(QStringLiteral("staged"), part.part, QStringLiteral("history")));
            PadFileCreate(written.back());
            try {
                part.write();
                PadFileFinish();
            } catch (...) {
                PadFileAbandon();
                throw;
            }
        }
    } catch (...) {
        for (const QString& path : written)
            TemporaryFileDelete(path);
        throw;
    }
    return written;
}

// A snapshot written beside the ring, not yet a step of it: a step enters the ring only once its
// files are whole, and the steps it would displace stay until then.
struct StagedSnapshot {
    HistoryRecord record;
    std::vector<SnapshotPart> parts;
    std::vector<QString> files;
};

StagedSnapshot SnapshotStage(const QString& caption, std::int16_t canvas)
{
    StagedSnapshot staged;
    staged.record.caption = MenuCaptionClean(caption);
    staged.record.canvas = canvas;
    staged.record.editMode = ApplicationGlobals.EditModeFlag;
    if (History.HistoryIndex >= 0)
        staged.record.previousCanvas = HistorySlotOf(History.HistoryIndex).canvas;
    staged.parts = SnapshotParts(staged.record);
    staged.files = SnapshotWrite(staged.parts);
    return staged;
}

void SnapshotDrop(const StagedSnapshot& staged)
{
    for (const QString& path : staged.files)
        TemporaryFileDelete(path);
}

// Makes the staged snapshot the newest step: the steps to redo are discarded and the slot it
// takes is emptied of the step it held.
void SnapshotCommit(const StagedSnapshot& staged)
{
    const HistoryState before = History;
    HistoryRecord record = staged.record;
    History.HistoryIndex = History.HistoryIndex < 0 ? 1 : History.HistoryIndex + 1;
    record.sequence = History.HistoryIndex;

    // The redo steps beyond this point are discarded.
    for (HistoryRecord& slot : History.HistoryList)
        if (slot.sequence > History.HistoryIndex)
            slot.sequence = -1;

    const std::int16_t slot = HistorySlotNumber(History.HistoryIndex);
    TemporaryFileDelete(slot, QStringLiteral("*"), QStringLiteral("history"));
    HistorySlotOf(History.HistoryIndex) = record;
    try {
        for (std::size_t i = 0; i < staged.files.size(); ++i)
            fs::RenameWorkFile(staged.files[i], HistoryFileName(slot, staged.parts[i].part));
        // The staged names are free again.
        SnapshotDrop(staged);
    } catch (...) {
        // A snapshot that is not whole must never be restored: an undo would empty the canvases
        // whose files are missing.
        TemporaryFileDelete(slot, QStringLiteral("*"), QStringLiteral("history"));
        SnapshotDrop(staged);
        History = before;
        History.HistoryList[static_cast<std::size_t>(slot)] = History.Empty;
        throw;
    }
}

// The document's font, colour and settings: what its header holds.
struct DocumentLook {
    QString fontName;
    QString fontSize;
    QString colorName;
    QString settings;

    friend bool operator==(const DocumentLook&, const DocumentLook&) = default;

    static DocumentLook Take()
    {
        return {ApplicationGlobals.DocumentFontName, ApplicationGlobals.DocumentFontSize,
                ApplicationGlobals.DocumentColorName, DocumentSettingsText(true, QString())};
    }
    // Puts the look back, the status bar's font panel with it.
    void Restore() const
    {
        ApplicationGlobals.DocumentFontName = fontName;
        ApplicationGlobals.DocumentFontSize = fontSize;
        ApplicationGlobals.DocumentColorName = colorName;
        FontAndSizeShow();
        DocumentSettingsText(false, settings);
    }
};

// One canvas as an edit found it: its header and window, and its lists when the step names it.
struct CanvasKept {
    CanvasHeader header;
    bool visible = false;
    bool autoRedraw = false;
    bool lists = false;
    std::vector<BoxRecord> boxes;
    std::vector<SubRecord> subs;
};

// A box editor session is a window: records put back keep the sessions open now, and a record
// that is free now has none.
template <class Record>
void SessionsKeep(std::vector<Record>& back, const std::vector<Record>& now)
{
    for (std::size_t i = 0; i < back.size(); ++i)
        EditorSessionsCopy(back[i], i < now.size() ? now[i] : Record::Default);
}

bool WindowShown(const CanvasRecord& record)
{
    return record.form && record.form->Visible();
}

// A match on display hides its text for the overlay to show it. One the overlay does not show (a
// replacement of every match stopped on its way) has its text drawn again.
void MatchDrawn()
{
    const std::int16_t canvas = Search.SearchCurrentMatch.Canvas;
    const CanvasSurface* form =
        canvas >= 1 && static_cast<std::size_t>(canvas) < B.size() ? B[static_cast<std::size_t>(canvas)].form.data() : nullptr;
    if (!form || !form->rtxBox.Visible())
        SearchHighlightHide(false);
}

// Whether the two lists have the same slots in use: each slot in use has its controls.
template <class Record>
bool SameSlotsInUse(const std::vector<Record>& a, const std::vector<Record>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Record& x, const Record& y) { return (x.garbage >= 0) == (y.garbage >= 0); });
}

} // namespace

void HistoryClear()
{
    History.Empty = HistoryRecord{};
    HistoryReset();
}

void HistoryReset()
{
    History.HistoryList.fill(History.Empty);
    History.HistoryIndex = -1;
    TemporaryFileDelete(QStringLiteral("history"));
}

void HistoryAdd(const QString& caption, std::int16_t canvas)
{
    SnapshotCommit(SnapshotStage(caption, canvas));
}

void HistoryEdit(const QString& caption, std::int16_t canvas, const std::function<void()>& edit)
{
    const HistoryEditScope scope(caption, canvas);
    edit();
}

// What an edit may change, as the edit found it: the records are copied (their texts are shared,
// not copied), so that an edit is taken back exactly, its box numbers and sessions included.
struct HistoryEditScope::Kept {
    std::int16_t canvas = -1;
    // By slot, one for every slot the document had; slot 0, the print work copy, is no edit's.
    std::vector<CanvasKept> canvases;
    DocumentLook look;
    bool editMode = false;
    LayoutConstants layout;
    SearchState search;
    std::uint64_t controlsTouches = 0;
    bool modified = false;
    QString deferredError;
    QString deferredInformation;
    std::optional<StagedSnapshot> staged;

    void Take(std::int16_t scope)
    {
        canvas = scope;
        canvases.assign(B.size(), {});
        for (std::size_t i = 1; i < B.size(); ++i) {
            CanvasKept& kept = canvases[i];
            kept.header = B[i].header;
            kept.visible = WindowShown(B[i]);
            kept.autoRedraw = B[i].form && B[i].form->AutoRedraw();
            kept.lists = scope <= 0 || i == static_cast<std::size_t>(scope);
            if (kept.lists) {
                kept.boxes = B[i].BoxList;
                kept.subs = B[i].SubList;
            }
        }
        look = DocumentLook::Take();
        editMode = ApplicationGlobals.EditModeFlag;
        layout = LO;
        search = Search;
        controlsTouches = CanvasControlsTouchCount();
        modified = GetModifyFlag();
        deferredError = ApplicationGlobals.DeferredError;
        deferredInformation = ApplicationGlobals.DeferredInformation;
    }

    bool Changed() const
    {
        if (B.size() != canvases.size() || CanvasControlsTouchCount() != controlsTouches ||
            ApplicationGlobals.EditModeFlag != editMode || DocumentLook::Take() != look)
            return true;
        for (std::size_t i = 1; i < B.size(); ++i) {
            const CanvasKept& kept = canvases[i];
            if (B[i].header != kept.header || WindowShown(B[i]) != kept.visible)
                return true;
            if (kept.lists && (B[i].BoxList != kept.boxes || B[i].SubList != kept.subs))
                return true;
        }
        return false;
    }

    void Restore() const
    {
        // A window whose controls were arranged or unloaded since the edit began may show part of
        // its layout, and one whose records in use changed has other controls: those are laid out
        // and arranged again, and their selections, whose frames went, end. Otherwise the windows
        // show what they showed, and draw the records put back.
        bool arrange = CanvasControlsTouchCount() != controlsTouches || B.size() != canvases.size();
        std::vector<std::int16_t> redraw;
        CanvasesRelease(canvases.size());
        for (std::size_t i = 1; i < B.size(); ++i) {
            const auto c = static_cast<std::int16_t>(i);
            CanvasRecord& record = B[i];
            const CanvasKept& kept = canvases[i];
            if (kept.lists && (record.BoxList != kept.boxes || record.SubList != kept.subs)) {
                std::vector<BoxRecord> boxes = kept.boxes;
                std::vector<SubRecord> subs = kept.subs;
                SessionsKeep(boxes, record.BoxList);
                SessionsKeep(subs, record.SubList);
                const bool sameSlots = SameSlotsInUse(boxes, record.BoxList) && SameSlotsInUse(subs, record.SubList);
                if (!sameSlots)
                    CanvasControlsUnload(c, false);
                record.BoxList = std::move(boxes);
                record.SubList = std::move(subs);
                if (!sameSlots) {
                    CanvasControlsLoad(c);
                    arrange = true;
                }
                redraw.push_back(c);
            }
            // Whether the window is inside its paint routine is the window's, not the edit's.
            const std::int16_t busy = record.header.busyCount;
            record.header = kept.header;
            record.header.busyCount = busy;
            if (CanvasSurface* form = record.form.data()) {
                if (form->Visible() != kept.visible)
                    form->SetVisible(kept.visible);
                if (form->AutoRedraw() != kept.autoRedraw)
                    form->SetAutoRedraw(kept.autoRedraw);
            }
        }
        // The constants follow the font measured last: the next font selected is measured again.
        LO = layout;
        DrawStateReset(0);
        if (DocumentLook::Take() != look)
            look.Restore();
        if (ApplicationGlobals.EditModeFlag != editMode) {
            ApplicationGlobals.EditModeFlag = editMode;
            EditModeShow();
        }
        // The search as it was: a replacement taken back moved no match. A redraw ends it, as
        // every redraw does, and draws its match again.
        Search = search;
        if (arrange) {
            PadDrawRefresh(canvas > 0 ? canvas : std::int16_t(-1));
            for (std::size_t i = 1; i < B.size(); ++i)
                if (CanvasSurface* form = B[i].form.data(); form && (canvas <= 0 || i == std::size_t(canvas)))
                    form->PartsLock();
            return;
        }
        // Otherwise the search goes on, and the windows draw the records put back.
        for (std::int16_t c : redraw)
            if (CanvasSurface* form = B[static_cast<std::size_t>(c)].form.data())
                form->ChartChanged();
    }
};

HistoryEditScope::HistoryEditScope(const QString& caption, std::int16_t canvas, bool markModified)
    : HistoryEditScope(&caption, canvas, markModified)
{
}

HistoryEditScope::HistoryEditScope(std::int16_t canvas) : HistoryEditScope(nullptr, canvas, true) {}

HistoryEditScope::HistoryEditScope(const QString* caption, std::int16_t canvas, bool markModified)
    : kept_(std::make_unique<Kept>()), failures_(std::uncaught_exceptions())
{
    kept_->Take(canvas);
    if (markModified)
        SetModifyFlag(true);
    if (!caption)
        return;
    try {
        kept_->staged = SnapshotStage(*caption, canvas);
    } catch (...) {
        SetModifyFlag(kept_->modified);
        throw;
    }
}

HistoryEditScope::~HistoryEditScope()
{
    if (std::uncaught_exceptions() > failures_) {
        TakeBack();
        return;
    }
    if (!kept_->staged)
        return;
    try {
        SnapshotCommit(*kept_->staged);
    } catch (...) {
        const QString failure = FailureText(std::current_exception());
        kept_->staged.reset();
        TakeBack();
        try {
            DeferredErrorAdd(failure);
        } catch (...) {
        }
    }
}

void HistoryEditScope::TakeBack() noexcept
{
    Kept& kept = *kept_;
    std::optional<QString> failure;
    try {
        if (kept.Changed())
            kept.Restore();
        MatchDrawn();
    } catch (...) {
        // What was put back stays; why its layout failed is said at the command's end.
        failure = FailureText(std::current_exception());
    }
    try {
        if (kept.staged)
            SnapshotDrop(*kept.staged);
    } catch (...) {
        // Staged files left over go with every other work file at shutdown.
    }
    SetModifyFlag(kept.modified);
    try {
        ApplicationGlobals.DeferredError = kept.deferredError;
        ApplicationGlobals.DeferredInformation = kept.deferredInformation;
        if (failure)
            DeferredErrorAdd(*failure);
    } catch (...) {
    }
}

bool HistoryCanUndo()
{
    const std::int32_t index = History.HistoryIndex;
    return index >= 0 && HistorySlotOf(index).sequence == index;
}

bool HistoryCanRedo()
{
    const std::int32_t index = History.HistoryIndex;
    return index >= 0 && HistorySlotOf(index + 2).sequence == index + 2;
}

bool HistorySnapshotWhole(std::int32_t sequence)
{
    const HistoryRecord& record = HistorySlotOf(sequence);
    const std::int16_t slot = HistorySlotNumber(sequence);
    return fs::FileExists(HistoryFileName(slot, 0)) && fs::FileExists(HistoryFileName(slot, "ci")) &&
           std::all_of(record.canvases.begin(), record.canvases.end(),
                       [slot](std::int16_t canvas) { return fs::FileExists(HistoryFileName(slot, canvas)); });
}

void HistoryStepsDrop(std::int32_t sequence, bool undo)
{
    for (HistoryRecord& step : History.HistoryList) {
        if (step.sequence < 0 || (undo ? step.sequence > sequence : step.sequence < sequence))
            continue;
        TemporaryFileDelete(HistorySlotNumber(step.sequence), QStringLiteral("*"), QStringLiteral("history"));
        step = History.Empty;
    }
}

std::int16_t HistorySlotNumber(std::int32_t sequence)
{
    return static_cast<std::int16_t>(sequence % HistorySlots);
}

HistoryRecord& HistorySlotOf(std::int32_t sequence)
{
    return History.HistoryList[static_cast<std::size_t>(sequence % HistorySlots)];
}

QString HistoryFileName(std::int16_t slot, const FilePart& part)
{
    return TemporaryFileName(slot, part, QStringLiteral("history"));
}

void HistoryCanvasInfoWrite()
{
    for (std::size_t i = 0; i < B.size(); ++i) {
        const CanvasHeader& h = B[i].header;
        PadLineWrite(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                         .arg(i)
                         .arg(h.number)
                         .arg(h.state)
                         .arg(h.activateStamp)
                         .arg(h.kindFlags));
    }
}

void HistoryCanvasInfoRead()
{
    QString line;
    while (PadLineRead(line)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 5)
            continue;
        bool ok = false;
        const int index = fields[0].toInt(&ok);
        // A slot the document no longer has (or never had) has nothing to take the values.
        if (!ok || index < 0 || static_cast<std::size_t>(index) >= B.size())
            continue;
        const auto canvas = static_cast<std::int16_t>(index);
        CanvasHeader& header = B[static_cast<std::size_t>(index)].header;
        header.number = Short(fields[1].toLongLong(), "HistoryCanvasInfoRead");
        CanvasStateSet(canvas, fields[2].toInt());
        B[static_cast<std::size_t>(index)].header.activateStamp =
            Short(fields[3].toLongLong(), "HistoryCanvasInfoRead");
        B[static_cast<std::size_t>(index)].header.kindFlags = fields[4].toInt();
    }
}

} // namespace vellumora
