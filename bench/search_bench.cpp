// Searching and replacing in a document of 10,000 boxes: finding a match that lies behind every
// other box, and replacing 10,000 matches at once through the dialog's Replace All (undo
// snapshot, the replacements, one redraw).
// Target, a bound set from the figures measured now (2.4 ms, 185 ms): the search under 10 ms,
// Replace All under 400 ms.
//
// And in a document whose one box holds one line of "あ" (bytes in Shift_JIS: 64 KB, 512 KB,
// 1 MB), through the main window and the dialog as a user does it: opening the document (Open,
// the canvas painted), Search Next "あああ" (the press that starts the search and the press that
// shows the next match, each painted), and Replace All "あ" -> "い" (the undo snapshot, every
// replacement, the redraw, the paint). Each search and Replace All row opens the same document
// in the same round and reports "open_ms" and "ratio" (command / open).
// Target: "ratio" at most 1.0 in every row of one long line.

#include "app/canvas/PageSetting.h"
#include "app/core/EditState.h"
#include "app/shell/BaseForm.h"
#include "platform/commondialog/CommonDialog.h"
#include "platform/msgbox/MsgBox.h"
#include "app/diagram/PadDraw.h"
#include "app/diagram/SearchEngine.h"
#include "app/dialogs/SearchReplace.h"
#include "app/shell/AppMain.h"
#include "app/core/ApplicationGlobals.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>

#include "ProgramSupport.h"
#include "support/LongLineDocument.h"

using namespace vellumora;

