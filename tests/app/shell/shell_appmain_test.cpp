#include "app/shell/AppMain.h"

#include "app/diagram/FileInterface.h"
#include "app/core/ApplicationGlobals.h"
#include "app/core/Utilities.h"
#include "platform/msgbox/MsgBox.h"
#include "platform/vbrt/Error.h"
#include "support/OwnDisplay.h"
#include "support/ProgramToEnd.h"
#include "support/ShellFakeServices.h"
#include "support/SilentPrintSystem.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vellumora;
namespace mb = platform::msgbox;

namespace {

QStringList Names(const std::vector<LifecycleStep>& steps)
{
    QStringList names;
    for (const LifecycleStep& step : steps)
        names << step.name;
    return names;
}

TEST(AppMainOrder, StartupAndShutdownRunTheirStepsInOrder)
{
    // A later start routine relies on an earlier one: the services object before any ini or
    // store access, the work-file prefix before the zip work names, RS reset before the tag
    // tables read the ini defaults into it.
    EXPECT_EQ(Names(StartupSequence()).join(QLatin1Char(' ')),
              QStringLiteral("RandomSeed BasicDefineInitialize IniFileCheck ReportIniCheck CatalogVolatileSection RegistryRenewal "
                             "ApplicationGlobals DoubleClickTime SearchHistory B SearchClear DebugInitialize "
                             "UtilitiesInitialize FileInterfaceInit CanvasOrderInitialize ClipboardInitialize "
                             "HistoryClear CurrentFontColorState CanvasSize RS LO FontAndColorLoad TagTableDefine "
                             "BoxListClear CanvasSizeLoad ReportSettingApply AddOnMenuMake CommandLineSplit"));
    EXPECT_EQ(Names(ShutdownSequence()).join(QLatin1Char(' ')),
              QStringLiteral("LastFolder FileInterfaceTerm UtilitiesTerminate FontAndColorClear SearchTerminate "
                             "CanvasRelease B AddOnRelease CanvasOrderReset PadTablesClear BasicDefineTerminate "
                             "DebugLogClose"));
}

TEST(AppMainCommandLine, BlanksSeparateAndQuotesGroup)
{
    struct Row {
        const char* why;
        QString line;
        QStringList arguments;  // without element 0
    };
    const Row rows[] = {
        {"empty", QString(), {}},
        {"blanks and TABs around and between", QStringLiteral(" \t/P  \t a.pad \t"), {"/P", "a.pad"}},
        {"a quoted argument keeps its blanks", QStringLiteral("\"my file.pad\" /V"), {"my file.pad", "/V"}},
        {"quotes in the middle of a token", QStringLiteral("a\"b c\"d e"), {"ab cd", "e"}},
        {"an explicit pair of quotes is an empty argument", QStringLiteral("x \"\" y"), {"x", "", "y"}},
        {"an open quote runs to the end", QStringLiteral("\"a b \tc"), {"a b \tc"}},
        {"a backslash is no escape", QStringLiteral("\"a\\\" b"), {"a\\", "b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        CommandLineSplit(row.line);
        EXPECT_EQ(ApplicationGlobals.CommandArguments, QStringList{QString()} + row.arguments);
    }
    CommandLineSplit(QStringList{QStringLiteral("/home/u/my file.pad"), QStringLiteral("/P")});
    EXPECT_EQ(ApplicationGlobals.CommandArguments,
              QStringList({QString(), QStringLiteral("/home/u/my file.pad"), QStringLiteral("/P")}))
        << "arguments the system split stay whole";
}

class RegistryRenewalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services_ = std::make_shared<shell_test::FakeServices>();
        CommonServices = services_;
    }
    void TearDown() override { CommonServices.reset(); }
    std::shared_ptr<shell_test::FakeServices> services_;
};

TEST_F(RegistryRenewalTest, DeletesTheListedKeysOnceAfterAMarkerChange)
{
    struct Row {
        const char* why;
        QString post;
        QString storedMarker;  // "-" none
        QMap<QString, QString> subKeys;
        QStringList calls;
    };
    const QString reset = QStringLiteral("SetForcibleName ");
    const Row rows[] = {
        {"a first run renews",
         QStringLiteral("2"),
         QStringLiteral("-"),
         {{"SubKey1", "Old\\Settings"}},
         {"SetRegistry Model/Post=S2", "SetForcibleName Old", "RegistryOpen 7", "RegistrySubKeyDelete 7 Old\\Settings",
          "RegistryClose 7", reset}},
        {"the same marker deletes nothing", QStringLiteral("2"), QStringLiteral("S2"), {{"SubKey1", "Old\\Settings"}},
         {reset}},
        {"a missing marker is S alone", QString(), QStringLiteral("S2"), {}, {"SetRegistry Model/Post=S", reset}},
        {"a first entry without a backslash ends the list",
         QStringLiteral("3"),
         QStringLiteral("S2"),
         {{"SubKey1", "NoBackslash"}, {"SubKey2", "Old\\Settings"}},
         {"SetRegistry Model/Post=S3", reset}},
        {"several backslashes split at the last; empty halves and gaps",
         QStringLiteral("4"),
         QStringLiteral("-"),
         {{"SubKey1", "Tavelin\\Old\\Key"}, {"SubKey2", "\\Leaf"}, {"SubKey3", "Parent\\"}, {"SubKey5", "A\\B"}},
         {"SetRegistry Model/Post=S4", "SetForcibleName Tavelin\\Old", "RegistryOpen 7",
          "RegistrySubKeyDelete 7 Tavelin\\Old\\Key", "RegistryClose 7", reset}},
        {"a key that cannot be opened is skipped",
         QStringLiteral("5"),
         QStringLiteral("-"),
         {{"SubKey1", "Gone\\X"}, {"SubKey2", "Old\\Y"}},
         {"SetRegistry Model/Post=S5", "SetForcibleName Gone", "RegistryOpen -1", "SetForcibleName Old",
          "RegistryOpen 7", "RegistrySubKeyDelete 7 Old\\Y", "RegistryClose 7", reset}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        services_->ini.clear();
        services_->registry.clear();
        services_->calls.clear();
        services_->unopenable = {QStringLiteral("Gone")};
        if (!row.post.isNull())
            services_->ini[QStringLiteral("Initialize/Post")] = row.post;
        for (auto it = row.subKeys.begin(); it != row.subKeys.end(); ++it)
            services_->ini[QStringLiteral("Initialize/") + it.key()] = it.value();
        if (row.storedMarker != QLatin1String("-"))
            services_->registry[QStringLiteral("Model/Post")] = row.storedMarker;
        RegistryRenewal();
        EXPECT_EQ(services_->calls, row.calls);
    }
}

// The program's own ini file in a folder of the test, as the program's folder.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile source(QStringLiteral(VELLUMORA_SOURCE_DIR "/config/Vellumora.ini"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ini_ = source.readAll();
        writeIni(ini_);
        SetApplicationObject(folder_.path(), QStringLiteral("vellumora"));
        SetServicesFactory({});
        SetMainWindowRunner({});
        mb::ShownBoxes().clear();
    }
    void TearDown() override
    {
        SetMainWindowRunner({});
        SetServicesFactory({});
    }

