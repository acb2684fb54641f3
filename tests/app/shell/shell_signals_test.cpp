// Ended from outside (kill, a logout): the program removes its work files, saves nothing and ends
// as the signal would have ended it.

#include "app/shell/AppMain.h"

#include "app/diagram/FileInterface.h"
#include "app/core/AddOnHooks.h"
#include "app/core/ApplicationGlobals.h"
#include "app/core/Utilities.h"
#include "platform/msgbox/MsgBox.h"
#include "platform/filesystem/FileReplace.h"
#include "platform/report/Report.h"
#include "platform/system/System.h"
#include "platform/printer/PrintSystem.h"
#include "support/OwnDisplay.h"
#include "support/SilentPrintSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include <poll.h>
#include <unistd.h>

// Last: the X11 headers define macros (None, True, Bool, ...) that Qt's headers use as names.
#include <X11/Xlib.h>

using namespace vellumora;

namespace {

class EndedFromOutside : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELLUMORA_SOURCE_DIR "/config/Vellumora.ini"),
                                QDir(program_.path()).filePath(QStringLiteral("vellumora.ini"))));
        SetApplicationObject(program_.path(), QStringLiteral("vellumora"));
        SetServicesFactory({});
        platform::msgbox::ClearQueue();
        platform::system::SetProcessEnd([this](int signal) { ended_ = signal; });
    }
    void TearDown() override
    {
        platform::system::SetTerminationHandler({});
        platform::system::SetProcessEnd({});
    }

    static QStringList Leftovers()
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("vellumora.*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    static QStringList EntriesOf(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir program_;
    QTemporaryDir documents_;
    int ended_ = 0;
};

TEST_F(EndedFromOutside, WorkFilesGoNothingIsSavedAndTheProcessEndsByTheSignal)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        ended_ = 0;
        AppInitialize();
        EndOnTerminationRequest();

        // A modified document and a work file of the run.
        const QString document = QDir(documents_.path()).filePath(QStringLiteral("chart.txt"));
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("&&document\r\n&&end-document\r\n");
        file.close();
        ApplicationGlobals.DocumentName = document;
        ApplicationGlobals.ModifyFlag = true;
        QFile work(TemporaryFileName(QStringLiteral("probe")));
        ASSERT_TRUE(work.open(QIODevice::WriteOnly));
        work.close();
        ASSERT_TRUE(QFileInfo(FileInterface.ZipWorkFolder).isDir());
        ASSERT_FALSE(Leftovers().isEmpty());

        ::raise(signal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended_ != 0; }, 30000));
        EXPECT_EQ(ended_, signal);
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
        EXPECT_TRUE(EntriesOf(AddOnInstanceFolder()).isEmpty()) << "the slot the copy held is free";
        EXPECT_FALSE(CommonServices) << "shutdown ran";
        EXPECT_TRUE(platform::msgbox::ShownBoxes().empty()) << "nobody is asked";
        QFile after(document);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), QByteArray("&&document\r\n&&end-document\r\n")) << "the document is not saved";
    }
}

// Whether the process ignores the signal now, as the system says.
bool Ignores(qint64 process, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1U;
    return false;
}

// A plain Xlib connection of the program's own to the test's X server, opened once the program's
// handler of broken connections is in place as its start puts it there; the test ends the server
// once the child is ready. The connection is met by an Xlib call, or is watched while the window
// thread is held and makes none.
void DisplayGoes(const QString& mode, const std::function<void()>& ready)
{
    { const platform::system::WindowSystemStart start(false, {}); }
    Display* display = XOpenDisplay(qgetenv("SIGNAL_CHILD_DISPLAY").constData());
    ASSERT_NE(display, nullptr);
    const bool watched = mode.contains(QLatin1String("held"));
    // A request written the moment the server went, before Xlib could read that it had (a race
    // that Xlib's calls lose now and then): the write itself meets the loss, then a call.
    const bool writes = mode.contains(QLatin1String("write"));
    if (watched)
        platform::system::DisplayConnectionWatch(ConnectionNumber(display));
    ready();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (writes) {
            pollfd gone{ConnectionNumber(display), POLLRDHUP, 0};
            if (::poll(&gone, 1, 10) == 1 && (gone.revents & (POLLRDHUP | POLLHUP)) != 0) {
                const char noOperation[] = {127, 0, 1, 0};
                [[maybe_unused]] const auto written = ::write(ConnectionNumber(display), noOperation, sizeof noOperation);
                XNoOp(display);
                XSync(display, 0);
            }
        } else if (!watched) {
            XNoOp(display);
            XSync(display, 0);
        }
    }
}

