/*
 * Tests the ini reader of the services: single values and whole sections read from the client's
 * ini file and its chain of include files, keyword substitution, and the origin and fault the
 * services report. Each test writes files into its temporary folder, then reads through the
 * fixture's helpers or the free functions, and checks the answer together with GetInitFileOrigin
 * or GetInitFileFault. The fixture's client object and APP_PATH keyword make the default file
 * resolve to prog.ini in the test's folder. The tests rewrite prog.ini between reads, and
 * GetInitFileFault is checked against the files as they stand when it is called.
 */
#include "TavelinInitFile.h"

#include "platform/codepage/CodePage.h"
#include "platform/profile/Profile.h"

#include "support/RaisedError.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace tavelin;

namespace {

// A client program "prog" in the test's folder, with APP_PATH registered as SetAppInfo does.
class IniReader : public testsupport::TempFolder {
protected:
    // The Path and EXEName properties are what DefaultIniFile uses to build the default file's
    // name; TheDefaultFileNeedsTheClient expects them to give "<folder>/prog.ini".
    void SetUp() override
    {
        app_.setProperty("Path", path());
        app_.setProperty("EXEName", QStringLiteral("prog"));
        // Without AppObject, reads of the default file raise ObjectVariableNotSet, as the unset
        // object in TheDefaultFileNeedsTheClient shows.
        services_.State().AppObject = &app_;
        // Registers the folder so that %APP_PATH% in any letter case expands to it in values and
        // include names.
        KeyWordKeep(services_.State(), QStringLiteral("APP_PATH"), path());
    }

    // The empty file name selects the default file, and level 0 is the client's level, where
    // section entries come back joined by CRLF rather than NUL.
    QString Value(const QString& section, const QString& key) { return IniValueRead(services_, section, key, QString(), 0); }
    QString Section(const QString& section) { return IniSectionRead(services_, section, QString(), 0); }

    // Declared before services_, so it is destroyed after the services object that holds a pointer
    // to it.
    QObject app_;
    TavelinComObject services_;
};

} // namespace

