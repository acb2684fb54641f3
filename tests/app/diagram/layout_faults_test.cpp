// Layouts of damaged or extreme charts end with a clear error instead of hanging, overflowing
// the stack or writing outside the skyline.

#include "layout_support.h"

#include "support/HugeTextMeasurer.h"
#include "support/RaisedError.h"

#include <functional>

using namespace layout_test;
namespace ErrorNumber = platform::vbrt::ErrorNumber;

namespace {

// Each test builds a chart box by box on kCanvas and then lays it out. The helpers link every new
// box into its chain themselves, so a row only has to say where a box goes.
class LayoutFaults : public LayoutTest {
protected:
    LayoutFaults() : LayoutTest(true, CanvasSizeRecord{0, 0, 300, 300, 200, 200}) {}

    // Adds a box of tagId with the given text and links it in. With before of 1 or more, it
    // follows that box. With no upper sub line (upper below 1), it becomes the canvas's first box.
    // Otherwise it becomes the first box of sub line upper. So -1, -1 starts the chart.
    static std::int16_t Add(std::int32_t tagId, const QString& text, std::int16_t before, std::int16_t upper)
    {
        const std::int16_t n = BoxAdd(kCanvas, PadInfoMake(tagId, text), before, upper);
        if (before >= 1)
            Box(before).after = n;
        else if (upper < 1)
            Canvas().header.firstBox = n;
        else
            Sub(upper).boxIndex = n;
        return n;
    }

    // A body line below the box.
    static std::int16_t Body(std::int16_t box)
    {
        // Gives the box exactly one sub line, recorded as its subIndex with subCount 1. The
        // returned index is what Add takes as upper to put boxes inside this box.
        const std::int16_t s = SubLineAdd(kCanvas, -1, box, 1);
        Box(box).subIndex = s;
        Box(box).subCount = 1;
        return s;
    }