// Run as a child by the test below: starts up as the program does, takes a work file, then holds
// the window thread as a long command does, in one of three ways, until it is ended from outside;
// or its display goes away.
TEST(EndedWhileBusyChild, DISABLED_Run)
{
    const QString mode = qEnvironmentVariable("SIGNAL_CHILD_MODE");
    // Ignored by whoever started the program (nohup ignores SIGHUP), before the program sets its
    // handler.
    if (const int ignored = qEnvironmentVariableIntValue("SIGNAL_CHILD_IGNORED"))
        ::signal(ignored, SIG_IGN);
    SetApplicationObject(qEnvironmentVariable("SIGNAL_CHILD_PROGRAM"), QStringLiteral("vellumora"));
    SetServicesFactory({});
    AppInitialize();
    EndOnTerminationRequest();
    QFile work(TemporaryFileName(QStringLiteral("probe")));
    ASSERT_TRUE(work.open(QIODevice::WriteOnly));
    work.close();
    // The test looks into this process's own temporary and runtime folders afterwards.
    const auto ready = [] {
        std::printf("ready\t%s\t%s\n", qgetenv("TMPDIR").constData(), qgetenv("XDG_RUNTIME_DIR").constData());
        std::fflush(stdout);
    };
    if (mode == QLatin1String("many files")) {
        // The window thread comes back to its event loop only after the watching thread has begun
        // the end, while the run folder still holds the many work files of a long print.
        const QString runFolder = QFileInfo(TemporaryFilePrefix()).path();
        for (int file = 1; file <= 5000; ++file) {
            QFile block(TemporaryFileName(QStringLiteral("draw"), QStringLiteral("block"), 1, file));
            ASSERT_TRUE(block.open(QIODevice::WriteOnly));
            block.write("block");
        }
        const qsizetype made = QDir(runFolder).count();
        ready();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (QDir(runFolder).count() == made && std::chrono::steady_clock::now() < until) {
        }
        QCoreApplication::processEvents();
    } else if (mode == QLatin1String("saving")) {
        // The request comes while the file is written, and the write goes on for longer than the
        // program may take to end: a slow disk.
        platform::filesystem::SetAtomicWriteHook([&](const QString&, qint64) {
            ready();
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            while (std::chrono::steady_clock::now() < until) {
            }
        });
        platform::filesystem::WriteFileAtomically(qEnvironmentVariable("SIGNAL_CHILD_TARGET"), "new");
    } else if (mode.startsWith(QLatin1String("pdf"))) {
        // The request comes while a PDF is written, on a disk so slow that the output goes on for
        // longer than the program may take to end, though not for as long as a save is waited for.
        platform::filesystem::SetUnnamedTemporaryFiles(mode != QLatin1String("pdf named"));
        bool slowed = false;
        platform::filesystem::SetAtomicWriteHook([&](const QString&, qint64) {
            if (std::exchange(slowed, true))
                return;
            ready();
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
            while (std::chrono::steady_clock::now() < until) {
            }
        });
        const auto stream = platform::report::PdfStream(qEnvironmentVariable("SIGNAL_CHILD_TARGET"), QStringLiteral("chart"));
        for (int page = 0; page < 3; ++page)
            stream->Paint(platform::report::Page{});
        stream->Finish();
    } else if (mode.startsWith(QLatin1String("print"))) {
        // A print of the command line whose job the print system took, or not yet; the window
        // thread is held, or waits in its event loop.
        if (mode.contains(QLatin1String("taken"))) {
            platform::printer::SetSubmissionAnswer([](const QString& queue, const QString&) {
                platform::printer::QueueAnswer taken{platform::printer::PrintAnswer::Ready, queue};
                taken.job = 7;
                return taken;
            });
            platform::printer::JobSubmit(QStringLiteral("office"), QString(), QString(), QString());
        }
        if (mode.contains(QLatin1String("silence ran out"))) {
            // The whole job went to a print system (the test's) that said nothing until the silence
            // ran out; the job may be in its queue all the same. The print may have said so.
            QFile job(TemporaryFileName(QStringLiteral("job")));
            ASSERT_TRUE(job.open(QIODevice::WriteOnly));
            job.write("%PDF-1.4\n%%EOF\n");
            job.close();
            platform::printer::SetSilenceLimit(std::chrono::milliseconds(200));
            const platform::printer::QueueAnswer answer =
                platform::printer::JobSubmit(QStringLiteral("office"), job.fileName(), QStringLiteral("chart"), QString());
            ASSERT_EQ(answer.answer, platform::printer::PrintAnswer::JobUnanswered);
            if (mode.contains(QLatin1String("said"))) {
                const CommandLinePrintScope unattended;
                platform::msgbox::MsgBox(platform::printer::PrintAnswerText(answer), 16, QStringLiteral("Vellumora"));
            }
        }
        if (mode.contains(QLatin1String("shut down"))) {
            // Past its run and its shutdown, up to the process's last instruction.
            EXPECT_EQ(RunEnd(0), 0);
        }
        if (mode.contains(QLatin1String("xlib display lost"))) {
            DisplayGoes(mode, ready);
            return;
        }
        if (mode.contains(QLatin1String("unanswered"))) {
            // The whole job goes to a print system (the test's, named by CUPS_SERVER) that never
            // answers, and the window thread waits for the answer.
            QFile job(TemporaryFileName(QStringLiteral("job")));
            ASSERT_TRUE(job.open(QIODevice::WriteOnly));
            job.write("%PDF-1.4\n%%EOF\n");
            job.close();
            platform::printer::SetRequestWait([&](platform::printer::PendingRequest& request) {
                while (!request.SentWhole() && !request.WaitFor(std::chrono::milliseconds(10))) {
                }
                ready();
                request.WaitFor(std::chrono::hours(1));
            });
            platform::printer::JobSubmit(QStringLiteral("office"), job.fileName(), QStringLiteral("chart"), QString());
        }
        ready();
        if (mode.contains(QLatin1String("idle")))
            QCoreApplication::exec();
        if (mode.contains(QLatin1String("display lost")))
            platform::system::DisplayLostEnd();
    } else if (mode == QLatin1String("display lost")) {
        ready();
        platform::system::DisplayLostEnd();
    } else if (mode.startsWith(QLatin1String("xlib display lost"))) {
        DisplayGoes(mode, ready);
        return;
    } else {
        ready();
    }
    for (;;)
        ::pause(); // a signal's handler returns here, never to the event loop
}