    void writeIni(const QByteArray& bytes)
    {
        QFile ini(QDir(folder_.path()).filePath(QStringLiteral("vellumora.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(bytes);
    }

    // Files and folders of this program's runs left in the temporary folder.
    static QStringList Leftovers()
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("vellumora.*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    static QString StoredFolder()
    {
        BasicDefineInitialize();
        const QString value = CommonServices->GetRegistry(QStringLiteral("File"), QStringLiteral("Path"));
        BasicDefineTerminate();
        return value;
    }

    QTemporaryDir folder_;
    QByteArray ini_;
};

TEST_F(ProgramRun, StartupThenShutdownLeavesNoWorkFileAndStoresTheLastFolder)
{
    bool ran = false;
    SetMainWindowRunner([&] {
        ran = true;
        EXPECT_EQ(B.size(), 1u) << "only the print work slot after start-up";
        EXPECT_TRUE(B[0].BoxList.size() <= 1 && B[0].SubList.size() <= 1);
        EXPECT_TRUE(QFileInfo(FileInterface.ZipWorkFolder).isDir());
        EXPECT_FALSE(Leftovers().isEmpty());
        QFile work(TemporaryFileName(QStringLiteral("probe")));
        EXPECT_TRUE(work.open(QIODevice::WriteOnly));
        ApplicationGlobals.LastFolder = QStringLiteral("/home/user/charts");
        return 0;
    });
    EXPECT_EQ(Main(), 0);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(mb::ShownBoxes().empty());
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
    EXPECT_FALSE(CommonServices) << "the services object is released";
    EXPECT_EQ(StoredFolder(), QStringLiteral("/home/user/charts"));

    SetMainWindowRunner({});
    EXPECT_EQ(Main(), 0);
    EXPECT_EQ(StoredFolder(), QStringLiteral("/home/user/charts")) << "an empty last folder keeps the stored one";
}

TEST_F(ProgramRun, AFailedStartupShowsOneErrorAndRemovesWhatItMade)
{
    // The default left margin is no number: start-up fails after the work folder and the first
    // work files were made.
    QByteArray broken = ini_;
    broken.replace("PrinterLeftMargin=2.0", "PrinterLeftMargin=x");
    ASSERT_NE(broken, ini_);
    writeIni(broken);
    bool ran = false;
    SetMainWindowRunner([&] {
        ran = true;
        return 0;
    });
    EXPECT_EQ(Main(), 1);
    EXPECT_FALSE(ran) << "the main window never runs";
    EXPECT_EQ(mb::ShownBoxes().size(), 1u);
    EXPECT_EQ(mb::ShownBoxes().at(0).buttons, mb::Style::Critical);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
    EXPECT_FALSE(CommonServices);
}

// Defaults the ini file lacks or gets wrong stop start-up with a message about the ini file, its
// section and its key, not about a document. So does every value start-up reads that a document
// may take in (the colour and font lists, the default font and colour) when a document, saved in
// Shift_JIS, could not hold it.
TEST_F(ProgramRun, ABrokenIniValueStopsStartUpNamingTheIniFileSectionAndKey)
{
    const qsizetype from = ini_.indexOf("[Default]");
    const qsizetype to = ini_.indexOf("\n[", from + 1) + 1;
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    const QString ini = QDir(folder_.path()).filePath(QStringLiteral("vellumora.ini"));
    // The shipped file with one line, which it holds once, given another value.
    const auto changed = [this](const QByteArray& line, const QString& value) {
        EXPECT_EQ(ini_.count("\n" + line + '='), 1) << line.constData();
        const qsizetype at = ini_.indexOf("\n" + line + '=') + line.size() + 2;
        return QByteArray(ini_).replace(at, ini_.indexOf('\n', at) - at, value.toUtf8());
    };
    const auto unencodable = [&](const QString& section, const QString& key, const QString& value) {
        return QStringLiteral("設定ファイル %1 の [%2] %3 の値 \"%4\" に Shift_JIS で表せない文字があります。")
            .arg(ini, section, key, value);
    };
    const QString font = QStringLiteral("FontAndColor");
    // The line of the shipped file that holds the text.
    const auto lineOf = [this](const QByteArray& text) { return ini_.left(ini_.indexOf(text)).count('\n') + 1; };
    const QString include = QDir(folder_.path()).filePath(QStringLiteral("extra.ini"));
    const QByteArray includeFirst = "[Include]\r\nIncludeFile1=extra.ini\r\n";
    // include: the file extra.ini, which ini lists first; ini null: no ini file at all.
    struct Row { const char* why; QByteArray ini; QString message; QByteArray include = {}; };
    const Row rows[] = {
        {"no ini file", QByteArray(), QStringLiteral("設定ファイル %1 がありません。").arg(ini)},
        {"a NUL byte", QByteArray(ini_).replace("PrinterText1=", QByteArray("PrinterText1=") + '\0'),
         QStringLiteral("設定ファイル %1 の %2 行目に NUL 文字があるため読めません。").arg(ini).arg(lineOf("PrinterText1="))},
        {"a line neither UTF-8 nor Shift_JIS", QByteArray(ini_).replace("PrinterText1=", "PrinterText1=\xff"),
         QStringLiteral("設定ファイル %1 の %2 行目が UTF-8 でも Shift_JIS でもないため読めません。").arg(ini).arg(lineOf("PrinterText1="))},
        {"the file past the limit", ini_ + QByteArray(1024 * 1024, ';'),
         QStringLiteral("設定ファイル %1 は 1048576 バイトを超えるため読めません。").arg(ini)},
        {"an include file with a NUL byte", includeFirst + ini_,
         QStringLiteral("設定ファイル %1 の 2 行目に NUL 文字があるため読めません。").arg(include),
         QByteArray("[Default]\r\nPrinterText2=") + '\0'},
        {"a default present but empty", QByteArray(ini_).replace("PrinterLeftMargin=2.0", "PrinterLeftMargin="),
         QStringLiteral("設定ファイル %1 の [Default] PrinterLeftMargin の値が空です。").arg(ini)},
        {"no [Default] section", QByteArray(ini_).remove(from, to - from),
         QStringLiteral("設定ファイル %1 の [Default] に PrinterLeftMargin がありません。").arg(ini)},
        {"an empty [Default] section", QByteArray(ini_).replace(from, to - from, "[Default]\r\n"),
         QStringLiteral("設定ファイル %1 の [Default] に PrinterLeftMargin がありません。").arg(ini)},
        {"a margin that is no number", QByteArray(ini_).replace("PrinterLeftMargin=2.0", "PrinterLeftMargin=x"),
         QStringLiteral("設定ファイル %1 の [Default] PrinterLeftMargin の値 \"x\" が正しくありません。").arg(ini)},
        {"a text the document cannot hold", QByteArray(ini_).replace("PrinterText1=", "PrinterText1=社外秘€"),
         QStringLiteral("設定ファイル %1 の [Default] PrinterText1 の値 \"社外秘€\" に Shift_JIS で表せない文字があります。")
             .arg(ini)},
        {"the default font name", changed("FontName", "ＭＳ ゴシック€"), unencodable("Default", "FontName", "ＭＳ ゴシック€")},
        {"the default font size", changed("FontSize", "10€"), unencodable("Default", "FontSize", "10€")},
        {"the default colour", changed("Color", "黒€"), unencodable("Default", "Color", "黒€")},
        {"a font of the list", changed("FontName2", "ＭＳ 明朝€"), unencodable(font, "FontName2", "ＭＳ 明朝€")},
        {"a size of the list", changed("FontSize3", "10€"), unencodable(font, "FontSize3", "10€")},
        {"a colour's name", changed("Color4", "Blue€:青:0:0:255"), unencodable(font, "Color4", "Blue€:青:0:0:255")},
        {"a colour's caption", changed("Color4", "Blue:青€:0:0:255"), unencodable(font, "Color4", "Blue:青€:0:0:255")},
        {"the canvas colour", changed("CanvasColorDefault", "白€"), unencodable(font, "CanvasColorDefault", "白€")},
        {"a colour component out of range", changed("Color4", "Blue:青:0:0:256"),
         QStringLiteral("設定ファイル %1 の [FontAndColor] Color4 の値 \"Blue:青:0:0:256\" が正しくありません。").arg(ini)},
        {"a paper style that does not read", changed("PaperStyle1", "A4縦:x:1"),
         QStringLiteral("設定ファイル %1 の [ReportSize] PaperStyle1 の値 \"A4縦:x:1\" の用紙ｻｲｽﾞが正しくありません。").arg(ini)},
        {"a paper style's orientation", changed("PaperStyle12", "レター横:1:0"),
         QStringLiteral("設定ファイル %1 の [ReportSize] PaperStyle12 の値 \"レター横:1:0\" の用紙方向が正しくありません。").arg(ini)},
        {"a paper style the document cannot hold", changed("PaperStyle2", "A4横€:9:2"),
         unencodable("ReportSize", "PaperStyle2", "A4横€:9:2")},
        {"a date format the document cannot hold", changed("DateTimeFormat2", "yyyy/mm/dd hh:nn€"),
         unencodable("DateTime", "DateTimeFormat2", "yyyy/mm/dd hh:nn€")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        mb::ShownBoxes().clear();
        QFile::remove(include);
        if (!row.include.isEmpty()) {
            QFile file(include);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.include);
        }
        if (row.ini.isNull())
            QFile::remove(ini);
        else
            writeIni(row.ini);
        EXPECT_EQ(Main(), 1);
        ASSERT_EQ(mb::ShownBoxes().size(), 1u);
        EXPECT_EQ(mb::ShownBoxes().at(0).prompt.count(row.message), 1) << mb::ShownBoxes().at(0).prompt.toStdString();
        EXPECT_FALSE(mb::ShownBoxes().at(0).prompt.contains(QStringLiteral("文書の設定")));
    }
}

// Every font, size and colour of the ini file is read at start-up as a document would read it. A
// value that is no colour, font or size of the program, a colour entry that is not five fields, or
// one a document could not hold stops start-up naming the file it stands in (an include file, where
// it stands there), the section, the key and the value.
TEST_F(ProgramRun, FontsSizesAndColoursOfTheIniFileAreCheckedAtStartUp)
{
    struct Key {
        const char* section;
        const char* key;
        QString good;         // differs from the shipped value and starts
        QString meaningless;  // no colour, font or size of the program
        QString malformed;    // an entry cut short or otherwise out of form; none where the key has no form
        const char* next = nullptr;  // an entry of a numbered list: the key after it; empty, it ends the
                                     // list before that one; elsewhere it stands for the default
    };
    const Key keys[] = {
        {"Default", "FontName", QStringLiteral("ＭＳ 明朝"), QStringLiteral("Arial"), QString()},
        {"Default", "FontSize", QStringLiteral("10.5"), QStringLiteral("abc"), QStringLiteral("10.25")},
        {"Default", "Color", QStringLiteral("r1,g2,b3"), QStringLiteral("XYZ"), QStringLiteral("r1,g2")},
        {"Default", "CanvasColor", QStringLiteral("黄"), QStringLiteral("XYZ"), QStringLiteral("r256,g0,b0")},
        {"Default", "FrameColor", QStringLiteral("Red"), QStringLiteral("XYZ"), QStringLiteral("r1,g2,b3,x")},
        {"Default", "PrinterHeaderLeftColor", QStringLiteral("赤"), QStringLiteral("XYZ"), QString()},
        {"Default", "PrinterHeaderLeftFontSize", QStringLiteral("25"), QStringLiteral("26"), QString()},
        {"FontAndColor", "Color5", QStringLiteral("Yellow:黄色:255:255:0"), QStringLiteral("Yellow:黄:255:255:256"),
         QStringLiteral("Yellow"), "Color6"},
        {"FontAndColor", "FontName2", QStringLiteral("IPAMincho"), QString(), QStringLiteral("ＭＳ:明朝"), "FontName3"},
        {"FontAndColor", "FontSize5", QStringLiteral("11.5"), QStringLiteral("7.5"), QStringLiteral("10.25"), "FontSize6"},
        {"FontAndColor", "CanvasColorDefault", QStringLiteral("b255,g255,r255"), QStringLiteral("XYZ"), QString()},
    };
    const QString include = QDir(folder_.path()).filePath(QStringLiteral("extra.ini"));
    const QString own = QDir(folder_.path()).filePath(QStringLiteral("vellumora.ini"));
    const QString unencodable = QStringLiteral("に Shift_JIS で表せない文字があります。");
    const QString wrong = QStringLiteral("が正しくありません。");
    // An entry present with no value: not null, so that the case is tried.
    const QString nothing = QStringLiteral("");

    for (const Key& key : keys) {
        const QByteArray line = "\n" + QByteArray(key.key) + '=';
        ASSERT_EQ(ini_.count(line), 1) << key.key;
        const qsizetype at = ini_.indexOf(line) + 1;
        const qsizetype end = ini_.indexOf('\n', at) + 1;
        struct Case {
            const char* why;
            QString value;  // null: the key has no such value
            bool inInclude;
            QString fault;  // empty: start-up goes on
        };
        // Empty, an entry of a list ends it, and the entries after it are never read; any other key
        // stands for its default.
        const QString emptyFault =
            key.next ? QStringLiteral("の値が空のため、%1 から後は読みません。").arg(QString::fromLatin1(key.next)) : QString();
        const Case cases[] = {
            {"good", key.good, false, QString()},
            {"good, from an include file", key.good, true, QString()},
            {"not Shift_JIS", key.good + QStringLiteral("€"), false, unencodable},
            {"no colour, font or size", key.meaningless, false, wrong},
            {"malformed", key.malformed, false, wrong},
            {"from an include file", key.malformed.isEmpty() ? key.meaningless : key.malformed, true, wrong},
            {"present but empty", nothing, false, emptyFault},
            {"present but empty, in an include file", nothing, true, emptyFault},
        };
        for (const Case& c : cases) {
            if (c.value.isNull())
                continue;
            SCOPED_TRACE(QStringLiteral("[%1] %2: %3").arg(key.section, key.key, c.why).toStdString());
            const QByteArray entry = QByteArray(key.key) + '=' + c.value.toUtf8() + "\r\n";
            if (c.inInclude) {
                QFile file(include);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("[" + QByteArray(key.section) + "]\r\n" + entry);
                file.close();
                writeIni("[Include]\r\nIncludeFile1=extra.ini\r\n" + QByteArray(ini_).remove(at, end - at));
            } else {
                writeIni(QByteArray(ini_).replace(at, end - at, entry));
            }
            mb::ShownBoxes().clear();
            bool ran = false;
            SetMainWindowRunner([&] {
                ran = true;
                return 0;
            });
            if (c.fault.isEmpty()) {
                EXPECT_EQ(Main(), 0);
                EXPECT_TRUE(ran);
                EXPECT_TRUE(mb::ShownBoxes().empty()) << mb::ShownBoxes().at(0).prompt.toStdString();
                continue;
            }
            EXPECT_EQ(Main(), 1);
            EXPECT_FALSE(ran);
            EXPECT_EQ(mb::ShownBoxes().size(), 1u);
            if (mb::ShownBoxes().empty())
                continue;
            const QString message =
                (c.value.isEmpty() ? QStringLiteral("設定ファイル %1 の [%2] %3 %4%5")
                                   : QStringLiteral("設定ファイル %1 の [%2] %3 の値 \"%4\" %5"))
                    .arg(c.inInclude ? include : own, QString::fromLatin1(key.section), QString::fromLatin1(key.key),
                         c.value, c.fault);
            EXPECT_TRUE(mb::ShownBoxes().at(0).prompt.contains(message)) << mb::ShownBoxes().at(0).prompt.toStdString();
        }
    }
}

// Every numbered list of the ini file ends at its first empty or missing number. Empty entries at
// its end (blanks or a TAB alone too) are placeholders: start-up goes on. A value after the end,
// never read, stops start-up naming the file, the section, the end's key and the first key left
// unread; the file named is the one that holds the empty end, or else the value past it.
TEST_F(ProgramRun, EveryNumberedListEndsAtItsFirstEmptyOrMissingNumber)
{
    struct List {
        const char* section;
        const char* prefix;
        int shipped;    // entries of the shipped file
        QString value;  // an entry the list may hold past them
    };
    const List lists[] = {
        {"FontAndColor", "Color", 13, QStringLiteral("Olive:オリーブ:128:128:0")},
        {"FontAndColor", "FontName", 4, QStringLiteral("IPAGothic")},
        {"FontAndColor", "FontSize", 12, QStringLiteral("13")},
        {"ReportSize", "PaperStyle", 12, QStringLiteral("B5縦小:13:1")},
        {"DateTime", "DateTimeFormat", 7, QStringLiteral("yyyy")},
        {"Help", "Help", 0, QStringLiteral("手引き:guide.pdf")},
        {"Initialize", "SubKey", 0, QStringLiteral("Tavelin\\Old")},
    };
    const QString own = QDir(folder_.path()).filePath(QStringLiteral("vellumora.ini"));
    const QString include = QDir(folder_.path()).filePath(QStringLiteral("extra.ini"));
    for (const List& list : lists) {
        const auto key = [&](int n) { return QString::fromLatin1(list.prefix) + QString::number(n); };
        const auto line = [&](int n, const QString& value) { return (key(n) + '=' + value + "\r\n").toUtf8(); };
        const int end = list.shipped + 1;
        const QString section = QString::fromLatin1(list.section);
        const QString emptyEnd = QStringLiteral("設定ファイル %1 の [%2] %3 の値が空のため、%4 から後は読みません。");
        const QString missingEnd = QStringLiteral("設定ファイル %1 の [%2] に %3 がないため、%4 から後は読みません。");
        struct Case {
            const char* why;
            QByteArray lines;         // added to the section
            QByteArray includeLines;  // the section in an include file; none when empty
            QString said;             // empty: start-up goes on
        };
        const Case cases[] = {
            {"an empty entry at the end", line(end, ""), {}, {}},
            {"blanks alone at the end", line(end, "   "), {}, {}},
            {"a TAB alone at the end", line(end, "\t"), {}, {}},
            {"several empty entries at the end", line(end, "") + line(end + 1, " ") + line(end + 3, ""), {}, {}},
            {"an entry past the end", line(end, list.value), {}, {}},
            {"an empty entry with a value after it", line(end, "") + line(end + 1, list.value), {},
             emptyEnd.arg(own, section, key(end), key(end + 1))},
            {"a missing number with a value after it", line(end + 1, list.value), {},
             missingEnd.arg(own, section, key(end), key(end + 1))},
            {"the value far after it", line(end, " ") + line(end + 40, list.value), {},
             emptyEnd.arg(own, section, key(end), key(end + 40))},
            {"the empty end in an include file", line(end + 1, list.value), line(end, ""),
             emptyEnd.arg(include, section, key(end), key(end + 1))},
            {"the value past a missing number in an include file", {}, line(end + 1, list.value),
             missingEnd.arg(include, section, key(end), key(end + 1))},
        };
        const QByteArray header = "\n[" + QByteArray(list.section) + "]";
        ASSERT_EQ(ini_.count(header), 1) << list.section;
        const qsizetype at = ini_.indexOf('\n', ini_.indexOf(header) + 1) + 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(key(end), c.why).toStdString());
            QByteArray text = QByteArray(ini_).insert(at, c.lines);
            QFile::remove(include);
            if (!c.includeLines.isEmpty()) {
                QFile file(include);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("[" + QByteArray(list.section) + "]\r\n" + c.includeLines);
                text.prepend("[Include]\r\nIncludeFile1=extra.ini\r\n");
            }
            writeIni(text);
            mb::ShownBoxes().clear();
            bool ran = false;
            SetMainWindowRunner([&] {
                ran = true;
                return 0;
            });
            EXPECT_EQ(Main(), c.said.isEmpty() ? 0 : 1);
            EXPECT_EQ(ran, c.said.isEmpty());
            ASSERT_EQ(mb::ShownBoxes().size(), c.said.isEmpty() ? 0u : 1u);
            if (!c.said.isEmpty()) {
                EXPECT_EQ(mb::ShownBoxes().at(0).prompt.count(c.said), 1) << mb::ShownBoxes().at(0).prompt.toStdString();
            }
        }
    }
}

// A value longer than the reader takes is read cut, wherever it stands: start-up goes on.
TEST_F(ProgramRun, AValuePastTheLimitIsReadCut)
{
    const QByteArray long1100(1100, 'x');
    writeIni(ini_ + "[Unused]\r\nLong=" + long1100 + "\r\n");
    QString read;
    SetMainWindowRunner([&] {
        read = CommonServices->GetInitFile(QStringLiteral("Unused"), QStringLiteral("Long"));
        return 0;
    });
    EXPECT_EQ(Main(), 0);
    EXPECT_TRUE(mb::ShownBoxes().empty()) << mb::ShownBoxes().at(0).prompt.toStdString();
    EXPECT_EQ(read, QString(1023, QLatin1Char('x')));
}

// An include that names a FIFO or an endless device is skipped at once: start-up goes on.
TEST_F(ProgramRun, IncludesThatAreNoFilesDoNotHoldStartUp)
{
    const QString fifo = QDir(folder_.path()).filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& include : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(include.toStdString());
        writeIni("[Include]\r\nIncludeFile1=" + include.toUtf8() + "\r\n" + ini_);
        bool ran = false;
        SetMainWindowRunner([&] {
            ran = true;
            return 0;
        });
        EXPECT_EQ(Main(), 0);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(mb::ShownBoxes().empty());
    }
}

TEST_F(ProgramRun, AMissingServicesLibraryEndsTheProgram)
{
    SetServicesFactory([]() -> std::shared_ptr<tavelin::TavelinCom> {
        throw platform::vbrt::Error(platform::vbrt::ErrorNumber::CannotCreateObject, QStringLiteral("CreateObject"),
                                    QStringLiteral("共通サービスを作成できません。"));
    });
    EXPECT_EQ(Main(), 1);
    ASSERT_EQ(mb::ShownBoxes().size(), 1u);
    EXPECT_EQ(mb::ShownBoxes().at(0).prompt, QStringLiteral("共通サービスを作成できません。"));
}

// The environment of a terminal over ssh, of cron or of a service: no display of any kind.
void NoDisplay(QProcessEnvironment& env)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
}

