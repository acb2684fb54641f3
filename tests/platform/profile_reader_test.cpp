/*
 * Checks the profile reader on ini-style files written into a temporary folder: how sections, keys
 * and values are parsed, what GetProfileString and GetProfileSection return, which files are
 * refused and why, the byte limits, and rereading a file that changed. Each test writes its files
 * through the fixture, then looks values up by section and key, with a default returned whenever
 * nothing is found. SetOpenFault makes opening one chosen path fail with a given error number; the
 * test that sets it clears it at the end, so later tests open files normally.
 */
#include "platform/profile/Profile.h"

#include "platform/codepage/CodePage.h"

#include "support/TempFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace platform::profile;

namespace {

// The fixture's write creates a file in its temporary folder and returns the path; path names a
// file there without creating it, and path() names the folder itself.
class ProfileReader : public testsupport::TempFolder {};

// Mixes CR LF and LF endings and holds one case for each rule the rows below check: an entry
// before any section, padding, quotes, duplicates, a repeated section name and an unclosed header.
const QByteArray kMain =
    "; leading comment\r\n"
    "stray=before any section\r\n"
    "[Equipment]\r\n"
    "RegistryName = Foo \r\n"
    "\tTabbed\t=\tvalue with tabs\t\r\n"
    "Empty=\r\n"
    "Blank=   \r\n"
    "Quoted=\"  kept inside  \"\r\n"
    "Single='x'\r\n"
    "HalfQuoted=\"x\r\n"
    "Lone=\"\r\n"
    "NoEquals\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "Equals=a=b\r\n"
    "[ Spaced ]\n"
    "k=v\n"
    "[equipment]\n"
    "Late=in a second section of the same name\n"
    "[Broken\n"
    "k2=v2\n";

} // namespace

TEST_F(ProfileReader, ValuesAsTheOldReaderGaveThem)
{
    const QString file = write("main.ini", kMain);
    struct Row { const char* why; const char* section; const char* key; QString expected; };
    // Lookups use the first section whose name matches without regard to case, so Late in the
    // second [equipment] is not found; an empty section name finds nothing before the first
    // header.
    const Row rows[] = {
        {"trimmed around the equals sign", "Equipment", "RegistryName", "Foo"},
        {"section and key names ignore case", "EQUIPMENT", "registryname", "Foo"},
        {"names are trimmed, tabs too", "Equipment", " Tabbed ", "value with tabs"},
        {"empty value", "Equipment", "Empty", ""},
        {"blank value", "Equipment", "Blank", ""},
        {"one pair of quotes is removed", "Equipment", "Quoted", "  kept inside  "},
        {"single quotes too", "Equipment", "Single", "x"},
        {"an unmatched quote stays", "Equipment", "HalfQuoted", "\"x"},
        {"a lone quote stays", "Equipment", "Lone", "\""},
        {"an entry without equals has the empty value", "Equipment", "NoEquals", ""},
        {"the first of two keys counts", "Equipment", "Dup", "first"},
        {"only the first equals sign splits", "Equipment", "Equals", "a=b"},
        {"section header trimmed", "Spaced", "k", "v"},
        {"a second section of the same name is not searched", "Equipment", "Late", "<default>"},
        {"entries before the first section belong to none", "", "stray", "<default>"},
        {"a header without its bracket opens no section", "Broken", "k2", "<default>"},
        {"missing key", "Equipment", "Absent", "<default>"},
        {"missing section", "Nowhere", "k", "<default>"},
    };
    // The same rows hold both for the loaded object and for GetProfileString, which takes the file
    // path itself.
    const ProfileFile profile = ProfileFile::Load(file);
    EXPECT_TRUE(profile.IsReadable());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(profile.String(row.section, row.key, "<default>"), row.expected);
        EXPECT_EQ(GetProfileString(row.section, row.key, "<default>", file), row.expected);
    }
}

TEST_F(ProfileReader, SectionsInFileOrder)
{
    const QString file = write("main.ini", kMain);
    // Section lines come back trimmed around the equals sign, with quotes and duplicate keys kept
    // as written.
    EXPECT_EQ(GetProfileSection("spaced", file), QStringList{"k=v"});
    EXPECT_EQ(GetProfileSection("Equipment", file),
              (QStringList{"RegistryName=Foo", "Tabbed=value with tabs", "Empty=", "Blank=", "Quoted=\"  kept inside  \"",
                           "Single='x'", "HalfQuoted=\"x", "Lone=\"", "NoEquals", "Dup=first", "Dup=second",
                           "Equals=a=b"}));
    // Comment lines inside a section are returned as lines; blank lines are dropped and leading
    // spaces trimmed.
    const QString comments = write("comments.ini", "[S]\na=1\n; note = not a key\n  b = 2\n\n");
    EXPECT_EQ(GetProfileSection("S", comments), (QStringList{"a=1", "; note = not a key", "b=2"}));
    EXPECT_TRUE(GetProfileSection("Nowhere", file).isEmpty());
}

