/*
 * Makes structural edits to a canvas's chart, where boxes form chains linked by before and after,
 * each chain headed either by a sub line (its boxIndex) or by the canvas header's firstBox, and a
 * box's sub lines hang from its subIndex. Chart wraps one canvas record so every box and sub line
 * is reached by index through a checked lookup named after the calling function. The editing
 * checks refuse a deletion while an editor is open on the boxes involved, and the delete and
 * unlink functions re-link neighbours before the freed box goes. Font changes take two steps:
 * BoxFontDialog leaves the user's choice in ToolbarFontState, and BoxFontApply reads it from
 * there.
 */
#include "app/canvas/StructuralEdits.h"

#include "app/core/ApplicationGlobals.h"
#include "app/core/CanvasSurface.h"
#include "app/core/ProgramLink.h"
#include "app/core/Processing.h"
#include "app/core/RecordAccess.h"
#include "app/core/Utilities.h"
#include "app/diagram/BoxList.h"
#include "app/diagram/CanvasPartsArrange.h"
#include "app/diagram/FontAndColor.h"
#include "app/diagram/TagTable.h"

#include <utility>
#include <vector>

namespace vellumora {

namespace {

// Separates the lines of the messages shown to the user and of the font settings text.
const QString kCrLf = QStringLiteral("\r\n");

// Checked access to one canvas's records: a broken link raises "subscript out of range" instead of
// reaching into another slot. Records are fetched by index each time, since adding a box may move
// the list.
class Chart {
public:
    Chart(std::int16_t canvas, const char* source) : source_(source), record_(CanvasAt(canvas, source)) {}

    BoxRecord& box(std::int16_t n) { return BoxAt(record_, n, source_); }
    SubRecord& sub(std::int16_t n) { return SubAt(record_, n, source_); }
    CanvasHeader& header() { return record_.header; }

    // The first box of the chain a sub line owns; below 1 the canvas's top chain.
    std::int16_t chainFirst(std::int16_t owner) { return owner >= 1 ? sub(owner).boxIndex : header().firstBox; }
    // An owner below 1 means the canvas's top chain, so a box taken from the head of that chain
    // updates header().firstBox.
    void chainFirstSet(std::int16_t owner, std::int16_t first)
    {
        if (owner >= 1)
            sub(owner).boxIndex = first;
        else
            header().firstBox = first;
    }

    // The boxes of a chain from first along after. A chain that loops ends after as many steps as
    // the list has slots, so a broken list cannot hang the program.
    std::vector<std::int16_t> chain(std::int16_t first)
    {
        std::vector<std::int16_t> boxes;
        for (std::int16_t n = first; n >= 1 && boxes.size() < record_.BoxList.size(); n = box(n).after)
            boxes.push_back(n);
        return boxes;
    }

