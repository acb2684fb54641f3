// Block layouts with the fake measurer, in exact twips. At 10 points a two-character block box is
// 400 x 500, the horizontal gap 200, the vertical gap 250; with two-digit labels the
// right-pointing mark is 500 x 500 and the downward mark 300 x 525.
//
// A picture lists the blocks ("#n f<flags> c<mark number> base<level> n<boxes> <extent>", their
// marks and lines), then the boxes in chain order ("text@block:x,y size", f1/f2/f3 for the layout
// flags 0x1000 and 0x2000) and each case line with a chain ("-line@block:x,y c<mark> f<page flags>").

#include "print_layout_support.h"

using namespace print_test;

namespace {

// Each block i becomes three entries, "&&block", "&&text", "B<i>", so Blocks(1, 3) is nine
// entries.
QStringList Blocks(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << "&&block" << "&&text" << QStringLiteral("B%1").arg(i);
    return lines;
}

QStringList Text(const QString& text) { return {"&&text", text}; }

class BlockPlacement : public PrintLayoutTest {
protected:
    // Lays the chart out into blocks on a report body of width x height; true when it stopped.
    bool Place(const QStringList& chart, std::int32_t width, std::int32_t height)
    {
        // Starts a job for the chart on a body of width x height, then lays it out on kCanvas.
        JobStart(chart, width, height);
        return PrintLayoutBlocks(kCanvas);
    }
};

TEST_F(BlockPlacement, GoldenLayouts)
{
    struct Row {
        const char* why;
        QStringList body;
        std::int32_t width, height;
        const char* picture;
    };
    // A branch with a nested branch, too wide for a 2600-twip page, so the inner branch goes on in
    // a block to the right.
    QStringList wideBranch = Blocks(1, 1);
    wideBranch << "&&branch" << Text("D1") << "&&case" << Text("a")                                         //
               << "&&branch" << Text("C1") << "&&case" << Text("a") << Blocks(1, 1) << "&&case" << Text("b") //
               << "&&block" << Text("Y1") << "&&end-branch"                                               //
               << "&&case" << Text("b") << Blocks(2, 2) << "&&end-branch";
    QStringList loop = Blocks(1, 1);
    // B2 to B8 inside the loop overflow the 3000-twip page.
    loop << "&&loop" << Text("LP") << Blocks(2, 8) << "&&end-loop" << Blocks(9, 9);
    QStringList breaks = Blocks(1, 2);
    // The page-break markers are put on a box and on a case line.
    breaks << "&&block" << "&&lowerPage" << Text("PB") << "&&branch" << Text("BR") << "&&case" << Text("a")
           << Blocks(3, 3) << "&&case" << "&&rightPage" << Text("b") << Blocks(4, 4) << "&&end-branch";
    QStringList tall = Blocks(1, 1);
    // A twelve-line box between B1 and B2.
    tall << "&&block" << Text(Lines(1, 12)) << Blocks(2, 2);

    const Row rows[] = {
        {"a chain longer than a page goes on below its numbered marks", Blocks(1, 9), 4000, 3000,
         "#1 f0 c-1 base0 n4 1025,3000 m1@475,2250 (625,250)-(625,2250)\n"
         "#2 f0 c1 base1 n2 550,3000 m1@0,0 m2@0,2275 (150,525)-(150,2275)\n"
         "#3 f0 c2 base1 n2 550,3000 m2@0,0 m3@0,2275 (150,525)-(150,2275)\n"
         "#4 f0 c3 base1 n2 550,2275 m3@0,0 (150,525)-(150,1775)\n"
         "R@1:0,0 400x650\n"
         " -line@1:400,0 c0 f0\n"
         "  B1@1:625,0 400x500\n"
         "  B2@1:625,750 400x500\n"
         "  B3@1:625,1500 400x500\n"
         "  B4@2:150,775 400x500\n"
         "  B5@2:150,1525 400x500\n"
         "  B6@3:150,775 400x500\n"
         "  B7@3:150,1525 400x500\n"
         "  B8@4:150,775 400x500\n"
         "  B9@4:150,1525 400x500\n"},
        {"a branch too wide for the page goes on in a block to the right", wideBranch, 2600, 5000,
         "#1 f0 c-1 base0 n5 1925,2374 m1@1425,500 (625,250)-(625,1312)\n"
         "#2 f0 c1 base2 n4 1925,1624 m1@0,0 (700,250)-(700,562)\n"
         "R@1:0,0 400x650\n"
         " -line@1:400,0 c0 f0\n"
         "  B1@1:625,0 400x500\n"
         "  D1@1:625,750 600x1124\n"
         "   -line@2:1025,750 c1 f128\n"
         "    C1@2:700,0 600x1124\n"
         "     -line@2:1100,0 c0 f0\n"
         "      B1@2:1525,0 400x500\n"
         "     -line@2:1100,1124 c0 f0\n"
         "      Y1@2:1525,874 400x500\n"
         "   -line@1:1025,1874 c0 f0\n"
         "    B2@1:1450,1624 400x500\n"},
        {"a loop whose body crosses the page bottom", loop, 4000, 3000,
         "#1 f0 c-1 base0 n6 1700,3000 m1@1150,2250 m3@475,1500 (1300,250)-(1300,2250) (625,250)-(625,1500)\n"
         "#2 f0 c1 base2 n2 550,3000 m1@0,0 m2@0,2275 (150,525)-(150,2275)\n"
         "#3 f0 c2 base2 n2 550,2275 m2@0,0 (150,525)-(150,1775)\n"
         "#4 f0 c3 base1 n1 550,1525 m3@0,0 (150,525)-(150,1025)\n"
         "R@1:0,0 400x650\n"
         " -line@1:400,0 c0 f0\n"
         "  B1@1:625,0 400x500\n"
         "  LP@1:625,750 450x500\n"
         "   -line@1:1075,750 c0 f0\n"
         "    B2@1:1300,0 400x500\n"
         "    B3@1:1300,750 400x500\n"
         "    B4@1:1300,1500 400x500\n"
         "    B5@2:150,775 400x500\n"
         "    B6@2:150,1525 400x500\n"
         "    B7@3:150,775 400x500\n"
         "    B8@3:150,1525 400x500\n"
         "  B9@4:150,775 400x500\n"},
        {"the user's page breaks on a box and on a case line begin pages of their own", breaks, 4000, 8000,
         "#1 f0 c-1 base0 n3 1025,2275 m1@475,1500 (625,250)-(625,1500)\n"
         "#2 f128 c1 base1 n4 1450,3149 m1@0,0 m2@950,2399 (150,525)-(150,2087)\n"
         "#3 f128 c2 base2 n1 1100,750 m2@0,0 (700,250)-(700,250)\n"
         "R@1:0,0 400x650\n"
         " -line@1:400,0 c0 f0\n"
         "  B1@1:625,0 400x500\n"
         "  B2@1:625,750 400x500\n"
         "  PB@2:150,775 400x500\n"
         "  BR@2:150,1525 600x1124\n"
         "   -line@2:550,1525 c0 f0\n"
         "    B3@2:975,1275 400x500\n"
         "   -line@3:550,2649 c2 f64\n"
         "    B4@3:700,0 400x500\n"},
        {"a box taller than a page is divided where the page ends", tall, 4000, 3000,
         "#1 f0 c-1 base0 n3 1025,3000 m1@475,2250 (625,250)-(625,2250)\n"
         "#2 f0 c1 base1 n1 550,3000 m1@0,0 m2@0,2275 (150,525)-(150,2275)\n"
         "#3 f0 c2 base1 n1 650,3000 m2@0,0 m3@0,2275 (150,525)-(150,2275)\n"
         "#4 f0 c3 base1 n1 550,1525 m3@0,0 (150,525)-(150,1025)\n"
         "R@1:0,0 400x650\n"
         " -line@1:400,0 c0 f0\n"
         "  B1@1:625,0 400x500\n"
         "  L1@1:625,750 400x1250 f2\n"
         "  L5@2:150,775 400x1250 f2\n"
         "  L9@3:150,775 500x1250\n"
         "  B2@4:150,775 400x500\n"},
    };
    // Worked example from the first picture: B1 and B2 are 500 high with a 250 gap, so B2 sits at
    // 750. A continuation block's first box sits at 775, below the 525-high downward mark plus the
    // 250 gap.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Clears the previous row's blocks and boxes before each layout.
        PrintWorkClear();
        EXPECT_FALSE(Place(Routine(row.body), row.width, row.height));
        EXPECT_EQ(BlockPicture(), row.picture);
        EXPECT_TRUE(platform::msgbox::ShownBoxes().empty());
    }
}