TEST_F(ProfileReader, FilesThatAreNoProfileReadAsMissing)
{
    struct Row { const char* why; QString path; bool readable; };
    const Row rows[] = {
        {"missing file", path("absent.ini"), false},
        {"empty name", QString(), false},
        {"a folder", path(), false},
        {"binary bytes", write("binary.ini", QByteArray("[S]\nk=v\n\0\x01\x02", 11)), false},
        {"neither UTF-8 nor Shift_JIS", write("garbled.ini", "[S]\nk=\xff\xfe\xfd\n"), false},
        {"unreadable", write("locked.ini", "[S]\nk=v\n"), false},
    };
    // Opening the locked path fails with EACCES although the file exists; every other path opens
    // as usual.
    platform::profile::SetOpenFault([locked = path("locked.ini")](const QString& file) { return file == locked ? EACCES : 0; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(ProfileFile::Load(row.path).IsReadable(), row.readable);
        EXPECT_EQ(GetProfileString("S", "k", "<default>", row.path), "<default>");
        EXPECT_TRUE(GetProfileSection("S", row.path).isEmpty());
    }
    platform::profile::SetOpenFault({});
}

TEST_F(ProfileReader, ReadsUtf8AndShiftJisFiles)
{
    const QString text = QStringLiteral("[色]\r\n名前=ＭＳ ゴシック\r\n");
    struct Row { const char* why; QByteArray bytes; };
    const Row rows[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with a byte-order mark", "\xef\xbb\xbf" + text.toUtf8()},
        {"Shift_JIS from the old program", platform::codepage::ToShiftJis(text)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString file = write("jp.ini", row.bytes);
        EXPECT_EQ(GetProfileString(QStringLiteral("色"), QStringLiteral("名前"), "", file), QStringLiteral("ＭＳ ゴシック"));
    }
}

TEST_F(ProfileReader, LimitsCountShiftJisBytes)
{
    // 1023 bytes fit a value: 511 double-byte characters and one ASCII; the next character is cut whole.
    const QString fits = QString(511, QChar(0x3042)) + QLatin1Char('a');
    // Written as UTF-8 yet limited by Shift_JIS byte counts: long adds U+3044, whose two bytes
    // would make 1025, so it is dropped whole.
    const QString file = write("long.ini", ("[S]\nfits=" + fits + "\nlong=" + fits + QChar(0x3044)).toUtf8()
                                               + "\nascii=" + QByteArray(2000, 'x') + "\n");
    EXPECT_EQ(GetProfileString("S", "fits", "", file), fits);
    EXPECT_EQ(GetProfileString("S", "long", "", file), fits);
    // 2000 ASCII bytes are cut to ValueByteLimit characters.
    EXPECT_EQ(GetProfileString("S", "ascii", "", file), QString(ValueByteLimit, QLatin1Char('x')));

    // Section lines each take one byte more; the line that overflows is cut and ends the list.
    const QString line = QStringLiteral("k=") + QString(498, QLatin1Char('v'));  // 500 bytes + 1
    const QString sections = write("section.ini", ("[S]\n" + line + "\n" + line + "\n" + line + "\nlast=1\n").toUtf8());
    const QStringList lines = GetProfileSection("S", sections);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(lines[1], line);
    // Each full line costs 500 bytes and one more, so the third keeps SectionByteLimit minus 2
    // times 501 minus one, and last=1 is never reached.
    EXPECT_EQ(lines[2], line.left(SectionByteLimit - 2 * 501 - 1));
}

// Only regular files up to the limit are read; a FIFO or a device named by mistake is refused at
// once (a read of either would never end), and so is a file no real profile reaches in size. What
// keeps a file from being read is named, with its line where it has one: a NUL byte, a line in
// neither code, or a line in the other code than the file's other lines. A value past the limit
// is only read cut.
TEST_F(ProfileReader, OnlyRegularFilesUpToTheLimitAreRead)
{
    // No process writes to this FIFO, so a read of it would not end; the reader must refuse it
    // without reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.ini")).constData(), 0600), 0);
    const QByteArray entries = "[S]\r\nk=v\r\n";
    const QByteArray filler = "; " + QByteArray(60, 'x') + "\r\n";
    QByteArray atLimit = entries;
    // Each filler comment is 64 bytes: two, 60 and two; semicolons then fill the rest, so the file
    // is exactly FileByteLimit bytes.
    while (atLimit.size() + filler.size() <= FileByteLimit)
        atLimit += filler;
    atLimit += QByteArray(FileByteLimit - atLimit.size(), ';');
    // One byte more than a value may hold.
    const QByteArray past = QByteArray(ValueByteLimit + 1, 'x');
    const QByteArray utf8 = QStringLiteral("あ").toUtf8();
    const QByteArray shiftJis = platform::codepage::ToShiftJis(QStringLiteral("あ"));
    struct Row { const char* why; QString path; FileState state; int faultLine = 0; };
    const Row rows[] = {
        {"a normal file", write("normal.ini", entries), FileState::Read},
        {"a file of exactly the limit", write("limit.ini", atLimit), FileState::Read},
        {"one byte past the limit", write("large.ini", atLimit + ";"), FileState::TooLarge},
        {"a FIFO nobody writes to", path("fifo.ini"), FileState::NotAFile},
        {"an endless device", "/dev/zero", FileState::NotAFile},
        {"a folder", path(), FileState::NotAFile},
        {"a missing file", path("absent.ini"), FileState::Missing},
        {"a name inside a file", path("normal.ini/x.ini"), FileState::Missing},
        {"a NUL byte, lines ended by CR LF, CR and LF", write("nul.ini", QByteArray("[S]\r\nk=v\rx=1\ny=") + '\0' + "\r\n"),
         FileState::NulByte, 4},
        {"a line neither UTF-8 nor Shift_JIS", write("garbled.ini", entries + "u=" + utf8 + "\r\nx=\xff\xfe\r\n"),
         FileState::NotText, 4},
        {"a Shift_JIS line among UTF-8 ones", write("pasted.ini", entries + "u=" + utf8 + "\nu=" + utf8 + "\ns=" + shiftJis),
         FileState::MixedText, 5},
        {"a UTF-8 line among Shift_JIS ones, first",
         write("pasted2.ini", entries + "u=" + utf8 + "\ns=" + shiftJis + "\ns=" + shiftJis), FileState::MixedText, 3},
        {"as many lines of each: the later code's first", write("pasted3.ini", entries + "s=" + shiftJis + "\nu=" + utf8),
         FileState::MixedText, 4},
        {"a value past the limit is no fault",
         write("longvalue.ini", entries + "long=" + past + "\r\nlonger=" + past + "\r\n"), FileState::Read},
        {"a value of exactly the limit between quotes", write("quoted.ini", entries + "q=\"" + past.left(ValueByteLimit) + "\"\r\n"),
         FileState::Read},
        {"long lines no read cuts: a comment, an entry of no section",
         write("comments.ini", "stray=" + past + "\r\n" + entries + ";" + past + "\r\n"), FileState::Read},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ProfileFile profile = ProfileFile::Load(row.path);
        EXPECT_EQ(profile.State(), row.state);
        EXPECT_EQ(profile.FaultLine(), row.faultLine);
        // Only a file that is read yields k; any refusal gives the default.
        EXPECT_EQ(profile.String("S", "k", "<default>"), row.state == FileState::Read ? "v" : "<default>");
    }
}

// A file is kept parsed between reads, yet every read sees it as it is then: changed in place
// (same size, even with its old time put back), replaced, or removed.
TEST_F(ProfileReader, AChangedFileIsReadAgain)
{
    const QString file = write("prog.ini", "[S]\nk=1\n");
    const auto setOld = [&] {
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}}; // long settled
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    };
    // With an old time set, a later write changes the time the reader sees.
    setOld();
    EXPECT_EQ(GetProfileString("S", "k", "", file), "1");
    EXPECT_EQ(GetProfileString("S", "k", "", file), "1");

    write("prog.ini", "[S]\nk=2\n");
    EXPECT_EQ(GetProfileString("S", "k", "", file), "2") << "changed in place";
    setOld();
    EXPECT_EQ(GetProfileString("S", "k", "", file), "2");
    // The same size and, after setOld, the same time as the parsed copy, so only the contents show
    // the change.
    write("prog.ini", "[S]\nk=3\n");
    setOld();
    EXPECT_EQ(GetProfileString("S", "k", "", file), "3") << "changed in place, its old time put back";

    write("next.ini", "[S]\nk=4\n");
    // rename puts a different file at the same path.
    ASSERT_EQ(::rename(QFile::encodeName(path("next.ini")).constData(), QFile::encodeName(file).constData()), 0);
    setOld();
    EXPECT_EQ(GetProfileString("S", "k", "", file), "4") << "replaced by another file";

    QFile::remove(file);
    // A removed file gives the default, not the value parsed before.
    EXPECT_EQ(GetProfileString("S", "k", "<default>", file), "<default>") << "removed";
}