// Ended from outside while a long command holds the window thread, or where its display went away:
// the process still ends by the signal (with a failure status when the display went), its work
// files go, a save under way is finished rather than cut, and a PDF under way is dropped rather
// than waited for, with the file beside its target. What the user keeps beside the run folder
// stays, named after the copy's own process id as it may be.
TEST_F(EndedFromOutside, ABusyProgramEndsAllTheSame)
{
    struct Row {
        const char* why;
        const char* mode;
        int signal;
        const char* file;
        QByteArray saved;
        bool usersBeside = false;  // a folder and a file of the user's named "vellumora.<child's id>.…"
        bool commandLinePrint = false; // started with "/P"
        QString said = {};             // on standard error
        int ignored = 0;               // a signal ignored from the start, sent first
        bool group = false;            // the signal goes to the child's process group, as Ctrl+C sends it
        bool displayEnds = false;      // the test's X server ends under the child
    };
    const testsupport::SilentPrintSystem silent;
    ASSERT_TRUE(silent.Listening()) << silent.Failure().toStdString();
    const QString displayLost = QStringLiteral("Vellumora: 画面との接続が切れました。\n");
    const QString taken = QStringLiteral("Vellumora: ﾌﾟﾘﾝﾀｰ office は印刷を受け付けました。 (ｼﾞｮﾌﾞ office-7)\n");
    const QString maybeTaken = QStringLiteral(
        "Vellumora: ﾌﾟﾘﾝﾀｰ office は印刷を受け付けた可能性があります。ｼﾞｮﾌﾞ一覧 (lpstat -o office) で確かめて下さい。\n");
    const QString unanswered = QStringLiteral("Vellumora: 印刷ｼｽﾃﾑが応答しません。 (%1)\n").arg(silent.Path()) +
                               maybeTaken.mid(QStringLiteral("Vellumora: ").size());
    const Row rows[] = {
        {"a long command, the user's own named after the copy's process id beside its run folder", "busy", SIGTERM,
         "chart.txt", "old", true},
        {"a long command, SIGTERM", "busy", SIGTERM, "chart.txt", "old"},
        {"a long command, SIGHUP", "busy", SIGHUP, "chart.txt", "old"},
        {"a long command, SIGINT", "busy", SIGINT, "chart.txt", "old"},
        // Started as nohup or a script's background command starts it: what they ignore stays
        // ignored, and the program goes on until another request ends it.
        {"a long command started by nohup, then kill", "busy", SIGTERM, "chart.txt", "old", false, false, {}, SIGHUP},
        {"a long command in a script's background, then kill", "busy", SIGTERM, "chart.txt", "old", false, false, {},
         SIGINT},
        {"a save under way", "saving", SIGTERM, "chart.txt", "new"},
        {"a PDF under way", "pdf", SIGTERM, "chart.pdf", "old"},
        {"a PDF under way beside its target in a named file", "pdf named", SIGHUP, "chart.pdf", "old"},
        {"a long print's many work files, the window thread back once the end has begun", "many files", SIGTERM,
         "chart.txt", "old"},
        // A print of the command line ended once its job was taken says so, so that a script that
        // prints again on a failure status does not print twice; before, there is nothing to say.
        {"a print whose job was taken, the window thread held", "print taken", SIGTERM, "chart.txt", "old", false,
         true, taken},
        {"a print whose job was taken, the window thread waiting", "print taken idle", SIGHUP, "chart.txt", "old",
         false, true, taken},
        {"a print whose job was taken, Ctrl+C at its terminal", "print taken idle", SIGINT, "chart.txt", "old", false,
         true, taken},
        {"a print whose job was taken, Ctrl+C while the window thread is held", "print taken", SIGINT, "chart.txt",
         "old", false, true, taken},
        // Its whole file went and the answer has not come: the job may have been made.
        {"a print whose whole job went, its answer not come, Ctrl+C", "print unanswered", SIGINT, "chart.txt", "old",
         false, true, maybeTaken},
        {"a print whose whole job went, its answer not come, SIGTERM", "print unanswered", SIGTERM, "chart.txt", "old",
         false, true, maybeTaken},
        // From the end of its run to the process's last instruction, and once the silence ran out
        // at a hand-over whose job the print system may have made: the job is said, once.
        {"a print whose job was taken, past its shutdown", "print taken shut down", SIGTERM, "chart.txt", "old", false,
         true, taken},
        {"a print whose job was taken, past its shutdown, Ctrl+C to its process group", "print taken shut down",
         SIGINT, "chart.txt", "old", false, true, taken, 0, true},
        {"a print whose whole job went, after the silence ran out", "print silence ran out idle", SIGHUP, "chart.txt",
         "old", false, true, maybeTaken},
        {"a print whose whole job went, after the silence ran out and the print said so",
         "print silence ran out said idle", SIGTERM, "chart.txt", "old", false, true, unanswered},
        {"a print whose whole job went, after the silence ran out, past its shutdown",
         "print silence ran out shut down", SIGINT, "chart.txt", "old", false, true, maybeTaken, 0, true},
        {"a print whose job was not handed over yet", "print idle", SIGTERM, "chart.txt", "old", false, true},
        {"a print whose job was not handed over yet, Ctrl+C", "print idle", SIGINT, "chart.txt", "old", false, true},
        // A run whose display went away ends with a failure of its own, saying so; a print of the
        // command line says too whether its job was handed over.
        {"the editor's display gone", "display lost", 0, "chart.txt", "old", false, false, displayLost},
        {"a print's display gone before the hand-over", "print display lost", 0, "chart.txt", "old", false, true,
         displayLost + QStringLiteral("Vellumora: 印刷はﾌﾟﾘﾝﾀｰに渡されていません。\n")},
        {"a print's display gone once its job was taken", "print taken display lost", 0, "chart.txt", "old", false,
         true, displayLost + taken},
        // Every X connection of the process is the display's: a plain Xlib one of the program's too,
        // whether an Xlib call meets its loss or the window thread is held and makes none.
        {"the display of a plain Xlib connection gone, met by a call", "xlib display lost", 0, "chart.txt", "old",
         false, false, displayLost, 0, false, true},
        {"the display of a plain Xlib connection gone, met by a write", "xlib display lost write", 0, "chart.txt",
         "old", false, false, displayLost, 0, false, true},
        {"the display of a plain Xlib connection gone, the window thread held", "xlib display lost held", 0,
         "chart.txt", "old", false, false, displayLost, 0, false, true},
        {"a print's display gone once its job was taken, the window thread held", "print taken xlib display lost held",
         0, "chart.txt", "old", false, true, displayLost + taken, 0, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QDir(documents_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(documents_.path()));
        const QString target = QDir(documents_.path()).filePath(QLatin1String(row.file));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("old");
        file.close();
        std::optional<testsupport::OwnDisplay> display;
        if (row.displayEnds) {
            display.emplace();
            ASSERT_TRUE(display->Ready()) << display->Failure().toStdString();
        }
        QProcess child;
        // A group of its own, as a shell starts a command: a signal to the group reaches the child alone.
        child.setChildProcessModifier([] { ::setpgid(0, 0); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display)
            env.insert(QStringLiteral("SIGNAL_CHILD_DISPLAY"), display->Name());
        env.insert(QStringLiteral("SIGNAL_CHILD_MODE"), QString::fromLatin1(row.mode));
        env.insert(QStringLiteral("SIGNAL_CHILD_PROGRAM"), program_.path());
        env.insert(QStringLiteral("SIGNAL_CHILD_TARGET"), target);
        env.insert(QStringLiteral("SIGNAL_CHILD_IGNORED"), QString::number(row.ignored));
        env.insert(QStringLiteral("CUPS_SERVER"), silent.Path());
        child.setProcessEnvironment(env);
        QStringList arguments{QStringLiteral("--gtest_also_run_disabled_tests"),
                              QStringLiteral("--gtest_filter=EndedWhileBusyChild.DISABLED_Run")};
        if (row.commandLinePrint)
            arguments << QStringLiteral("/P");
        child.start(QCoreApplication::applicationFilePath(), arguments);
        ASSERT_TRUE(child.waitForStarted(30000));
        QStringList ready;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (child.canReadLine())
                ready = QString::fromLocal8Bit(child.readLine().trimmed()).split(QLatin1Char('\t'));
            return ready.size() == 3 && ready.front() == QLatin1String("ready");
        }, 30000));
        const QString temporary = ready.at(1);
        const QString runtime = ready.at(2);
        QStringList users;
        if (row.usersBeside) {
            const QString named = QStringLiteral("vellumora.%1.notes").arg(child.processId());
            ASSERT_TRUE(QDir().mkpath(temporary + QLatin1Char('/') + named));
            for (const QString& file : {named + QStringLiteral("/draft.txt"), named + QStringLiteral(".txt")}) {
                QFile user(temporary + QLatin1Char('/') + file);
                ASSERT_TRUE(user.open(QIODevice::WriteOnly));
                user.write("the user's");
            }
            users = QStringList{named, named + QStringLiteral(".txt")};
        }
        if (row.ignored) {
            EXPECT_TRUE(Ignores(child.processId(), row.ignored)) << "the program has a handler of its own for it";
            ::kill(static_cast<pid_t>(child.processId()), row.ignored);
        }
        if (row.signal)
            ::kill(static_cast<pid_t>(row.group ? -child.processId() : child.processId()), row.signal);
        if (display)
            display->End();
        // Without the end from outside the child would wait for ever; where its display went, it
        // may have ended already.
        ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(10000));
        if (row.signal) {
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(child.exitCode(), row.signal);
        } else {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 1);
        }
        const QString said = QString::fromLocal8Bit(child.readAllStandardError());
        if (row.commandLinePrint || !row.signal) {
            EXPECT_EQ(said.toStdString(), row.said.toStdString());
        }
        // Nothing of the run stays: no work file, no run folder, not even one set aside, and the
        // slot the copy held is free. The debug log, where a failed print is kept, is no part of it.
        QStringList left = EntriesOf(temporary);
        left.removeAll(QStringLiteral("vellumora.log"));
        EXPECT_EQ(left.join(' ').toStdString(), users.join(' ').toStdString());
        if (row.usersBeside) {
            EXPECT_EQ(EntriesOf(temporary + QLatin1Char('/') + users.front()).join(' ').toStdString(), "draft.txt");
        }
        const QStringList shared = EntriesOf(runtime + QStringLiteral("/vellumora"));
        EXPECT_TRUE(shared.isEmpty()) << shared.join(' ').toStdString();
        const QStringList locks = EntriesOf(runtime + QStringLiteral("/vellumora-instances"));
        EXPECT_TRUE(locks.isEmpty()) << locks.join(' ').toStdString();
        QDir(QFileInfo(temporary).path()).removeRecursively();
        QFile after(target);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), row.saved);
        const QStringList documents = QDir(documents_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(documents, QStringList{QLatin1String(row.file)}) << documents.join(' ').toStdString();
    }
}

} // namespace
