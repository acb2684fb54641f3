#include "platform/filesystem/FileReplace.h"
#include "platform/system/EndedCopies.h"
#include "platform/system/System.h"

#include "support/FolderLock.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::system::RemoveExchangeFilesOfEndedCopies;
using platform::system::MadeFolderAt;
using platform::system::RemoveMadeFolder;
using platform::system::RemoveWorkFilesOfEndedCopies;
using platform::system::SetBeforeFolderLocked;
using platform::system::SetBeforeFolderMovedAside;
using platform::system::SetClock;
using platform::system::SetWorkFileOwner;
using platform::system::WorkFileShapes;
using platform::system::WorkFolderMade;

namespace {

// The id of a process that has ended (and been reaped).
qint64 EndedProcessId()
{
    QProcess child;
    child.start(QStringLiteral("/bin/cat"), {});
    EXPECT_TRUE(child.waitForStarted());
    const qint64 id = child.processId();
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished());
    return id;
}

// Shaped as the program's own: work files of parts, the ".pad" work archive (and the zip
// library's new archive beside it) and work folder, the spool folder of a job to a printer (and
// the printing library's spool file in it).
WorkFileShapes Shapes()
{
    return {QStringLiteral("vellumora"),
            QRegularExpression(QStringLiteral(
                R"((?:[A-Za-z0-9_~%-]+\.)*[A-Za-z0-9_~%-]+\.tmp|zipwork\.tmp\.zip(?:\.[A-Za-z0-9]{6})?)")),
            QRegularExpression(QStringLiteral(R"(zipwork\.tmp\.dir|print\.spool\.tmp)")),
            QRegularExpression(QStringLiteral(R"(Vellumora\.txt|[0-9a-f]{5,8}[0-9a-f]{8})"))};
}

class EndedCopies : public testsupport::TempFolder {
protected:
    void TearDown() override
    {
        SetWorkFileOwner(std::nullopt);
        SetBeforeFolderMovedAside({});
        SetBeforeFolderLocked({});
        SetClock({});
    }

    // Makes a folder of the mode with the files named (a name with "/" in a folder of its own;
    // "name -> target" a link), giving every path made.
    QStringList Folder(const QString& at, mode_t mode, const QStringList& files) const
    {
        QStringList made = {at};
        QDir().mkpath(at);
        for (const QString& file : files) {
            const QString name = file.section(QStringLiteral(" -> "), 0, 0);
            const QString target = file.section(QStringLiteral(" -> "), 1);
            const QString p = at + QLatin1Char('/') + name;
            if (!target.isEmpty())
                EXPECT_TRUE(QFile::link(path(target), p)) << p.toStdString();
            else
                write(QDir(path()).relativeFilePath(p), "work");
            made << p;
        }
        ::chmod(QFile::encodeName(at).constData(), mode);
        return made;
    }
};

bool Present(const QString& p)
{
    return QFileInfo::exists(p) || QFileInfo(p).isSymLink();
}

} // namespace

