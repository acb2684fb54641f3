#include "platform/filesystem/FileReplace.h"
#include "platform/filesystem/FileReplace.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/HostError.h"
#include "platform/zipfolder/ZipFolder.h"

#include "support/FileReaders.h"
#include "support/RaisedError.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::filesystem;
namespace E = platform::vbrt::ErrorNumber;

namespace {

class FileSystem : public testsupport::TempFolder {
protected:
    void makeReadOnly(const QString& p) { ::chmod(QFile::encodeName(p).constData(), 0444); }
    static unsigned modeOf(const QString& p)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_mode & 07777 : 01000000;
    }
    // The ways a file is replaced with the text "new": a save (through an unnamed file, or the
    // hidden named file of file systems without them), and a copy onto it of a file with its
    // group, mode and ACL, the target's own made plain and open first so that what it ends
    // with can only come from the source.
    static void SaveOver(const QString& target) { WriteFileAtomically(target, "new"); }
    static void SaveOverThroughNamedFile(const QString& target)
    {
        SetUnnamedTemporaryFiles(false);
        WriteFileAtomically(target, "new");
        SetUnnamedTemporaryFiles(true);
    }
    void CopyOver(const QString& target) const
    {
        const QString source = write("source.txt", "new");
        testsupport::SetReaders(source, testsupport::ReadersOf(target));
        testsupport::SetAcl(source, testsupport::AclOf(target));
        testsupport::Setfacl({"-b", target});
        ::chmod(QFile::encodeName(target).constData(), 0666);
        CopyFile(source, target);
        QFile::remove(source);
    }
    // Whether the file system holding the test folder keeps ACLs.
    bool AclsHere() const
    {
        const bool kept = testsupport::SetAcl(write("probe.txt", ""), "u::rw-,u:12345:r--,g::---,m::r--,o::---");
        QFile::remove(path("probe.txt"));
        return kept;
    }
    QStringList listing(const QString& folder = {}) const
    {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }
};

} // namespace

TEST(FileSystemPaths, NamesAreTakenFromThePathText)
{
    struct Row {
        const char* why;
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* extension;
        const char* parent;
    };
    const Row rows[] = {
        {"plain file", "/a/b/c.txt", "c.txt", "c", "txt", "/a/b"},
        {"two dots: the last counts", "/a/b.tar.gz", "b.tar.gz", "b.tar", "gz", "/a"},
        {"no extension", "/a/README", "README", "README", "", "/a"},
        {"trailing slash ignored", "/a/b/", "b", "b", "", "/a"},
        {"child of the root", "/a", "a", "a", "", "/"},
        {"the root itself", "/", "", "", "", ""},
        {"relative, no folder", "c.pad", "c.pad", "c", "pad", ""},
        {"relative with folder", "x/y.PAD", "y.PAD", "y", "PAD", "x"},
        {"doubled slashes before the name", "/a//b", "b", "b", "", "/a"},
        {"empty", "", "", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString p = QString::fromUtf8(row.path);
        EXPECT_EQ(GetFileName(p), QString::fromUtf8(row.fileName));
        EXPECT_EQ(GetBaseName(p), QString::fromUtf8(row.baseName));
        EXPECT_EQ(GetExtensionName(p), QString::fromUtf8(row.extension));
        EXPECT_EQ(GetParentFolderName(p), QString::fromUtf8(row.parent));
    }
    EXPECT_EQ(GetDriveName("/home/x"), "/");
    EXPECT_EQ(GetDriveName("x/y"), "");
    EXPECT_TRUE(DriveExists("/"));
    EXPECT_FALSE(DriveExists("C:"));
    EXPECT_FALSE(GetDrive("/no/such/place").isEmpty());
}

TEST_F(FileSystem, AbsolutePathsResolveAgainstTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path()));
    const QString here = QDir::currentPath();
    EXPECT_EQ(GetAbsolutePathName("a/../b/./c.txt"), here + "/b/c.txt");
    EXPECT_EQ(GetAbsolutePathName(""), here);
    EXPECT_EQ(GetAbsolutePathName("/x/y/"), "/x/y");
    QDir::setCurrent(before);
}

TEST_F(FileSystem, TemporaryFolderFollowsTmpdirWithoutTrailingSlash)
{
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", (path() + "/").toLocal8Bit());
    EXPECT_EQ(TemporaryFolder(), path());
    // A folder that does not exist is still the one named, never "" (the current folder).
    qputenv("TMPDIR", (path() + "/gone/").toLocal8Bit());
    EXPECT_EQ(TemporaryFolder(), path() + "/gone");
    const QString before = QDir::currentPath();
    QDir::setCurrent(path());
    qputenv("TMPDIR", "gone");
    EXPECT_EQ(TemporaryFolder(), path() + "/gone");
    QDir::setCurrent(before);
    qputenv("TMPDIR", saved);
}

TEST_F(FileSystem, FailuresRaiseTheOldNumbers)
{
    const QString file = write("f.txt", "x");
    const QString folder = path("d");
    QDir().mkpath(folder);
    struct Row {
        const char* why;
        std::function<void()> call;
        std::int32_t number;
    };
    const Row rows[] = {
        {"copy of a missing file", [&] { CopyFile(path("none"), path("to")); }, E::FileNotFound},
        {"copy of a folder as a file", [&] { CopyFile(folder, path("to")); }, E::FileNotFound},
        {"copy into a missing folder", [&] { CopyFile(file, path("none/to")); }, E::PathNotFound},
        {"copy without overwrite", [&] { CopyFile(file, write("g.txt", "y"), false); }, E::FileAlreadyExists},
        {"copy onto itself", [&] { CopyFile(file, file); }, E::PermissionDenied},
        {"copy onto a folder", [&] { CopyFile(file, folder); }, E::PermissionDenied},
        {"copy of a missing folder", [&] { CopyFolder(path("none"), path("to")); }, E::PathNotFound},
        {"folder into itself", [&] { CopyFolder(folder, folder + "/inner"); }, E::PermissionDenied},
        {"create an existing folder", [&] { CreateFolder(folder); }, E::FileAlreadyExists},
        {"create below a missing folder", [&] { CreateFolder(path("none/x")); }, E::PathNotFound},
        {"delete a missing file", [&] { DeleteFile(path("none")); }, E::FileNotFound},
        {"delete a folder as a file", [&] { DeleteFile(folder); }, E::FileNotFound},
        {"delete a missing folder", [&] { DeleteFolder(path("none")); }, E::PathNotFound},
        {"file object of a missing file", [&] { GetFile(path("none")); }, E::FileNotFound},
        {"folder object of a missing folder", [&] { GetFolder(path("none")); }, E::PathNotFound},
        {"move of a missing file", [&] { MoveFile(path("none"), path("to")); }, E::FileNotFound},
        {"move onto an existing file", [&] { MoveFile(file, write("h.txt", "z")); }, E::FileAlreadyExists},
        {"move of a missing folder", [&] { MoveFolder(path("none"), path("to")); }, E::PathNotFound},
        {"read a missing file", [&] { OpenTextFile(path("none")); }, E::FileNotFound},
        {"append below a missing folder", [&] { OpenTextFile(path("none/x"), IOMode::ForAppending, true); },
         E::PathNotFound},
        {"create a text file without overwrite", [&] { CreateTextFile(file, false); }, E::FileAlreadyExists},
        {"create a text file over a folder", [&] { CreateTextFile(folder); }, E::PermissionDenied},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_RAISES(row.call(), row.number);
    }
    EXPECT_EQ(read(file), "x");
}