TEST_F(IniReader, ValuesThroughTheIncludeChain)
{
    // CRLF line ends, a backslash separator and a lower-case keyword all still reach inc1.ini; the
    // missing second entry is passed over and the third is still read.
    write("prog.ini",
          "[Include]\r\n"
          "IncludeFile1=%app_path%\\inc1.ini\r\n"   // the old platform's separator, the keyword in lower case
          "IncludeFile2=missing.ini\r\n"
          "IncludeFile3=inc2.ini\r\n"              // no folder: the program's folder
          "[Main]\r\n"
          "Key=main value\r\n"
          "Spaced =   padded   \r\n"
          "Empty=\r\n"
          "NullHere=<null>\r\n"
          "NullEverywhere=<null>\r\n"
          "Keyword=%APP_PATH%/x\r\n"
          "Shadowed=from main\r\n");
    // Section names match in any letter case: [main] here answers reads of "Main". Its own Include
    // section makes inc1b.ini part of the chain.
    write("inc1.ini",
          "[main]\n"
          "FromInc1=one\n"
          "Empty=not looked at\n"
          "NullHere=found below\n"
          "Shadowed=from inc1\n"
          "InBoth=inc1 first\n"
          "[Include]\n"
          "IncludeFile1=inc1b.ini\n");
    write("inc1b.ini", "[Main]\nFromChain=chained\n");
    write("inc2.ini", "[Main]\nFromInc2=two\nInBoth=inc2 second\nNullEverywhere=<null>\n");

    // origin: the file the value stands in, as messages about the value name it.
    struct Row { const char* why; const char* key; QString expected; const char* origin; };
    // Two rows end with an empty origin: NullEverywhere is <null> in every file that has it, so no
    // file supplies the value, and Absent is in no file at all.
    const Row rows[] = {
        {"a value of the main file", "Key", "main value", "prog.ini"},
        {"blanks around a value go", "Spaced", "padded", "prog.ini"},
        {"an empty value does not look at the include files", "Empty", "", "prog.ini"},
        {"the text <null> counts as absent", "NullHere", "found below", "inc1.ini"},
        {"<null> everywhere reads as empty", "NullEverywhere", "", ""},
        {"keywords are substituted", "Keyword", path() + "/x", "prog.ini"},
        {"the main file comes first", "Shadowed", "from main", "prog.ini"},
        {"from the first include file", "FromInc1", "one", "inc1.ini"},
        {"from an include file of an include file", "FromChain", "chained", "inc1b.ini"},
        {"past a missing include file", "FromInc2", "two", "inc2.ini"},
        {"the first include file that has it", "InBoth", "inc1 first", "inc1.ini"},
        {"absent everywhere", "Absent", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(Value("Main", row.key), row.expected);
        // An origin is the full path in the test folder, for example "<folder>/inc1.ini"; an empty
        // origin in the table stands for an empty QString.
        const QString origin = *row.origin ? QDir(path()).filePath(QString::fromLatin1(row.origin)) : QString();
        EXPECT_EQ(services_.GetInitFileOrigin(QStringLiteral("Main"), QString::fromLatin1(row.key)), origin);
    }
}

// Include entries are read as IncludeFile1, IncludeFile2, ... and stop at the first number with no
// entry; the chain of files is followed at most ten levels below prog.ini.
TEST_F(IniReader, IncludeListsEndAtTheFirstMissingEntryAndAtTenLevels)
{
    // IncludeFile1 absent: IncludeFile2 is never read.
    write("prog.ini", "[Include]\nIncludeFile2=second.ini\n");
    write("second.ini", "[S]\nk=second\n");
    // With no IncludeFile1, second.ini is never opened, so its key reads as empty.
    EXPECT_EQ(Value("S", "k"), "");

    // A chain prog -> level1 -> ... -> level11: the value of level 10 is found, that of level 11 not.
    write("prog.ini", "[Include]\nIncludeFile1=level1.ini\n");
    // Each level names the next one, so level11.ini names level12.ini, which does not exist.
    for (int level = 1; level <= 11; ++level)
        write(QStringLiteral("level%1.ini").arg(level),
              QStringLiteral("[S]\nk%1=v%1\n[Include]\nIncludeFile1=level%2.ini\n").arg(level).arg(level + 1).toUtf8());
    // prog.ini -> level1 -> ... -> level10 is ten include steps, so k10 is still found while k11
    // is one step too deep.
    EXPECT_EQ(Value("S", "k10"), "v10");
    EXPECT_EQ(Value("S", "k11"), "");
    // A broken file at level 11 is never read; at level 10 it is.
    write("level11.ini", QByteArray("[S]\n") + '\0');
    // No new read is made here: the fault reflects the files now on disk, and level 11 lies beyond
    // the chain's reach.
    EXPECT_EQ(services_.GetInitFileFault(), "");
    write("level10.ini", QByteArray("[S]\n") + '\0');
    EXPECT_EQ(services_.GetInitFileFault(),
              QStringLiteral("設定ファイル %1 の 2 行目に NUL 文字があるため読めません。").arg(path("level10.ini")));
}

// fault: what keeps the ini file from being read whole, as the client is told it; the reads still
// answer as the old reader did.
TEST_F(IniReader, CyclesAndBrokenFilesEndInEmptyAnswers)
{
    // Prefix of every fault message about the main file.
    const QString prog = QStringLiteral("設定ファイル ") + path("prog.ini");
    struct Row { const char* why; QByteArray main; QString key; QString expected; QString fault; };
    // 99 entries that each include prog.ini itself; the read must still end and answer empty, with
    // no fault.
    QByteArray manySelf = "[Include]\n";
    for (int i = 1; i <= 99; ++i)
        manySelf += QStringLiteral("IncludeFile%1=prog.ini\n").arg(i).toUtf8();
    // One byte over the value limit; the row below expects only the first 1023 bytes back and no
    // fault.
    const QByteArray past(platform::profile::ValueByteLimit + 1, 'x');
    const Row rows[] = {
        {"a file that includes itself", "[Include]\nIncludeFile1=prog.ini\n", "k", ""},
        {"a file that includes itself 99 times", manySelf, "k", ""},
        {"two files that include each other", "[Include]\nIncludeFile1=other.ini\n", "k", ""},
        {"a cycle with the value on the way", "[Include]\nIncludeFile1=other.ini\n", "inOther", "here"},
        {"a binary ini file", QByteArray("[S]\nk=v\n\0\0", 10), "k", "",
         prog + QStringLiteral(" の 3 行目に NUL 文字があるため読めません。")},
        {"an ini file neither UTF-8 nor Shift_JIS", "[S]\nk=\xff\xfe\n", "k", "",
         prog + QStringLiteral(" の 2 行目が UTF-8 でも Shift_JIS でもないため読めません。")},
        {"a Shift_JIS line in a UTF-8 file", "[S]\n; 設定\nk=v\n; 設定\nj=" + platform::codepage::ToShiftJis(QStringLiteral("明朝")) + "\n",
         "k", "", prog + QStringLiteral(" の 5 行目がほかの行と違う文字コードで書かれているため読めません。")},
        {"a value past the limit is read cut, and no fault", "[S]\nk=v\nlong=" + past + "\n", "long",
         QString::fromLatin1(past.left(1023))},
        {"an ini file past the size limit", "[S]\nk=v\n" + QByteArray(platform::profile::FileByteLimit, ';'), "k", "",
         prog + QStringLiteral(" は 1048576 バイトを超えるため読めません。")},
        {"an empty ini file", "", "k", ""},
    };
    // other.ini includes prog.ini in turn, so the rows that include other.ini form a cycle of two
    // files. It is written once, and only prog.ini changes per row.
    write("other.ini", "[Include]\nIncludeFile1=prog.ini\n[S]\ninOther=here\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        write("prog.ini", row.main);
        EXPECT_EQ(Value("S", row.key), row.expected);
        // A read of a missing section must answer empty for every one of these files, including
        // the broken ones.
        EXPECT_EQ(Section("Missing"), "");
        EXPECT_EQ(services_.GetInitFileFault(), row.fault);
    }
    QFile::remove(path("prog.ini"));
    // With prog.ini removed, reads answer empty and the fault says the file is missing.
    EXPECT_EQ(Value("S", "k"), "") << "no ini file at all";
    EXPECT_EQ(services_.GetInitFileFault(), prog + QStringLiteral(" がありません。"));
}

TEST_F(IniReader, ReadsShiftJisFilesOfTheOldProgram)
{
    // The whole file, section and key names included, is in Shift_JIS, and the reader still
    // matches names given as Unicode strings.
    write("prog.ini", platform::codepage::ToShiftJis(QStringLiteral("[フォント]\r\n名前=ＭＳ 明朝\r\n")));
    EXPECT_EQ(Value(QStringLiteral("フォント"), QStringLiteral("名前")), QStringLiteral("ＭＳ 明朝"));
}

TEST_F(IniReader, WholeSections)
{
    // Help2 carries blanks on both sides and a comment line comes before it; [Empty] in prog.ini
    // has no entries.
    write("prog.ini",
          "[Include]\nIncludeFile1=inc.ini\n"
          "[Help]\nHelp1=Manual:%APP_PATH%/manual.pdf\n; a comment\n Help2=Other:x \n"
          "[Empty]\n");
    // The ;gone comment is left out at the client's level but shows up in the NUL-separated text
    // at level 1 below.
    write("inc.ini", "[FromInclude]\na=1\n;gone\nb=2\n[Empty]\nc=3\n");
    struct Row { const char* why; const char* section; QString expected; };
    const Row rows[] = {
        {"entries trimmed, comments left out, keywords substituted", "Help",
         "Help1=Manual:" + path() + "/manual.pdf\r\nHelp2=Other:x"},
        {"a section only in the include file", "FromInclude", "a=1\r\nb=2"},
        {"an empty section is looked for in the include files", "Empty", "c=3"},
        {"a missing section", "Nowhere", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(Section(row.section), row.expected);
    }
    // Below the client's level the lines stay separated by NUL.
    EXPECT_EQ(IniSectionRead(services_, "FromInclude", path("inc.ini"), 1), QStringLiteral("a=1") + QChar(0) + ";gone" + QChar(0) + "b=2");
}

TEST_F(IniReader, KeyWords)
{
    // A fresh state with no keywords, apart from the fixture's services.
    TavelinComState state;
    EXPECT_EQ(KeyWordApply(state, "%A% stays while no keyword is known"), "%A% stays while no keyword is known");

    KeyWordKeep(state, "DIR", "/first");
    KeyWordKeep(state, "dir", "/second");
    // A name is stored upper-cased inside percent signs, so "dir" replaces the value kept under
    // "DIR" instead of adding a second entry.
    ASSERT_EQ(state.KeyWordNames, QStringList{"%DIR%"});
    EXPECT_EQ(state.KeyWordValues, QStringList{"/second"});

    KeyWordKeep(state, "Self", "%self%%SELF%");  // a value holding its own keyword is not searched again
    KeyWordKeep(state, "Outer", "%Inner%");      // a later keyword ...
    KeyWordKeep(state, "Inner", "in");           // ... is substituted in it
    KeyWordKeep(state, "Late", "late");
    KeyWordKeep(state, "Early", "%late%");       // an earlier keyword is not
    struct Row { const char* why; const char* text; const char* expected; };
    // Keywords are applied one at a time in the order they were kept. %OUTER% becomes %Inner%, and
    // then Inner, kept later, turns it into "in". %early% becomes %late%, but Late was kept and
    // applied earlier, so it stays. Self's value is inserted once and not searched again.
    const Row rows[] = {
        {"any letter case", "%Dir%/a %DIR%/b %dir%", "/second/a /second/b /second"},
        {"no keyword", "plain % text %", "plain % text %"},
        {"own keyword not searched again", "a%self%b", "a%self%%SELF%b"},
        {"a later keyword is substituted in a value", "%OUTER%", "in"},
        {"an earlier keyword is not", "%early%", "%late%"},
        {"unknown keywords stay", "%nobody%", "%nobody%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(KeyWordApply(state, row.text), row.expected);
    }
}

TEST_F(IniReader, TheDefaultFileNeedsTheClient)
{
    TavelinComObject unset;
    // The unset object has no AppObject, so the default file cannot be named and both reads raise.
    EXPECT_RAISES(IniValueRead(unset, "S", "k", QString(), 0), platform::vbrt::ErrorNumber::ObjectVariableNotSet);
    EXPECT_RAISES(IniSectionRead(unset, "S", QString(), 0), platform::vbrt::ErrorNumber::ObjectVariableNotSet);
    EXPECT_EQ(DefaultIniFile(services_.State()), QDir(path()).filePath("prog.ini"));
    // A file named in full is read without a client.
    write("named.ini", "[S]\nk=v\n");
    // An explicit path bypasses DefaultIniFile, so no client is needed.
    EXPECT_EQ(IniValueRead(unset, "S", "k", path("named.ini"), 0), "v");
}

// Include files that are no regular files, or too large, are skipped like missing ones, at once,
// and each is named in the debug log. One that is there but cannot be read whole is the fault
// the client is told of (fault, after "設定ファイル" and the file); the others are passed over.
TEST_F(IniReader, RefusedIncludeFilesAreSkippedAndLogged)
{
    // A FIFO has no writer here, so the test requires that it be skipped without being opened for
    // reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.ini")).constData(), 0600), 0);
    QDir().mkpath(path("folder.ini"));
    write("large.ini", "[Main]\nKey=too large\n" + QByteArray(platform::profile::FileByteLimit, ';'));
    write("nul.ini", QByteArray("[Main]\nKey=binary") + '\0');
    write("longvalue.ini", "[Other]\nlong=" + QByteArray(platform::profile::ValueByteLimit + 1, 'x') + "\n");
    write("garbled.ini", "[Other]\nk=\xff\n");
    write("good.ini", "[Main]\nKey=from the good file\n");
    struct Row { const char* why; QString include; const char* logged; const char* fault = nullptr; };
    const Row rows[] = {
        {"a FIFO", path("fifo.ini"), " は通常のファイルではないため読みません。"},
        {"an endless device", "/dev/zero", " は通常のファイルではないため読みません。"},
        {"a folder", path("folder.ini"), " は通常のファイルではないため読みません。"},
        {"a file past the size limit", path("large.ini"), " は 1048576 バイトを超えるため読みません。",
         " は 1048576 バイトを超えるため読めません。"},
        {"a NUL byte", path("nul.ini"), " の 2 行目に NUL 文字があるため読みません。",
         " の 2 行目に NUL 文字があるため読めません。"},
        {"a value past the limit, which is cut", path("longvalue.ini"), nullptr},
        {"a line neither UTF-8 nor Shift_JIS", path("garbled.ini"), " の 2 行目が UTF-8 でも Shift_JIS でもないため読みません。",
         " の 2 行目が UTF-8 でも Shift_JIS でもないため読めません。"},
        {"a missing file", path("absent.ini"), " がありません。"},
        {"a normal file", path("good.ini"), nullptr},
    };
    // The debug log is read from TMPDIR under the program's EXEName, "prog".
    const QString logPath = QDir::cleanPath(QString::fromLocal8Bit(qgetenv("TMPDIR"))) + "/prog.log";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Removing the log first means each row counts only its own messages.
        QFile::remove(logPath);
        // Debug level 1 is the level at which refused include files are written to the log.
        services_.DebugLevelSet(1);
        // IncludeFile2 points at good.ini, so the key is still found after the first entry is
        // refused; a refusal must not end the include list.
        write("prog.ini", ("[Include]\nIncludeFile1=" + row.include + "\nIncludeFile2=good.ini\n").toUtf8());
        EXPECT_EQ(Value("Main", "Key"), "from the good file");
        // The section read goes through the same refused file as the value read above.
        EXPECT_EQ(Section("Main"), "Key=from the good file");
        // Flushes the log so the file on disk holds this row's lines.
        services_.DebugFileFlash();
        // The log is written in Shift_JIS.
        const QString log = platform::codepage::FromShiftJis(read(logPath));
        const QString line = QStringLiteral("インクルードファイル ") + row.include + QString::fromUtf8(row.logged ? row.logged : "");
        // Although the chain is read twice (the value and the section), each refused file must
        // appear exactly once; rows with no logged text must not appear at all.
        EXPECT_EQ(log.count(line), row.logged ? 1 : 0) << log.toStdString();
        // Only files that exist but cannot be read whole (too large, a NUL byte, an unknown
        // encoding) become the fault. Non-regular, missing and cut-value files leave it empty.
        EXPECT_EQ(services_.GetInitFileFault(),
                  row.fault ? QStringLiteral("設定ファイル ") + row.include + QString::fromUtf8(row.fault) : QString());
    }
}