    // The sub lines of a box in order.
    std::vector<std::int16_t> subs(std::int16_t owner)
    {
        std::vector<std::int16_t> lines;
        // Follows sub lines from the box's subIndex along each sub line's after, capped at the sub
        // list's length in the same way chain is.
        for (std::int16_t n = box(owner).subIndex; n >= 1 && lines.size() < record_.SubList.size(); n = sub(n).after)
            lines.push_back(n);
        return lines;
    }

private:
    const char* source_;
    // A reference into B, taken once in the constructor; source_ is the name passed to every BoxAt
    // and SubAt lookup.
    CanvasRecord& record_;
};

QString OnOff(bool value)
{
    return value ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

// At depth 0 only box itself is tested (with lump, also the chains below its sub lines) and the
// loop returns after one pass. Nested calls use anySession and walk their whole chain. Example:
// for a top call on box 5 with lump false, box 5's ModifyEditorOpen flag alone decides the result.
bool BoxEditingFind(std::int16_t canvas, std::int16_t box, bool lump, bool anySession, std::int16_t depth)
{
    Chart chart(canvas, "BoxEditingFind");
    std::size_t steps = 0;
    for (std::int16_t n = box; n >= 1 && steps < B[static_cast<std::size_t>(canvas)].BoxList.size(); ++steps) {
        const std::int16_t flags = chart.box(n).flags;
        bool found = anySession ? (flags & BoxFlag::AnyEditorOpen) != 0 : (flags & BoxFlag::ModifyEditorOpen) != 0;
        if (!found && lump) {
            for (std::int16_t sub : chart.subs(n)) {
                const std::int16_t below = chart.sub(sub).boxIndex;
                if (below > 0 && BoxEditingFind(canvas, below, lump, true, static_cast<std::int16_t>(depth + 1))) {
                    found = true;
                    break;
                }
            }
        }
        if (found || depth == 0)
            return found;
        n = chart.box(n).after;
    }
    return false;
}

bool BoxEditingCheck(std::int16_t canvas, std::int16_t box, std::int16_t sub, bool lump)
{
    Chart chart(canvas, "BoxEditingCheck");
    bool found = false;
    if (box >= 1) {
        found = BoxEditingFind(canvas, box, lump, false, 0);
    } else if (sub >= 1) {
        // For a sub line, the box that owns it is checked.
        found = BoxEditingFind(canvas, chart.sub(sub).upper, lump, false, 0);
    } else {
        // With neither a box nor a sub line, every box of the top chain is checked for any open
        // editor.
        for (std::int16_t n : chart.chain(chart.header().firstBox)) {
            found = BoxEditingFind(canvas, n, lump, true, 0);
            if (found)
                break;
        }
    }
    if (found)
        ErrorMessageBox(QStringLiteral("編集中のBOXがあります。") + kCrLf + QStringLiteral("削除できません。"));
    return found;
}

bool BoxDeleteConfirm(bool lump)
{
    const QString what = lump ? QStringLiteral("BOXを一括削除します。") : QStringLiteral("BOXを削除します。");
    // The result is true for any answer but 6.
    return YesNoMessageBox(what + kCrLf + QStringLiteral("宜しいですか。"), 256, QString()) != 6;
}

// Removes one box and puts the chains below its sub lines in its place, in sub line order, under
// the box's owner. Example: with A–X–B and X's sub lines holding P–Q and R, deleting X leaves
// A–P–Q–R–B.
void BoxDeleteSingle(std::int16_t canvas, std::int16_t box)
{
    Chart chart(canvas, "BoxDeleteSingle");
    const std::int16_t owner = chart.box(box).upper;
    const std::int16_t previous = chart.box(box).before;
    const std::int16_t next = chart.box(box).after;

    // The chains below the box's sub lines, each as its first and last box, now owned by the
    // box's own sub line.
    std::vector<std::pair<std::int16_t, std::int16_t>> chains;
    for (std::int16_t sub : chart.subs(box)) {
        const std::vector<std::int16_t> boxes = chart.chain(chart.sub(sub).boxIndex);
        if (boxes.empty())
            continue;
        for (std::int16_t n : boxes)
            chart.box(n).upper = owner;
        // The sub line lets go of the chain that has moved, before the box is deleted.
        chart.sub(sub).boxIndex = -1;
        chains.emplace_back(boxes.front(), boxes.back());
    }
    // Joins each moved chain's last box to the next chain's first box.
    for (std::size_t i = 1; i < chains.size(); ++i) {
        chart.box(chains[i].first).before = chains[i - 1].second;
        chart.box(chains[i - 1].second).after = chains[i].first;
    }

    // With no moved chains, first is next and last is previous, so the steps below join previous
    // straight to next.
    const std::int16_t first = chains.empty() ? next : chains.front().first;
    const std::int16_t last = chains.empty() ? previous : chains.back().second;
    if (previous > 0)
        chart.box(previous).after = first;
    else
        chart.chainFirstSet(owner, first);
    if (first > 0)
        chart.box(first).before = previous;
    if (last > 0)
        chart.box(last).after = next;
    if (next > 0)
        chart.box(next).before = last;

    BoxDelete(canvas, box, false);
}

// Removes only the box from its chain; when it headed the chain, its successor becomes the chain's
// head.
void BoxUnlink(std::int16_t canvas, std::int16_t box)
{
    Chart chart(canvas, "BoxUnlink");
    const std::int16_t previous = chart.box(box).before;
    const std::int16_t next = chart.box(box).after;
    if (previous > 0)
        chart.box(previous).after = next;
    else
        chart.chainFirstSet(chart.box(box).upper, next);
    if (next > 0)
        chart.box(next).before = previous;
    BoxDelete(canvas, box, true);
}

void SubUnlink(std::int16_t canvas, std::int16_t sub)
{
    Chart chart(canvas, "SubUnlink");
    // A sub line below 1 selects the top chain, so the whole top chain is emptied.
    const std::int16_t owner = sub >= 1 ? sub : std::int16_t(-1);
    const std::vector<std::int16_t> boxes = chart.chain(chart.chainFirst(owner));
    // The chain's head is cleared before any of its boxes is deleted.
    chart.chainFirstSet(owner, -1);
    for (std::int16_t n : boxes)
        BoxDelete(canvas, n, true);
}

// Puts a new chink box between box and the box before it. Nothing happens when box heads its chain
// or is already preceded by a chink.
void VLineChink(std::int16_t canvas, std::int16_t box)
{
    Chart chart(canvas, "VLineChink");
    const std::int16_t previous = chart.box(box).before;
    if (previous < 1 || chart.box(previous).tagType == TagId::Chink)
        return;
    const std::int16_t chink = BoxAdd(canvas, PadInfoMake(TagId::Chink, QString()), previous, chart.box(box).upper);
    chart.box(previous).after = chink;
    chart.box(chink).after = box;
    chart.box(box).before = chink;
}

// Undoes VLineChink: removes the chink before box and links box to whatever preceded the chink.
void VLineConnect(std::int16_t canvas, std::int16_t box)
{
    Chart chart(canvas, "VLineConnect");
    const std::int16_t chink = chart.box(box).before;
    if (chink < 1 || chart.box(chink).tagType != TagId::Chink)
        return;
    const std::int16_t previous = chart.box(chink).before;
    chart.box(box).before = previous;
    // A chink that begins its chain leaves the box at the chain's head.
    if (previous > 0)
        chart.box(previous).after = box;
    else
        chart.chainFirstSet(chart.box(box).upper, box);
    // The chink is cut off from box before it is deleted.
    chart.box(chink).after = -1;
    BoxDelete(canvas, chink, true);
}

// The dialog opens with the font and colour of box or, failing that, of the first shown box in the
// chain of sub (the top chain when sub is below 1). With none, it opens with font code 0 and
// colour code -1. Returns true when cancelled, leaving ToolbarFontState untouched.
bool BoxFontDialog(std::int16_t canvas, std::int16_t box, std::int16_t sub, const QString& caption)
{
    Chart chart(canvas, "BoxFontDialog");
    std::int16_t preset = -1;
    if (box >= 1) {
        preset = box;
    } else {
        for (std::int16_t n : chart.chain(chart.chainFirst(sub >= 1 ? sub : std::int16_t(-1)))) {
            if (chart.box(n).flags & BoxFlag::Shown) {
                preset = n;
                break;
            }
        }
    }
    const std::int32_t fontCode = preset >= 1 ? chart.box(preset).fontCode : 0;
    const std::int32_t colorCode = preset >= 1 ? chart.box(preset).colorCode : -1;

    FontSettingTray tray;
    tray.TrayFontSettingMode = true;
    // A name or size index of 0 leaves that field of the dialog empty.
    const std::int16_t nameIndex = FontNameIndex(fontCode);
    tray.TrayFontName = nameIndex == 0 ? QString() : FontNameText(nameIndex);
    const std::int16_t sizeIndex = FontSizeIndex(fontCode);
    tray.TrayFontSize = sizeIndex == 0 ? QString() : FontSizeText(FontSizeValue(sizeIndex));
    tray.TrayFontBold = FontBoldFlag(fontCode);
    tray.TrayFontItalic = FontItalicFlag(fontCode);
    tray.TrayFontStrikethru = FontStrikethruFlag(fontCode);
    tray.TrayFontUnderLine = FontUnderlineFlag(fontCode);
    tray.TrayColor = ColorName(colorCode);
    tray.TrayCaption = caption;
    Program().FontSettingShow(tray);
    if (tray.TrayCancel)
        return true;

    // Kept for BoxFontApply, which reads the choice from here.
    ToolbarFontState.ToolbarFontName = tray.TrayFontName;
    ToolbarFontState.ToolbarFontSize = tray.TrayFontSize;
    ToolbarFontState.ToolbarFontBold = tray.TrayFontBold;
    ToolbarFontState.ToolbarFontItalic = tray.TrayFontItalic;
    ToolbarFontState.ToolbarFontStrikethru = tray.TrayFontStrikethru;
    ToolbarFontState.ToolbarFontUnderline = tray.TrayFontUnderLine;
    ToolbarFontState.ToolbarColorName = tray.TrayColor;
    return false;
}

void BoxFontApply(std::int16_t canvas, std::int16_t box, std::int16_t sub, bool lump)
{
    const ToolbarFontStateRecord& state = ToolbarFontState;
    // The choice is written as one "key:value" line per setting, joined with CR LF, for
    // FontModifyChech to parse.
    const QString fontText = QStringList{QStringLiteral("fontname:") + state.ToolbarFontName,
                                         QStringLiteral("fontsize:") + state.ToolbarFontSize,
                                         QStringLiteral("fontbold:") + OnOff(state.ToolbarFontBold),
                                         QStringLiteral("fontitalic:") + OnOff(state.ToolbarFontItalic),
                                         QStringLiteral("fontstrikethru:") + OnOff(state.ToolbarFontStrikethru),
                                         QStringLiteral("fontunderline:") + OnOff(state.ToolbarFontUnderline)}
                                 .join(kCrLf);
    // Both are worked out before any box changes: a choice that does not parse changes nothing.
    const std::int32_t fontCode = FontModifyChech(fontText);
    const std::int32_t colorCode = BoxColorModify(state.ToolbarColorName);

    Chart chart(canvas, "BoxFontApply");
    // A given box is changed alone (with lump, together with everything below its sub lines);
    // otherwise the whole chain of sub, or the top chain, is changed.
    if (box >= 1) {
        BoxFontApplyLump(canvas, box, lump, true, fontCode, colorCode);
        return;
    }
    const std::int16_t start = chart.chainFirst(sub >= 1 ? sub : std::int16_t(-1));
    if (start >= 1)
        BoxFontApplyLump(canvas, start, lump, false, fontCode, colorCode);
}

// Chains below sub lines are always handled whole (single is false in the recursion), whatever
// single was for the first call.
void BoxFontApplyLump(std::int16_t canvas, std::int16_t box, bool lump, bool single, std::int32_t fontCode,
                      std::int32_t colorCode)
{
    Chart chart(canvas, "BoxFontApplyLump");
    const std::vector<std::int16_t> boxes = single ? std::vector<std::int16_t>{box} : chart.chain(box);
    for (std::int16_t n : boxes) {
        chart.box(n).fontCode = fontCode;
        chart.box(n).colorCode = colorCode;
        if (!lump)
            continue;
        for (std::int16_t sub : chart.subs(n)) {
            const std::int16_t below = chart.sub(sub).boxIndex;
            if (below > 0)
                BoxFontApplyLump(canvas, below, lump, false, fontCode, colorCode);
        }
    }
}

// Every open canvas loses all its page breaks: each box marked LowerPage and each sub line marked
// RightPage is toggled back, with -1 for the unused index.
void NewPageResetAll()
{
    for (std::size_t i = 1; i < B.size(); ++i) {
        if (B[i].header.state != CanvasState::Open)
            continue;
        const auto canvas = static_cast<std::int16_t>(i);
        // Freed slots are visited too: their flags are clear.
        for (std::size_t n = 1; n < B[i].BoxList.size(); ++n) {
            if ((B[i].BoxList[n].flags & BoxFlag::LowerPage) == 0)
                continue;
            const auto box = static_cast<std::int16_t>(n);
            NewPageToggle(canvas, box, -1);
            // The flag is toggled even when the canvas has no form or the label is not loaded;
            // only the mark's display is skipped.
            if (CanvasSurface* form = B[i].form.data(); form && form->lblLine.IsLoaded(box))
                PageBreakMarkShow(canvas, form->lblLine[box], box, -1);
        }
        for (std::size_t n = 1; n < B[i].SubList.size(); ++n) {
            if ((B[i].SubList[n].flags & SubFlag::RightPage) == 0)
                continue;
            const auto sub = static_cast<std::int16_t>(n);
            NewPageToggle(canvas, -1, sub);
            if (CanvasSurface* form = B[i].form.data(); form && form->lblSubLine2.IsLoaded(sub))
                PageBreakMarkShow(canvas, form->lblSubLine2[sub], -1, sub);
        }
    }
}

} // namespace vellumora