TEST_F(FileSystem, CopyFileReplacesWholeAndKeepsTheModificationTime)
{
    const QString source = write("src.bin", QByteArray("\x00\x01\xff binary", 10));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime stamp(QDate(2024, 1, 31), QTime(9, 5, 7));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    f.close();
    write("dst.bin", "old and longer content");

    CopyFile(source, path("dst.bin"));
    EXPECT_EQ(read(path("dst.bin")), read(source));
    EXPECT_EQ(QFileInfo(path("dst.bin")).lastModified(), stamp);

    QDir().mkpath(path("into"));
    CopyFile(source, path("into") + "/");
    EXPECT_EQ(read(path("into/src.bin")), read(source));
    // Nothing is left beside the targets.
    EXPECT_EQ(listing(), QStringList({"dst.bin", "into", "src.bin"}));
    EXPECT_EQ(listing("into"), QStringList({"src.bin"}));
}

TEST_F(FileSystem, CopyFileRefusesAReadOnlyTarget)
{
    const QString source = write("a", "new");
    const QString target = write("b", "old");
    makeReadOnly(target);
    EXPECT_RAISES(CopyFile(source, target), E::PermissionDenied);
    EXPECT_EQ(read(target), "old");
}

// A file the user may not read is refused as a read: the message does not speak of writing.
TEST_F(FileSystem, AFileTheUserMayNotReadIsRefusedAsARead)
{
    const QString source = write("source.txt", "text");
    struct Row {
        const char* why;
        QString refused;  // the path the host refuses
        std::function<void()> call;
        const char* text;
    };
    const Row rows[] = {
        {"a text file opened to read", source, [&] { OpenTextFile(source, IOMode::ForReading); }, "読み込みできません。"},
        {"the source of a copy", source, [&] { CopyFile(source, path("copy.txt")); }, "読み込みできません。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetReadOpenFault([&](const QString& p) { return p == row.refused ? EACCES : 0; });
        EXPECT_RAISES(row.call(), E::PermissionDenied);
        EXPECT_TRUE(testsupport::RaisedText(row.call).startsWith(QString::fromUtf8(row.text)))
            << testsupport::RaisedText(row.call).toStdString();
        SetReadOpenFault({});
    }
    EXPECT_FALSE(QFileInfo::exists(path("copy.txt")));
}

TEST_F(FileSystem, CopyFolderCopiesTheTreeAndLinksAsLinks)
{
    write("src/a.txt", "a");
    write("src/sub/b.txt", "b");
    write("src/.hidden", "h");
    ASSERT_EQ(::symlink("sub", QFile::encodeName(path("src/link")).constData()), 0);

    CopyFolder(path("src"), path("dst"));
    EXPECT_EQ(read(path("dst/a.txt")), "a");
    EXPECT_EQ(read(path("dst/sub/b.txt")), "b");
    EXPECT_EQ(read(path("dst/.hidden")), "h");
    EXPECT_EQ(QFileInfo(path("dst/link")).symLinkTarget(), path("dst/sub"));

    write("src/a.txt", "changed");
    CopyFolder(path("src"), path("dst"));
    EXPECT_EQ(read(path("dst/a.txt")), "changed");
    EXPECT_RAISES(CopyFolder(path("src"), path("dst"), false), E::FileAlreadyExists);

    CopyFolder(path("src"), path("dst") + "/");
    EXPECT_EQ(read(path("dst/src/sub/b.txt")), "b");
}

TEST_F(FileSystem, MovesRenameAndNeverReplace)
{
    write("a.txt", "a");
    MoveFile(path("a.txt"), path("b.txt"));
    EXPECT_FALSE(QFile::exists(path("a.txt")));
    EXPECT_EQ(read(path("b.txt")), "a");

    QDir().mkpath(path("into"));
    MoveFile(path("b.txt"), path("into") + "/");
    EXPECT_EQ(read(path("into/b.txt")), "a");

    write("f1/x", "x");
    MoveFolder(path("f1"), path("f2"));
    EXPECT_FALSE(QFileInfo::exists(path("f1")));
    EXPECT_EQ(read(path("f2/x")), "x");
    QDir().mkpath(path("f3"));
    EXPECT_RAISES(MoveFolder(path("f2"), path("f3")), E::FileAlreadyExists);
    EXPECT_EQ(read(path("f2/x")), "x");
}

TEST_F(FileSystem, DeletionsHonourReadOnlyAndForce)
{
    const QString locked = write("locked.txt", "x");
    makeReadOnly(locked);
    EXPECT_RAISES(DeleteFile(locked), E::PermissionDenied);
    DeleteFile(locked, true);
    EXPECT_FALSE(QFile::exists(locked));

    write("tree/a.txt", "a");
    makeReadOnly(write("tree/sub/b.txt", "b"));
    EXPECT_RAISES(DeleteFolder(path("tree")), E::PermissionDenied);
    EXPECT_EQ(read(path("tree/a.txt")), "a"); // nothing deleted halfway
    GetFolder(path("tree"))->Delete(true);
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
}

TEST_F(FileSystem, DeletingALinkedFolderKeepsWhatItLeadsTo)
{
    write("real/keep.txt", "k");
    ASSERT_EQ(::symlink(QFile::encodeName(path("real")).constData(), QFile::encodeName(path("link")).constData()), 0);
    DeleteFolder(path("link"), true);
    EXPECT_FALSE(QFileInfo(path("link")).isSymLink());
    EXPECT_EQ(read(path("real/keep.txt")), "k");
}

TEST_F(FileSystem, FolderObjectsListFilesAndSubFoldersByName)
{
    write("f/b.txt", "");
    write("f/a.txt", "");
    write("f/.dot", "");
    QDir().mkpath(path("f/zsub"));
    QDir().mkpath(path("f/asub"));
    const auto folder = GetFolder(path("f"));
    EXPECT_EQ(folder->Name(), "f");
    EXPECT_EQ(folder->Files(), QStringList({".dot", "a.txt", "b.txt"}));
    EXPECT_EQ(folder->SubFolders(), QStringList({"asub", "zsub"}));
    const auto file = GetFile(path("f/a.txt"));
    EXPECT_EQ(file->Size(), 0);
    EXPECT_EQ(file->Name(), "a.txt");
}

TEST_F(FileSystem, TextStreamsWriteShiftJisLinesEndedByCrLf)
{
    auto out = CreateTextFile(path("t.txt"));
    out->Write(QStringLiteral("日本"));
    out->WriteLine(QStringLiteral("語"));
    out->WriteLine();
    out->Close();
    EXPECT_EQ(read(path("t.txt")), QByteArray("\x93\xfa\x96\x7b\x8c\xea\r\n\r\n"));

    auto more = OpenTextFile(path("t.txt"), IOMode::ForAppending);
    more->Write("x");
    EXPECT_RAISES(more->ReadLine(), 54);
    more.reset(); // letting go closes the file
    EXPECT_TRUE(read(path("t.txt")).endsWith("\r\n\r\nx"));
}

TEST_F(FileSystem, ACharacterWithoutShiftJisFormIsRefusedNotReplaced)
{
    auto out = CreateTextFile(path("t.txt"));
    out->Write("a");
    EXPECT_RAISES(out->Write(QStringLiteral("b\U0001F600c")), E::Application);
    out->Close();
    EXPECT_EQ(read(path("t.txt")), "a");
}

TEST_F(FileSystem, ReadLineSplitsAtLfOrCrLf)
{
    write("in.txt", QByteArray("one\r\n\x93\xfa\x96\x7b\nlast"));
    auto in = OpenTextFile(path("in.txt"));
    QStringList lines;
    while (!in->AtEndOfStream())
        lines << in->ReadLine();
    EXPECT_EQ(lines, QStringList({"one", QStringLiteral("日本"), "last"}));
    EXPECT_RAISES(in->ReadLine(), 62);
    EXPECT_RAISES(in->Write("x"), 54);

    write("bad.txt", QByteArray("\x81"));
    EXPECT_RAISES(OpenTextFile(path("bad.txt"))->ReadAll(), E::Application);
}

TEST_F(FileSystem, AtomicWritesKeepPermissionsAndLeaveNothingOnFailure)
{
    const QString target = write("doc.txt", "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    WriteFileAtomically(target, "new");
    EXPECT_EQ(read(target), "new");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    {
        AtomicWriter abandoned(target, "test");
        abandoned.Write("partial");
    }
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(listing(), QStringList({"doc.txt"}));
    EXPECT_RAISES(WriteFileAtomically(path("none/doc.txt"), "x"), E::PathNotFound);
}

// Both ways of writing beside a target: the unnamed file (nothing to see while it is written,
// so nothing stays when the writer is killed) and the hidden named file of file systems without
// unnamed files; also for a name as long as a name may be in letters of several bytes, whose
// hidden name must still fit.
TEST_F(FileSystem, AtomicWritesWithAndWithoutUnnamedFiles)
{
    struct Row {
        const char* why;
        bool unnamed;
        bool seenWhileWriting;
    };
    const Row rows[] = {{"unnamed", true, false}, {"hidden named", false, true}};
    QString longest;
    while (QFile::encodeName(longest + "図.txt").size() <= NAME_MAX)
        longest += "図";
    // The file whose permissions the written one takes, kept out of the folder that is listed.
    QTemporaryDir elsewhere;
    const QString readers = elsewhere.filePath("readers.txt");
    QFile(readers).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(readers).constData(), 0604);
    for (const Row& row : rows)
    for (const QString& name : {QString("doc.txt"), longest + ".txt"}) {
        SCOPED_TRACE(row.why);
        SCOPED_TRACE(name.toStdString());
        SetUnnamedTemporaryFiles(row.unnamed);
        for (const bool existing : {true, false}) {
            QFile::remove(path(name));
            if (existing)
                write(name, "old");
            {
                AtomicWriter out(path(name), "test");
                out.Write("new ");
                out.Write("text");
                EXPECT_EQ(listing().size(), (existing ? 1 : 0) + (row.seenWhileWriting ? 1 : 0)) << listing().join(",").toStdString();
                out.SetPermissionsOf(readers);
                out.Commit();
            }
            EXPECT_EQ(listing(), QStringList({name}));
            EXPECT_EQ(read(path(name)), "new text");
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(path(name)).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0604u);
        }
        QFile::remove(path(name));
    }
    SetUnnamedTemporaryFiles(true);
}