TEST_F(BlockPlacement, ABoxThatFitsNoPageStopsTheJobWithOneMessage)
{
    struct Row {
        const char* why;
        QStringList body;
        std::int32_t width, height;
    };
    // A loop box 20 lines high, which no 3000-twip page can hold.
    QStringList tallLoop = Blocks(1, 1);
    tallLoop << "&&loop" << Text(Lines(1, 20)) << Blocks(2, 2) << "&&end-loop";
    QStringList wide = Blocks(1, 1);
    // 25 W's on a 1500-wide body.
    wide << "&&block" << Text(QString(25, QLatin1Char('W')));
    // Placing this loop's body again and again would come back to the same attempt for ever.
    const QStringList circling = {"&&loop", "&&text", Lines(1, 2), "&&block", "&&text", Lines(1, 5, "y"), "&&block",
                                  "&&text",  Lines(1, 3, "y"), "&&block", "&&text", Lines(1, 4, "y"), "&&end-loop"};
    const Row rows[] = {
        {"a loop box taller than the page cannot be divided", tallLoop, 4000, 3000},
        {"a box too wide to narrow even at the left of a page", wide, 1500, 3000},
        {"a placement that only repeats itself ends", circling, 2106, 1760},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        PrintWorkClear();
        platform::msgbox::ShownBoxes().clear();
        EXPECT_TRUE(Place(Routine(row.body), row.width, row.height));
        ASSERT_EQ(platform::msgbox::ShownBoxes().size(), 1u);
        // The single message names the canvas after the fixed text. The constant itself is checked
        // as well.
        EXPECT_TRUE(platform::msgbox::ShownBoxes()[0].prompt.startsWith(BoxTooLargeMessage + "\r\n(ｷｬﾝﾊﾞｽ "))
            << "the message names the canvas: " << platform::msgbox::ShownBoxes()[0].prompt.toStdString();
        EXPECT_EQ(BoxTooLargeMessage, QStringLiteral("大きすぎるBOXがあります。\r\n1ﾍﾟｰｼﾞに収まりません。\r\n"
                                                     "対象のBOXを小さくして下さい。"));
    }
}

