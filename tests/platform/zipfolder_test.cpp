/*
 * Tests the zip-folder layer: making, listing, extracting and copying into zip archives through
 * CopyHere, CopyItemHere, ExtractMember, MemberNames and ArchiveReader. Archives start as the
 * 22-byte empty end record that emptyArchive writes; items are then copied in. The results are
 * checked with the outside zip and unzip tools where installed, by walking the extracted files
 * with tree, and by the error numbers raised. SetOpenFault and SetGroupChangeFault make the host
 * refuse on demand. MakeZip builds hand-made archives, including hostile and broken ones, to check
 * that bad names, links, sizes and Shift_JIS names are dealt with before anything is written.
 */
#include "platform/zipfolder/ZipFolder.h"

#include "platform/codepage/CodePage.h"
#include "platform/filesystem/FileReplace.h"

#include "support/FileReaders.h"
#include "support/RaisedError.h"
#include "support/TempFolder.h"
#include "support/ZipBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::zipfolder;
using namespace testsupport::zipbytes;
namespace E = platform::vbrt::ErrorNumber;

namespace {

// Tests that need an outside tool skip when it cannot be found on the executable search path.
bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// RunTool merges stdout and stderr, so output also carries the tool's complaints. It returns the
// exit code, or -1 if the process never finished or crashed.
int RunTool(const QString& program, const QStringList& args, const QString& folder, QByteArray* output = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Passing -1 makes the wait run with no timeout.
    if (!p.waitForFinished(-1))
        return -1;
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class ZipFolder : public testsupport::TempFolder {
protected:
    // tree lists every entry under folder relative to it, hidden ones included, sorted by name
    // within each directory, with a trailing "/" on folders. A link to a folder is listed but not
    // entered, so a planted link shows up as one plain entry.
    QStringList tree(const QString& folder) const
    {
        QStringList all;
        const QDir base(path(folder));
        std::function<void(const QString&)> walk = [&](const QString& dir) {
            for (const QFileInfo& i : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                  QDir::NoDotAndDotDot,
                                                              QDir::Name)) {
                all << base.relativeFilePath(i.filePath()) + (i.isDir() && !i.isSymLink() ? "/" : "");
                if (i.isDir() && !i.isSymLink())
                    walk(i.filePath());
            }
        };
        walk(path(folder));
        return all;
    }
    // emptyArchive writes the bare end record under name and returns its full path.
    QString emptyArchive(const QString& name) const { return write(name, EmptyArchive()); }
};

// The 70000 bytes come from a fixed formula, so each call gives the same content to compare
// extracted files against.
QByteArray Binary()
{
    QByteArray b;
    for (int i = 0; i < 70000; ++i)
        b.append(char((i * 7919) % 251));
    return b;
}

} // namespace

TEST_F(ZipFolder, TheEmptyArchiveIsTheBareEndRecord)
{
    const QByteArray bytes = EmptyArchive();
    // 22 bytes: the four-byte end-record signature followed by 18 zero bytes, meaning no entries
    // and no comment.
    ASSERT_EQ(bytes.size(), 22);
    EXPECT_EQ(bytes.left(4), QByteArray("PK\x05\x06"));
    EXPECT_EQ(bytes.mid(4), QByteArray(18, '\0'));
    // IsArchive judges by content, so an empty archive counts, while a text file or a path that
    // does not exist does not.
    EXPECT_TRUE(IsArchive(emptyArchive("e.zip")));
    EXPECT_TRUE(MemberNames(path("e.zip")).isEmpty());
    EXPECT_FALSE(IsArchive(write("t.txt", "just text, long enough to not be anything at all")));
    EXPECT_FALSE(IsArchive(path("missing.zip")));
}

