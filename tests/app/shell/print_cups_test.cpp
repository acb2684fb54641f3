// Printing through a real CUPS queue: a CUPS daemon of the test's own with a cups-pdf queue as the
// default printer, the print dialog's Print button, and the PDF that the queue wrote read back.
//
// A program of its own: the CUPS library reads CUPS_SERVER once per process, so it must be set
// before anything in the process asks CUPS about printers; the tests of the program share one
// daemon.
#include "../canvas/canvas_windows.h"

#include "app/core/Utilities.h"
#include "app/core/WorkFileNames.h"
#include "app/print/ImagePrint.h"
#include "app/print/PrintCanvas.h"
#include "app/print/WaitScreen.h"
#include "platform/filesystem/FileReplace.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/printer/PrintSystem.h"
#include "platform/report/Report.h"
#include "support/CupsPdfQueue.h"
#include "support/LongLineDocument.h"
#include "support/PdfTools.h"
#include "support/ProgramToEnd.h"
#include "support/SplitAnswerRelay.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace paddraw_test {
namespace {

using testsupport::CupsPdfQueue;

class CupsPrintTest : public PadDrawTest {
protected:
    static void SetUpTestSuite()
    {
        cups_ = std::make_unique<CupsPdfQueue>();
        skip_ = cups_->Start();
    }
    static void TearDownTestSuite() { cups_.reset(); }

    void SetUp() override
    {
        if (!skip_.isEmpty())
            GTEST_SKIP() << skip_.toStdString();
        ASSERT_TRUE(cups_->Ready()) << cups_->Failure().toStdString();
        PadDrawTest::SetUp();
        open(document(QStringLiteral("chart.txt"),
                      DocumentLines(RoutineLines(QStringLiteral("First routine"), QStringLiteral("alpha text")) +
                                    RoutineLines(QStringLiteral("Second routine"), QStringLiteral("beta text")))));
        PadDrawRefresh(-1);
    }

    // The PDF file the queue writes for the next job, once the job has left it; "" when none came.
    static QString NextPrinted(const QStringList& before)
    {
        QString printed;
        const bool done = QTest::qWaitFor([&] {
            for (const QString& file : cups_->OutputFiles())
                if (!before.contains(file))
                    printed = file;
            return !printed.isEmpty() && cups_->Idle();
        }, 60000);
        return done ? printed : QString();
    }

    // The print dialog's print, run as it opens (the print button's handler, as "/P" runs it).
    // A failed print leaves the dialog open: it is closed once its message has been shown, after
    // said has seen the dialog then.
    struct DialogPrinted {
        QStringList said;      // the messages shown
        bool openAfter = true; // the dialog open once its run was over (a failed one: closed here)
    };
    static DialogPrinted DialogPrint(const std::function<void(PrintCanvas&)>& said = {})
    {
        PrintCanvas dialog;
        dialog.TrayCaption = QStringLiteral("印刷(&P)...");
        dialog.TrayCommandOperation = QStringLiteral("/P");
        QTimer failed;
        failed.setInterval(0);
        QObject::connect(&failed, &QTimer::timeout, [&] {
            if (!platform::msgbox::ShownBoxes().empty() && QApplication::activeModalWidget() == &dialog) {
                if (said)
                    said(dialog);
                dialog.close();
            }
        });
        failed.start();
        dialog.ShowModal();
        failed.stop();
        DialogPrinted printed;
        for (const auto& box : platform::msgbox::ShownBoxes())
            printed.said << box.prompt;
        printed.openAfter = dialog.isVisible();
        return printed;
    }