namespace {

constexpr int kBoxes = 10000;
constexpr int kCanvases = 4;

// kCanvases routines of blocks, kBoxes boxes in all; every block says text, except the very last
// one, which says last.
QString DocumentMake(const QString& name, const QString& text, const QString& last)
{
    QStringList lines = {QStringLiteral("&&document")};
    const int perCanvas = kBoxes / kCanvases;
    for (int c = 0; c < kCanvases; ++c) {
        lines << QStringLiteral("&&routine") << QStringLiteral("&&text") << QStringLiteral("処理%1 %2").arg(c).arg(text);
        for (int b = 1; b < perCanvas; ++b) {
            const bool final = c == kCanvases - 1 && b == perCanvas - 1;
            lines << QStringLiteral("&&block") << QStringLiteral("&&text")
                  << QStringLiteral("件数%1を数える %2").arg(b).arg(final ? last : text);
        }
        lines << QStringLiteral("&&end-routine");
    }
    lines << QStringLiteral("&&end-document");
    return benchsupport::DocumentWrite(name, lines);
}

void DocumentOpen(const QString& path)
{
    ApplicationGlobals.DocumentName = path;
    CanvasSizeLoad();
    PadDrawGetData(QString());
    CanvasWindowsCreate();
    PadDrawRefresh(-1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_SearchFindsTheMatchBehindEveryBox(benchmark::State& state)
{
    DocumentOpen(DocumentMake(QStringLiteral("one-match.txt"), QStringLiteral("普通"), QStringLiteral("目標")));
    SearchSettingsRecord& settings = ApplicationGlobals.SearchSettings;
    settings = SearchSettingsRecord::Default;
    settings.SearchText = QStringLiteral("目標");
    std::int16_t found = 0;
    for (auto _ : state) {
        SearchExecute();
        SearchNextShow();
        found = Search.SearchCurrentMatch.Canvas;
        state.PauseTiming();
        SearchHighlightHide(true);
        state.ResumeTiming();
    }
    state.counters["canvas"] = found;
}
BENCHMARK(BM_SearchFindsTheMatchBehindEveryBox)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ReplaceAllOfTenThousandMatches(benchmark::State& state)
{
    const QString path = DocumentMake(QStringLiteral("every-match.txt"), QStringLiteral("apple"), QStringLiteral("apple"));
    ApplicationGlobals.SearchSettings = SearchSettingsRecord::Default;
    std::int32_t replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DocumentOpen(path);
        auto* dialog = new SearchReplace;
        dialog->TrayReplace = true;
        dialog->ShowModeless();
        dialog->cmbSearchText->setEditText(QStringLiteral("apple"));
        dialog->cmbReplaceText->setEditText(QStringLiteral("orange"));
        state.ResumeTiming();

        dialog->cmdReplaceAll_Click();

        state.PauseTiming();
        replaced = 0;
        for (std::size_t c = 1; c < B.size(); ++c)
            for (const BoxRecord& box : B[c].BoxList)
                replaced += box.text.text.contains(QStringLiteral("orange")) ? 1 : 0;
        dialog->cmdCancel_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["replaced"] = replaced;
}
BENCHMARK(BM_ReplaceAllOfTenThousandMatches)->Unit(benchmark::kMillisecond)->Iterations(3);

// One long line of "あ" and the main window the commands run in.
class LongLine {
public:
    explicit LongLine(qsizetype bytes) : path_(benchsupport::PathOf(QStringLiteral("line-%1.txt").arg(bytes)))
    {
        written_ = testsupport::LongLineDocumentWrite(path_, bytes, 1, QStringLiteral("あ"));
        main_.resize(1024, 768);
        main_.show();
        QApplication::setActiveWindow(&main_);
        QCoreApplication::processEvents();
    }
    ~LongLine()
    {
        SetModifyFlag(false);
        ApplicationGlobals.DocumentName.clear();
        CanvasesRelease(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Whether the document was written; the benchmark is skipped when it was not.
    bool ready(benchmark::State& state) const
    {
        if (!written_)
            state.SkipWithError("the document could not be written");
        return written_;
    }

    // Opens the document as the main window's Open does, its canvas painted; the milliseconds.
    double open()
    {
        SetModifyFlag(false); // no question whether to save what a command changed
        platform::commondialog::QueueFileName(path_);
        return timed([this] { main_.Menu_FileOpen_Click(); });
    }
    // Runs a command and the events it leaves (the paints among them); the milliseconds.
    static double timed(const std::function<void()>& command)
    {
        QElapsedTimer clock;
        clock.start();
        command();
        QCoreApplication::processEvents();
        return double(clock.nsecsElapsed()) / 1e6;
    }
    bool opened() const { return B.size() == 2 && !B[1].BoxList.empty(); }

    // Opens the document, then the dialog with its texts typed in, as a user does; the milliseconds
    // of the opening are added to open. None, and the benchmark skipped, when either did not open.
    SearchReplace* openWithDialog(benchmark::State& state, double& open, bool replace, const QString& search,
                                  const QString& replacement = QString())
    {
        open += this->open();
        SearchReplace* found = dialog(replace, search, replacement);
        if (!opened() || !found) {
            state.SkipWithError("the document did not open");
            return nullptr;
        }
        return found;
    }

    static void close(SearchReplace* dialog)
    {
        platform::msgbox::ClearQueue();
        dialog->cmdCancel_Click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The text of the one box.
    static const QString& text()
    {
        static const QString none;
        for (const BoxRecord& box : B[1].BoxList)
            if (box.garbage == -1 && box.text.text.size() > 100)
                return box.text.text;
        return none;
    }

private:
    // The dialog as the main window's Search or Replace opens it, with its texts typed in.
    SearchReplace* dialog(bool replace, const QString& search, const QString& replacement = QString())
    {
        ApplicationGlobals.SearchSettings = SearchSettingsRecord::Default;
        if (replace)
            main_.Menu_EditReplace_Click();
        else
            main_.Menu_EditSearch_Click();
        auto* found = main_.findChild<SearchReplace*>();
        if (!found)
            return nullptr;
        found->cmbSearchText->setEditText(search);
        if (replace)
            found->cmbReplaceText->setEditText(replacement);
        QCoreApplication::processEvents();
        return found;
    }
    QString path_;
    bool written_ = false;
    BaseForm main_;
};

void BM_OpenDocumentOfOneLongLine(benchmark::State& state)
{
    LongLine line(state.range(0));
    if (!line.ready(state))
        return;
    for (auto _ : state) {
        state.SetIterationTime(line.open() / 1000.0);
        if (!line.opened()) {
            state.SkipWithError("the document did not open");
            return;
        }
    }
    state.counters["characters"] = double(LongLine::text().size());
}
BENCHMARK(BM_OpenDocumentOfOneLongLine)
    ->ArgName("bytes")
    ->Arg(64 * 1024)
    ->Arg(512 * 1024)
    ->Arg(1024 * 1024)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_SearchNextOnOneLongLine(benchmark::State& state)
{
    LongLine line(state.range(0));
    if (!line.ready(state))
        return;
    double open = 0;
    double first = 0;
    double next = 0;
    std::int32_t shown = -1;
    for (auto _ : state) {
        SearchReplace* dialog = line.openWithDialog(state, open, false, QStringLiteral("あああ"));
        if (!dialog)
            return;
        const double firstMs = LongLine::timed([dialog] { dialog->cmdSearch_Click(); });
        const double nextMs = LongLine::timed([dialog] { dialog->cmdSearch_Click(); });
        shown = Search.SearchCurrentMatch.FirstIndex;
        LongLine::close(dialog);
        first += firstMs;
        next += nextMs;
        state.SetIterationTime((firstMs + nextMs) / 1000.0);
    }
    const double runs = double(state.iterations());
    state.counters["open_ms"] = open / runs;
    state.counters["first_ms"] = first / runs;
    state.counters["next_ms"] = next / runs;
    state.counters["ratio"] = (first + next) / open;
    state.counters["second_match_at"] = shown;
}
BENCHMARK(BM_SearchNextOnOneLongLine)
    ->ArgName("bytes")
    ->Arg(512 * 1024)
    ->Arg(1024 * 1024)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ReplaceAllOnOneLongLine(benchmark::State& state)
{
    LongLine line(state.range(0));
    if (!line.ready(state))
        return;
    double open = 0;
    double replace = 0;
    bool whole = false;
    for (auto _ : state) {
        SearchReplace* dialog = line.openWithDialog(state, open, true, QStringLiteral("あ"), QStringLiteral("い"));
        if (!dialog)
            return;
        const qsizetype characters = LongLine::text().size();
        const double ms = LongLine::timed([dialog] { dialog->cmdReplaceAll_Click(); });
        whole = LongLine::text() == QString(characters, QChar(u'い'));
        LongLine::close(dialog);
        replace += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double runs = double(state.iterations());
    state.counters["open_ms"] = open / runs;
    state.counters["ratio"] = replace / open;
    state.counters["all_replaced"] = whole ? 1 : 0;
}
BENCHMARK(BM_ReplaceAllOnOneLongLine)
    ->ArgName("bytes")
    ->Arg(64 * 1024)
    ->Arg(1024 * 1024)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::ProgramBenchmarksRun(argc, argv);
}