TEST_F(ZipFolder, AnArchiveMadeByTheZipToolExtractsByteForByte)
{
    if (!HaveTool("zip"))
        GTEST_SKIP() << "the zip tool is not installed";
    write("made/top.txt", "top line\r\n");
    write("made/sub/deep.bin", Binary());
    write("made/sub/empty.txt", "");
    // Running zip inside made on "." keeps "made/" out of the member names.
    ASSERT_EQ(RunTool("zip", {"-qr", "../made.zip", "."}, path("made")), 0);
    QDir().mkpath(path("out"));

    CopyHere(path("made.zip"), path("out"));
    // The sub folder comes back as its own entry, and the CRLF line, the binary and the empty file
    // come back unchanged.
    EXPECT_EQ(tree("out"), QStringList({"sub/", "sub/deep.bin", "sub/empty.txt", "top.txt"}));
    EXPECT_EQ(read(path("out/top.txt")), "top line\r\n");
    EXPECT_EQ(read(path("out/sub/deep.bin")), Binary());
    EXPECT_EQ(read(path("out/sub/empty.txt")), "");
}

TEST_F(ZipFolder, WhatThisLayerPacksPassesUnzipAndExtractsByteForByte)
{
    if (!HaveTool("unzip"))
        GTEST_SKIP() << "the unzip tool is not installed";
    const QString archive = emptyArchive("doc.pad");
    write("src/Vellumora.txt", "&&box:1:name\r\n日本語");
    write("src/data.bin", Binary());
    write("src/folder/inner.txt", "inner");

    // The archive is named .pad, so the layer goes by content, not by extension.
    CopyItemHere(path("src/Vellumora.txt"), archive);
    // Growing past 22 bytes shows the empty record was rewritten with a member.
    EXPECT_GT(QFileInfo(archive).size(), 22);
    EXPECT_EQ(MemberNames(archive), QStringList({"Vellumora.txt"}));
    CopyItemHere(path("src/Vellumora.txt"), archive); // the same name again replaces, never doubles
    EXPECT_EQ(MemberNames(archive), QStringList({"Vellumora.txt"}));

    const QString whole = emptyArchive("whole.zip");
    // CopyHere of a folder into an archive copies its contents, not the folder itself: no member
    // name starts with "src/".
    CopyHere(path("src"), whole);

    for (const QString& a : {archive, whole}) {
        SCOPED_TRACE(a.toStdString());
        QByteArray report;
        // unzip -t checks every member's data; its report is printed if the check fails.
        EXPECT_EQ(RunTool("unzip", {"-t", a}, path(), &report), 0) << report.toStdString();
    }
    QDir().mkpath(path("byUnzip"));
    ASSERT_EQ(RunTool("unzip", {"-q", whole, "-d", path("byUnzip")}, path()), 0);
    EXPECT_EQ(read(path("byUnzip/Vellumora.txt")), read(path("src/Vellumora.txt")));
    EXPECT_EQ(read(path("byUnzip/data.bin")), Binary());
    EXPECT_EQ(read(path("byUnzip/folder/inner.txt")), "inner");

    QDir().mkpath(path("back"));
    CopyHere(whole, path("back"));
    // Extracting whole back gives the same tree as src, and the binary stays byte for byte.
    EXPECT_EQ(tree("back"), QStringList({"Vellumora.txt", "data.bin", "folder/", "folder/inner.txt"}));
    EXPECT_EQ(read(path("back/data.bin")), Binary());
}

TEST_F(ZipFolder, NothingToAddLeavesTheEmptyArchiveInPlace)
{
    const QString archive = emptyArchive("e.zip");
    QDir().mkpath(path("nothing"));
    CopyHere(path("nothing"), archive);
    // With nothing to add, the archive must stay byte-identical to the empty record.
    EXPECT_EQ(read(archive), EmptyArchive());
}

TEST_F(ZipFolder, FoldersAndArchivesCopyAcross)
{
    write("a/one.txt", "1");
    write("a/sub/two.txt", "2");
    QDir().mkpath(path("b"));
    // Between folders, CopyHere also copies the contents, so b gets one.txt and sub, not a folder
    // named a.
    CopyHere(path("a"), path("b"));
    EXPECT_EQ(tree("b"), QStringList({"one.txt", "sub/", "sub/two.txt"}));

    const QString first = emptyArchive("first.zip");
    CopyHere(path("a"), first);
    const QString second = emptyArchive("second.zip");
    // Archive-to-archive copying keeps the same member names.
    CopyHere(first, second);
    EXPECT_EQ(MemberNames(second), MemberNames(first));
}

