// Searching and replacing across many canvas windows, through the main window and the dialog as a
// user does it: a document of 300, 1,000 and 3,000 routines, one canvas window each, with one
// match of "A" in each. In one round: the open (Open, every window shown and painted), the first
// and the next 次を検索 (each slides its canvas window and the dialog until they rest), one 置換,
// 全て置換 "A" -> "AX" of every later match, the close of the dialog (which lays every canvas out
// again after a replacement) and the undo of 全て置換. Each figure is the process's CPU time in
// seconds ("*_cpu_s"), the events each command leaves (its paints) included; "ratio" is 全て置換
// against the open. The open and the first 次を検索 also give the seconds on the clock until they
// and their slides had ended ("*_wall_s").
// Targets: "ratio" at most 1.0 at 1,000 canvases; "search_wall_s" about a second, at most 2.
//
// CPU seconds (open / first 次を検索 / next 次を検索 / 置換 / 全て置換 / close / undo):
//   before 全て置換 stopped raising a window per match (a loaded machine):
//     300:   0.25 / - / 0.49 / 0.48 / 5.5 / 0.06 / 0.11
//     1,000: 0.94 / - / 2.8 / 2.2 / 51.0 / 0.16 / 0.35
//     3,000: 2.8 / - / 17.5 / 19.0 / 784 / 0.85 / 1.38
//   with a slide that leaves out the steps whose time passed while the workspace was drawn
//   (a quiet machine):
//     300:   0.18 / 0.23 / 0.30 / 0.32 / 0.07 / 0.04 / 0.08
//     1,000: 0.50 / 0.83 / 0.80 / 0.81 / 0.26 / 0.14 / 0.29
//     3,000: 1.81 / 2.13 / 2.58 / 2.96 / 1.27 / 0.65 / 1.10
// Before, 全て置換 brought the canvas window of each match forward in turn, and each raise made Qt
// go over every window of the workspace. 次を検索 and 置換 cost what their slide draws (the
// command itself takes about 0.01 s): each picture of the workspace after a window moved joins the
// rectangles of every window (Qt), so that a slide drawing each of its steps cost the number of
// windows times the number of steps; it now draws only as often as the workspace can be drawn.
//
// The first 次を検索, seconds on the clock and CPU seconds, against the open (a loaded machine):
//   a slide of one 200-twip stride a step:     300: 6.5 and 0.35 (open 0.43 and 0.30)
//                                            1,000: 21.3 and 1.32 (open 1.41 and 1.16)
//                                            3,000: 63.8 and 3.82 (open 3.32 and 2.88)
//   a slide of at most 100 steps, its window made the active one:
//                                              300: 1.03 and 0.12 (open 0.48 and 0.29)
//                                            1,000: 1.05 and 0.13 (open 0.79 and 0.67)
//                                            3,000: 1.41 and 0.48 (open 2.63 and 2.57)
// The cascade puts canvas 1 some 28 pixels a window from the workspace's corner: a slide of one
// stride a step took a step per 13 pixels of that, ten milliseconds apart, outside the visible
// workspace all but its last steps, so that nothing could be seen to move until it came. The
// pacing cannot shorten a slide's own time, only leave out the pictures that come late. Bounded to
// about a second, what remains is the command (0.04 s at 3,000) and the pictures of the workspace
// (0.25 s each at 3,000), not the slide.

#include "app/core/ApplicationGlobals.h"
#include "app/core/CanvasSurface.h"
#include "app/core/EditState.h"
#include "app/diagram/CanvasSlide.h"
#include "app/diagram/SearchEngine.h"
#include "app/dialogs/SearchReplace.h"
#include "app/shell/BaseForm.h"
#include "platform/commondialog/CommonDialog.h"
#include "platform/msgbox/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <functional>

#include "GeneratedChart.h"
#include "ProgramSupport.h"

using namespace vellumora;