    // Loops nested depth deep, the innermost holding one block.
    static void NestedLoops(int depth)
    {
        // upper starts at -1, so the outermost loop is the canvas's first box. Each further loop
        // goes on the previous loop's body line, which leaves block B depth loops deep.
        std::int16_t upper = -1;
        for (int level = 0; level < depth; ++level) {
            const std::int16_t loop = Add(TagId::Loop, QStringLiteral("L"), -1, upper);
            upper = Body(loop);
        }
        Add(TagId::Block, QStringLiteral("B"), -1, upper);
    }
};

TEST_F(LayoutFaults, DamagedOrExtremeChartsRaiseInsteadOfHanging)
{
    // Each row names the damage, builds it on an empty canvas, and gives the error number
    // BoxTreeXPosition must raise.
    struct Row {
        const char* why;
        std::function<void()> make;
        std::int32_t number;
    };
    const Row rows[] = {
        {"nesting deeper than any document may have",
         [] { NestedLoops(MaxNestingLevel + 5); },
         ErrorNumber::Application},
        {"a chain whose last box leads back to its first",
         [] {
             const std::int16_t a = Add(TagId::Block, QStringLiteral("A"), -1, -1);
             const std::int16_t b = Add(TagId::Block, QStringLiteral("B"), a, -1);
             // b's after points back to a, so following after from the first box never reaches an
             // end.
             Box(b).after = a;
         },
         ErrorNumber::Application},
        {"a body line that leads back to its own box",
         [] {
             const std::int16_t loop = Add(TagId::Loop, QStringLiteral("L"), -1, -1);
             // The loop's body line now leads to the loop itself, so descending into the body
             // returns to the same box.
             Sub(Body(loop)).boxIndex = loop;
         },
         ErrorNumber::Application},
        {"sub lines of a box that run in a circle",
         [] {
             const std::int16_t loop = Add(TagId::Loop, QStringLiteral("L"), -1, -1);
             const std::int16_t s = Body(loop);
             // The sub line's after is its own index, so walking the box's sub lines never ends.
             Sub(s).after = s;
         },
         ErrorNumber::Application},
        {"a position past the 32-bit range", [] {
             Add(TagId::Block, QStringLiteral("A"), -1, -1);
             // A left space within 647 of the 32-bit maximum pushes x past the range, which raises
             // Overflow rather than Application.
             CanvasSize.LeftSpace = 2147483000;
         },
         ErrorNumber::Overflow},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The previous row's make may have changed the boxes and the left space, so both are reset
        // before each build.
        CanvasesReset();
        CanvasSize.LeftSpace = 300;
        row.make();
        EXPECT_RAISES(BoxTreeXPosition(kCanvas, -1, 0, 0), row.number);
    }
}

// A chart may pass what its 32-bit places hold where no text does: a box to the right of a wide
// one, a box below tall ones. The box whose place it is is named, so that it can be found.
TEST_F(LayoutFaults, APlacePastTheChartsRangeNamesItsBox)
{
    // perCharacter and lineHeight set how large the measurer reports text. The first row makes the
    // 18-letter block wide inside a loop. The second makes the box above it tall, so the block's
    // place passes 32 bits.
    struct Row {
        const char* why;
        double perCharacter;
        double lineHeight;
        std::function<void()> make;
    };
    const Row rows[] = {
        {"a long block in the body of a loop", 1e8, 250,
         [] {
             const std::int16_t loop = Add(TagId::Loop, QStringLiteral("L"), -1, -1);
             Add(TagId::Block, QStringLiteral("BBBBBBBBBBBBBBBBBB"), -1, Body(loop));
         }},
        {"a block below a tall one", 100, 7e8,
         [] {
             const std::int16_t tall = Add(TagId::Block, QStringLiteral("A"), -1, -1);
             Add(TagId::Block, QStringLiteral("BBBBBBBBBBBBBBBBBB"), tall, -1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        testsupport::HugeTextMeasurer huge;
        huge.perCharacter = row.perCharacter;
        huge.lineHeight = row.lineHeight;
        const testsupport::MeasuringWith measuring(huge);
        CanvasesReset();
        row.make();
        const QString raised = testsupport::RaisedText([] { LayoutRun(); });
        // The error text must name the block by its text in the BOX「…」 form, so the box whose
        // place overflowed can be found.
        EXPECT_TRUE(raised.contains(QStringLiteral("のBOX「BBBBBBBBBBBBBBBBBB」"))) << raised.toStdString();
    }
}

TEST_F(LayoutFaults, BoxOfAKindWithoutAShapeIsRefusedByName)
{
    const std::int16_t n = Add(TagId::Block, QStringLiteral("A"), -1, -1);
    // A Block box is retagged as Case, a kind BoxListXPosition has no shape for. It must refuse
    // the box with the Application error, its own name as source and the improper-tag message.
    Box(n).tagType = TagId::Case;
    try {
        BoxListXPosition(kCanvas, n, 0);
        ADD_FAILURE() << "accepted";
    } catch (const platform::vbrt::Error& e) {
        EXPECT_EQ(e.number(), ErrorNumber::Application);
        EXPECT_EQ(e.source(), "BoxListXPosition");
        EXPECT_EQ(e.description(), "不当なﾀｸﾞが出現しています。");
    }
}

TEST_F(LayoutFaults, NestingAsDeepAsDocumentsMayHaveIsLaidOut)
{
    // Exactly MaxNestingLevel deep still lays out. The innermost block gets that levelNo, the
    // canvas's maxLevel records it, and it sits right of the outermost loop.
    NestedLoops(MaxNestingLevel);
    LayoutRun();
    const BoxRecord& inner = Box(Find("B"));
    EXPECT_EQ(inner.levelNo, MaxNestingLevel);
    EXPECT_EQ(Canvas().header.maxLevel, MaxNestingLevel);
    EXPECT_GT(inner.xy.xw, Box(Canvas().header.firstBox).xy.xw);
}

TEST_F(LayoutFaults, ListWhoseFirstBoxIsHiddenStartsItsColumnsAtItsFirstShownBox)
{
    // The hidden note keeps whatever x an earlier layout left; the list must not take its
    // columns from there.
    ApplicationGlobals.NoteNotShow = true;
    DocumentParse({"&&routine", "&&text", "R", "&&loop", "&&before", "&&text", "L\r\nL", "&&note", "&&text", "N",
                   "&&block", "&&text", "B", "&&end-loop", "&&end-routine"});
    // The stale values are both ends of the 32-bit range and zero. B must land at 1500,325 each
    // time, so nothing in the result may come from N's leftover x.
    for (std::int32_t stale : {2000000000, -2000000000, 0}) {
        SCOPED_TRACE(stale);
        Box(Find("N")).xy.xw = stale;
        LayoutRun();
        EXPECT_EQ(Str(Box(Find("B")).xy), "1500,325") << "centred on the loop's line as without the note";
    }
}

} // namespace
