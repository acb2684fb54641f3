// The end of the program on SIGTERM, SIGHUP or SIGINT during the PDF half of a long print, as a whole
// process: from the signal to the process's end. The print is the print dialog's PDF button on a
// generated chart (kCanvases routines of kBoxes boxes: 6,672 pages, 13,346 draw work files), run
// by a child process that is this benchmark program itself, with the program's start-up, its
// handler of requests to end and its work files in a temporary folder of its own, on disk or on
// tmpfs ("tmpfs"). The signal comes "delay" ms after the PDF file has begun, while the window
// thread paints pages and takes no request up, so that the end comes from the watching thread.
// Counters: "end_ms" from the signal to the end (mean of the rounds, "worst_ms" the longest),
// "work_files" in the run folder at the signal, "left" what stayed of the runs (entries of the
// program's in the temporary folder and in the shared folder, and instance locks).
// Target: "end_ms" under 1000, "left" 0.
//
// Measured on the build machine (8 cores, ext4 on a virtual disk), quiet (load 1 to 2): on disk
// 786 to 848 ms (worst 908), on tmpfs 694 ms, "left" 0 in every row; while four other builds ran
// (load 14 to 19): on disk 1,050 to 1,090 ms (worst 1,130), on tmpfs 810 to 860 ms. Of that,
// 500 ms are the window thread's grace, 140 to 380 ms the removal of the 13,346 work files
// (tmpfs to a busy disk), and 100 to 150 ms the system's end of a process of 1 GB. Before one
// thread was made to do the clean-up (grace 750 ms), on the same machine quiet: on disk 1,028 to
// 1,047 ms, on tmpfs 986 ms, and each run left its run folder and its instance lock ("left" 2 a
// run); on the 5,550-page job of a user, whose window thread came back while the other thread
// was removing the files, 2.3 to 3.2 s. Since the end removes what the copy recorded it made
// rather than what bears its process id, with three other builds running (load 8): on disk 750
// to 800 ms (worst 872), on tmpfs 742 ms, "left" 0 in every row. SIGINT, since it ends the program
// as the others do, with four other builds running (load 20 to 24), delay 1000 on disk: 1,206 ms
// (worst 1,317) against 2,181 ms (worst 2,562) for SIGTERM in the same run, "left" 0 in both.
// Build: scripts/build signal_end_bench  Run: build/bin/signal_end_bench

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <utility>

#include "ProgramSupport.h"
#include "WholePrint.h"
#include "platform/filesystem/FileReplace.h"

namespace {

// The chart: as long a print as a user's long report.
constexpr int kCanvases = 12;
constexpr int kBoxes = 10000;
constexpr int kRounds = 3;

const char* const kChildMode = "SIGNAL_END_BENCH_CHILD";

// The child: starts up as the program does, opens the chart and runs the PDF button; at the first
// write of the PDF file it tells the benchmark its folders, its work files and the pages.
int ChildRun(int& argc, char** argv)
{
    using namespace vellumora;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFile::copy(QStringLiteral(VELLUMORA_SOURCE_DIR "/config/Vellumora.ini"),
                     benchsupport::PathOf(QStringLiteral("vellumora.ini"))))
        return 1;
    SetApplicationObject(benchsupport::Folder()->path(), QStringLiteral("vellumora"));
    AppInitialize();
    EndOnTerminationRequest();
    benchsupport::ChartOpen(kCanvases, kBoxes);
    const QString pdf = benchsupport::PathOf(QStringLiteral("chart.pdf"));
    bool told = false;
    platform::filesystem::SetAtomicWriteHook([&](const QString& target, qint64) {
        if (target != pdf || std::exchange(told, true))
            return;
        const QString runFolder = QFileInfo(TemporaryFilePrefix()).path();
        const qsizetype files = QDir(runFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
        std::printf("pdf\t%s\t%s\t%lld\t%d\n", qgetenv("TMPDIR").constData(), qgetenv("XDG_RUNTIME_DIR").constData(),
                    static_cast<long long>(files), int(RW.pageCount));
        std::fflush(stdout);
    });
    benchsupport::PrintThroughDialog(pdf);
    // As the program does after an output, the window thread goes back to its event loop.
    return QApplication::exec();
}

// What stayed of an ended child's run in its folders.
int Left(const QString& temporary, const QString& runtime)
{
    const auto entries = [](const QString& folder, const QString& pattern) {
        return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    return int(entries(temporary, QStringLiteral("vellumora.*")).size() +
               entries(runtime + QStringLiteral("/vellumora"), QStringLiteral("vellumora.*")).size() +
               entries(runtime + QStringLiteral("/vellumora-instances"), QStringLiteral("instance.*.lock")).size());
}

void BM_EndOnASignalDuringALongPdf(benchmark::State& state)
{
    const int signal = int(state.range(0));
    const int delay = int(state.range(1));
    // The child's temporary folder: in the benchmark's own on disk, or on tmpfs as many systems
    // have their temporary folder.
    std::optional<QTemporaryDir> tmpfs;
    if (state.range(2) == 1) {
        tmpfs.emplace(QStringLiteral("/dev/shm/vellumora-bench-XXXXXX"));
        if (!tmpfs->isValid()) {
            state.SkipWithError("no tmpfs at /dev/shm");
            return;
        }
    }
    double endMs = 0;
    double worstMs = 0;
    double workFiles = 0;
    double pages = 0;
    int left = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildMode), QStringLiteral("1"));
        if (tmpfs)
            environment.insert(QStringLiteral("TMPDIR"), tmpfs->path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QStringList told;
        const bool begun = QTest::qWaitFor([&] {
            if (child.canReadLine())
                told = QString::fromLocal8Bit(child.readLine().trimmed()).split(QLatin1Char('\t'));
            return (told.size() == 5 && told.front() == QLatin1String("pdf")) || child.state() == QProcess::NotRunning;
        }, 600000);
        if (!begun || told.size() != 5) {
            child.kill();
            child.waitForFinished();
            state.SkipWithError("the child did not begin the PDF");
            return;
        }
        QThread::msleep(static_cast<unsigned long>(delay));
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(child.processId()), signal);
        const bool ended = child.waitForFinished(60000);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!ended || child.exitStatus() != QProcess::CrashExit || child.exitCode() != signal) {
            child.kill();
            child.waitForFinished();
            state.SkipWithError("the child did not end by the signal");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        endMs += ms;
        worstMs = std::max(worstMs, ms);
        workFiles = told.at(3).toDouble();
        pages = told.at(4).toDouble();
        left += Left(told.at(1), told.at(2));
        // The child's own folders (its document, its PDF target) go with it.
        QDir(QFileInfo(told.at(1)).path()).removeRecursively();
    }
    state.counters["end_ms"] = endMs / double(state.iterations());
    state.counters["worst_ms"] = worstMs;
    state.counters["work_files"] = workFiles;
    state.counters["pages"] = pages;
    state.counters["left"] = left;
}
BENCHMARK(BM_EndOnASignalDuringALongPdf)
    ->ArgNames({"signal", "delay", "tmpfs"})
    ->Args({SIGTERM, 0, 0})
    ->Args({SIGTERM, 1000, 0})
    ->Args({SIGHUP, 1000, 0})
    ->Args({SIGINT, 1000, 0})
    ->Args({SIGTERM, 2000, 0})
    ->Args({SIGTERM, 1000, 1})
    ->UseManualTime()
    ->Iterations(kRounds)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildMode))
        return ChildRun(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchsupport::BenchmarksRun(argc, argv);
    return 0;
}