namespace {

// Routines of one nine-box group and a block saying "A" each.
QString DocumentMake(int routines)
{
    QStringList lines = {QStringLiteral("&&document")};
    for (int c = 0; c < routines; ++c) {
        lines << QStringLiteral("&&routine") << QStringLiteral("&&text") << QStringLiteral("受注処理%1").arg(c);
        benchsupport::Group(lines, c);
        lines << QStringLiteral("&&block") << QStringLiteral("&&text") << QStringLiteral("A");
        lines << QStringLiteral("&&end-routine");
    }
    lines << QStringLiteral("&&end-document");
    return benchsupport::DocumentWrite(QStringLiteral("one-match-%1.txt").arg(routines), lines);
}

// The boxes whose text is exactly text, over every canvas.
int BoxesSaying(const QString& text)
{
    int count = 0;
    for (std::size_t c = 1; c < B.size(); ++c)
        for (const BoxRecord& box : B[c].BoxList)
            count += box.garbage == -1 && box.text.text == text ? 1 : 0;
    return count;
}

// Whether a slide of a canvas window or of the dialog is still under way.
bool Sliding(const QWidget* dialog)
{
    if (SlideRunning(dialog))
        return true;
    for (std::size_t c = 1; c < B.size(); ++c)
        if (const CanvasSurface* form = B[c].form.data())
            if (SlideRunning(form->parentWidget()) || SlideRunning(form))
                return true;
    return false;
}

// What a command cost: the CPU seconds of the program, without those of looking for slides under
// way, and the seconds on the clock until it and its slides had ended.
struct Cost {
    double cpu = -1;
    double wall = -1;
};

// Runs a command, the events it leaves and the slides it starts to their end.
Cost Timed(const std::function<void()>& command, const QWidget* dialog = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    const double before = benchsupport::CpuSeconds();
    command();
    QCoreApplication::processEvents();
    double looking = 0;
    const bool ended = QTest::qWaitFor(
        [dialog, &looking] {
            const double from = benchsupport::CpuSeconds();
            const bool still = Sliding(dialog);
            looking += benchsupport::CpuSeconds() - from;
            return !still;
        },
        3600 * 1000);
    QCoreApplication::processEvents();
    if (!ended)
        return {};
    return {benchsupport::CpuSeconds() - before - looking, double(clock.nsecsElapsed()) / 1e9};
}

void BM_SearchAndReplaceAcrossCanvases(benchmark::State& state)
{
    const int routines = static_cast<int>(state.range(0));
    const QString path = DocumentMake(routines);
    BaseForm main;
    main.resize(1024, 768);
    main.show();
    QApplication::setActiveWindow(&main);
    QCoreApplication::processEvents();
    ApplicationGlobals.SearchSettings = SearchSettingsRecord::Default;

    for (auto _ : state) {
        SetModifyFlag(false);
        platform::commondialog::QueueFileName(path);
        const Cost open = Timed([&] { main.Menu_FileOpen_Click(); });
        state.counters["open_cpu_s"] = open.cpu;
        state.counters["open_wall_s"] = open.wall;
        if (BoxesSaying(QStringLiteral("A")) != routines) {
            state.SkipWithError("the document did not open");
            return;
        }

        main.Menu_EditReplace_Click();
        auto* dialog = main.findChild<SearchReplace*>();
        if (!dialog) {
            state.SkipWithError("the dialog did not open");
            return;
        }
        dialog->cmbSearchText->setEditText(QStringLiteral("A"));
        dialog->cmbReplaceText->setEditText(QStringLiteral("AX"));
        QCoreApplication::processEvents();

        const Cost first = Timed([dialog] { dialog->cmdSearch_Click(); }, dialog);
        state.counters["search_cpu_s"] = first.cpu;
        state.counters["search_wall_s"] = first.wall;
        state.counters["search_next_cpu_s"] = Timed([dialog] { dialog->cmdSearch_Click(); }, dialog).cpu;
        state.counters["replace_cpu_s"] = Timed([dialog] { dialog->cmdReplace_Click(); }, dialog).cpu;
        const double all = Timed([dialog] { dialog->cmdReplaceAll_Click(); }, dialog).cpu;
        state.counters["replace_all_cpu_s"] = all;
        state.counters["ratio"] = all / state.counters["open_cpu_s"];
        // 次を検索 showed the first match, 置換 the second; 全て置換 replaced the rest.
        state.counters["replaced"] = BoxesSaying(QStringLiteral("AX"));
        state.SetIterationTime(all);

        platform::msgbox::ClearQueue();
        state.counters["close_cpu_s"] = Timed([dialog] { dialog->cmdCancel_Click(); }).cpu;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["undo_cpu_s"] = Timed([&] { main.Menu_EditUndo_Click(); }).cpu;
        state.counters["undone"] = BoxesSaying(QStringLiteral("A"));
    }
    SetModifyFlag(false);
    ApplicationGlobals.DocumentName.clear();
    CanvasesRelease(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_SearchAndReplaceAcrossCanvases)
    ->ArgName("canvases")
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::ProgramBenchmarksRun(argc, argv);
}
