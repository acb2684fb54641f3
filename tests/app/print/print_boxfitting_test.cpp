// Wrapping, narrowing, dividing and restoring boxes of the print work copy with the fake
// measurer: at 10 points an ASCII character is 100 twips wide, a full-width one 200, a line 250
// high; four spaces of indent take 400.

#include "print_layout_support.h"

using namespace print_test;

namespace {

class BoxFitting : public PrintLayoutTest {
protected:
    // A chart of one processing box with the text, copied into the work slot; returns the box.
    std::int16_t OneBox(const QString& text)
    {
        JobStart(Routine({"&&block", "&&text", text}), 10206, 13428);
        WorkCopy();
        const std::int16_t box = WorkFind(text.left(2));
        BoxListXPosition(0, box, 1);
        return box;
    }
};

// Traced with 100 twips per character: at width 650 the first line takes six characters (600,
// seven would be 700), and each later piece has 650 - 400 = 250 left after the indent, so two
// characters. At 1000 a run of 600 A's gives ten, then five per piece: 590 / 5 = 118 tabs, 119
// lines.
TEST_F(BoxFitting, LinesWiderThanTheWidthAreWrappedWithTabs)
{
    struct Row {
        const char* why;
        QString text;
        std::int32_t width;
        QString wrapped;
        std::int16_t lineCount;
    };
    const Row rows[] = {
        {"a line that fits stays", "ABCDE", 500, "ABCDE", 1},
        {"an empty text stays empty", "", 100, "", 0},
        {"one wrap, the rest indented by four spaces", "ABCDEFGHIJ", 650, "ABCDEF\tGH\tIJ", 3},
        {"only the lines that are too wide", "AB\r\nABCDEFGHIJ", 650, "AB\r\nABCDEF\tGH\tIJ", 4},
        {"a single long word is cut where the width ends", "ABCDEFGHIJKLMNOPQRST", 1000,
         "ABCDEFGHIJ\tKLMNO\tPQRST", 3},
        {"where the indent leaves no room each piece keeps one character", "あいうえお", 500,
         "あい\tう\tえ\tお", 4},
        {"a width below one character counts as one character", "ABC", 50, "A\tB\tC", 3},
        {"a long line: ten characters, then five after each indent", QString(600, QLatin1Char('A')), 1000,
         QString(10, QLatin1Char('A')) + QString("\tAAAAA").repeated(118), 119},
    };
    // The font is selected once, before the loop, so every row is measured alike and the table's
    // widths can assume 100 twips per ASCII character.
    FontSelect(0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        InternalCode text = TextInfoMake(row.text);
        TextWrapToWidth(text, row.width);
        EXPECT_EQ(text.text, row.wrapped);
        EXPECT_EQ(text.lineCount, row.lineCount);
        // An empty text has no lines, so neither the height nor the round trip is checked for it.
        if (!row.text.isEmpty()) {
            // The height is 250 per line. For example, three pieces give 750.
            EXPECT_EQ(text.size.yh, 250 * row.lineCount) << "each piece measures as a line of its own";
            // TextLineCount has to undo the wrap, so the wrap may only insert tab characters and
            // never drop or move text.
            TextLineCount(text);
            EXPECT_EQ(text.text, row.text) << "removing the tabs gives the text back";
        }
    }
}

// 3000 less a third leaves 2000, which is exactly twenty characters. With the 200 of frame, 2200
// is therefore the smallest width that is accepted.
TEST_F(BoxFitting, ABoxIsNarrowedDownToTwoThirdsOrTwentyCharacters)
{
    // 30 characters: 3000 wide, at most down to 2000; the block's frame takes 200.
    const std::int16_t wide = OneBox(QString(30, QLatin1Char('W')));
    EXPECT_FALSE(BoxShrinkWidth(wide, 2200, false)) << "want exactly the narrowest texts plus the frame";
    // The narrowed text is cut once at twenty characters, and the other ten follow the tab.
    EXPECT_EQ(WorkBox(wide).text.text, QString(20, QLatin1Char('W')) + QLatin1Char('\t') + QString(10, QLatin1Char('W')));
    EXPECT_FALSE(BoxShrinkWidth(wide, -1, false)) << "re-measuring takes the wrap back";
    EXPECT_EQ(WorkBox(wide).text.text, QString(30, QLatin1Char('W')));
    // 2199 less the 200 of frame leaves 1999, one twip under the 2000 floor. BoxShrinkWidth
    // reports true for a refusal and false for success.
    EXPECT_TRUE(BoxShrinkWidth(wide, 2199, false)) << "one twip less has no room";
    EXPECT_FALSE(BoxShrinkWidth(wide, 2199, true)) << "unless forced";

    const std::int16_t narrow = OneBox(QString(15, QLatin1Char('N')));
    // 15 characters measure 1500, already below twenty characters, so the box is refused even when
    // forced and its text stays unwrapped.
    EXPECT_TRUE(BoxShrinkWidth(narrow, 1000, true)) << "a text below twenty characters has nothing to give";
    EXPECT_EQ(WorkBox(narrow).text.text, QString(15, QLatin1Char('N')));
}

// Traced: a fit of 2000 leaves 2000 - 250 = 1750 for text, which is seven lines of 250. A fit of
// 1999 leaves 1749, so six lines. A fit of 300 leaves 50, not one line, so the divide is refused
// and the text is kept whole.
TEST_F(BoxFitting, ATallBoxKeepsTheLinesThatFit)
{
    // A processing box is its text plus 250 of inner margins; 7 lines of text take 1750.
    struct Row {
        const char* why;
        QString text;
        std::int32_t fit;
        bool refused;
        QString kept;
        QString continued;  // empty: no continuation box
    };
    // Four CR LF pairs put four empty lines in front of whatever follows. Before "L5" that makes
    // five lines, which need 1250 of text against the 1000 left at a fit of 1250.
    const QString empty5 = QStringLiteral("\r\n\r\n\r\n\r\n");
    const Row rows[] = {
        {"seven of twelve lines fit", Lines(1, 12), 2000, false, Lines(1, 7), Lines(8, 12)},
        {"one twip less keeps six", Lines(1, 12), 1999, false, Lines(1, 6), Lines(7, 12)},
        {"all lines fit: nothing is divided", Lines(1, 12), 5000, false, Lines(1, 12), {}},
        {"not even one line fits", Lines(1, 12), 300, true, Lines(1, 12), {}},
        {"empty lines at the cut are dropped from the continuation",
         Lines(1, 7) + QStringLiteral("\r\n\r\n") + Lines(9, 12), 2000, false, Lines(1, 7), Lines(9, 12)},
        {"only empty lines below the cut: they are dropped and nothing continues", Lines(1, 7) + empty5 + QStringLiteral("\r\n"),
         2000, false, Lines(1, 7), {}},
        {"leading empty lines: everything fits once they are dropped", empty5 + QStringLiteral("L5"), 1250, false,
         empty5 + QStringLiteral("L5"), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row gets a fresh job, so no continuation from an earlier row is left in the work
        // copy.
        const std::int16_t box = OneBox(QStringLiteral("X"));
        WorkBox(box).text = TextInfoMake(row.text);
        // The box is positioned again because its text was just replaced, so the divide works from
        // the new text's measures.
        BoxListXPosition(0, box, 1);
        // Distinct colour, font and flag values let the checks below see that the continuation
        // copies them from the box.
        WorkBox(box).colorCode = 255;
        WorkBox(box).fontCode = 0;
        WorkBox(box).flags |= BoxFlag::LowerPage;
        // The old successor and the slot count are kept to prove that nothing is inserted when no
        // continuation is made.
        const std::int16_t after = WorkBox(box).after;
        const std::size_t slotCount = B[0].BoxList.size();

        EXPECT_EQ(BoxTextDivide(box, row.fit), row.refused);
        EXPECT_EQ(WorkBox(box).text.text, row.kept);
        if (row.continued.isEmpty()) {
            EXPECT_FALSE(WorkBox(box).flags & BoxFlag::PageMark2) << "no mark without its continuation";
            EXPECT_EQ(WorkBox(box).after, after);
            EXPECT_EQ(B[0].BoxList.size(), slotCount);
            continue;
        }
        EXPECT_TRUE(WorkBox(box).flags & BoxFlag::PageMark2);
        // The continuation is linked between the box and its old successor.
        const std::int16_t c = WorkBox(box).after;
        ASSERT_GE(c, 1);
        EXPECT_EQ(WorkBox(c).text.text, row.continued);
        EXPECT_EQ(WorkBox(c).tagType, TagId::Block);
        EXPECT_EQ(WorkBox(c).after, after);
        EXPECT_EQ(WorkBox(c).colorCode, 255);
        // PageMark2 is masked out on both sides, because only the box that was cut gets it.
        EXPECT_EQ(WorkBox(c).flags & ~BoxFlag::PageMark2, WorkBox(box).flags & ~BoxFlag::PageMark2)
            << "the continuation has the flags the box had before";
        EXPECT_FALSE(WorkBox(c).flags & BoxFlag::PageMark2);
    }
}

TEST_F(BoxFitting, RestoringGivesTheUndividedBoxBack)
{
    const std::int16_t box = OneBox(Lines(1, 12));
    const std::int16_t after = WorkBox(box).after;
    // PageMark1 is set as well, so the restore is checked to clear both marks.
    WorkBox(box).flags |= BoxFlag::PageMark1;
    ASSERT_FALSE(BoxTextDivide(box, 2000));
    const std::int16_t c = WorkBox(box).after;
    // 750 less 250 leaves room for two lines (L8 and L9), so L10 to L12 go into a second
    // continuation.
    ASSERT_FALSE(BoxTextDivide(c, 750)) << "the continuation is divided again";
    const std::int16_t c2 = WorkBox(c).after;
    // A second continuation really exists, so the restore has to walk a chain of two.
    ASSERT_NE(c2, after);

    BoxDivideRestore(box, -1);
    EXPECT_EQ(WorkBox(box).text.text, Lines(1, 12));
    EXPECT_EQ(WorkBox(box).text2.text, QStringLiteral("\r\n\r\n")) << "one CR LF per joined box";
    EXPECT_EQ(WorkBox(box).after, after);
    EXPECT_FALSE(WorkBox(box).flags & (BoxFlag::PageMark1 | BoxFlag::PageMark2));
    // A garbage value of 0 or more marks a freed slot. A live box keeps a negative value, as
    // checked in the next test.
    EXPECT_GE(WorkBox(c).garbage, 0) << "the continuations are freed";
    EXPECT_GE(WorkBox(c2).garbage, 0);
}

TEST_F(BoxFitting, RestoringStopsAtABoxOfAnotherKind)
{
    JobStart(Routine({"&&block", "&&text", Lines(1, 12), "&&note", "&&text", "N"}), 10206, 13428);
    WorkCopy();
    const std::int16_t box = WorkFind(QStringLiteral("L1"));
    const std::int16_t note = WorkFind(QStringLiteral("N"));
    WorkBox(box).flags |= BoxFlag::PageMark2;  // a mark left without its continuation
    BoxDivideRestore(box, -1);
    EXPECT_EQ(WorkBox(box).text.text, Lines(1, 12));
    // The restore stops before the note, so the note is still the box's successor.
    EXPECT_EQ(WorkBox(box).after, note);
    EXPECT_LT(WorkBox(note).garbage, 0) << "the following box of another kind stays";
}

} // namespace
