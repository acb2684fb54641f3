/*
 * Checks how ReportSettingApply fills the global report record RS from the ini file's paper
 * styles, and how ReportIniCheck refuses entries that do not read. Each test writes keys into the
 * fake services' ini map, sets fields of RS, calls ReportSettingApply and reads back the results.
 * Those results are the paper size, the orientation, the page, print and report areas in twips,
 * and the description list. Entries are read as PaperStyle1, 2, 3 in turn, each in the form
 * name:size:orientation, and RS.paperStyle picks the first entry whose name matches exactly.
 */
#include "app/diagram/ReportSetting.h"

#include "app/core/ApplicationGlobals.h"
#include "app/core/PrintRecords.h"
#include "support/RaisedError.h"
#include "support/ShellFakeServices.h"

#include <gtest/gtest.h>

#include <QDir>

#include <array>

using namespace vellumora;

namespace {

// Each test runs against a fresh fake service set installed as the global CommonServices, and
// TearDown drops it so no later test reads this fake's ini.
class ReportSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services_ = std::make_shared<shell_test::FakeServices>();
        CommonServices = services_;
        // RS is global, so each test starts from the default record rather than whatever the
        // previous test left in it.
        RS = ReportSettingRecord::Default;
    }
    void TearDown() override { CommonServices.reset(); }
    std::shared_ptr<shell_test::FakeServices> services_;
};