// What a killed copy made, by its exact shapes, goes, also when its process id runs here (process 1,
// which runs in every PID namespace, or an id given to another process since): the lock it no
// longer holds tells. Whatever else bears the program's name stays whole: a user's files and
// folders, a copy that runs (its folder locked, whether its process id looks ended here, as a copy
// in another PID namespace does, or not), this copy, a folder a copy is making, a link, a folder
// others may enter or holding anything the program does not make there.
TEST_F(EndedCopies, OnlyWhatAnEndedCopyMadeGoes)
{
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    const QString dead = QString::number(EndedProcessId());
    const QString alive = QString::number(running.processId());
    const QString self = QString::number(::getpid());
    ASSERT_NE(dead, QStringLiteral("0"));
    const QString run = "vellumora." + dead + ".Ab12Cd";
    const QString work = "vellumora." + dead + ".";  // a work file's name begins so
    write("outside/keep.txt", "kept");
    QDir().mkpath(path("tmp"));
    QDir().mkpath(path("shared"));

    enum Where { Temporary, Exchange };
    struct Row {
        const char* why;
        Where where;
        QString name;
        std::function<QStringList(const QString& at)> make;  // every path it made
        bool removed;
        bool aMinuteLater = false;  // the sweep runs a minute and more after the row was made
    };
    const auto file = [this](const QString& at) { return QStringList{write(QDir(path()).relativeFilePath(at), "x")}; };
    const auto folder = [this](mode_t mode, const QStringList& files) {
        return [this, mode, files](const QString& at) { return Folder(at, mode, files); };
    };
    const auto link = [this](const QString& target) {
        return [this, target](const QString& at) {
            EXPECT_TRUE(QFile::link(path(target), at));
            return QStringList{at};
        };
    };
    const auto runFiles = [](const QString& id) {
        const QString w = "vellumora." + id + ".";
        return QStringList{w + "1.0.history.tmp", w + "draw.block.1.2.tmp", w + "__12345678__.tmp",
                           w + "zipwork.tmp.zip", "." + w + "zipwork.tmp.zip.saving",
                           "." + w + "draw.block.1.2.tmp.saving.x7Qk2Z",
                           w + "zipwork.tmp.dir/Vellumora.txt", w + "zipwork.tmp.dir/.Vellumora.txt.saving"};
    };
    // A lock held on the folder itself, as a running copy holds it, until the row is done.
    std::vector<std::unique_ptr<testsupport::FolderLock>> locks;
    const auto locked = [&locks](const std::function<QStringList(const QString& at)>& make) {
        return [&locks, make](const QString& at) {
            const QStringList made = make(at);
            locks.push_back(std::make_unique<testsupport::FolderLock>(at));
            EXPECT_TRUE(locks.back()->Take());
            return made;
        };
    };
    QDir().mkpath(path("private"));
    ::chmod(QFile::encodeName(path("private")).constData(), 0700);
    const Row rows[] = {
        {"a killed copy's run folder", Temporary, run, folder(0700, runFiles(dead)), true},
        {"the run folder of a copy whose process id looks ended, locked: it runs in another PID namespace",
         Temporary, run, locked(folder(0700, runFiles(dead))), false},
        {"an empty run folder of a killed copy", Temporary, "vellumora." + dead + ".zzzzzz", folder(0700, {}), true},
        {"a killed copy's run folder, cut off in a .pad write: the zip library's new archive beside the work archive",
         Temporary, run, folder(0700, {work + "zipwork.tmp.zip", work + "zipwork.tmp.zip.rb809n"}), true},
        {"a killed copy's run folder, cut off in a print by process id 1048601: a spool file of fourteen digits",
         Temporary, run, folder(0700, {work + "print.spool.tmp/1000196b24317c", work + "1.0.history.tmp"}), true},
        {"a killed copy's run folder, cut off in a print by a small process id: a spool file of thirteen digits",
         Temporary, run, folder(0700, {work + "print.spool.tmp/0304c6b1d6a43"}), true},
        {"a run folder's name holding an archive's name with three characters more", Temporary, run,
         folder(0700, {work + "zipwork.tmp.zip.abc"}), false},
        {"a run folder's name holding a hidden name of a work file with five characters after it", Temporary, run,
         folder(0700, {"." + work + "1.0.history.tmp.saving.x7Qk2"}), false},
        {"a run folder's name whose spool folder holds twelve digits", Temporary, run,
         folder(0700, {work + "print.spool.tmp/304c6b1d6a43"}), false},
        {"a running copy's run folder", Temporary, "vellumora." + alive + ".Ab12Cd",
         locked(folder(0700, runFiles(alive))), false},
        {"a killed copy's run folder whose process id was given to another process", Temporary,
         "vellumora." + alive + ".Ab12Cd", folder(0700, runFiles(alive)), true},
        {"the run folder of a copy killed as process 1 of its PID namespace", Temporary, "vellumora.1.Ab12Cd",
         folder(0700, runFiles("1")), true},
        {"a run folder a copy has just made under its starting name, not locked yet", Temporary,
         ".vellumora." + alive + ".Ab12Cd", folder(0700, {}), false},
        {"a starting name left empty by a copy killed as it made its folder", Temporary,
         ".vellumora." + alive + ".Ab12Cd", folder(0700, {}), true, true},
        {"a starting name a minute old, locked", Temporary, ".vellumora." + alive + ".Ab12Cd",
         locked(folder(0700, {})), false, true},
        {"a starting name a minute old holding a work file", Temporary, ".vellumora." + alive + ".Ab12Cd",
         folder(0700, {"vellumora." + alive + ".copy.tmp"}), false, true},
        {"a user's hidden folder, named like no starting name", Temporary,
         ".vellumora." + dead + ".notes", folder(0700, {}), false, true},
        {"this copy's run folder", Temporary, "vellumora." + self + ".Ab12Cd", folder(0700, runFiles(self)), false},
        {"a user's file", Temporary, "vellumora." + dead + ".notes.txt", file, false},
        {"a user's file named with a year", Temporary, "vellumora.2024.notes.txt", file, false},
        {"a user's folder of drafts", Temporary, "vellumora." + dead + ".12.11", folder(0755, {"draft.txt"}), false},
        {"an unpacked release", Temporary, "vellumora." + dead + ".1", folder(0755, {"README"}), false},
        {"a run folder's name, others may enter", Temporary, "vellumora." + dead + ".Ef34Gh",
         folder(0755, {work + "1.0.history.tmp"}), false},
        {"a run folder's name holding a file of another name", Temporary, "vellumora." + dead + ".Ij56Kl",
         folder(0700, {work + "1.0.history.tmp", "notes.txt"}), false},
        {"a run folder's name holding another copy's work file", Temporary, "vellumora." + dead + ".Mn78Op",
         folder(0700, {"vellumora." + alive + ".1.0.history.tmp"}), false},
        {"a run folder's name holding a link at a work file's name", Temporary, "vellumora." + dead + ".Qr90St",
         folder(0700, {work + "copy.tmp -> outside/keep.txt"}), false},
        {"a run folder's name holding a folder of another name", Temporary, "vellumora." + dead + ".Uv12Wx",
         folder(0700, {work + "draft.tmp/notes.txt"}), false},
        {"a run folder's name whose work folder holds another file", Temporary, "vellumora." + dead + ".Yz34Ab",
         folder(0700, {work + "zipwork.tmp.dir/notes.txt"}), false},
        {"a run folder's name of five characters", Temporary, "vellumora." + dead + ".Ab12C",
         folder(0700, {work + "copy.tmp"}), false},
        {"a run folder's name of other characters", Temporary, "vellumora." + dead + ".Ab_2Cd",
         folder(0700, {work + "copy.tmp"}), false},
        {"a link at a run folder's name", Temporary, "vellumora." + dead + ".Cd56Ef", link("private"), false},
        // The program makes nothing but run folders at the top of the temporary folder any more.
        {"a user's file named like a work file of an earlier version", Temporary, work + "notes.tmp", file, false},
        {"a work file's name of an earlier version", Temporary, work + "1.0.history.tmp", file, false},
        {"a work archive's name of an earlier version", Temporary, work + "zipwork.tmp.zip", file, false},
        {"a work folder's name of an earlier version", Temporary, work + "zipwork.tmp.dir",
         folder(0755, {"Vellumora.txt"}), false},
        {"a link at a work file's name", Temporary, work + "link.tmp", link("outside/keep.txt"), false},
        {"a process id written with a leading zero", Temporary, "vellumora.0" + dead + ".copy.tmp", file, false},
        {"another program's", Temporary, "other." + dead + ".copy.tmp", file, false},
        {"the exchange folder in the temporary folder", Temporary, "vellumora-1000", folder(0700, {"x"}), false},
        {"a killed copy's exchange file", Exchange, work + "clipboard.copy.kind-Obstinate1.tmp", file, true},
        {"a killed copy's exchange file half written", Exchange, "." + work + "clipboard.copy.kind-A.tmp.saving",
         file, true},
        {"the same under a hidden name of the write's own", Exchange,
         "." + work + "clipboard.copy.kind-A.tmp.saving.Ab12Cd", file, true},
        {"a running copy's exchange file", Exchange, "vellumora." + alive + ".clipboard.copy.kind-A.tmp", file,
         false},
        {"a user's file in the exchange folder", Exchange, work + "notes.txt", file, false},
        {"a run folder in the exchange folder", Exchange, "vellumora." + dead + ".Gh78Ij", folder(0700, {}), false},
        {"a link at an exchange file's name", Exchange, work + "clipboard.copy.tmp", link("outside/keep.txt"), false},
    };
    // Rows share names: each is made, removed or not, and looked at alone.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString folder = path(row.where == Temporary ? "tmp" : "shared");
        const QStringList made = row.make(folder + "/" + row.name);
        const QDateTime later = QDateTime::currentDateTime().addSecs(61);
        SetClock(row.aMinuteLater ? platform::system::Clock([later] { return later; }) : platform::system::Clock());
        const int removed = row.where == Temporary ? RemoveWorkFilesOfEndedCopies(folder, Shapes())
                                                   : RemoveExchangeFilesOfEndedCopies(folder, Shapes());
        EXPECT_EQ(removed, row.removed ? 1 : 0);
        for (const QString& p : made)
            EXPECT_EQ(Present(p), !row.removed) << p.toStdString();
        EXPECT_EQ(read(path("outside/keep.txt")), QByteArray("kept"));
        EXPECT_TRUE(QFileInfo(path("private")).isDir());
        locks.clear();
        // What stayed goes before the next row, by the test's own hand.
        ::chmod(QFile::encodeName(folder + "/" + row.name).constData(), 0700);
        if (QFileInfo(folder + "/" + row.name).isSymLink() || QFileInfo(folder + "/" + row.name).isFile())
            QFile::remove(folder + "/" + row.name);
        else
            QDir(folder + "/" + row.name).removeRecursively();
    }

    // Another user's run folder and work file of a killed copy stay.
    SetWorkFileOwner(::getuid() + 1);
    const QStringList others =
        Folder(path("tmp/" + run), 0700, runFiles(dead)) << write("tmp/" + work + "copy.tmp", "x");
    EXPECT_EQ(RemoveWorkFilesOfEndedCopies(path("tmp"), Shapes()), 0);
    for (const QString& p : others)
        EXPECT_TRUE(Present(p)) << p.toStdString();
    running.kill();
    running.waitForFinished();
}

