// The frame of a print job's layout with the fake measurer: page estimate and mark templates,
// the block list and its skyline, continuation-mark labels, and the work copy.

#include "print_layout_support.h"

using namespace print_test;

namespace {

// Adds nothing to PrintLayoutTest. Each test sets the report size and the lists it needs itself.
class LayoutFrame : public PrintLayoutTest {};

TEST_F(LayoutFrame, ThePageEstimateSizesTheMarkLabel)
{
    struct Row {
        const char* why;
        int canvases;
        std::int32_t width, height;  // of each canvas
        std::int16_t estimate, digits;
    };
    const Row rows[] = {
        {"one small canvas", 1, 5000, 5000, 1, 1},
        {"ten small canvases count one page each", 10, 5000, 5000, 10, 2},
        {"ten report bodies count 12 pages, 1.3 being held in single precision", 1, 4 * 10206, 1 * 13428, 12, 2},
        {"3 x 4 report bodies count 4 x 5 = 20 pages, 25 not 26", 1, 3 * 10206, 4 * 13428, 25, 3},
        {"a huge job is clamped to 32767 pages", 3, 2000000000, 2000000000, 32767, 6},
        {"no canvas still gives a one-digit label", 0, 0, 0, 0, 1},
    };
    // The estimate is counted in report bodies, so the body size is set before any row is
    // initialised.
    RS.reportWidth = 10206;
    RS.reportHeight = 13428;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row resets B to slot 0 alone, so the canvases it adds are numbered from 1 again.
        B.assign(1, CanvasRecord{});
        std::vector<std::int16_t> list;
        for (int i = 0; i < row.canvases; ++i) {
            B.emplace_back();
            B.back().header.width = row.width;
            B.back().header.height = row.height;
            list.push_back(static_cast<std::int16_t>(B.size() - 1));
        }
        PrintLayoutInitialize(list);
        EXPECT_EQ(RW.pageEstimate, row.estimate);
        EXPECT_EQ(RW.labelDigits, row.digits);
        // The label is one line high, 250, and 100 wide per digit, the width of one ASCII
        // character.
        EXPECT_EQ(RW.labelSize, (Point{100 * row.digits, 250}));
        // Initialising leaves no blocks, one page entry and no connectors, whatever the estimate
        // is.
        EXPECT_TRUE(RW.BlockList.empty());
        EXPECT_EQ(RW.PageList.size(), 1u);
        EXPECT_EQ(RW.connectorCount, 0);
    }
}

TEST_F(LayoutFrame, TheMarkTemplatesFollowTheLabel)
{
    RS.reportWidth = 10206;
    RS.reportHeight = 13428;
    PrintLayoutInitialize({kCanvas});
    // Label 100 x 250, joint margins 50 and 125.
    EXPECT_EQ(RW.joint[0].sizeP, (Point{100 + 50 + 250, 500}));
    // The draws of joint[0] are three sides of a box, 150 wide (label 100 plus margin 50) and 500
    // high (250 plus 125 above and below). Two lines then meet at (400, 250), a point halfway down
    // and 250 to the right.
    EXPECT_EQ(Str(std::vector<FigureData>(RW.joint[0].draw.begin(), RW.joint[0].draw.end())),
              "(0,0)-(150,0) (0,0)-(0,500) (0,500)-(150,500) (150,0)-(400,250) (150,500)-(400,250) k0@0,0r0 "
              "k0@0,0r0");
    EXPECT_EQ(RW.joint[1].sizeP, (Point{200, 250 + 125 + 100}));
    // joint[1] is 200 wide (label plus 50 each side) and open at the bottom at 375. Its two sides
    // meet 100 lower, at (100, 475). Only its first five figures are compared.
    EXPECT_EQ(Str(std::vector<FigureData>(RW.joint[1].draw.begin(), RW.joint[1].draw.begin() + 5)),
              "(0,0)-(200,0) (0,0)-(0,375) (200,0)-(200,375) (0,375)-(100,475) (200,375)-(100,475)");
    EXPECT_TRUE(RW.fileDate.isEmpty()) << "a document never saved has no file date";
    // Only the length of the print time is checked, so the test does not depend on the clock.
    EXPECT_EQ(RW.printTime.size(), 19);
}