// An archive something is copied into is replaced as every file of the user's is: it keeps its
// group and mode (where the group may not be given, its rights stay in the ACL and the mode shows
// them as its mask), a link to it stays a link, and nothing is left beside it.
TEST_F(ZipFolder, AnArchiveCopiedIntoKeepsItsGroupModeAndLinks)
{
    using testsupport::Readers;
    // The test expects the archive to keep other where the group change goes through, and to fall
    // back to own where it is refused.
    const gid_t other = testsupport::OtherGroup(path());
    const gid_t own = testsupport::NewFileGroup(path());
    const QString item = write("items/doc.txt", "doc");
    struct Row {
        const char* why;
        bool throughLink;
        int groupRefusal;
        Readers after;
    };
    const Row rows[] = {
        {"a shared archive", false, 0, {other, 0640}},
        {"reached through a link", true, 0, {other, 0640}},
        {"a group the user may not give", false, EPERM, {own, 0640}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString archive = emptyArchive("shared/a.zip");
        CopyItemHere(item, archive);
        // The group and mode are set after the first copy, so the copy under test must carry them
        // over into the replacing file.
        testsupport::SetReaders(archive, {other, 0640});
        const QString named = row.throughLink ? path("a-link.zip") : archive;
        if (row.throughLink) {
            ASSERT_EQ(::symlink(QFile::encodeName(archive).constData(), QFile::encodeName(named).constData()), 0);
        }
        // The hook answers each group change with the row's errno: 0 lets it through, EPERM
        // refuses it.
        platform::filesystem::SetGroupChangeFault([&](const QString&) { return row.groupRefusal; });
        // Copying the items folder adds the folder entry and its file; doc.txt from the first copy
        // stays.
        CopyItemHere(path("items"), named);
        platform::filesystem::SetGroupChangeFault({});
        EXPECT_EQ(MemberNames(archive), QStringList({"doc.txt", "items/", "items/doc.txt"}));
        // Worked: with EPERM the group becomes own while the mode still reads 0640.
        EXPECT_EQ(testsupport::ReadersOf(archive), row.after);
        EXPECT_EQ(QFileInfo(named).isSymLink(), row.throughLink);
        // shared must hold only a.zip, so no temporary file is left beside the archive and the
        // link lives outside shared.
        EXPECT_EQ(tree("shared"), QStringList({"a.zip"}));
        // Both files are removed each round, so the next emptyArchive starts fresh and the symlink
        // can be made again.
        QFile::remove(archive);
        QFile::remove(path("a-link.zip"));
    }
    // A file that is no archive is refused before anything replaces it.
    const QString text = write("shared/notes.zip", "no archive");
    // The refusal is Application, and both the text and the folder listing show that the file was
    // left untouched.
    EXPECT_RAISES(CopyItemHere(item, text), E::Application);
    EXPECT_EQ(read(text), "no archive");
    EXPECT_EQ(tree("shared"), QStringList({"notes.zip"}));
}

TEST_F(ZipFolder, OneMemberCanBeExtractedAlone)
{
    write("src/Vellumora.txt", "doc");
    write("src/other.txt", "other");
    const QString archive = emptyArchive("d.pad");
    CopyHere(path("src"), archive);
    QDir().mkpath(path("out"));
    ExtractMember(archive, "Vellumora.txt", path("out"));
    EXPECT_EQ(tree("out"), QStringList({"Vellumora.txt"}));
    // A name not in the archive raises FileNotFound.
    EXPECT_RAISES(ExtractMember(archive, "absent.txt", path("out")), E::FileNotFound);
}

TEST_F(ZipFolder, MissingPathsRaisePathNotFound)
{
    const QString archive = emptyArchive("e.zip");
    QDir().mkpath(path("out"));
    // A missing source or destination, folder or archive, raises PathNotFound, except a missing
    // item to copy in, which raises FileNotFound.
    EXPECT_RAISES(CopyHere(path("none.zip"), path("out")), E::PathNotFound);
    EXPECT_RAISES(CopyHere(archive, path("none")), E::PathNotFound);
    EXPECT_RAISES(CopyItemHere(path("none.txt"), archive), E::FileNotFound);
    EXPECT_RAISES(CopyItemHere(write("x.txt", "x"), path("none.zip")), E::PathNotFound);
}

// An archive the host will not open (another user's) is refused saying what was refused: reading
// where it was only to be read, writing where something was to go into it.
TEST_F(ZipFolder, AnArchiveTheHostRefusesIsNamedForWhatWasRefused)
{
    write("src/Vellumora.txt", "doc");
    const QString archive = emptyArchive("locked.pad");
    CopyHere(path("src"), archive);
    const QString item = write("x.txt", "x");
    QDir().mkpath(path("out"));
    // Only the archive path gets EACCES; every other open goes through normally.
    SetOpenFault([&](const QString& p) { return p == archive ? EACCES : 0; });
    struct Row {
        const char* why;
        std::function<void()> call;
        const char* refusal;
    };
    const Row rows[] = {
        {"a reader", [&] { ArchiveReader reader(archive); }, "読み込みできません。"},
        {"the member names", [&] { MemberNames(archive); }, "読み込みできません。"},
        {"one member extracted", [&] { ExtractMember(archive, "Vellumora.txt", path("out")); }, "読み込みできません。"},
        {"an item copied in", [&] { CopyItemHere(item, archive); }, "書き込みできません。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_RAISES(row.call(), E::PermissionDenied);
        // RaisedText returns the description: reading operations name reading, copying in names
        // writing, each with the archive path as the detail.
        EXPECT_EQ(testsupport::RaisedText(row.call), QString::fromUtf8(row.refusal) + QStringLiteral(" (%1)").arg(archive));
    }
    SetOpenFault({});
    // Once the fault is cleared the same archive opens, so the refusals came only from the hook.
    EXPECT_EQ(MemberNames(archive), QStringList{QStringLiteral("Vellumora.txt")}) << "no fault: opened";
}

TEST_F(ZipFolder, HostileOrBrokenArchivesAreRefusedAndWriteNothing)
{
    // good is also the source of the cut-short row.
    const QByteArray good = MakeZip({{"fine.txt", "fine"}});
    struct Row {
        const char* why;
        QByteArray bytes;
    };
    // Every row must raise Application and leave out empty, even where a good member comes first,
    // so all checks run before any write. The size rows use MakeZip's mode, method and stated size
    // fields; method 8 is deflate. The bomb row states 1000 bytes while its data inflates past
    // MaxMemberSize.
    const std::vector<Row> rows = {
        {"not a zip archive", QByteArray("This is a plain text file and no archive at all.\r\n").repeated(3)},
        {"cut short", good.left(good.size() - 10)},
        {"a parent component", MakeZip({{"fine.txt", "fine"}, {"../escaped.txt", "bad"}})},
        {"a parent component behind a folder", MakeZip({{"a/../../escaped.txt", "bad"}})},
        {"a backslash parent component", MakeZip({{"..\\escaped.txt", "bad"}})},
        {"an absolute name", MakeZip({{"fine.txt", "fine"}, {"/tmp/escaped.txt", "bad"}})},
        {"a drive letter", MakeZip({{"C:/escaped.txt", "bad"}})},
        {"a link", MakeZip({{"fine.txt", "fine"}, {"link", "/etc", 0120777}})},
        {"a stored size past the limit", MakeZip({{"big.bin", "x", 0100644, 0, MaxMemberSize + 1}})},
        {"a lying size on a deflated bomb",
         MakeZip({{"bomb.bin", DeflatedZeros(MaxMemberSize + 1024 * 1024), 0100644, 8, 1000}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString archive = write("bad.zip", row.bytes);
        const QString out = path("out");
        // out is cleared each round so an earlier row's files cannot hide or fake a write.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        EXPECT_RAISES(CopyHere(archive, out), E::Application);
        EXPECT_EQ(tree("out"), QStringList()) << tree("out").join(",").toStdString();
        // path("escaped.txt") is where a name starting with ../ would land relative to out.
        EXPECT_FALSE(QFile::exists(path("escaped.txt")));
    }
}

TEST_F(ZipFolder, ALinkAlreadyInTheTargetIsNotFollowed)
{
    QDir().mkpath(path("outside"));
    QDir().mkpath(path("out"));
    // out/sub is made a link to outside before extracting.
    ASSERT_EQ(::symlink(QFile::encodeName(path("outside")).constData(),
                        QFile::encodeName(path("out/sub")).constData()),
              0);
    const QString archive = write("a.zip", MakeZip({{"sub/planted.txt", "bad"}}));
    // Writing sub/planted.txt would pass through that link, so the copy must be refused and
    // outside left empty.
    EXPECT_RAISES(CopyHere(archive, path("out")), E::Application);
    EXPECT_EQ(tree("outside"), QStringList());
}

TEST_F(ZipFolder, ShiftJisNamesFromOldToolsReadBack)
{
    const QByteArray sjisName("\x93\xfa\x96\x7b.txt"); // 日本.txt without the UTF-8 flag
    const QString archive = write("old.zip", MakeZip({{sjisName, "x"}}));
    // A name without the UTF-8 flag is decoded as Shift_JIS, both when listing and when
    // extracting.
    EXPECT_EQ(MemberNames(archive), QStringList({QStringLiteral("日本.txt")}));
    QDir().mkpath(path("out"));
    CopyHere(archive, path("out"));
    EXPECT_EQ(read(path(QStringLiteral("out/日本.txt"))), "x");
}

TEST_F(ZipFolder, AReaderFindsTheNamedMemberAndEveryUnsafeNameInOnePass)
{
    struct Row {
        QByteArray stored;
        const char* found; // "" passed over, "match" the name looked for, else "unsafe"
    };
    // Worked: a match ignores case (VELLUMORA.TXT) but only counts at top level with the exact
    // name, so sub/ and .bak are passed over. "a..b.txt" is safe because ".." must be a whole
    // component. A backslash counts as a separator, and a leading backslash or a drive prefix such
    // as "C:" is unsafe.
    const Row rows[] = {
        {"extra/000001.txt", ""},
        {"a..b.txt", ""},
        {"Vellumora.txt", "match"},
        {"VELLUMORA.TXT", "match"},
        {"sub/Vellumora.txt", ""},
        {"Vellumora.txt.bak", ""},
        {"../escaped.txt", "unsafe"},
        {"a/../../escaped.txt", "unsafe"},
        {"..\\escaped.txt", "unsafe"},
        {"/tmp/escaped.txt", "unsafe"},
        {"\\escaped.txt", "unsafe"},
        {"C:escaped.txt", "unsafe"},
        {"\x93\xfa\x96\x7b.txt", ""},  // 日本.txt in Shift_JIS
        {"\x95\x5c../x", ""},          // 表../x: its byte 0x5C belongs to 表, so no part is ".."
        {"\x95\x5c/../x", "unsafe"},
    };
    std::vector<Entry> entries;
    for (const Row& row : rows)
        entries.push_back({row.stored, "x"});
    // Find reports matches and unsafe names together, in member order, from one walk over the
    // entries.
    const ArchiveReader reader(write("many.zip", MakeZip(entries)));
    std::vector<std::string> found;
    for (const ArchiveReader::Finding& f : reader.Find(QStringLiteral("Vellumora.txt")))
        found.push_back(std::to_string(f.index) + (f.refusal.isEmpty() ? " match " : " unsafe ") + f.name.toStdString());
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (*rows[i].found)
            expected.push_back(std::to_string(i) + ' ' + rows[i].found + ' ' +
                               platform::codepage::FromShiftJis(rows[i].stored).toStdString());
    }
    EXPECT_EQ(found, expected);
    // Member 3 is VELLUMORA.TXT, whose one byte fits a limit of 100; with a limit of 0 the read
    // raises Application.
    EXPECT_EQ(reader.Read(3, 100), QByteArray("x"));
    EXPECT_RAISES(reader.Read(3, 0), E::Application) << "past the limit";
}
