/*
 * Checks the retained drawing: program colour values converted to and from QColor, text placed by
 * Print and PrintContinued, lines, rectangles, arcs and line styles, clearing with its change
 * report, and rendering of only the exposed area. Each fixture test records calls into a
 * RetainedDrawing whose positions are in twips, then Render paints the records onto a green
 * QImage, at 15 twips to a pixel as the tests' own divisions show. Pixels are then judged by
 * colour: white is the drawing's default back colour, and green marks what Render left unpainted.
 */
#include "platform/graphics/DrawingTarget.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numbers>

using namespace platform::graphics;

namespace {

// Program colours keep red in the low byte and blue in the high byte, so 255 is pure red and 255 *
// 65536 pure blue, as the colour test below checks.
constexpr std::int32_t kRed = 255;
constexpr std::int32_t kBlue = 255 * 65536;

// Draws through a retained drawing and renders it into an image of w x h pixels.
class GraphicsDrawing : public ::testing::Test {
protected:
    // The text measurer is switched by a free function, so each test starts on the real one; the
    // long-line test switches to the fake, and this reset keeps that choice from reaching the
    // tests after it.
    void SetUp() override { platform::textmeasure::UseFakeTextMeasurer(false); }

    // The image is filled green first, so any pixel still green afterwards was not painted by the
    // drawing; a null exposed rectangle, the default, stands for the whole image.
    QImage Render(int w = 100, int h = 100, QRect exposed = {})
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        drawing.Render(painter, exposed.isNull() ? QRect(0, 0, w, h) : exposed);
        return image;
    }

    // A tolerant test for red: pixels blended at a line's edge still count when red is above 200
    // and green and blue are below 80.
    static bool IsRed(const QImage& image, int x, int y)
    {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    }

    // Counts the pixels in area that are not white, both edges included since QRect's right and
    // bottom name the last pixel; green left unpainted would count as well.
    static int CountColoured(const QImage& image, QRect area)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    ++n;
        return n;
    }

    // gtest builds a new fixture object for each test, so each test starts on an empty drawing.
    RetainedDrawing drawing;
};