// Two removals of one run folder at once (the end of a program and a clean-up that overlaps it)
// both find it gone: neither is stopped by entries the other removed first, nothing is set aside
// for good, and what links inside lead to stays.
TEST_F(EndedCopies, ARunFolderGoesWholeWhoeverElseRemovesItAtTheSameTime)
{
    write("outside/keep.txt", "kept");
    struct Row {
        const char* why;
        QString name;
    };
    const Row rows[] = {
        {"a run folder", QStringLiteral("prog.4242.AbC12z")},
        {"a folder of another name, removed where it stands", QStringLiteral("prog.4242.zipwork.tmp.dir")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QDir().mkpath(path("tmp"));
        const QString folder = path("tmp/" + row.name);
        for (int file = 0; file < 3000; ++file)
            write("tmp/" + row.name + "/prog.4242.draw.block.1." + QString::number(file) + ".tmp", "block");
        write("tmp/" + row.name + "/prog.4242.zipwork.tmp.dir/deeper/Vellumora.txt", "text");
        // A folder its owner may not change goes all the same.
        QFile::setPermissions(folder + "/prog.4242.zipwork.tmp.dir/deeper", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(QFile::link(path("outside"), folder + "/prog.4242.folder.link.tmp"));
        ASSERT_TRUE(QFile::link(path("outside/keep.txt"), folder + "/prog.4242.file.link.tmp"));

        const auto made = MadeFolderAt(folder);
        ASSERT_TRUE(made);
        auto other = std::async(std::launch::async, [&] { return RemoveMadeFolder(*made); });
        EXPECT_TRUE(RemoveMadeFolder(*made));
        EXPECT_TRUE(other.get());
        const QStringList left = QDir(path("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        EXPECT_EQ(read(path("outside/keep.txt")), QByteArray("kept"));
        EXPECT_TRUE(RemoveMadeFolder(*made)) << "a folder already gone is no fault";
    }
}

// Someone may put another folder, a link or a file at the run folder's name after the end looked
// at it and before it moves it aside: that is put back at its name with all it holds, and nothing
// of it is emptied; the end's own folder, wherever it went, is not looked for.
TEST_F(EndedCopies, WhatWasPutAtTheNameAfterTheFolderWasLookedAtStaysWithWhatItHolds)
{
    write("outside/keep.txt", "kept");
    const QString name = QStringLiteral("prog.4242.AbC12z");
    struct Row {
        const char* why;
        std::function<void(const QString& at)> swap;  // what is put at the name in between
        bool goes;                                     // the folder made goes
    };
    const QString moved = path("moved");
    const auto away = [moved](const QString& at) { ASSERT_TRUE(QDir().rename(at, moved)); };
    const Row rows[] = {
        {"nothing put there: the folder made goes", [](const QString&) {}, true},
        {"a folder of the user's", [&](const QString& at) {
             away(at);
             write("tmp/" + name + "/notes.txt", "the user's");
             write("tmp/" + name + "/drafts/draft.txt", "the user's");
         }, false},
        {"a link to a folder", [&](const QString& at) {
             away(at);
             ASSERT_TRUE(QFile::link(path("outside"), at));
         }, false},
        {"a file", [&](const QString& at) {
             away(at);
             write("tmp/" + name, "the user's");
         }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString folder = path("tmp/" + name);
        write("tmp/" + name + "/prog.4242.1.0.history.tmp", "work");
        const auto made = MadeFolderAt(folder);
        ASSERT_TRUE(made);
        QString seen;
        SetBeforeFolderMovedAside([&](const QString& at) {
            seen = at;
            row.swap(at);
        });
        EXPECT_TRUE(RemoveMadeFolder(*made));
        SetBeforeFolderMovedAside({});
        EXPECT_EQ(seen, folder);
        const QStringList left = QDir(path("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (row.goes) {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
            continue;
        }
        EXPECT_EQ(left, QStringList{name}) << "put back at its name, nothing left aside";
        if (QFileInfo(folder).isSymLink()) {
            EXPECT_EQ(read(folder + "/keep.txt"), QByteArray("kept"));
            QFile::remove(folder);
        } else if (QFileInfo(folder).isFile()) {
            EXPECT_EQ(read(folder), QByteArray("the user's"));
            QFile::remove(folder);
        } else {
            EXPECT_EQ(read(folder + "/notes.txt"), QByteArray("the user's"));
            EXPECT_EQ(read(folder + "/drafts/draft.txt"), QByteArray("the user's"));
            QDir(folder).removeRecursively();
        }
        EXPECT_EQ(read(moved + "/prog.4242.1.0.history.tmp"), QByteArray("work")) << "not looked for";
        EXPECT_EQ(read(path("outside/keep.txt")), QByteArray("kept"));
        QDir(moved).removeRecursively();
    }
}

// The start of another copy sweeps the temporary folder while a copy makes its run folder, in the
// moment between the making and the lock. The folder is locked before it comes to its name, and
// the sweep leaves it; only a copy that stood still there for a minute finds its folder taken for
// left, and is told so, with nothing of it left behind.
TEST_F(EndedCopies, ASweepWhileACopyMakesItsRunFolderLeavesIt)
{
    QDir().mkpath(path("tmp"));
    // Another copy's process id, alive here, as a copy started beside this one has.
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    const QString prefix = "vellumora." + QString::number(running.processId()) + ".";
    struct Row {
        const char* why;
        bool stoodStill;  // the sweep comes a minute after the making
    };
    const Row rows[] = {
        {"a sweep at once", false},
        {"a sweep after the copy stood still for a minute", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QStringList seen;
        int swept = -1;
        SetBeforeFolderLocked([&](const QString& at) {
            seen << QDir(path("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            const QDateTime later = QDateTime::currentDateTime().addSecs(61);
            if (row.stoodStill)
                SetClock([later] { return later; });
            swept = RemoveWorkFilesOfEndedCopies(path("tmp"), Shapes());
            SetClock({});
            EXPECT_EQ(QFileInfo(at).isDir(), !row.stoodStill);
        });
        const std::optional<platform::system::MadeFolder> made = WorkFolderMade(path("tmp"), prefix);
        SetBeforeFolderLocked({});
        ASSERT_EQ(seen.size(), 1);
        EXPECT_TRUE(seen.front().startsWith("." + prefix)) << "made under its starting name";
        EXPECT_EQ(swept, row.stoodStill ? 1 : 0);
        const QStringList left = QDir(path("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (row.stoodStill) {
            EXPECT_FALSE(made);
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(left, QStringList{seen.front().mid(1)}) << "at its name, the starting mark gone";
        EXPECT_EQ(made->path, path("tmp/" + seen.front().mid(1)));
        EXPECT_TRUE(testsupport::Locked(made->path));
        EXPECT_EQ(RemoveWorkFilesOfEndedCopies(path("tmp"), Shapes()), 0) << "locked while the copy works there";
        platform::system::RemoveWorkOfThisCopy();
        EXPECT_FALSE(QFileInfo::exists(made->path));
    }
    running.kill();
    running.waitForFinished();
}

// A copy killed while a save of a user's file had its hidden name beside the document leaves that
// file there; the start of a later copy, which removes the killed copy's run folder, removes it
// too, by the record the copy made before it gave the name, also where the save took a hidden name
// of its own for one that was taken. Only the file the copy made goes: a file that stood at the
// plain name before, a file put at the name since (by hand, or the next save of another copy), and
// one at the name once the copy had put its own in the document's place, stay.
TEST_F(EndedCopies, AKilledSavesHiddenFileGoesWithItsRunFolderAndNothingElse)
{
    using platform::filesystem::AtomicStep;
    QDir().mkpath(path("tmp"));
    const QString document = write("docs/t.txt", "old");
    const QString hidden = path("docs/.t.txt.saving");
    struct Row {
        const char* why;
        bool unnamedFiles;
        AtomicStep killedAt;
        bool taken;        // a file of the user's at the plain hidden name before the save
        bool planted;      // a file of the user's put at the save's hidden name after the kill
        const char* text;  // the document's, after
    };
    const Row rows[] = {
        {"killed once the unnamed file was named", true, AtomicStep::Named, false, false, "old"},
        {"killed once the hidden named file was made", false, AtomicStep::Named, false, false, "old"},
        {"the same, a file put at the name since", true, AtomicStep::Named, false, true, "old"},
        {"killed once the file was in place, a file put at the name since", true, AtomicStep::Placed, false, true, "new"},
        {"the same through a hidden named file", false, AtomicStep::Placed, false, true, "new"},
        {"killed once the unnamed file was named, the plain name taken", true, AtomicStep::Named, true, false, "old"},
        {"killed once the hidden named file was made, the plain name taken", false, AtomicStep::Named, true, false,
         "old"},
        {"the same, a file put at the save's own name since", false, AtomicStep::Named, true, true, "old"},
    };
    const auto beside = [this] {
        return QDir(path("docs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        write("docs/t.txt", "old");
        if (row.taken)
            write("docs/.t.txt.saving", "the user's before");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto made = WorkFolderMade(path("tmp"), QStringLiteral("vellumora.%1.").arg(::getpid()));
            if (!made)
                ::_exit(1);
            platform::filesystem::SetUnnamedTemporaryFiles(row.unnamedFiles);
            platform::filesystem::SetAtomicStepHook([&](const QString&, AtomicStep step) {
                if (step == row.killedAt)
                    ::raise(SIGKILL);
            });
            platform::filesystem::WriteFileAtomically(document, "new");
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // The save's hidden name: the plain one, or the one of its own beside the file that held it.
        QStringList own = beside();
        own.removeAll("t.txt");
        if (row.taken)
            own.removeAll(".t.txt.saving");
        ASSERT_EQ(own.size(), row.killedAt == AtomicStep::Named ? 1 : 0) << own.join(' ').toStdString();
        const QString saved = own.isEmpty() ? hidden : path("docs/" + own.front());
        EXPECT_EQ(saved == hidden, !row.taken);
        if (row.planted) {
            // Made beside first, so that it cannot take the inode of the file it replaces.
            write("docs/planted", "the user's");
            ASSERT_TRUE(::rename(QFile::encodeName(path("docs/planted")).constData(), QFile::encodeName(saved).constData()) == 0);
        }
        EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

        EXPECT_EQ(RemoveWorkFilesOfEndedCopies(path("tmp"), Shapes()), 1);
        EXPECT_EQ(QDir(path("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(read(document), QByteArray(row.text));
        EXPECT_EQ(QFileInfo::exists(saved), row.planted);
        if (row.planted) {
            EXPECT_EQ(read(saved), QByteArray("the user's"));
        }
        if (row.taken) {
            EXPECT_EQ(read(hidden), QByteArray("the user's before"));
        }
        for (const QString& name : beside())
            if (name != "t.txt")
                QFile::remove(path("docs/" + name));
    }
}
