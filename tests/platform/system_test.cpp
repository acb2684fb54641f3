/*
 * Tests the process-level services: process id, double-click time, the current folder, opening
 * files through a replaceable opener, turning termination signals into calls made from the event
 * loop, and Qt's own texts and icons. The SystemServices fixture works in a temporary folder. In
 * TearDown it clears the opener and the record of opened files, so each test starts with neither.
 * OpenWithApplication resolves a name against a folder, answers with the codes in OpenResult, and
 * records what it opened. The tests rely on that record and on hooks such as SetProcessEnd, so
 * nothing is launched and the test process is not ended.
 */
#include "platform/system/System.h"

#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QTest>

#include <csignal>
#include <vector>

#include <unistd.h>

using namespace platform::system;

namespace {

class SystemServices : public testsupport::TempFolder {
protected:
    void TearDown() override
    {
        // Both are global state; clearing them keeps one test's opener or recorded files from
        // reaching the next.
        SetFileOpener({});
        OpenedFiles().clear();
    }
};

} // namespace

TEST_F(SystemServices, ProcessAndCurrentFolder)
{
    EXPECT_EQ(ProcessId(), static_cast<std::int32_t>(::getpid()));
    EXPECT_GT(DoubleClickTime(), 0);

    const QString before = CurrentFolder();
    // path() with no argument is the temporary folder itself.
    EXPECT_TRUE(SetCurrentFolder(path()));
    EXPECT_EQ(QDir(CurrentFolder()).canonicalPath(), QDir(path()).canonicalPath());
    // A failed change, whether to a missing folder or to an empty name, leaves the current folder
    // where it was, as the check after it confirms.
    EXPECT_FALSE(SetCurrentFolder(path("none")));
    EXPECT_FALSE(SetCurrentFolder(QString()));
    EXPECT_EQ(QDir(CurrentFolder()).canonicalPath(), QDir(path()).canonicalPath());
    // Restoring the starting folder keeps later tests resolving relative paths as before.
    SetCurrentFolder(before);
}

TEST_F(SystemServices, OpeningAFileAnswersWithTheShellCodes)
{
    write("help/manual.pdf", "%PDF");
    // The opener lambda reads openerAnswer at each call, so each row sets it before opening.
    bool openerAnswer = true;
    QString handedOn;
    SetFileOpener([&](const QString& p) {
        handedOn = p;
        return openerAnswer;
    });

    struct Row {
        const char* why;
        QString file;
        QString folder;
        bool opens;
        std::int32_t result;
        QString expectedPath;
    };
    // The absolute row passes "/" as the folder and still hands on the same full path, so an
    // absolute name ignores the folder. A missing file, a missing folder or an empty name gets its
    // own code and never reaches the opener.
    const Row rows[] = {
        {"relative to the working folder", "help/manual.pdf", path(), true, OpenResult::Opened,
         path("help/manual.pdf")},
        {"absolute", path("help/manual.pdf"), "/", true, OpenResult::Opened, path("help/manual.pdf")},
        {"no application for it", "help/manual.pdf", path(), false, OpenResult::NoAssociation,
         path("help/manual.pdf")},
        {"missing file", "help/none.pdf", path(), true, OpenResult::FileNotFound, QString()},
        {"missing folder", "nohelp/none.pdf", path(), true, OpenResult::PathNotFound, QString()},
        {"empty name", QString(), path(), true, OpenResult::FileNotFound, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        handedOn.clear();
        openerAnswer = row.opens;
        EXPECT_EQ(OpenWithApplication(row.file, row.folder), row.result);
        EXPECT_EQ(handedOn, row.expectedPath);
    }
    // Three rows reach the opener, the two that open and the one without an application, so a file
    // is recorded even when the opener answers false.
    EXPECT_EQ(OpenedFiles().size(), 3);
}

TEST_F(SystemServices, OffscreenWithoutAnOpenerNothingIsLaunched)
{
    write("doc.pdf", "%PDF");
    // With no opener set, opening a file that exists still answers Opened and only records the
    // resolved path.
    EXPECT_EQ(OpenWithApplication("doc.pdf", path()), OpenResult::Opened);
    EXPECT_EQ(OpenedFiles(), QStringList({path("doc.pdf")}));
}

TEST(TerminationSignals, ReachTheHandlerInTheEventLoopOneAtATime)
{
    std::vector<int> handled;
    std::vector<int> ended;
    // SetProcessEnd replaces what ends the process, so EndBySignal can be observed without the
    // test process dying.
    SetProcessEnd([&](int signal) { ended.push_back(signal); });
    SetTerminationHandler([&](int signal) {
        handled.push_back(signal);
        // A second request while the first is being handled is not handled again.
        ::raise(SIGTERM);
        QCoreApplication::processEvents();
    });
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        handled.clear();
        ::raise(signal);
        // raise delivers the signal before it returns, so an empty list here shows that the
        // OS-level handler only records the request.
        EXPECT_TRUE(handled.empty()) << "nothing runs inside the signal handler";
        // qWaitFor keeps running the event loop, for at most 30 seconds, until the handler has
        // run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !handled.empty(); }, 30000));
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(handled.front(), signal);
        // Two more event-loop passes give a queued second request every chance to run; the count
        // must stay at 1.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(handled.size(), 1u);
    }

    // Without a handler of the program's the request ends the process as the signal would.
    SetTerminationHandler([](int signal) { EndBySignal(signal); });
    ::raise(SIGHUP);
    // EndBySignal goes through the process-end hook set above, so ended receives SIGHUP and the
    // process keeps running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.empty(); }, 30000));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended.front(), SIGHUP);

    // Both hooks are reset so later tests run with the defaults.
    SetProcessEnd({});
    SetTerminationHandler({});
}

TEST(ToolkitTexts, QtsOwnTextsAreJapanese)
{
    // An ASSERT here, because without the translation every text check below would fail.
    ASSERT_TRUE(UseJapaneseToolkitTexts()) << "Qt's Japanese translation is installed by the set-up";
    EXPECT_TRUE(UseJapaneseToolkitTexts()) << "a second call keeps the one translation";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("アドレス:"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
}

TEST(ToolkitTexts, StandardPicturesComeFromAnIconTheme)
{
    // A session without a desktop names only the base theme, which has no standard pictures.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    // Naming only the base theme as both the theme and the fallback makes the session look as if
    // it had no desktop; UseDesktopIconTheme must then find a theme that has these pictures.
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    UseDesktopIconTheme();
    for (const char* name : {"document-open", "document-save", "document-print", "document-print-preview", "edit-cut",
                             "edit-copy", "edit-paste", "edit-undo", "edit-redo", "edit-find"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QIcon::fromTheme(QString::fromLatin1(name)).isNull());
    }
}