TEST(GraphicsColor, ProgramColourValuesCrossToQtTheRightWayRound)
{
    struct Row {
        const char* why;
        std::int32_t value;
        QColor color;
    } rows[] = {
        {"red is the low byte", 255, QColor(255, 0, 0)},
        {"green is the middle byte", 256 * 128, QColor(0, 128, 0)},
        {"blue is the high byte", 65536 * 200, QColor(0, 0, 200)},
        {"mixed", 1 + 256 * 2 + 65536 * 3, QColor(1, 2, 3)},
        {"white", 0xFFFFFF, QColor(255, 255, 255)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(ToQColor(row.value), row.color);
        EXPECT_EQ(FromQColor(row.color), row.value);
    }
    // Values below 0 or past 24 bits give an invalid QColor, and an invalid QColor maps back to
    // -1.
    EXPECT_FALSE(ToQColor(-1).isValid());
    EXPECT_FALSE(ToQColor(0x1000000).isValid());
    EXPECT_EQ(FromQColor(QColor()), -1);
}

TEST_F(GraphicsDrawing, PrintHangsTextFromThePositionAndMovesBelowIt)
{
    drawing.SetFontName(QStringLiteral("ＭＳ ゴシック"));
    drawing.SetFontSize(12.0f);
    drawing.SetForeColor(0);
    drawing.SetCurrentX(300);
    drawing.SetCurrentY(600);
    // One line's height in twips; the checks below expect the position to drop by whole multiples
    // of it.
    const double line = drawing.TextHeight(QStringLiteral("X"));
    // The CR LF splits the text into two records, one per line.
    drawing.Print(QStringLiteral("漢字\r\n漢字"));
    EXPECT_EQ(drawing.CurrentX(), 0);
    // Two lines below the start: a line of 240 twips, for example, would put y at 1080.
    EXPECT_EQ(drawing.CurrentY(), 600 + std::lround(2 * line));
    ASSERT_EQ(drawing.Records().size(), 2u);
    // The second line starts back at the first line's x of 300, although the position afterwards
    // is at x 0.
    EXPECT_EQ(drawing.Records()[1].p1, QPoint(300, 600 + std::lround(line)));

    const QImage image = Render();
    // Nothing above the position (Qt would put the baseline there), ink just below it.
    EXPECT_EQ(CountColoured(image, QRect(0, 0, 100, 600 / 15)), 0);
    // Ink must appear in the band that starts at the position's pixel (20, 40) and runs one line
    // down; 30 pixels across covers the first characters.
    EXPECT_GT(CountColoured(image, QRect(300 / 15, 600 / 15, 30, int(line / 15))), 20);
}

TEST_F(GraphicsDrawing, PrintContinuedStaysOnTheLine)
{
    drawing.SetFontSize(10.0f);
    drawing.SetCurrentX(100);
    drawing.SetCurrentY(50);
    // Unlike Print, the position moves right by the rounded text width and y stays where it was.
    drawing.PrintContinued(QStringLiteral("AB"));
    EXPECT_EQ(drawing.CurrentX(), 100 + std::lround(drawing.TextWidth(QStringLiteral("AB"))));
    EXPECT_EQ(drawing.CurrentY(), 50);
}

// A long line is kept in stretches of their own bounds, so that a repaint draws only the ones it
// exposes; each stretch starts where the one before ends, and the line ends where a position
// could no longer hold it.
TEST_F(GraphicsDrawing, ALongLineIsDrawnInStretchesThatFollowEachOther)
{
    platform::textmeasure::UseFakeTextMeasurer(true);  // an ASCII character 100 twips at 10 points
    drawing.SetFontSize(10.0f);
    // A character outside the Basic Multilingual Plane, stored as two UTF-16 code units.
    const QString pair = QString::fromUcs4(U"\U0002000B");
    struct Row {
        const char* why;
        QString line;
        std::int32_t x;
        std::vector<qsizetype> lengths;  // of the stretches drawn
    };
    // Stretches hold at most 256 code units, so 1000 characters give 256, 256, 256 and 232; a pair
    // that would be cut at the 256th unit stays whole and makes the stretch 257. In the last row
    // each character is 100 twips, so two stretches take 51200 twips of the 60000 left before the
    // maximum, and a third of 25600 would pass it and is dropped.
    const Row rows[] = {
        {"a line of one stretch stays one record", QString(200, QLatin1Char('A')), 0, {200}},
        {"a line of a thousand characters", QString(1000, QLatin1Char('A')), 300, {256, 256, 256, 232}},
        {"a character of two code units stays whole", QString(255, QLatin1Char('A')) + pair + QStringLiteral("BC"), 0,
         {257, 2}},
        {"nothing right of the last twip a position holds",
         QString(1000, QLatin1Char('A')), std::numeric_limits<std::int32_t>::max() - 60000, {256, 256}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Clearing empties the records and puts the position back to 0 before each row.
        drawing.Cls();
        drawing.SetCurrentX(row.x);
        drawing.SetCurrentY(450);
        drawing.PrintContinued(row.line);
        ASSERT_EQ(drawing.Records().size(), row.lengths.size());
        std::int64_t x = row.x;
        QString drawn;
        for (std::size_t i = 0; i < row.lengths.size(); ++i) {
            const DrawRecord& r = drawing.Records()[i];
            EXPECT_EQ(r.text.size(), row.lengths[i]) << i;
            // Each stretch starts exactly where the one before ended, at the sum of the rounded
            // widths drawn so far.
            EXPECT_EQ(r.p1, QPoint(int(x), 450)) << i;
            // A record's bounds reach at least to its text's right end, which is what lets a
            // repaint find every stretch it exposes.
            EXPECT_GE(r.bounds.right(), x + std::lround(drawing.TextWidth(r.text)) - 1) << i;
            x += std::lround(drawing.TextWidth(r.text));
            drawn += r.text;
        }
        // The stretches hold the line in order with nothing skipped; in the last row they hold
        // only its start.
        EXPECT_TRUE(row.line.startsWith(drawn));
        // The position ends after the last stretch drawn, not after the whole line when the line
        // was cut.
        EXPECT_EQ(drawing.CurrentX(), x);
    }
}

TEST_F(GraphicsDrawing, LinesAndRectanglesLandOnTheirPixels)
{
    drawing.Line(150, 300, 1350, 300, kRed);  // pixels (10, 20) to (90, 20)
    // A line leaves the position at its end point.
    EXPECT_EQ(drawing.CurrentX(), 1350);
    drawing.Rectangle(300, 600, 1200, 1200, kBlue);  // pixels (20, 40) to (80, 80)
    const QImage image = Render();
    // A pen of one pixel covers row 20 and leaves row 23 untouched.
    EXPECT_TRUE(IsRed(image, 50, 20));
    EXPECT_FALSE(IsRed(image, 50, 23));
    // The outline's left side lies at pixel column 20 and its top at row 40.
    EXPECT_EQ(image.pixelColor(20, 60).blue(), 255);
    EXPECT_EQ(image.pixelColor(50, 40).blue(), 255);
    EXPECT_EQ(image.pixelColor(50, 60), QColor(Qt::white)) << "an outline is not filled";
}

TEST_F(GraphicsDrawing, ALineOfNoLengthDrawsNothingButMovesThePosition)
{
    struct Row {
        const char* why;
        std::int16_t width;
        std::int32_t x;
        std::int32_t y;
    } rows[] = {
        {"on a pixel", 1, 750, 750},
        {"between pixels", 1, 757, 743},
        {"a wide pen", 3, 750, 750},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        drawing.Cls();
        drawing.SetDrawWidth(row.width);
        drawing.Line(row.x, row.y, row.x, row.y, kRed);
        EXPECT_EQ(drawing.CurrentX(), row.x);
        EXPECT_EQ(drawing.CurrentY(), row.y);
        // Not one pixel may differ from white, whether the point lies on a pixel, between pixels
        // or is drawn with a 3-wide pen.
        EXPECT_EQ(CountColoured(Render(), QRect(0, 0, 100, 100)), 0);

        // Nor does such a line painted as a record, as windows paint their line controls.
        DrawRecord line;
        line.kind = DrawRecord::Kind::Line;
        line.p1 = line.p2 = QPoint(row.x, row.y);
        line.color = kRed;
        line.drawWidth = row.width;
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // PaintRecord takes positions in twips, so the painter is scaled to put TwipsPerPixel
        // twips on a pixel.
        painter.scale(1.0 / TwipsPerPixel, 1.0 / TwipsPerPixel);
        PaintRecord(painter, line);
        // The painter is ended before the image's pixels are read, so everything drawn has reached
        // the image.
        painter.end();
        EXPECT_EQ(CountColoured(image, QRect(0, 0, 100, 100)), 0);
    }
}

TEST_F(GraphicsDrawing, BoldTextIsDrawnBoldAndFillsTheWidthItIsMeasuredWith)
{
    // Ink of a text: the darkness summed over the image, and the rightmost column with any.
    struct Ink {
        long amount = 0;
        int right = -1;
    };
    auto inkOf = [&](const QImage& image) {
        Ink ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Darkness is 255 minus the gray level, so white adds 0 and black adds 255; only
                // darkness above 64 moves the rightmost column, which keeps faint edge shading out
                // of it.
                const int dark = 255 - qGray(image.pixel(x, y));
                ink.amount += dark;
                if (dark > 64)
                    ink.right = std::max(ink.right, x);
            }
        return ink;
    };
    const QString text = QStringLiteral("太字の箱テキスト");
    for (const char* name : {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック"}) {
        SCOPED_TRACE(name);
        // Indexed by the bool bold: 0 holds regular, 1 holds bold.
        Ink ink[2];
        for (const bool bold : {false, true}) {
            drawing.Cls();
            drawing.SetFontName(QString::fromUtf8(name));
            drawing.SetFontSize(12.0f);
            drawing.SetFontBold(bold);
            drawing.SetCurrentX(150);
            drawing.SetCurrentY(150);
            drawing.Print(text);
            ink[bold] = inkOf(Render(300, 60));
            // Drawn with the face it is measured with: the ink ends where the measured width does,
            // short of it by no more than the last glyph's side bearing.
            const double measuredRight = (150.0 + drawing.TextWidth(text)) / TwipsPerPixel;
            EXPECT_LE(ink[bold].right, measuredRight + 1.0) << (bold ? "bold" : "regular");
            EXPECT_GE(ink[bold].right, measuredRight - 6.0) << (bold ? "bold" : "regular");
        }
        // For the same face and text, bold must leave at least a quarter more ink than regular.
        EXPECT_GT(double(ink[1].amount), 1.25 * double(ink[0].amount))
            << "regular " << ink[0].amount << ", bold " << ink[1].amount;
    }
}

TEST_F(GraphicsDrawing, DashDotDotLeavesGapsWhereSolidDoesNot)
{
    struct Row {
        const char* why;
        std::int16_t style;
        bool gaps;
    } rows[] = {{"solid", DrawStyle::Solid, false}, {"dash-dot-dot", DrawStyle::DashDotDot, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        drawing.Cls();
        drawing.SetDrawStyle(row.style);
        // From twip 0 to 1500 at y 150: pixel row 10, across all 100 columns.
        drawing.Line(0, 150, 1500, 150, kRed);
        const QImage image = Render();
        int red = 0;
        for (int x = 0; x < 100; ++x)
            red += IsRed(image, x, 10) ? 1 : 0;
        // A solid line turns at least 95 of the 100 pixels red; fewer means gaps, which only
        // dash-dot-dot may show.
        EXPECT_EQ(red < 95, row.gaps) << red << " red pixels";
    }
}

TEST_F(GraphicsDrawing, ArcsRunCounterClockwiseFromStartToEnd)
{
    // Centre (50, 50) pixels, radius 30 pixels; the first quarter is up and to the right on screen.
    drawing.Arc(750, 750, 450, kRed, 0.0, std::numbers::pi / 2);
    const QImage image = Render();
    // 30 times the cosine of 45 degrees is about 21.2, so the quarter's midpoint lies near (71,
    // 29); the three neighbours allow for rounding.
    EXPECT_TRUE(IsRed(image, 50 + 21, 50 - 21) || IsRed(image, 50 + 21, 50 - 22) || IsRed(image, 50 + 22, 50 - 21));
    EXPECT_FALSE(IsRed(image, 50 + 21, 50 + 21)) << "lower right belongs to the other three quarters";
    EXPECT_FALSE(IsRed(image, 50 - 21, 50 - 21));

    drawing.Cls();
    drawing.Circle(750, 750, 450, kRed);
    const QImage full = Render();
    // The full circle reaches the bottom at (50, 80) and the left side at (20, 50), each with a
    // pixel of slack.
    EXPECT_TRUE(IsRed(full, 50, 80) || IsRed(full, 50, 79));
    EXPECT_TRUE(IsRed(full, 20, 50) || IsRed(full, 21, 50));
}

TEST_F(GraphicsDrawing, ClearingForgetsTheDrawingAndReportsEverythingChanged)
{
    std::vector<QRect> changes;
    // The handler receives each changed area in twips, so the first change must hold the line's
    // midpoint (150, 0).
    drawing.SetChangedHandler([&](const QRect& r) { changes.push_back(r); });
    drawing.Line(0, 0, 300, 0, kRed);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].contains(QPoint(150, 0)));
    drawing.SetCurrentX(77);
    drawing.Cls();
    EXPECT_TRUE(drawing.Records().empty());
    EXPECT_EQ(drawing.CurrentX(), 0);
    ASSERT_EQ(changes.size(), 2u);
    // Clearing reports a null rectangle, which stands for the whole drawing, not for an empty
    // area.
    EXPECT_TRUE(changes[1].isNull());
}

TEST_F(GraphicsDrawing, RenderPaintsOnlyTheExposedRectangleInTheBackColour)
{
    drawing.SetBackColor(0);  // black
    drawing.Line(0, 150, 1500, 150, kRed);
    // Only the top-left 50 by 50 pixels are exposed: the red line's row 10 lies inside them, pixel
    // (70, 70) outside.
    const QImage image = Render(100, 100, QRect(0, 0, 50, 50));
    EXPECT_TRUE(IsRed(image, 10, 10));
    EXPECT_EQ(image.pixelColor(40, 40), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(70, 70), QColor(Qt::green)) << "outside the exposed area nothing is painted";
}

TEST_F(GraphicsDrawing, AFarPartOfATallDrawingPaintsItsRecordsInTheOrderDrawn)
{
    // A blue line down the whole drawing, then red lines across it, far apart.
    drawing.Line(750, 0, 750, 9000000, kBlue);
    for (int y : {300000, 4000000})
        drawing.Line(0, y, 1500, y, kRed);
    struct Row {
        const char* why;
        int top;  // pixels
    };
    const Row rows[] = {{"a screen far down", 20000 - 50}, {"far below the largest window", 4000000 / 15 - 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        // Shifting the painter up by top makes drawing rows top to top + 99 land on the image's
        // rows 0 to 99.
        painter.translate(0, -row.top);
        drawing.Render(painter, QRect(0, row.top, 100, 100));
        painter.end();
        // Where the red line crosses the blue one, red wins: records are painted in the order they
        // were drawn, however far down.
        EXPECT_TRUE(IsRed(image, 50, 50)) << "the line drawn later lies over the earlier one";
        EXPECT_TRUE(IsRed(image, 10, 50));
        // Below the crossing the blue line shows again.
        EXPECT_EQ(image.pixelColor(50, 70).blue(), 255);
    }
    drawing.Cls();
    drawing.Line(0, 150, 1500, 150, kRed);
    // This image is not filled first, so white at the checked pixel means the exposed area was
    // painted in the back colour with no old record on it.
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.translate(0, -(20000 - 50));
    drawing.Render(painter, QRect(0, 20000 - 50, 100, 100));
    painter.end();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white)) << "cleared: nothing of the old drawing is left";
}

} // namespace