    static inline std::unique_ptr<CupsPdfQueue> cups_;
    static inline QString skip_;
};

TEST_F(CupsPrintTest, PrintSendsEveryCanvasToTheDefaultPrinter)
{
    const QStringList before = cups_->OutputFiles();
    const DialogPrinted run = DialogPrint();
    ASSERT_TRUE(run.said.isEmpty()) << run.said.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(run.openAfter) << "a completed print closes the dialog";

    // The job is done when the queue holds none and cups-pdf has put its file down.
    const QString printed = NextPrinted(before);
    ASSERT_FALSE(printed.isEmpty()) << cups_->Log().toStdString();
    const QString text = testsupport::PdfText(printed);
    for (const char* expected : {"First routine", "alpha text", "Second routine", "beta text"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " in\n" << text.toStdString();
    EXPECT_EQ(testsupport::PdfInfoRead(printed).pages, 2);
}

// A job is kept in a file until the print system has taken it. While the job is open that file
// lies in the run folder, which the end of the program removes whatever the job is doing, and not
// in the temporary folder itself, where a job cut off would leave it for good; it is named as the
// start-up sweep knows work files, so that the folder of a copy killed meanwhile goes too. A
// finished job leaves nothing.
TEST_F(CupsPrintTest, AJobIsSpooledInTheRunFolder)
{
    // Where the file system has no unnamed files, the job's file has a name from the start.
    platform::filesystem::SetUnnamedTemporaryFiles(false);
    struct Unnamed {
        ~Unnamed() { platform::filesystem::SetUnnamedTemporaryFiles(true); }
    } unnamed;
    const QStringList printedBefore = cups_->OutputFiles();
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const auto listed = [](const QStringList& names) { return names.join(QLatin1Char(' ')).toStdString(); };
    const QString temporary = platform::filesystem::TemporaryFolder();
    const QString runFolder = QFileInfo(TemporaryFilePrefix()).path();
    const QStringList temporaryBefore = entries(temporary);
    const QStringList runFolderBefore = entries(runFolder);
    ImageBookStart();
    ImageBookStream(ImageOutput::Print);
    ImagePageStart(1);
    ImagePageAppend();

    EXPECT_EQ(listed(entries(temporary)), listed(temporaryBefore));
    const QStringList added =
        entries(runFolder).filter(QRegularExpression(QStringLiteral("^vellumora\\.\\d+\\.print\\.spool\\.tmp$")));
    ASSERT_EQ(added.size(), 1) << listed(entries(runFolder));
    const QStringList spooled = entries(runFolder + QLatin1Char('/') + added.front());
    ASSERT_EQ(spooled.size(), 1) << "the job's file";
    const QRegularExpression swept(
        QRegularExpression::anchoredPattern(WorkFileShapesOf(QStringLiteral("vellumora")).folderFile.pattern()));
    for (const QString& name : {platform::filesystem::HiddenNameTarget(spooled.front()),
                                QString(platform::report::PrintSpoolFileName)})
        EXPECT_TRUE(swept.match(name).hasMatch()) << name.toStdString();

    ImageBookOutput(ImageOutput::Print);
    ASSERT_FALSE(NextPrinted(printedBefore).isEmpty()) << cups_->Log().toStdString();
    EXPECT_EQ(listed(entries(temporary)), listed(temporaryBefore));
    EXPECT_EQ(listed(entries(runFolder)), listed(runFolderBefore));
}

// The program started to print a document, as a script starts it: the print reaches the queue
// and the program ends by itself with status 0, having said nothing. A print shows no window: it
// prints the same where there is no display at all (a terminal over ssh, cron, a service).
TEST_F(CupsPrintTest, ThePrintOfTheCommandLineEndsWithSuccess)
{
    struct Row {
        const char* why;
        QStringList unset;
    };
    const Row rows[] = {
        {"as the tests start programs", {}},
        {"no display", {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : row.unset)
            env.remove(name);
        const QStringList before = cups_->OutputFiles();
        const testsupport::ProgramEnd end = testsupport::RunToEnd(
            QStringLiteral(VELLUMORA_PROGRAM),
            {QStringLiteral("/P"), QStringLiteral(VELLUMORA_SOURCE_DIR "/samples/order-summary.pad")}, env);
        ASSERT_TRUE(end.ended) << end.said.toStdString();
        EXPECT_EQ(end.status, QProcess::NormalExit);
        EXPECT_EQ(end.code, 0) << end.said.toStdString();
        EXPECT_EQ(end.said, QString()) << "nothing said, not even the toolkit's notes";
        const QString printed = NextPrinted(before);
        ASSERT_FALSE(printed.isEmpty()) << cups_->Log().toStdString();
        EXPECT_TRUE(testsupport::PdfText(printed).contains(QStringLiteral("受注データ集計")));
    }
}

// A print that the print system does not take is no print made: the dialog stays open with the
// print system's reason, and nothing reaches the queue.
TEST_F(CupsPrintTest, APrintTheQueueRefusesLeavesTheDialogOpenSayingWhy)
{
    const QStringList before = cups_->OutputFiles();
    ASSERT_TRUE(cups_->Accepting(false, QStringLiteral("out of paper")));
    bool openWhenSaid = false;
    const QStringList prompts = DialogPrint([&](PrintCanvas& dialog) { openWhenSaid = dialog.isVisible(); }).said;
    ASSERT_TRUE(cups_->Accepting(true));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 は印刷を受け付けていません。 (out of paper)").arg(cups_->Queue())});
    EXPECT_TRUE(openWhenSaid);
    EXPECT_TRUE(cups_->Idle());
    EXPECT_EQ(cups_->OutputFiles(), before);
}

// The program started to print a document as a script starts it, where the print cannot be made:
// it ends with status 1, says why on standard error, and no job is left.
TEST_F(CupsPrintTest, ThePrintOfTheCommandLineThatIsNotTakenEndsWithAFailureSayingWhy)
{
    const QStringList before = cups_->OutputFiles();
    QTemporaryDir files;
    const QString chart = QStringLiteral(VELLUMORA_SOURCE_DIR "/samples/order-summary.pad");
    // One box with one text line of 2 MB: far more than a page holds, however it is wrapped.
    const QString longLine = files.filePath(QStringLiteral("long-line.txt"));
    ASSERT_TRUE(testsupport::LongLineDocumentWrite(longLine, 2 * 1024 * 1024));
    // 30,000 lines that each wrap onto two lines of a page: more lines than a box can count.
    const QString manyLines = files.filePath(QStringLiteral("many-lines.txt"));
    ASSERT_TRUE(testsupport::LongLineDocumentWrite(manyLines, 150, 30000));
    const auto asItIs = [](QProcessEnvironment&) {};
    struct Row {
        const char* why;
        std::function<void(QProcessEnvironment&)> setUp;
        QString document;
        QStringList said;  // on standard error
    };
    const Row rows[] = {
        {"the queue refuses jobs",
         [](QProcessEnvironment&) { ASSERT_TRUE(cups_->Accepting(false, QStringLiteral("out of paper"))); }, chart,
         {QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 は印刷を受け付けていません。 (out of paper)").arg(cups_->Queue())}},
        {"PRINTER names a queue that does not exist",
         [](QProcessEnvironment& env) {
             env.remove(QStringLiteral("LPDEST"));
             env.insert(QStringLiteral("PRINTER"), QStringLiteral("NoSuchQueue"));
         },
         chart, {QStringLiteral("ﾌﾟﾘﾝﾀｰ NoSuchQueue が見つかりません。")}},
        {"the print system does not answer",
         [](QProcessEnvironment& env) { env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/cups.sock")); },
         chart, {QStringLiteral("印刷ｼｽﾃﾑが応答しません。 (/nonexistent/cups.sock)")}},
        // The queue takes jobs; the layout cannot be made.
        {"a line longer than a page can hold", asItIs, longLine,
         {QStringLiteral("大きすぎるBOXがあります。"), QStringLiteral("(ｷｬﾝﾊﾞｽ 長い行:1 のBOX「ABCDEFGHIJ abcdefghi…」)")}},
        {"an overflow of the layout", asItIs, manyLines,
         {QStringLiteral("オーバーフローしました。 (ｷｬﾝﾊﾞｽ 長い行:1 のBOX「ABCDEFGHIJ abcdefghi…」)")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        row.setUp(env);
        const testsupport::ProgramEnd end =
            testsupport::RunToEnd(QStringLiteral(VELLUMORA_PROGRAM), {QStringLiteral("/P"), row.document}, env);
        ASSERT_TRUE(cups_->Accepting(true));
        ASSERT_TRUE(end.ended) << end.said.toStdString();
        EXPECT_EQ(end.status, QProcess::NormalExit);
        EXPECT_EQ(end.code, 1) << end.said.toStdString();
        for (const QString& said : row.said)
            EXPECT_TRUE(end.said.contains(said)) << end.said.toStdString();
        EXPECT_TRUE(cups_->Idle());
        EXPECT_EQ(cups_->OutputFiles(), before);
    }
}

// A print system whose answers come in parts (the headers, then the body a while later, as a busy
// or distant server's do) answers all the same: the print waits for the whole answer as long as
// the print system is not silent for the silence limit, and makes one job, as the program's own
// print and as the print dialog's. Silent for longer, or still answering four silences after the
// question went, the print ends saying that no answer came before the answer is there, and the
// program's own leaves no run folder; where the whole job had gone, that the job may have been
// taken and where to see it, never that the printer refused it, nor that a 取消 stopped it.
TEST_F(CupsPrintTest, AnAnswerThatComesInPartsIsOneAnswer)
{
    using Hold = testsupport::SplitAnswerRelay::Hold;
    using Pace = testsupport::SplitAnswerRelay::Pace;
    using std::chrono::milliseconds;
    struct Row {
        const char* why;
        milliseconds apart;
        Hold hold;
        bool program;         // the program itself started with "/P"; else the print dialog here
        milliseconds silence; // the silence limit; zero: the program's own
        int jobs;
        QString said;         // "%1" the print system, "%2" the queue
        bool named = true;    // the queue named (LPDEST); else the print system's default
        bool cancel = false;  // 取消 once an answer is held
        Pace pace = Pace::Whole;
    };
    const QString noAnswer = QStringLiteral("印刷ｼｽﾃﾑが応答しません。 (%1)");
    const QString maybeTaken = QStringLiteral("ﾌﾟﾘﾝﾀｰ %2 は印刷を受け付けた可能性があります。ｼﾞｮﾌﾞ一覧 (lpstat -o %2) で確かめて下さい。");
    const Row rows[] = {
        {"the program's print, parts 0.3 s apart", milliseconds{300}, Hold::EveryAnswer, true, {}, 1, {}},
        {"the program's print to the default queue, parts 1 s apart", milliseconds{1000}, Hold::EveryAnswer, true, {},
         1, {}, false},
        {"the print dialog's print, parts 5 s apart", milliseconds{5000}, Hold::EveryAnswer, false, {}, 1, {}},
        {"the queue's answer comes after the silence limit", milliseconds{3000}, Hold::EveryAnswer, false,
         milliseconds{1000}, 0, noAnswer},
        {"the default queue's answer comes after the silence limit", milliseconds{3000}, Hold::EveryAnswer, false,
         milliseconds{1000}, 0, noAnswer, false},
        {"取消 once the whole job had gone", milliseconds{5000}, Hold::JobAnswer, false, {}, 1, maybeTaken, true, true},
        {"the job's answer comes after the silence limit", milliseconds{3000}, Hold::JobAnswer, false,
         milliseconds{1000}, 1,
         noAnswer + QStringLiteral("\r\n") + maybeTaken},
        // Each part comes well within the silence limit, and the answer never ends.
        {"the program's print, the queue's answer dripping", milliseconds{500}, Hold::EveryAnswer, true,
         milliseconds{2000}, 0, noAnswer, true, false, Pace::Dripped},
        {"the program's print, the job's answer dripping", milliseconds{500}, Hold::JobAnswer, true, milliseconds{2000},
         1, noAnswer + QStringLiteral("\r\n") + maybeTaken, true, false, Pace::Dripped},
        {"the print dialog's print, the job's answer dripping", milliseconds{500}, Hold::JobAnswer, false,
         milliseconds{2000}, 1, noAnswer + QStringLiteral("\r\n") + maybeTaken, true, false, Pace::Dripped},
    };
    struct Restore {
        ~Restore()
        {
            qputenv("CUPS_SERVER", QFile::encodeName(cups_->Server()));
            qputenv("LPDEST", cups_->Queue().toLatin1());
            platform::printer::SetSilenceLimit({});
        }
    } restore;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        platform::msgbox::ShownBoxes().clear();
        const QStringList before = cups_->OutputFiles();
        const testsupport::SplitAnswerRelay relay(cups_->Server(), row.apart, row.hold, row.pace);
        ASSERT_TRUE(relay.Listening()) << relay.Failure().toStdString();
        const QString said = QString(row.said).replace(QStringLiteral("%1"), relay.Path()).replace(QStringLiteral("%2"), cups_->Queue());
        if (row.program) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("CUPS_SERVER"), relay.Path());
            if (!row.named)
                env.remove(QStringLiteral("LPDEST"));
            if (row.silence.count() > 0)
                env.insert(QStringLiteral("VELLUMORA_PRINT_SILENCE_MS"), QString::number(row.silence.count()));
            QTemporaryDir temporary;
            env.insert(QStringLiteral("TMPDIR"), temporary.path());
            const testsupport::ProgramEnd end = testsupport::RunToEnd(
                QStringLiteral(VELLUMORA_PROGRAM),
                {QStringLiteral("/P"), QStringLiteral(VELLUMORA_SOURCE_DIR "/samples/order-summary.pad")}, env);
            const int releasedAtEnd = relay.ReleasedAnswers();
            ASSERT_TRUE(end.ended) << end.said.toStdString();
            EXPECT_EQ(end.status, QProcess::NormalExit);
            EXPECT_EQ(end.code, said.isEmpty() ? 0 : 1) << end.said.toStdString();
            const QString lines = QString(said).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            EXPECT_EQ(end.said.toStdString(), said.isEmpty() ? std::string() : "Vellumora: " + lines.toStdString() + "\n");
            if (!said.isEmpty()) {
                EXPECT_EQ(releasedAtEnd, 0) << "ended before the answer came";
            }
            EXPECT_EQ(QDir(temporary.path())
                          .entryList({QStringLiteral("vellumora.*"), QStringLiteral(".vellumora.*")},
                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList())
                << "no run folder";
        } else {
            // Each request reads where the print system is as it begins.
            qputenv("CUPS_SERVER", QFile::encodeName(relay.Path()));
            if (!row.named)
                qunsetenv("LPDEST");
            platform::printer::SetSilenceLimit(row.silence);
            QTimer cancel;
            cancel.setInterval(0);
            QObject::connect(&cancel, &QTimer::timeout, [&] {
                auto* wait = qobject_cast<WaitScreen*>(QApplication::activeModalWidget());
                if (wait && relay.HeldAnswers() > 0) {
                    cancel.stop();
                    wait->cmdCancel->click();
                }
            });
            if (row.cancel)
                cancel.start();
            int releasedWhenSaid = -1;
            const DialogPrinted printed = DialogPrint([&](PrintCanvas&) { releasedWhenSaid = relay.ReleasedAnswers(); });
            qputenv("CUPS_SERVER", QFile::encodeName(cups_->Server()));
            qputenv("LPDEST", cups_->Queue().toLatin1());
            platform::printer::SetSilenceLimit({});
            EXPECT_EQ(printed.said.join(QLatin1Char('|')).toStdString(), said.toStdString());
            if (said.isEmpty()) {
                EXPECT_FALSE(printed.openAfter) << "a completed print closes the dialog";
            } else {
                EXPECT_EQ(releasedWhenSaid, 0) << "said before the answer came";
            }
        }
        EXPECT_GT(relay.HeldAnswers(), 0) << "an answer came in parts";
        if (row.jobs > 0) {
            ASSERT_FALSE(NextPrinted(before).isEmpty()) << cups_->Log().toStdString();
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return cups_->Idle(); }, 60000));
        EXPECT_EQ(cups_->OutputFiles().size(), before.size() + row.jobs);
    }
}

} // namespace
} // namespace paddraw_test