// A run that shows windows and cannot reach a display ends by itself with a failure status and
// says so, in the program's words alone; never an abort.
TEST(ProgramStartRun, ARunThatCannotReachItsDisplayEndsWithAFailureSayingSo)
{
    const QString chart = QStringLiteral(VELLUMORA_SOURCE_DIR "/samples/order-summary.pad");
    struct Row {
        const char* why;
        QStringList arguments;
        std::function<void(QProcessEnvironment&)> setUp;
        QString said; // all of standard error
    };
    const Row rows[] = {
        {"a preview with no display", {QStringLiteral("/V"), chart}, NoDisplay,
         QStringLiteral("Vellumora: 画面に接続できません。 (DISPLAY が設定されていません)\n")},
        {"the editor where the display named is not there", {chart},
         [](QProcessEnvironment& env) {
             NoDisplay(env);
             env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
         },
         QStringLiteral("Vellumora: 画面に接続できません。 (DISPLAY=:9999)\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        row.setUp(env);
        const testsupport::ProgramEnd end = testsupport::RunToEnd(QStringLiteral(VELLUMORA_PROGRAM), row.arguments, env);
        ASSERT_TRUE(end.ended) << end.said.toStdString();
        EXPECT_EQ(end.status, QProcess::NormalExit);
        EXPECT_EQ(end.code, 1);
        EXPECT_EQ(end.said, row.said);
    }
}

// A run whose display goes away (the X server ends) ends by itself with a failure status, says so
// in its own words (a print of the command line also that nothing was handed over), and leaves
// nothing of its run. The display is an X server of the test's own, ended once the print has asked
// the print system, which takes the connection and says nothing, or once the editor has begun or
// taken its slot.
TEST(ProgramStartRun, ARunWhoseDisplayGoesAwayEndsWithAFailureSayingSo)
{
    // The socket's path must fit in a socket address, wherever the temporary folder is.
    QTemporaryDir sockets(QStringLiteral("/tmp/vellumora-XXXXXX"));
    ASSERT_TRUE(sockets.isValid());
    const QByteArray printSystemPath = QFile::encodeName(sockets.filePath(QStringLiteral("cups.sock")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<std::size_t>(printSystemPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, printSystemPath.constData(), static_cast<std::size_t>(printSystemPath.size()));
    const int printSystem = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(printSystem, 0);
    ASSERT_EQ(::bind(printSystem, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(printSystem, 8), 0);

    const QString chart = QStringLiteral(VELLUMORA_SOURCE_DIR "/samples/order-summary.pad");
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ');
    };
    // When the display ends: once the print system is asked, once the run folder is made, or once
    // start-up has taken the copy's slot (start-up is then still going on).
    enum class Moment { PrintSystemAsked, RunFolderMade, SlotTaken };
    struct Row {
        const char* why;
        QStringList arguments;
        Moment moment;
        std::string said; // all of standard error
    };
    const Row rows[] = {
        {"a print waiting for the print system", {QStringLiteral("/P"), chart}, Moment::PrintSystemAsked,
         "Vellumora: 画面との接続が切れました。\nVellumora: 印刷はﾌﾟﾘﾝﾀｰに渡されていません。\n"},
        {"the editor", {chart}, Moment::RunFolderMade, "Vellumora: 画面との接続が切れました。\n"},
        {"the editor starting up", {chart}, Moment::SlotTaken, "Vellumora: 画面との接続が切れました。\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        testsupport::OwnDisplay display;
        ASSERT_TRUE(display.Ready()) << display.Failure().toStdString();
        QTemporaryDir temporary;
        QTemporaryDir runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        NoDisplay(env);
        env.insert(QStringLiteral("DISPLAY"), display.Name());
        env.insert(QStringLiteral("CUPS_SERVER"), QFile::decodeName(printSystemPath));
        env.insert(QStringLiteral("TMPDIR"), temporary.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.remove(QStringLiteral("LPDEST"));
        env.remove(QStringLiteral("PRINTER"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELLUMORA_PROGRAM), row.arguments);
        ASSERT_TRUE(program.waitForStarted(30000));
        const QString slotFolder = runtime.path() + QStringLiteral("/vellumora-instances");
        bool begun = false;
        if (row.moment == Moment::PrintSystemAsked) {
            // A connection waiting to be taken makes the listening socket readable.
            pollfd asked{printSystem, POLLIN, 0};
            begun = ::poll(&asked, 1, 60000) == 1;
        } else {
            const QString folder = row.moment == Moment::RunFolderMade ? temporary.path() : slotFolder;
            begun = QTest::qWaitFor([&] { return !entries(folder).isEmpty(); }, 60000);
        }
        display.End();
        const bool ended = program.waitForFinished(30000);
        ASSERT_TRUE(begun) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
        ASSERT_TRUE(ended);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(program.readAllStandardError().toStdString(), row.said);
        EXPECT_EQ(entries(temporary.path()).toStdString(), "") << "no run folder";
        EXPECT_EQ(entries(slotFolder).toStdString(), "") << "no slot held";
    }
    ::close(printSystem);
}

// A request from outside that comes while the program starts up ends it by its signal and leaves
// nothing of what start-up made: no run folder, no slot. The program is stopped as soon as its run
// folder is there, while start-up goes on, and continued once the signal is sent.
TEST(ProgramStartRun, ARequestToEndWhileItStartsUpEndsItLeavingNothing)
{
    const QString chart = QStringLiteral(VELLUMORA_SOURCE_DIR "/samples/order-summary.pad");
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ');
    };
    const struct {
        const char* why;
        int signal;
        bool group; // to the program's process group, as Ctrl+C at its terminal sends it
    } rows[] = {
        {"kill", SIGTERM, false},
        {"Ctrl+C", SIGINT, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        QTemporaryDir temporary;
        QTemporaryDir runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        NoDisplay(env);
        env.insert(QStringLiteral("TMPDIR"), temporary.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("CUPS_SERVER"), temporary.filePath(QStringLiteral("nobody-listens.sock")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setChildProcessModifier([] { ::setpgid(0, 0); });
        program.start(QStringLiteral(VELLUMORA_PROGRAM), {QStringLiteral("/P"), chart});
        ASSERT_TRUE(program.waitForStarted(30000));
        const auto pid = static_cast<pid_t>(program.processId());
        // Looked at without a pause: start-up goes on for a moment after its run folder is made.
        QDeadlineTimer deadline(60000);
        while (entries(temporary.path()).isEmpty() && !deadline.hasExpired() && program.state() == QProcess::Running) {
        }
        ::kill(pid, SIGSTOP);
        ASSERT_FALSE(entries(temporary.path()).isEmpty()) << "the program made no run folder";
        ::kill(row.group ? -pid : pid, row.signal);
        ::kill(pid, SIGCONT);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(program.exitCode(), row.signal);
        EXPECT_EQ(entries(temporary.path()).toStdString(), "") << "no run folder";
        EXPECT_EQ(entries(runtime.path() + QStringLiteral("/vellumora-instances")).toStdString(), "") << "no slot held";
    }
}

// The program itself, started as a script starts it to print: whatever stops the print, it ends
// by itself, says why on standard error and ends with a failure status.
TEST(CommandLinePrintRun, AFailedPrintEndsWithAFailureStatusSayingWhy)
{
    QTemporaryDir files;
    // A print system that takes connections and never answers.
    const testsupport::SilentPrintSystem silent;
    ASSERT_TRUE(silent.Listening()) << silent.Failure().toStdString();
    const QString gone = files.filePath(QStringLiteral("gone.pad"));
    const QString notes = files.filePath(QStringLiteral("notes.pad"));
    QFile notesFile(notes);
    ASSERT_TRUE(notesFile.open(QIODevice::WriteOnly));
    notesFile.write("shopping list\n");
    notesFile.close();
    const QString chart = QStringLiteral(VELLUMORA_SOURCE_DIR "/samples/order-summary.pad");
    // The program without its services library beside it.
    const QString alone = files.filePath(QStringLiteral("alone"));
    ASSERT_TRUE(QDir().mkpath(alone));
    const QDir built = QFileInfo(QStringLiteral(VELLUMORA_PROGRAM)).dir();
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELLUMORA_PROGRAM), alone + QStringLiteral("/vellumora")));
    for (const QString& name : built.entryList({QStringLiteral("*.so"), QStringLiteral("*.ini")}, QDir::Files))
        if (name != QLatin1String("libTavelinCom10.so")) {
            ASSERT_TRUE(QFile::link(built.filePath(name), alone + QLatin1Char('/') + name));
        }
    // The program in a folder of its own, with the shipped ini file changed: the folder.
    QFile shipped(built.filePath(QStringLiteral("vellumora.ini")));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray shippedIni = shipped.readAll();
    const auto withIni = [&](const QString& folderName, const QByteArray& from, const QByteArray& to) {
        const QString folder = files.filePath(folderName);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::copy(QStringLiteral(VELLUMORA_PROGRAM), folder + QStringLiteral("/vellumora")));
        for (const QString& name : built.entryList({QStringLiteral("*.so")}, QDir::Files))
            EXPECT_TRUE(QFile::link(built.filePath(name), folder + QLatin1Char('/') + name));
        QFile ini(folder + QStringLiteral("/vellumora.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        EXPECT_EQ(shippedIni.count(from), 1) << from.constData();
        ini.write(QByteArray(shippedIni).replace(from, to));
        return folder;
    };
    const QString badIni = withIni(QStringLiteral("badini"), "\nColor=黒", "\nColor=XYZ");
    const QString emptyFont = withIni(QStringLiteral("emptyfont"), "\nFontName3=ＭＳ Ｐゴシック", "\nFontName3=");
    const QString emptyColor = withIni(QStringLiteral("emptycolor"), "\nColor3=Green:緑:0:128:0", "\nColor3=");
    const QString missingSize = withIni(QStringLiteral("missingsize"), "\nFontSize12=24", "\nFontSize14=24");
    const QString badPaper = withIni(QStringLiteral("badpaper"), "\nPaperStyle1=A4縦:9:1", "\nPaperStyle1=A4縦:x:1");
    const QString nulByte = withIni(QStringLiteral("nulbyte"), "\nPrinterText1=", QByteArray("\nPrinterText1=") + '\0');
    struct Row {
        const char* why;
        QString program;
        QStringList arguments;
        QStringList said;  // on standard error
        std::function<void(QProcessEnvironment&)> setUp = {};
        bool once = false;  // each said once
    };
    const Row rows[] = {
        {"a missing file", QStringLiteral(VELLUMORA_PROGRAM), {QStringLiteral("/P"), gone},
         {QStringLiteral("ファイルが見つかりません。 (%1)").arg(gone)}},
        {"a file that is no document", QStringLiteral(VELLUMORA_PROGRAM), {notes, QStringLiteral("/P")}, {notes}},
        // A print shows no window: where there is no display it goes as far as the print system.
        {"no display", QStringLiteral(VELLUMORA_PROGRAM), {QStringLiteral("/P"), chart},
         {QStringLiteral("印刷ｼｽﾃﾑが応答しません。 (%1)").arg(files.filePath(QStringLiteral("nobody-listens.sock")))},
         NoDisplay},
        // The wait is bounded: the print ends once the print system has said nothing for a while.
        {"a print system that never answers", QStringLiteral(VELLUMORA_PROGRAM), {QStringLiteral("/P"), chart},
         {QStringLiteral("Vellumora: 印刷ｼｽﾃﾑが応答しません。 (%1)\n").arg(silent.Path())},
         [&](QProcessEnvironment& env) { env.insert(QStringLiteral("CUPS_SERVER"), silent.Path()); }},
        // The print system is asked where nothing listens: it is named as not answering, never as
        // no printer installed.
        {"no print system to reach", QStringLiteral(VELLUMORA_PROGRAM), {QStringLiteral("/P"), chart},
         {QStringLiteral("印刷ｼｽﾃﾑが応答しません。 (%1)").arg(files.filePath(QStringLiteral("nobody-listens.sock")))}},
        {"no services library", alone + QStringLiteral("/vellumora"), {QStringLiteral("/P"), chart},
         {QStringLiteral("%1/libTavelinCom10.so が見つかりません。").arg(alone)}},
        {"an ini value that means nothing", badIni + QStringLiteral("/vellumora"), {QStringLiteral("/P"), chart},
         {QStringLiteral("設定ファイル %1/vellumora.ini の [Default] Color の値 \"XYZ\" が正しくありません。").arg(badIni)}},
        {"an empty font name inside the list", emptyFont + QStringLiteral("/vellumora"), {QStringLiteral("/P"), chart},
         {QStringLiteral("設定ファイル %1/vellumora.ini の [FontAndColor] FontName3 の値が空のため、FontName4 から後は読みません。")
              .arg(emptyFont)},
         {}, true},
        {"an empty colour inside the list", emptyColor + QStringLiteral("/vellumora"), {QStringLiteral("/P"), chart},
         {QStringLiteral("設定ファイル %1/vellumora.ini の [FontAndColor] Color3 の値が空のため、Color4 から後は読みません。")
              .arg(emptyColor)},
         {}, true},
        {"a size number missing inside the list", missingSize + QStringLiteral("/vellumora"), {QStringLiteral("/P"), chart},
         {QStringLiteral("設定ファイル %1/vellumora.ini の [FontAndColor] に FontSize12 がないため、FontSize14 から後は読みません。")
              .arg(missingSize)},
         {}, true},
        {"a paper style that does not read", badPaper + QStringLiteral("/vellumora"), {QStringLiteral("/P"), chart},
         {QStringLiteral("設定ファイル %1/vellumora.ini の [ReportSize] PaperStyle1 の値 \"A4縦:x:1\" の用紙ｻｲｽﾞが正しくありません。")
              .arg(badPaper),
          QStringLiteral("PaperStyle1")},
         {}, true},
        {"an ini file with a NUL byte", nulByte + QStringLiteral("/vellumora"), {QStringLiteral("/P"), chart},
         {QStringLiteral("設定ファイル %1/vellumora.ini の ").arg(nulByte),
          QStringLiteral(" 行目に NUL 文字があるため読めません。")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), files.filePath(QStringLiteral("nobody-listens.sock")));
        env.remove(QStringLiteral("LPDEST"));
        env.remove(QStringLiteral("PRINTER"));
        if (row.setUp)
            row.setUp(env);
        const testsupport::ProgramEnd end = testsupport::RunToEnd(row.program, row.arguments, env);
        ASSERT_TRUE(end.ended) << "the program waited for someone; it said: " << end.said.toStdString();
        EXPECT_EQ(end.status, QProcess::NormalExit);
        EXPECT_EQ(end.code, 1);
        for (const QString& said : row.said) {
            if (row.once) {
                EXPECT_EQ(end.said.count(said), 1) << end.said.toStdString();
            } else {
                EXPECT_TRUE(end.said.contains(said)) << end.said.toStdString();
            }
        }
        EXPECT_FALSE(end.said.contains(QStringLiteral("受け付けませんでした"))) << "no printer refused";
    }
}

} // namespace