// A line that no page can hold, however narrow it is wrapped, is refused before it is wrapped:
// a box is divided only between its lines. The report body of 4000 x 3000 holds twelve lines of
// 250 twips, each at most 4000 twips wide (give or take a character), about 500 characters in all.
TEST_F(BlockPlacement, ALineThatNoPageCanHoldIsRefusedBeforeItIsWrapped)
{
    const QString line(600, QLatin1Char('A'));
    // The expected message up to the name of the box, built from the canvas caption.
    const QString named = BoxTooLargeMessage + "\r\n(ｷｬﾝﾊﾞｽ " + CanvasCaptionMake(kCanvas, "\t") + " のBOX「";
    struct Row {
        const char* why;
        QStringList body;
        QString box;  // the start of the box named
    };
    const Row rows[] = {
        {"the box's own text", Blocks(1, 1) + QStringList{"&&block", "&&text", "L1\r\n" + line}, "L1…"},
        {"a case text shown on its line",
         QStringList{"&&branch", "&&text", "C", "&&case", "&&text", line, "&&case", "&&text", "b", "&&end-branch"},
         "C"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        PrintWorkClear();
        platform::msgbox::ShownBoxes().clear();
        EXPECT_TRUE(Place(Routine(row.body), 4000, 3000));
        ASSERT_EQ(platform::msgbox::ShownBoxes().size(), 1u);
        EXPECT_EQ(platform::msgbox::ShownBoxes()[0].prompt, named + row.box + "」)");
        // Slot 0 is skipped. A TAB is the wrap mark, as the last check shows, so no box text
        // holding one means nothing was wrapped before the refusal.
        for (std::size_t n = 1; n < B[0].BoxList.size(); ++n)
            EXPECT_FALSE(B[0].BoxList[n].text.text.contains(QLatin1Char('\t'))) << "nothing was wrapped";
    }
    // A line that wraps onto a few lines of the page is laid out.
    PrintWorkClear();
    platform::msgbox::ShownBoxes().clear();
    // 150 characters on a 10206-wide body wrap onto a few lines and are laid out with no message.
    EXPECT_FALSE(Place(Routine({"&&block", "&&text", QString(150, QLatin1Char('A'))}), 10206, 13428));
    EXPECT_TRUE(platform::msgbox::ShownBoxes().empty());
    EXPECT_TRUE(WorkBox(WorkFind("AAA")).text.text.contains(QLatin1Char('\t')));
}

TEST_F(BlockPlacement, ACancelStopsEveryLevelWithoutAMessage)
{
    int boxes = 0;
    // The middle callback is called once per box and cancels on the fourth call. boxes staying at
    // 4 shows there was no further call.
    PrintProgressSet({{}, [&](std::int16_t) { return ++boxes == 4; }, {}});
    QStringList loop = Blocks(1, 1);
    loop << "&&loop" << Text("LP") << Blocks(2, 8) << "&&end-loop" << Blocks(9, 9);
    EXPECT_TRUE(Place(Routine(loop), 4000, 3000));
    EXPECT_EQ(boxes, 4);
    EXPECT_TRUE(platform::msgbox::ShownBoxes().empty());
    EXPECT_EQ(RW.BlockList.size(), 2u) << "no continuation block is made";
}

TEST_F(BlockPlacement, AChartThatFitsIsOneBlockWithoutMarks)
{
    EXPECT_FALSE(Place(Routine(Blocks(1, 3)), 10206, 13428));
    // Only slot 1 is used for the single block.
    ASSERT_EQ(RW.BlockList.size(), 2u);
    EXPECT_EQ(RW.connectorCount, 0);
    EXPECT_TRUE(RW.BlockList[1].connector.empty());
    EXPECT_EQ(WorkBox(B[0].header.firstBox).xy, (Point{0, 0})) << "a routine starts at x 0";

    PrintWorkClear();
    EXPECT_FALSE(Place({"&&note", "&&text", "N", "&&end-routine"}, 10206, 13428));
    // A note as the first box is placed half the width of joint[1] in from the left, unlike a
    // routine's first box, which starts at x 0.
    EXPECT_EQ(WorkBox(B[0].header.firstBox).xy.xw, RW.joint[1].sizeP.xw / 2)
        << "any other first box leaves room for a downward mark centred on its line";
}

} // namespace