// A replaced file keeps who may read it: the old file's group goes to the new one with its mode.
// Where the host will not give that group (the user is not a member; the seam says so whoever
// runs the test) the new file has a new file's group and the same mode, whose group bits are
// then the mask of an ACL that keeps the old group's rights (AGroupThatCannotBeGivenKeepsEveryReader);
// a set-group bit goes. A copy onto a file takes its source's group with its mode alike.
TEST_F(FileSystem, AReplacedFileKeepsItsGroupAndMode)
{
    using testsupport::Readers;
    const gid_t other = testsupport::OtherGroup(path());
    const gid_t own = testsupport::NewFileGroup(path());
    const auto atomically = SaveOver;
    const auto named = SaveOverThroughNamedFile;
    const auto copy = [this](const QString& target) { CopyOver(target); };
    struct Row {
        const char* why;
        std::function<void(const QString& target)> replace;
        Readers before;
        int groupRefusal; // what the host answers to the change of group
        Readers after;
    };
    const Row rows[] = {
        {"a document of a shared group", atomically, {other, 0640}, 0, {other, 0640}},
        {"written through a hidden named file", named, {other, 0660}, 0, {other, 0660}},
        {"a copy onto a file", copy, {other, 0640}, 0, {other, 0640}},
        {"a group the user may not give", atomically, {other, 0640}, EPERM, {own, 0640}},
        {"the same, others' bits stay", atomically, {other, 0664}, EPERM, {own, 0664}},
        {"the same through a hidden named file", named, {other, 0660}, EPERM, {own, 0660}},
        {"a copy whose group may not be given", copy, {other, 0644}, EPERM, {own, 0644}},
        {"a group's set-group bit goes with it", atomically, {other, 02660}, EPERM, {own, 0660}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString target = write("doc.txt", "old");
        testsupport::SetReaders(target, row.before);
        ASSERT_EQ(testsupport::ReadersOf(target), row.before);
        SetGroupChangeFault([&](const QString& p) { return p == target ? row.groupRefusal : 0; });
        row.replace(target);
        SetGroupChangeFault({});
        EXPECT_EQ(read(target), "new");
        EXPECT_EQ(testsupport::ReadersOf(target), row.after);
        EXPECT_EQ(listing(), QStringList({"doc.txt"}));
        QFile::remove(target);
    }
}

// A replaced file keeps its access ACL: a colleague named in it keeps their rights, and the
// mode's group bits, which are the ACL's mask, never become the group's rights. Where the group
// cannot be given, the group's rights go into a named entry of it, the owning group's entry gets
// what everyone else had, and named entries keep theirs. A copy onto a file takes its source's
// ACL; a plain file stays plain in a folder whose default ACL names someone.
TEST_F(FileSystem, AReplacedFileKeepsItsAccessAcl)
{
    if (!AclsHere())
        GTEST_SKIP() << "the file system holding the test folder has no ACLs";
    const gid_t own = testsupport::NewFileGroup(path());
    const auto atomically = SaveOver;
    const auto named = SaveOverThroughNamedFile;
    const auto copy = [this](const QString& target) { CopyOver(target); };
    const auto inDefaultAclFolder = [this](const QString& target) {
        testsupport::Setfacl({"-d", "--set", "u::rwx,u:12345:rwx,g::---,m::rwx,o::---", path()});
        WriteFileAtomically(target, "new");
        testsupport::Setfacl({"-b", path()});
    };
    const QString colleague = "user::rw-,user:12345:r--,group::---,mask::r--,other::---";
    const QString colleagueWrites = "user::rw-,user:12345:rw-,group::---,mask::rw-,other::---";
    struct Row {
        const char* why;
        std::function<void(const QString& target)> replace;
        QString before;
        int groupRefusal; // what the host answers to the change of group
        QString after;
        bool ownGroup;    // the file ends with a new file's group
    };
    const Row rows[] = {
        {"a colleague may read", atomically, colleague, 0, colleague, false},
        {"a colleague may write, the group nothing", atomically, colleagueWrites, 0, colleagueWrites, false},
        {"through a hidden named file", named, colleague, 0, colleague, false},
        {"a copy takes its source's", copy, colleagueWrites, 0, colleagueWrites, false},
        {"a group that may not be given", atomically, "user::rw-,user:12345:r--,group::r--,mask::r--,other::---",
         EPERM, "user::rw-,user:12345:r--,group::---,group:G:r--,mask::r--,other::---", true},
        {"a plain file in a folder with a default ACL", inDefaultAclFolder, "user::rw-,group::---,other::---", 0,
         "user::rw-,group::---,other::---", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString target = write("doc.txt", "old");
        testsupport::SetReaders(target, {testsupport::OtherGroup(path()), 0600});
        const gid_t group = testsupport::ReadersOf(target).group;
        ASSERT_TRUE(testsupport::SetAcl(target, row.before));
        ASSERT_EQ(testsupport::AclOf(target), row.before);
        SetGroupChangeFault([&](const QString& p) { return p == target ? row.groupRefusal : 0; });
        row.replace(target);
        SetGroupChangeFault({});
        EXPECT_EQ(read(target), "new");
        EXPECT_EQ(testsupport::AclOf(target), QString(row.after).replace(":G:", QStringLiteral(":%1:").arg(group)));
        EXPECT_EQ(testsupport::ReadersOf(target).group, row.ownGroup ? own : group);
        EXPECT_EQ(listing(), QStringList({"doc.txt"}));
        QFile::remove(target);
    }
}

// A new file is made as any program makes one in its folder, as open(O_CREAT) with the file's
// mode makes it: where the folder has a default ACL the file takes it, limited by that mode, and
// the umask plays no part; elsewhere the umask limits the mode. A save and an unpacked file have
// the mode 0666, a copy its source's, so a copy is never open to more people than its source.
TEST_F(FileSystem, ANewFileIsMadeAsAnyProgramMakesOneThere)
{
    if (!AclsHere())
        GTEST_SKIP() << "the file system holding the test folder has no ACLs";
    const QString source = write("source/file.txt", "new");
    const QString archive = path("source/files.zip");
    WriteFileAtomically(archive, platform::zipfolder::EmptyArchive());
    platform::zipfolder::CopyItemHere(source, archive);
    const auto save = [](const QString& made) { WriteFileAtomically(made, "new"); };
    const auto saveNamed = [](const QString& made) {
        SetUnnamedTemporaryFiles(false);
        WriteFileAtomically(made, "new");
        SetUnnamedTemporaryFiles(true);
    };
    const auto copy = [&](const QString& made) { CopyFile(source, made); };
    const auto unpack = [&](const QString& made) {
        platform::zipfolder::ExtractMember(archive, "file.txt", GetParentFolderName(made));
    };
    const char* const defaultAcl = "u::rwx,u:12345:rw-,g::---,m::rwx,o::---";
    struct Row {
        const char* why;
        const char* defaultAcl; // the folder's; "" for none
        mode_t umask;
        unsigned mode;          // what the file is made with: a save's 0666, a copy's its source's
        std::function<void(const QString& made)> make;
    };
    const Row rows[] = {
        {"a save where the folder has a default ACL", defaultAcl, 022, 0666, save},
        {"the same through a hidden named file", defaultAcl, 022, 0666, saveNamed},
        {"a copy there, with no more than its source's rights", defaultAcl, 022, 0640, copy},
        {"an unpacked file there", defaultAcl, 022, 0666, unpack},
        {"a save where the folder has none: the umask", "", 027, 0666, save},
        {"the same through a hidden named file", "", 007, 0666, saveNamed},
        {"a copy there, its source's rights within the umask", "", 022, 0755, copy},
        {"an unpacked file there", "", 077, 0666, unpack},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString folder = path(QStringLiteral("row%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (*row.defaultAcl) {
            ASSERT_TRUE(testsupport::Setfacl({"-d", "--set", row.defaultAcl, folder}));
        }
        ::chmod(QFile::encodeName(source).constData(), row.mode);
        const QString reference = folder + "/reference";
        const QString made = folder + "/file.txt";
        {
            struct Umask {
                mode_t before;
                ~Umask() { ::umask(before); }
            } umask{::umask(row.umask)};
            const int fd = ::open(QFile::encodeName(reference).constData(), O_CREAT | O_WRONLY, row.mode);
            ASSERT_GE(fd, 0);
            ::close(fd);
            row.make(made);
        }
        EXPECT_EQ(read(made), "new");
        EXPECT_EQ(testsupport::AclOf(made), testsupport::AclOf(reference));
        EXPECT_EQ(testsupport::ReadersOf(made), testsupport::ReadersOf(reference));
        EXPECT_EQ(testsupport::AclOf(reference).contains("user:12345:"), *row.defaultAcl != '\0');
        EXPECT_EQ(listing(QStringLiteral("row%1").arg(n)), QStringList({"file.txt", "reference"}));
    }
}

// Where the group of a replaced file cannot be given (the user is not a member of it; the seam
// says so whoever runs the test), nobody gains or loses access: the old group's rights, as far as
// the mask let it use them, go into a named entry of that group where they differ from everyone
// else's, the file's group, the user's own, gets what everyone else had (or what its named entry
// gave it), and every named entry keeps what it could use. An entry grants and never keeps out:
// where the old group, or another named one, had less than the user's group would get, a member
// of both would gain, and the file is refused, naming the group and the next step, and stays as
// it was. On a file system without ACLs (the seam again) every file that would need one is
// refused so; one whose group had what everyone else had needs no ACL and is saved. A copy onto a
// file takes its source's readers alike.
TEST_F(FileSystem, AGroupThatCannotBeGivenKeepsEveryReader)
{
    if (!AclsHere())
        GTEST_SKIP() << "the file system holding the test folder has no ACLs";
    const gid_t own = testsupport::NewFileGroup(path());
    const auto atomically = SaveOver;
    const auto copy = [this](const QString& target) { CopyOver(target); };
    struct Row {
        const char* why;
        std::function<void(const QString& target)> replace;
        const char* before;
        int aclRefusal; // what the host answers to the setting of the ACL
        const char* after; // "G" stands for the old group; "" where the file is refused
    };
    const Row rows[] = {
        {"the group may read, others not", atomically, "u::rw-,g::r--,o::---", 0,
         "user::rw-,group::---,group:G:r--,mask::r--,other::---"},
        {"the group may write, others read", atomically, "u::rw-,g::rw-,o::r--", 0,
         "user::rw-,group::r--,group:G:rw-,mask::rw-,other::r--"},
        {"others may read, the group not: a member of both would read", atomically, "u::rw-,g::---,o::r--", 0, ""},
        {"the group has what others have", atomically, "u::rw-,g::r--,o::r--", 0, "user::rw-,group::r--,other::r--"},
        {"a colleague keeps what the mask let them use", atomically, "u::rw-,u:12345:rwx,g::rw-,m::r--,o::---", 0,
         "user::rw-,user:12345:r--,group::---,group:G:r--,mask::r--,other::---"},
        {"others had more than the mask let the group use", atomically, "u::rw-,u:12345:rw-,g::rw-,m::---,o::r--", 0, ""},
        {"a copy onto a file", copy, "u::rw-,g::r--,o::---", 0, "user::rw-,group::---,group:G:r--,mask::r--,other::---"},
        {"no ACLs: refused", atomically, "u::rw-,g::r--,o::---", ENOTSUP, ""},
        {"no ACLs, a copy onto a file: refused", copy, "u::rw-,g::rw-,o::---", ENOTSUP, ""},
        {"no ACLs, the group has what others have", atomically, "u::rw-,g::r--,o::r--", ENOTSUP,
         "user::rw-,group::r--,other::r--"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString target = write("doc.txt", "old");
        testsupport::SetReaders(target, {testsupport::OtherGroup(path()), 0600});
        ASSERT_TRUE(testsupport::SetAcl(target, row.before));
        const gid_t group = testsupport::ReadersOf(target).group;
        SetGroupChangeFault([&](const QString& p) { return p == target ? EPERM : 0; });
        SetAclChangeFault([&](const QString& p) { return p == target ? row.aclRefusal : 0; });
        const QString raised = testsupport::RaisedText([&] { row.replace(target); });
        SetGroupChangeFault({});
        SetAclChangeFault({});
        const QString after = QString::fromUtf8(row.after);
        if (after.isEmpty()) {
            const struct group* named = ::getgrgid(group);
            const QString groupName = named ? QString::fromLocal8Bit(named->gr_name) : QString::number(group);
            const QString why = row.aclRefusal ? QStringLiteral("このファイルシステムでは、グループの権限を残せません")
                                               : QStringLiteral("グループ %1 の権限は、ほかのユーザーに権限を与えずには"
                                                                "新しいファイルに残せません").arg(groupName);
            EXPECT_EQ(raised, QStringLiteral("グループ %1 のファイルには、そのグループに属していないユーザーは上書きできません"
                                             "(%3)。「名前を付けて保存」で別のファイルに保存してください。 (%2)")
                                  .arg(groupName, target, why));
            EXPECT_EQ(read(target), "old");
        } else {
            EXPECT_EQ(raised, QString());
            EXPECT_EQ(read(target), "new");
            EXPECT_EQ(testsupport::AclOf(target), QString(after).replace(":G:", QStringLiteral(":%1:").arg(group)));
            EXPECT_EQ(testsupport::ReadersOf(target).group, own);
        }
        QFile::remove(path("source.txt")); // a refused copy leaves its source
        EXPECT_EQ(listing(), QStringList({"doc.txt"}));
        QFile::remove(target);
    }
}

// A save by the owner, who may not give the file its group, leaves every user, by the groups they
// are in, what they had: the new file's group (the user's own), the old group, both or neither.
// Where the old group had less than everyone else, no ACL keeps a member of both groups out, and
// the save is refused, the file unchanged. The old file's group is one the user is not in by the
// seam, and what each user may do is read from the file's mode and ACL, so the test runs alike
// for whoever runs it.
TEST_F(FileSystem, ASaveGivesNobodyAccessTheyDidNotHave)
{
    if (!AclsHere())
        GTEST_SKIP() << "the file system holding the test folder has no ACLs";
    const unsigned own = testsupport::NewFileGroup(path());
    const unsigned old = own + 1000; // the file's group, to the writer: one the user is not in
    const unsigned shut = own + 2000;
    const unsigned someone = 54321; // neither the owner nor named in the file
    struct User {
        const char* why;
        std::vector<unsigned> groups;
    };
    const User users[] = {
        {"in the saver's group", {own}},
        {"in the old group", {old}},
        {"in both", {own, old}},
        {"in neither", {}},
        {"in the saver's group and a group shut out", {own, shut}},
    };
    struct Row {
        const char* why;
        QString acl; // O the old group, N the saver's, S another; mode bits where there are no names
        bool saved;
    };
    const Row rows[] = {
        {"0604: the group shut out, everyone else reads", "u::rw-,g::---,o::r--", false},
        {"0640", "u::rw-,g::r--,o::---", true},
        {"0644", "u::rw-,g::r--,o::r--", true},
        {"0660", "u::rw-,g::rw-,o::---", true},
        {"0642: the group reads, everyone else writes", "u::rw-,g::r--,o::-w-", false},
        {"0664", "u::rw-,g::rw-,o::r--", true},
        {"the saver's group shut out by name", "u::rw-,g::r--,g:N:---,m::r--,o::r--", true},
        {"another group shut out while everyone else reads", "u::rw-,g::rw-,g:S:---,m::rw-,o::r--", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString target = write("doc.txt", "old");
        const QString acl = QString(row.acl)
                                .replace(":N:", QStringLiteral(":%1:").arg(own))
                                .replace(":S:", QStringLiteral(":%1:").arg(shut));
        ASSERT_TRUE(testsupport::SetAcl(target, acl));
        // The old file's group is taken to be old while it is there; the new one's is the user's.
        bool oldFile = true;
        SetDocumentGroupFault([&](const QString& p) { return p == target && oldFile ? std::optional(old) : std::nullopt; });
        std::vector<unsigned> before;
        for (const User& user : users)
            before.push_back(AccessRights(target, someone, user.groups));
        SetGroupChangeFault([&](const QString& p) { return p == target ? EPERM : 0; });
        const QString raised = testsupport::RaisedText([&] { SaveOver(target); });
        SetGroupChangeFault({});
        oldFile = !raised.isEmpty();
        EXPECT_EQ(raised.isEmpty(), row.saved) << raised.toStdString();
        EXPECT_EQ(read(target), row.saved ? "new" : "old");
        EXPECT_EQ(testsupport::ReadersOf(target).group, own);
        for (std::size_t i = 0; i < std::size(users); ++i)
            EXPECT_EQ(AccessRights(target, someone, users[i].groups), before[i]) << users[i].why;
        SetDocumentGroupFault({});
        QFile::remove(target);
    }
}

// A replaced file keeps its owner. A process with the right to change owners gives another
// user's document back to them; anyone else is refused, with the owner named, and the document
// stays as it was: the new file would be theirs, and the owner could lose it. A folder with the
// sticky bit that is not the user's lets nobody replace another user's file, and says so. The
// program is told it writes for another user, so the test's own files and folders are another
// user's to it, and the owner seam refuses the change of owner, whoever runs the test.
TEST_F(FileSystem, AnotherUsersDocumentKeepsItsOwnerOrIsRefused)
{
    const QString sticky = path("sticky");
    ASSERT_TRUE(QDir().mkpath(sticky));
    ASSERT_EQ(::chmod(QFile::encodeName(sticky).constData(), 01777), 0);
    // Any user but the one that owns what the test makes.
    const uid_t owner = testsupport::OwnerOf(sticky);
    SetOwnUserFault(owner == 65534 ? 65533u : 65534u);
    struct Row {
        const char* why;
        QString folder;
        int ownerRefusal;  // what the host answers to the change of owner
        QString text;      // "" where the document is replaced; %1 the owner, %2 the file
    };
    const QString ownerText = "ユーザー %1 のファイルには、持ち主を変えずに上書きすることはできません。"
                              "「名前を付けて保存」で別のファイルに保存してください。 (%2)";
    const QString stickyText = "このフォルダでは、ほかのユーザー(%1)のファイルを置き換えることはできません。"
                               "「名前を付けて保存」で別のファイルに保存してください。 (%2)";
    const Row rows[] = {
        {"given back to its owner", path(), 0, {}},
        {"an owner that may not be given back", path(), EPERM, ownerText},
        {"in a sticky folder of someone else's", sticky, EPERM, stickyText},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString target = row.folder + QStringLiteral("/vellumora-owner-test.txt");
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        ::chmod(QFile::encodeName(target).constData(), 04640);
        const unsigned mode = modeOf(target);
        SetOwnerChangeFault([&](const QString& p) { return p == target ? row.ownerRefusal : 0; });
        const QString raised = testsupport::RaisedText([&] { WriteFileAtomically(target, "new"); });
        SetOwnerChangeFault({});
        const struct passwd* named = ::getpwuid(owner);
        const QString ownerName = named ? QString::fromLocal8Bit(named->pw_name) : QString::number(owner);
        EXPECT_EQ(raised, row.text.isEmpty() ? QString() : row.text.arg(ownerName, target));
        EXPECT_EQ(read(target), row.text.isEmpty() ? "new" : "old");
        EXPECT_EQ(testsupport::OwnerOf(target), owner);
        EXPECT_EQ(modeOf(target), mode);
        EXPECT_EQ(QDir(row.folder).entryList(QDir::Hidden | QDir::Files).filter("vellumora-owner-test"),
                  QStringList(GetFileName(target)));
        QFile::remove(target);
    }
    SetOwnUserFault(std::nullopt);
}

// A file that cannot be made beside its target because the folder may not be written names the
// folder: the file the user chose did not refuse them. Other refusals still name the file.
TEST_F(FileSystem, AFolderThatMayNotBeWrittenIsNamed)
{
    const QString source = write("source.txt", "new");
    const QString folder = path("shared");
    const QString existing = write("shared/doc.txt", "old");
    struct Row {
        const char* why;
        std::function<void()> call;
        int openError;
        QString text;
    };
    const QString folderText = QStringLiteral("フォルダに書き込みできません。 (%1)").arg(folder);
    const Row rows[] = {
        {"a save over a file", [&] { WriteFileAtomically(existing, "new"); }, EACCES, folderText},
        {"a save as a new file", [&] { WriteFileAtomically(folder + "/new.txt", "new"); }, EACCES, folderText},
        {"a folder on a read-only mount", [&] { WriteFileAtomically(existing, "new"); }, EROFS, folderText},
        {"a copy", [&] { CopyFile(source, folder + "/"); }, EACCES, folderText},
        {"a full disk names the file", [&] { WriteFileAtomically(existing, "new"); }, ENOSPC,
         QStringLiteral("ディスクの空き容量が不足しています。 (%1)").arg(existing)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetAtomicOpenFault([&](const QString&) { return row.openError; });
        EXPECT_EQ(testsupport::RaisedText(row.call), row.text);
        EXPECT_RAISES(row.call(), HostErrorNumber(row.openError, Missing::Path));
        SetAtomicOpenFault({});
    }
    EXPECT_EQ(listing("shared"), QStringList({"doc.txt"}));
    EXPECT_EQ(read(existing), "old");
}

// A document reached through a symbolic link is saved where the link leads, and the link stays a
// link; a file with a second name (hard link) is refused, so neither name is parted from the other.
TEST_F(FileSystem, WritesThroughLinksKeepTheLinks)
{
    write("real/doc.txt", "old");
    ASSERT_TRUE(QDir().mkpath(path("links")));
    struct Row {
        const char* why;
        QString link;
        QString linkTo;  // the text stored in the link
        QString written; // the file that must hold the new text
    };
    const Row rows[] = {
        {"absolute link", path("links/abs.txt"), path("real/doc.txt"), path("real/doc.txt")},
        {"relative link", path("links/rel.txt"), "../real/doc.txt", path("real/doc.txt")},
        {"link to a link", path("links/chain.txt"), "rel.txt", path("real/doc.txt")},
        {"dangling link", path("links/dangling.txt"), "../real/new.txt", path("real/new.txt")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ASSERT_EQ(::symlink(QFile::encodeName(row.linkTo).constData(), QFile::encodeName(row.link).constData()), 0);
        const QByteArray text = QByteArray("new by ") + row.why;
        WriteFileAtomically(row.link, text);
        EXPECT_TRUE(QFileInfo(row.link).isSymLink());
        EXPECT_EQ(QFile::symLinkTarget(row.link), QDir::cleanPath(QDir(path("links")).absoluteFilePath(row.linkTo)));
        EXPECT_EQ(read(row.written), text);
    }
    EXPECT_EQ(listing("links"), QStringList({"abs.txt", "chain.txt", "dangling.txt", "rel.txt"}));
    EXPECT_EQ(listing("real"), QStringList({"doc.txt", "new.txt"}));

    const QString shared = write("shared.txt", "shared");
    ASSERT_EQ(::link(QFile::encodeName(shared).constData(), QFile::encodeName(path("second.txt")).constData()), 0);
    EXPECT_RAISES(WriteFileAtomically(shared, "new"), E::PermissionDenied);
    EXPECT_RAISES(CopyFile(path("real/doc.txt"), path("second.txt"), true), E::PermissionDenied);
    EXPECT_EQ(read(shared), "shared");
    EXPECT_EQ(read(path("second.txt")), "shared");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
}

// A document is replaced by a rename, which asks only the folder: the file's own permission is
// asked first, as a write in place would. A read-only file is refused for every user; a file the
// user may not write (another user's, on a read-only mount) through the access seam, so that the
// refusal shows whoever runs the test.
TEST_F(FileSystem, DocumentsTheUserMayNotWriteAreLeftAsTheyAre)
{
    const QString source = write("source.txt", "new");
    struct Row {
        const char* why;
        unsigned mode;
        int refusal;  // what the access check answers for the target
        std::function<void(const QString& target)> write;
    };
    const auto atomically = [](const QString& target) { WriteFileAtomically(target, "new"); };
    const auto copy = [&](const QString& target) { CopyFile(source, target); };
    const Row rows[] = {
        {"a read-only file", 0444, 0, atomically},
        {"a file only others may write", 0644, EACCES, atomically},
        {"a file on a read-only mount", 0644, EROFS, atomically},
        {"a copy onto a file only others may write", 0644, EACCES, copy},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString target = write("doc.txt", "old");
        ::chmod(QFile::encodeName(target).constData(), row.mode);
        SetWriteAccessFault([&](const QString& p) { return p == target ? row.refusal : 0; });
        EXPECT_RAISES(row.write(target), E::PermissionDenied);
        EXPECT_EQ(read(target), "old");
        EXPECT_EQ(modeOf(target), row.mode);
        EXPECT_EQ(listing(), QStringList({"doc.txt", "source.txt"}));
        SetWriteAccessFault({});
        ::chmod(QFile::encodeName(target).constData(), 0644);
    }
    // Whatever the seam says of other files, a file the user may write is replaced.
    SetWriteAccessFault([](const QString&) { return 0; });
    WriteFileAtomically(path("doc.txt"), "new");
    EXPECT_EQ(read(path("doc.txt")), "new");
    SetWriteAccessFault({});
}

// A work file is replaced where it stands: a link put at its name is replaced, not followed, so
// the file it points at keeps its bytes; and the file is its owner's alone, whatever the umask.
TEST_F(FileSystem, WorkFilesReplaceWhatIsAtTheirNameAndAreTheOwnersAlone)
{
    const QString victim = write("victim.txt", "someone's file");
    struct Row {
        const char* why;
        std::function<void(const QString& name)> plant;
    };
    const auto linkTo = [](const QString& to) {
        return [to](const QString& name) { ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(name).constData()); };
    };
    const Row rows[] = {
        {"nothing there", [](const QString&) {}},
        {"a file others may read", [this](const QString& name) {
             write("work.tmp", "old");
             ::chmod(QFile::encodeName(name).constData(), 0644);
         }},
        {"a link to another file", linkTo(victim)},
        {"a link to where a file would be made", linkTo(path("made.txt"))},
    };
    const mode_t mask = ::umask(022);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString name = path("work.tmp");
        QFile::remove(name);
        row.plant(name);
        WriteWorkFile(name, "snapshot");
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        EXPECT_EQ(modeOf(name), 0600u);
        EXPECT_EQ(read(name), "snapshot");
        EXPECT_EQ(read(victim), "someone's file");
        EXPECT_FALSE(QFileInfo::exists(path("made.txt")));
    }
    ::umask(mask);
}

// A log in a shared folder is appended to only when it is a plain file of this user's with one
// name; it is made, or made again, readable by its owner alone.
TEST_F(FileSystem, ALogIsNeverWrittenThroughSomethingPutAtItsName)
{
    const QString victim = write("victim.txt", "someone's file");
    const mode_t mask = ::umask(022);
    OpenLogFile(path("new.log"))->WriteLine("first");
    OpenLogFile(path("new.log"))->WriteLine("second");
    EXPECT_EQ(read(path("new.log")), "first\r\nsecond\r\n");
    EXPECT_EQ(modeOf(path("new.log")), 0600u);
    const QString older = write("older.log", "kept\r\n");
    ::chmod(QFile::encodeName(older).constData(), 0644);
    OpenLogFile(older)->WriteLine("added");
    EXPECT_EQ(read(older), "kept\r\nadded\r\n");
    EXPECT_EQ(modeOf(older), 0600u);
    ::umask(mask);

    struct Row {
        const char* why;
        std::function<void(const QString& name)> plant;
    };
    const Row rows[] = {
        {"a link", [&](const QString& name) { QFile::link(victim, name); }},
        {"a second name of another file", [&](const QString& name) {
             ::link(QFile::encodeName(victim).constData(), QFile::encodeName(name).constData());
         }},
        {"a pipe nobody reads", [](const QString& name) { ::mkfifo(QFile::encodeName(name).constData(), 0666); }},
        {"a folder", [](const QString& name) { QDir().mkpath(name); }},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString name = path(QStringLiteral("planted%1.log").arg(++n));
        row.plant(name);
        EXPECT_THROW(OpenLogFile(name)->WriteLine("entry"), platform::vbrt::Error);
        EXPECT_EQ(read(victim), "someone's file");
    }
}

// The hidden name beside a document is the save's own only while nothing stands there. Whatever
// does stays as it was, neither removed, followed nor named, and the save takes a hidden name of
// its own and succeeds: a file of another user's, which the host would not let the save remove
// (a folder with the sticky bit refuses it to anyone without the right to pass that check aside;
// the removal seam refuses it whoever runs the test), a file of the user's, a link, a folder, and
// what a killed write left, which only the start of a later copy removes, by its record
// (AKilledSavesHiddenFileGoesWithItsRunFolderAndNothingElse). Killed, the write left the old
// document whole.
TEST_F(FileSystem, AHiddenNameTakenByAnythingElseStaysAndTheSaveTakesAnother)
{
    const QString shared = path("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString target = shared + "/doc.txt";
    const QString hidden = shared + "/.doc.txt.saving";
    const QString victim = write("victim.txt", "the user's other file");
    const auto killedWrite = [&] {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The hidden named file exists from the first write on: killed there it stays.
            SetUnnamedTemporaryFiles(false);
            SetAtomicWriteHook([](const QString&, qint64) { ::raise(SIGKILL); });
            WriteFileAtomically(target, QByteArray(100000, 'x'));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(read(target), "old");
    };
    // What stands at a name, to the inode: its kind, and its bytes, where it leads or what it holds.
    const auto seen = [](const QString& p) {
        struct stat st {};
        if (::lstat(QFile::encodeName(p).constData(), &st) != 0)
            return QString("nothing");
        const QString entry = QStringLiteral("%1 %2 ").arg(st.st_mode & S_IFMT).arg(st.st_ino);
        if (S_ISLNK(st.st_mode))
            return entry + QFile::symLinkTarget(p);
        if (S_ISDIR(st.st_mode))
            return entry + QDir(p).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ');
        return entry + QString::fromLatin1(read(p).toHex());
    };
    struct Row {
        const char* why;
        std::function<void()> plant;
        bool removalRefused = false;
    };
    const Row rows[] = {
        {"a file of another user's that the save may not remove",
         [&] { write("shared/.doc.txt.saving", "another user's"); }, true},
        {"a file of the user's", [&] { write("shared/.doc.txt.saving", "the user's"); }},
        {"a link to a file of the user's", [&] { QFile::link(victim, hidden); }},
        {"a link to where a file would be made", [&] { QFile::link(path("made.txt"), hidden); }},
        {"a folder", [&] { write("shared/.doc.txt.saving/inside.txt", "kept"); }},
        {"what a killed write left", killedWrite},
    };
    for (const Row& row : rows)
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(row.why);
        SCOPED_TRACE(unnamed ? "through an unnamed file" : "through a hidden named file");
        write("shared/doc.txt", "old");
        row.plant();
        const QString before = seen(hidden);
        ASSERT_NE(before, "nothing");
        QStringList named;  // beside the document once the new file had its hidden name
        SetAtomicStepHook([&](const QString&, AtomicStep step) {
            if (step == AtomicStep::Named)
                named = listing("shared");
        });
        SetRemoveFault([&](const QString& p) { return row.removalRefused && p == hidden ? EPERM : 0; });
        SetUnnamedTemporaryFiles(unnamed);
        EXPECT_EQ(testsupport::RaisedText([&] { WriteFileAtomically(target, "new"); }), QString());
        SetUnnamedTemporaryFiles(true);
        SetRemoveFault({});
        SetAtomicStepHook({});
        EXPECT_EQ(read(target), "new");
        EXPECT_EQ(seen(hidden), before);
        EXPECT_EQ(read(victim), "the user's other file");
        EXPECT_FALSE(QFileInfo::exists(path("made.txt")));
        EXPECT_EQ(listing("shared"), QStringList({".doc.txt.saving", "doc.txt"}));
        named.removeAll(".doc.txt.saving");
        named.removeAll("doc.txt");
        ASSERT_EQ(named.size(), 1) << "the save's own hidden name";
        EXPECT_EQ(HiddenNameTarget(named.front()), "doc.txt") << named.front().toStdString();
        if (QFileInfo(hidden).isDir() && !QFileInfo(hidden).isSymLink())
            QDir(hidden).removeRecursively();
        else
            QFile::remove(hidden);
    }
}