TEST_F(LayoutFrame, AJobWithoutRoomOnThePageIsRefused)
{
    struct Row {
        const char* why;
        std::int32_t width, height;
    };
    const Row rows[] = {
        {"margins wider than the paper", -120, 13428},
        {"bands taller than the paper", 10206, 0},
        {"an unknown paper leaves the sizes at 0", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        RS.reportWidth = row.width;
        RS.reportHeight = row.height;
        // A value that initialising would reset to 0 shows whether the refused job wrote to the
        // work record.
        RW.connectorCount = 7;
        // The same sizes fail ReportAreaUsable first, so the refusal comes from that check.
        EXPECT_FALSE(ReportAreaUsable());
        // Reaching ADD_FAILURE means PrintLayoutInitialize returned instead of raising the error.
        try {
            PrintLayoutInitialize({kCanvas});
            ADD_FAILURE() << "the job started";
        } catch (const ::platform::vbrt::Error& e) {
            EXPECT_EQ(e.description(), ReportAreaTooSmallMessage);
            EXPECT_EQ(e.number(), -2147220991);
        }
        EXPECT_EQ(RW.connectorCount, 7) << "the work record is not touched";
        EXPECT_EQ(RS.reportWidth, row.width) << "the report settings keep what was computed";
    }
}

// A bare overflow of the layout's arithmetic is raised again naming the canvas and the box being
// laid out; anything else goes on as it was raised.
TEST_F(LayoutFrame, AnOverflowOfTheLayoutNamesTheCanvasAndTheBox)
{
    using ::platform::vbrt::Error;
    namespace Number = ::platform::vbrt::ErrorNumber;
    JobStart(Routine({"&&block", "&&text", "B1", "&&block", "&&text", QString(30, QLatin1Char('W')) + "\r\nZ",
                      "&&block", "&&text", "S"}),
             10206, 13428);
    WorkCopy();
    // A tab makes the text of "S" a wrapped text, so only the piece before the tab can name the
    // box.
    WorkBox(WorkFind("S")).text.text = QStringLiteral("S\tT");
    const QString overflow = ::platform::vbrt::ErrorDescription(Number::Overflow);
    // The name of the canvas is built the same way the layout builds it: its caption with a tab,
    // behind a fixed prefix.
    const QString canvas = QStringLiteral("ｷｬﾝﾊﾞｽ ") + CanvasCaptionMake(kCanvas, QStringLiteral("\t"));
    struct Row {
        const char* why;
        Error raised;
        std::int16_t canvas, box;
        QString said;
    };
    // Among the rows, a bare overflow gains the canvas and box in parentheses, and a text measure
    // error gets the place put in front. A description that already names its place, another error
    // number, or canvas 0 passes through as raised.
    const Row rows[] = {
        {"a bare overflow names the canvas and the box", Error(Number::Overflow, "Short", overflow), kCanvas,
         WorkFind("B1"), overflow + " (" + canvas + " のBOX「B1」)"},
        {"a long text is cut after twenty characters", Error(Number::Overflow, "Short", overflow), kCanvas,
         WorkFind("WW"), overflow + " (" + canvas + " のBOX「" + QString(20, QLatin1Char('W')) + "…」)"},
        {"the first line of a wrapped text", Error(Number::Overflow, "Short", overflow), kCanvas, WorkFind("S"),
         overflow + " (" + canvas + " のBOX「S…」)"},
        {"no box: the canvas alone", Error(Number::Overflow, "Short", overflow), kCanvas, -1,
         overflow + " (" + canvas + ")"},
        {"an overflow that says where it arose stays", Error(Number::Overflow, "Short", overflow + " (here)"), kCanvas,
         WorkFind("B1"), overflow + " (here)"},
        {"a text's measure past its limit gets the place in front",
         Error(Number::Overflow, "TextWidthGet", "文字列の幅 (3000000000 twip) が上限 (2147483647 twip) を超えます。"),
         kCanvas, WorkFind("B1"),
         canvas + " のBOX「B1」の文字列の幅 (3000000000 twip) が上限 (2147483647 twip) を超えます。"},
        {"a measure with no box named follows the canvas",
         Error(Number::Overflow, "TextHeightGet", "文字列の高さ (3000000000 twip) が上限 (2147483647 twip) を超えます。"),
         kCanvas, -1, canvas + " の文字列の高さ (3000000000 twip) が上限 (2147483647 twip) を超えます。"},
        {"a measure that names its place already stays",
         Error(Number::Overflow, "TextWidthGet", canvas + " のBOX「B1」の文字列の幅 (3000000000 twip) が上限"),
         kCanvas, WorkFind("S"), canvas + " のBOX「B1」の文字列の幅 (3000000000 twip) が上限"},
        {"another error stays", Error(Number::SubscriptOutOfRange, "X", "out"), kCanvas, WorkFind("B1"), "out"},
        {"no canvas: nothing to name", Error(Number::Overflow, "Short", overflow), 0, -1, overflow},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        try {
            // The error is raised inside an inner try, so LayoutErrorRethrow runs within a catch
            // handler where the current exception is available to rethrow.
            try {
                throw row.raised;
            } catch (...) {
                LayoutErrorRethrow(row.canvas, row.box);
            }
        } catch (const Error& e) {
            EXPECT_EQ(e.description(), row.said);
            // Only the description changes. The error number passes through unchanged.
            EXPECT_EQ(e.number(), row.raised.number());
        }
    }
}

TEST_F(LayoutFrame, BlocksAreNumberedFromOneWithAZeroedSkyline)
{
    RS.reportWidth = 10000;
    RS.reportHeight = 13000;
    LO.horizontalGap = 240;
    // The current canvas is copied into each new block.
    RW.canvas = 3;
    // BlockListAdd returns the new block's index. Entry 0 is made on the first call, so the first
    // real block is 1.
    EXPECT_EQ(BlockListAdd(0), 1);
    EXPECT_EQ(BlockListAdd(0x81), 2);
    ASSERT_EQ(RW.BlockList.size(), 3u);
    EXPECT_EQ(RW.BlockList[0].peakSet.size(), 0u) << "entry 0 is a filler";
    // A width of 10000 with a horizontal gap of 240 gives 43 columns.
    EXPECT_EQ(RW.BlockList[1].peakSet, std::vector<std::int32_t>(43, 0)) << "columns 0 to 42";
    EXPECT_EQ(RW.BlockList[2].flags, 0x81);
    EXPECT_EQ(RW.BlockList[2].canvas, 3);
    EXPECT_EQ(RW.BlockList[2].connectorNo, -1);
    EXPECT_EQ(RW.BlockList[2].fileNo, -1);
    EXPECT_EQ(RW.BlockList[2].joinLevel, -1);
}

TEST_F(LayoutFrame, TheSkylineKeepsGapsAndStaysInsideTheBody)
{
    RS.reportWidth = 10000;
    RS.reportHeight = 5000;
    LO.horizontalGap = 240;
    LO.verticalGap = 250;
    const std::int16_t block = BlockListAdd(0);
    std::vector<std::int32_t>& peaks = RW.BlockList[block].peakSet;

    // x 10 with width 15 ends at 25, inside the first column's 240, yet it is column 1 that rises
    // to 700.
    SkylineRaise(block, 10, 15, 700);
    EXPECT_EQ(peaks[0], 0);
    EXPECT_EQ(peaks[1], 700) << "an item narrower than a column raises the next column start";
    EXPECT_EQ(peaks[2], 0);

    // x 0 plus width 10 plus one gap of 240 reaches 250, past the start of column 1, so its 700 is
    // read.
    EXPECT_EQ(SkylineGetY(block, 0, 10, 0), 700) << "x 0 reads from column 0, one gap to the right";
    EXPECT_EQ(SkylineGetY(block, 0, 10, 900), 900) << "never above the given y";
    EXPECT_EQ(SkylineGetY(block, 480, 100, 0), 700) << "one gap to the left reaches column 1";
    // 960 less one gap is 720, which starts past column 1, so no raised column is read.
    EXPECT_EQ(SkylineGetY(block, 960, 100, 0), 0) << "more than a gap to the right of column 1";

    // Traced: the bottom at 4800 + 100 = 4900, plus a vertical gap of 250, is 5150, which is
    // clipped to 5000. The item starts at 9000 and would reach 11000, but it only marks the
    // columns up to the width of 10000.
    SkylineRegister(block, {9000, 4800}, {2000, 100}, true);
    EXPECT_EQ(peaks[38], 5000) << "bottom plus gap is clipped to the report height";
    EXPECT_EQ(peaks[41], 5000) << "the last column within the width";
    EXPECT_EQ(RW.BlockList[block].size, (Point{10000, 5000})) << "the extent is clipped to the body";
    EXPECT_EQ(SkylineGetY(block, 9900, 5000, 0), 5000) << "a wide item reads columns up to the width only";
}

TEST_F(LayoutFrame, AMarkLabelIsMeasuredInTheDocumentFont)
{
    RS.reportWidth = 10206;
    RS.reportHeight = 13428;
    PrintLayoutInitialize({kCanvas});
    // LO is saved while the document font is selected, so it can be compared after the label is
    // made.
    const LayoutConstants documentFont = LO;
    // A box in a 20-point font was measured last.
    FontSelect(200 << 16, 0);
    // Only if the 20-point measures really differ can the later equal values show that the label
    // selected the document font back.
    ASSERT_NE(LO.routineLineGap, documentFont.routineLineGap);

    // One digit is one character, 100 wide and one line of 250 high.
    const InternalCode label = ConnectorLabelMake(7);
    EXPECT_EQ(label.text, QStringLiteral("7"));
    EXPECT_EQ(label.lineCount, 1);
    EXPECT_EQ(label.size, (Point{100, 250}));
    EXPECT_EQ(label.xy, (Point{0 + 50, 125})) << "centred in the label width, below the top margin";
    EXPECT_EQ(LO.routineLineGap, documentFont.routineLineGap) << "the mark leaves the default font selected";
    EXPECT_EQ(LO.jointHorizontal, documentFont.jointHorizontal);
}

TEST_F(LayoutFrame, TheWorkCopyIsTheCanvasWithoutEditors)
{
    DocumentParse(Routine({"&&block", "&&text", "A", "&&block", "&&text", "B"}));
    LayoutRun();
    const std::int16_t a = Find(QStringLiteral("A"));
    // The editor flag is set on the canvas box, so the copy can be seen to clear it.
    Box(a).flags |= BoxFlag::ModifyEditorOpen;
    QString caption;
    // Only the caption callback is given. The other two members of the progress set are left
    // empty.
    PrintProgressSet({[&](const QString& text) { caption = text; }, {}, {}});
    Canvas().header.name = QStringLiteral("main");
    Canvas().header.number = 4;

    PrintCanvasCopy(kCanvas);
    // The progress caption is the canvas name and its number joined by a colon.
    EXPECT_EQ(caption, QStringLiteral("main:4"));
    Canvas().header.name = QStringLiteral("受注\r\n集計");
    PrintCanvasCopy(kCanvas);
    EXPECT_EQ(caption, QStringLiteral("受注 集計:4")) << "a name a document gave on two lines shows on one";
    ASSERT_EQ(B[0].BoxList.size(), Canvas().BoxList.size()) << "every index means the same box";
    EXPECT_EQ(B[0].BoxList[a].text.text, QStringLiteral("A"));
    EXPECT_FALSE(B[0].BoxList[a].flags & BoxFlag::ModifyEditorOpen);
    EXPECT_TRUE(Box(a).flags & BoxFlag::ModifyEditorOpen) << "the canvas itself is not changed";
    // PR.yAdjust holds one entry more than the canvas's level count (maxLevel + 1).
    EXPECT_EQ(PR.yAdjust.size(), static_cast<std::size_t>(Canvas().header.maxLevel + 2));
}

TEST_F(LayoutFrame, ClearingTheJobEmptiesEverything)
{
    RS.reportWidth = 10206;
    RS.reportHeight = 13428;
    PrintLayoutInitialize({kCanvas});
    // A block is added so that the clear has a non-empty block list to empty.
    BlockListAdd(0);
    PrintWorkClear();
    // The whole work record is compared with its default, so any field that PrintWorkClear leaves
    // behind fails here.
    EXPECT_EQ(RW, PrintWorkRecord::Default);
}

} // namespace