TEST_F(ReportSettingTest, ThePaperStyleIsLookedUpInTheIniFile)
{
    // paperStyle is put into RS before the apply; paperSize and orientation are what RS must hold
    // afterwards.
    struct Row {
        const char* why;
        QMap<QString, QString> styles;  // key number -> value
        QString paperStyle;
        std::int16_t paperSize, orientation;
    };
    // Keys 1 and 3 with no key 2 mean the B5 entry is never reached, so RS keeps the 11 and 2 set
    // below. Likewise "a4" does not match "A4". A missing part leaves its field as it was, so "A4"
    // alone gives 11 and 2, and "A4:9" gives 9 and 2.
    const Row rows[] = {
        {"blanks around the parts are ignored", {{"1", " A4 : 9 : 2 "}}, QStringLiteral("A4"), 9, 2},
        {"the first match wins", {{"1", "A4:9:1"}, {"2", "A4:8:2"}}, QStringLiteral("A4"), 9, 1},
        {"a gap ends the search", {{"1", "A3:8:1"}, {"3", "B5:13:1"}}, QStringLiteral("B5"), 11, 2},
        {"an empty entry ends the search", {{"1", "A3:8:1"}, {"2", ""}, {"3", "B5:13:1"}}, QStringLiteral("B5"), 11, 2},
        {"so does a blank one", {{"1", "A3:8:1"}, {"2", " \t "}, {"3", "B5:13:1"}}, QStringLiteral("B5"), 11, 2},
        {"a name alone keeps size and orientation", {{"1", "A4"}}, QStringLiteral("A4"), 11, 2},
        {"a name and a size keep the orientation", {{"1", "A4:9"}}, QStringLiteral("A4"), 9, 2},
        {"the style is compared with its letter case", {{"1", "a4:9:1"}}, QStringLiteral("A4"), 11, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Cleared per row so the keys of an earlier row cannot fill a gap in this row's numbering.
        services_->ini.clear();
        for (auto it = row.styles.begin(); it != row.styles.end(); ++it)
            services_->ini[QStringLiteral("ReportSize/PaperStyle") + it.key()] = it.value();
        RS = ReportSettingRecord::Default;
        RS.paperStyle = row.paperStyle;
        // Known starting values: a row where nothing matches, or where a part is left out, expects
        // these back.
        RS.paperSize = 11;
        RS.orientation = 2;
        ReportSettingApply();
        EXPECT_EQ(RS.paperSize, row.paperSize);
        EXPECT_EQ(RS.orientation, row.orientation);
    }
}

// Worked A4 portrait: print width 11906 - 567 - 567 = 10772, then report width 10772 - 283 - 283 =
// 10206. Report height is 15694 - 283 - 283 - 850 - 850 = 13428, because header and footer count
// against the height only.
TEST_F(ReportSettingTest, TheAreasFollowPaperMarginsSpacesAndBands)
{
    services_->ini[QStringLiteral("ReportSize/PaperStyle1")] = QStringLiteral("A4縦:9:1");
    RS.paperStyle = QStringLiteral("A4縦");
    RS.margin = {567, 567, 567, 567};
    RS.space = {283, 283, 283, 283};
    RS.headerHeight = 850;
    RS.footerHeight = 850;
    ReportSettingApply();
    EXPECT_EQ(RS.pageWidth, 11906);
    EXPECT_EQ(RS.pageHeight, 16838);
    EXPECT_EQ(RS.printWidth, 10772);
    EXPECT_EQ(RS.reportWidth, 10206);
    EXPECT_EQ(RS.printHeight, 15694);
    EXPECT_EQ(RS.reportHeight, 13428);

    // A second apply must rebuild the description list rather than append to it, so its size stays
    // 13.
    ReportSettingApply();
    ASSERT_EQ(RS.descriptionList.size(), 13u) << "applying twice still gives the 13 content items";
    EXPECT_EQ(RS.descriptionList[1], (ReportDescription{QStringLiteral("ｷｬﾝﾊﾞｽ名+No"), 1, 2, true}));
    EXPECT_EQ(RS.descriptionList[12], (ReportDescription{QStringLiteral("ﾍﾟｰｼﾞ番号/総ﾍﾟｰｼﾞ数"), 4, 2, true}));
}

// The B5 row shows which array entries go where. The width loses margins 500 + 500 and then spaces
// 200 + 100 (9318, then 9018). The report height loses spaces 300 + 0, header 400 and footer 300
// (13560 down to 12560). The last row shows nothing is clamped: 10318 - 6000 - 6000 = -1682, and
// with zero spaces the report area equals the print area.
TEST_F(ReportSettingTest, EachPaperGivesItsAreasInTwips)
{
    struct Row {
        const char* why;
        QString style;
        std::array<std::int32_t, 4> margin, space;
        std::int32_t header, footer;
        Point page, print, report;
    };
    const Row rows[] = {
        {"A4 portrait", QStringLiteral("A4縦"), {567, 567, 567, 567}, {283, 283, 283, 283}, 850, 850,
         {11906, 16838}, {10772, 15694}, {10206, 13428}},
        {"A4 landscape", QStringLiteral("A4横"), {567, 567, 567, 567}, {283, 283, 283, 283}, 850, 850,
         {16838, 11906}, {15704, 10762}, {15138, 8496}},
        {"B5 portrait (the Japanese size)", QStringLiteral("B5縦"), {500, 500, 400, 600}, {200, 100, 300, 0}, 400, 300,
         {10318, 14570}, {9318, 13560}, {9018, 12560}},
        {"margins larger than the paper are kept as computed", QStringLiteral("B5縦"), {6000, 6000, 400, 600},
         {0, 0, 0, 0}, 0, 0, {10318, 14570}, {-1682, 13560}, {-1682, 13560}},
    };
    // Three contiguous keys make every style in the rows reachable; they are set once because the
    // loop never touches the ini.
    services_->ini[QStringLiteral("ReportSize/PaperStyle1")] = QStringLiteral("A4縦:9:1");
    services_->ini[QStringLiteral("ReportSize/PaperStyle2")] = QStringLiteral("A4横:9:2");
    services_->ini[QStringLiteral("ReportSize/PaperStyle3")] = QStringLiteral("B5縦:13:1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        RS = ReportSettingRecord::Default;
        RS.paperStyle = row.style;
        RS.margin = row.margin;
        RS.space = row.space;
        RS.headerHeight = row.header;
        RS.footerHeight = row.footer;
        ReportSettingApply();
        EXPECT_EQ((Point{RS.pageWidth, RS.pageHeight}), row.page);
        EXPECT_EQ((Point{RS.printWidth, RS.printHeight}), row.print);
        EXPECT_EQ((Point{RS.reportWidth, RS.reportHeight}), row.report);
    }
}

// A paper style that does not read is refused once, at start-up, naming the file, the key and the
// value; read later (the file changed since), it keeps the paper as it was and is not told again.
TEST_F(ReportSettingTest, ABadPaperEntryIsRefusedAtStartUpAndKeepsThePaperLater)
{
    // entry goes into PaperStyle2 behind a valid B5 entry at key 1, so both ReportIniCheck and a
    // search for A4縦 reach it; fault is the tail of the expected message.
    struct Row {
        const char* why;
        QString entry;
        QString fault;
    };
    const Row rows[] = {
        {"a size that is no number", QStringLiteral("A4縦:x9:1"), QStringLiteral("の用紙ｻｲｽﾞが正しくありません。")},
        {"a size out of range", QStringLiteral("A4縦:99999:1"), QStringLiteral("の用紙ｻｲｽﾞが正しくありません。")},
        {"a size the printer does not know", QStringLiteral("A4縦:99:1"), QStringLiteral("の用紙ｻｲｽﾞが正しくありません。")},
        {"an orientation that is no number", QStringLiteral("A4縦:9:縦"), QStringLiteral("の用紙方向が正しくありません。")},
        {"an orientation the printer refuses", QStringLiteral("A4縦:9:3"), QStringLiteral("の用紙方向が正しくありません。")},
        {"a name the document cannot hold", QStringLiteral("A4縦€:9:1"),
         QStringLiteral("に Shift_JIS で表せない文字があります。")},
    };
    // The message names the ini file as the app path joined with the exe name plus ".ini".
    const QString ini = QDir(services_->GetAppPath()).filePath(services_->GetAppExeName() + QStringLiteral(".ini"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        services_->ini.clear();
        services_->ini[QStringLiteral("ReportSize/PaperStyle1")] = QStringLiteral("B5縦:13:1");
        services_->ini[QStringLiteral("ReportSize/PaperStyle2")] = row.entry;
        RS = ReportSettingRecord::Default;
        RS.paperStyle = QStringLiteral("B5縦");
        // The B5 apply sets a valid paper first; this is the state the later apply of the bad
        // entry must keep.
        ReportSettingApply();
        const ReportSettingRecord before = RS;
        // Cleared here so the final check sees only what the later ReportSettingApply leaves.
        ApplicationGlobals.DeferredError.clear();

        EXPECT_EQ(testsupport::RaisedText(ReportIniCheck),
                  QStringLiteral("設定ファイル %1 の [ReportSize] PaperStyle2 の値 \"%2\" %3").arg(ini, row.entry, row.fault));
        // The style now names the bad entry: the apply must not throw, must keep the fields from
        // before and must queue no deferred error.
        RS.paperStyle = QStringLiteral("A4縦");
        EXPECT_NO_THROW(ReportSettingApply());
        EXPECT_EQ(RS.paperSize, before.paperSize);
        EXPECT_EQ(RS.orientation, before.orientation);
        EXPECT_EQ(RS.pageWidth, before.pageWidth);
        EXPECT_EQ(RS.reportHeight, before.reportHeight);
        EXPECT_EQ(ApplicationGlobals.DeferredError, QString()) << "a document's read says nothing";
    }
    // The forms that read: a name alone, a name and a size, all three; a date format a document
    // can hold.
    services_->ini[QStringLiteral("ReportSize/PaperStyle2")] = QStringLiteral("A4");
    services_->ini[QStringLiteral("ReportSize/PaperStyle3")] = QStringLiteral(" A3 : 8 ");
    // Date format entries are checked too: one Shift_JIS can hold passes, and one holding € is
    // refused with [DateTime] and its key named.
    services_->ini[QStringLiteral("DateTime/DateTimeFormat1")] = QStringLiteral("yyyy年mm月dd日");
    EXPECT_EQ(testsupport::RaisedText(ReportIniCheck), QString());
    services_->ini[QStringLiteral("DateTime/DateTimeFormat1")] = QStringLiteral("yyyy€");
    EXPECT_EQ(testsupport::RaisedText(ReportIniCheck),
              QStringLiteral("設定ファイル %1 の [DateTime] DateTimeFormat1 の値 \"yyyy€\" に Shift_JIS で表せない文字があります。")
                  .arg(ini));
}

// With a style that no entry of the fresh ini matches, the record keeps its default zeros, yet the
// description list is still filled with its 13 items.
TEST_F(ReportSettingTest, AnUnknownStyleLeavesThePrinterAndTheAreasAlone)
{
    RS.paperStyle = QStringLiteral("なし");
    ReportSettingApply();
    EXPECT_EQ(RS.paperSize, 0);
    EXPECT_EQ(RS.pageWidth, 0);
    EXPECT_EQ(RS.reportHeight, 0);
    EXPECT_EQ(RS.descriptionList.size(), 13u);
}

} // namespace
