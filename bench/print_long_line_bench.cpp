// The print command "/P" of a document whose one box holds one text line of 1 MB, 2 MB and 24 MB,
// as a whole process from start to exit, against opening the same document: the program's start
// and end ("start_ms": "/P" of a document of one short line, refused for want of a printer) plus
// the main window's Open command with its canvas window painted ("open_ms", in this process), all
// in the same round. No page can hold such a line: the print command refuses it with its message
// and ends with status 1; what is measured is that it finds so at once, not after wrapping the
// line into page-wide pieces. The line of 24 MB is wider than a width of the chart can hold (2^31
// twips): the open and the print command both refuse it at once with the width's message, and the
// row times the two refusals. No print system is reached: CUPS_SERVER points nowhere.
// Target: "ratio" (print command / (start + open)) at most 2.0 in every row.
//
// Build: scripts/build print_long_line_bench vellumora
// Run: build/bin/print_long_line_bench

#include "app/core/ApplicationGlobals.h"
#include "app/diagram/BoxList.h"
#include "app/shell/BaseForm.h"
#include "platform/commondialog/CommonDialog.h"
#include "platform/msgbox/MsgBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

#include "ProgramSupport.h"
#include "support/LongLineDocument.h"

using namespace vellumora;

namespace {

constexpr int kRounds = 3;

struct PrintRun {
    double ms = -1;  // -1: it did not end within five minutes
    int code = -1;
    QString said;
};

PrintRun PrintCommandRun(const QString& document)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("CUPS_SERVER"), benchsupport::PathOf(QStringLiteral("nobody-listens.sock")));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vellumora"), {QStringLiteral("/P"), document});
    PrintRun run;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.said = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The timed part of the open, a function of its own for an instruction count.
[[gnu::noinline]] void OpenWithWindow(BaseForm& main, const QString& path)
{
    platform::commondialog::QueueFileName(path);
    main.Menu_FileOpen_Click();
    QCoreApplication::processEvents();
}

void BM_PrintCommandOfOneLongLineAgainstOpening(benchmark::State& state)
{
    const qsizetype megabytes = state.range(0);
    const QString document = benchsupport::PathOf(QStringLiteral("line-%1mb.txt").arg(megabytes));
    if (!testsupport::LongLineDocumentWrite(document, megabytes * 1024 * 1024)) {
        state.SkipWithError("the document could not be written");
        return;
    }
    const QString shortLine = benchsupport::PathOf(QStringLiteral("line-short.txt"));
    if (!testsupport::LongLineDocumentWrite(shortLine, 10)) {
        state.SkipWithError("the short document could not be written");
        return;
    }
    BaseForm main;
    main.resize(1024, 768);
    main.show();
    QApplication::setActiveWindow(&main);
    QCoreApplication::processEvents();
    double start = 0;
    double open = 0;
    double print = 0;
    for (auto _ : state) {
        const PrintRun floor = PrintCommandRun(shortLine);
        if (floor.ms < 0 || floor.code != 1) {
            state.SkipWithError("the print command of one short line did not end as refused");
            return;
        }
        // A refused open is answered at once rather than waiting for a hand.
        platform::msgbox::ClearQueue();
        platform::msgbox::QueueAnswer(platform::msgbox::Answer::OK);
        QElapsedTimer clock;
        clock.start();
        OpenWithWindow(main, document);
        const double openMs = double(clock.nsecsElapsed()) / 1e6;
        const QString shown = platform::msgbox::ShownPrompts().join(QLatin1Char('\n'));
        platform::msgbox::ClearQueue();
        const QString tooWide = QStringLiteral("文字列の幅");
        const bool refused = B.size() < 2;
        if (refused && !shown.contains(tooWide)) {
            const std::string why = ("the document did not open: " + shown).toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        ApplicationGlobals.DocumentName.clear();
        CanvasesRelease(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const PrintRun run = PrintCommandRun(document);
        const QString refusal = refused ? tooWide : QStringLiteral("大きすぎるBOXがあります。");
        if (run.ms < 0 || run.code != 1 || !run.said.contains(refusal)) {
            const std::string why = ("the print command did not refuse the line: " + run.said).toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        start += floor.ms;
        open += openMs;
        print += run.ms;
        state.SetIterationTime(run.ms / 1000.0);
    }
    const double runs = double(state.iterations());
    state.counters["start_ms"] = start / runs;
    state.counters["open_ms"] = open / runs;
    state.counters["print_ms"] = print / runs;
    state.counters["ratio"] = print / (start + open);
}
BENCHMARK(BM_PrintCommandOfOneLongLineAgainstOpening)
    ->ArgName("megabytes")
    ->Arg(1)
    ->Arg(2)
    ->Arg(24)
    ->UseManualTime()
    ->Iterations(kRounds)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::ProgramBenchmarksRun(argc, argv);
}
