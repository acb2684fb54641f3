// The canvas window driven offscreen: control arrays, drawing in twips, retained drawing and
// the paint deferral, hit testing and the selection frames.
#include "support/Workspace.h"
#include "app/canvas/CanvasForm.h"

#include "app/core/ApplicationGlobals.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/textmeasure/TextMeasure.h"
#include "support/RaisedError.h"

#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vellumora;

namespace {

// Colors pack red + 256 × green + 65536 × blue, so 0x0000FF is pure red and 0xFFFFFF is white.
constexpr std::int32_t Red = 0x0000FF; // red + 256 x green + 65536 x blue
constexpr std::int32_t White = 0xFFFFFF;

class CanvasFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals and B are reset for every test. The refresh timer is stopped because, while it
        // runs, forced releases are held off, as PaintsAreDeferredWhileSuspendedHeldOffOrKept
        // shows.
        ApplicationGlobals = ApplicationGlobalsRecord::Default;
        B.clear();
        form.timRefresh->stop();
        form.resize(200, 100);
        form.SetBackColor(White);
        // The painter is static on CanvasForm. It counts each chart paint before running the
        // test's draw, so a draw that raises is still counted. TearDown clears it again.
        CanvasForm::SetCanvasPainter([this](std::int16_t) {
            ++paints;
            if (draw)
                draw(form);
        });
    }
    void TearDown() override { CanvasForm::SetCanvasPainter({}); }

    // Grabs the whole form on each call, so every read repaints the window from what it has kept.
    QColor pixel(int x, int y) { return form.grab().toImage().pixelColor(x, y); }

    CanvasForm form;
    int paints = 0;
    std::function<void(CanvasForm&)> draw;
};

TEST_F(CanvasFormTest, ControlArraysLoadAndUnloadWithErrorsForMisuse)
{
    // Element 0 is changed first so the load below can show that a new element copies it.
    form.lblBox[0].Width = 300;
    form.lblBox[0].Visible = true;
    form.lblBox.Load(3);
    EXPECT_TRUE(form.lblBox.IsLoaded(3));
    EXPECT_FALSE(form.lblBox.IsLoaded(2));
    EXPECT_EQ(form.lblBox[3].Width, 300) << "a loaded element copies element 0";
    EXPECT_FALSE(form.lblBox[3].Visible) << "but starts hidden";

    struct Row {
        const char* why;
        std::function<void()> call;
        std::int32_t number;
    };
    // Each misuse raises the error number in its row; element 0 can be neither loaded nor
    // unloaded.
    const Row rows[] = {
        {"loading a loaded element", [&] { form.lblBox.Load(3); }, CanvasControlError::AlreadyLoaded},
        {"loading element 0", [&] { form.linBoxLeft.Load(0); }, CanvasControlError::AlreadyLoaded},
        {"loading below 0", [&] { form.lblLine.Load(-1); }, CanvasControlError::ElementMissing},
        {"unloading an absent element", [&] { form.lblBox.Unload(2); }, CanvasControlError::ElementMissing},
        {"unloading beyond the array", [&] { form.linSubUpper.Unload(40); }, CanvasControlError::ElementMissing},
        {"unloading element 0", [&] { form.lblSubLine1.Unload(0); }, CanvasControlError::DesignElement},
        {"reading an absent element", [&] { (void)form.lblBox[2].Left; }, CanvasControlError::ElementMissing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_RAISES(row.call(), row.number);
    }

    form.lblBox.Unload(3);
    EXPECT_FALSE(form.lblBox.IsLoaded(3));
    // With element 3 unloaded, the highest loaded element is the design element 0.
    EXPECT_EQ(form.lblBox.UBound(), 0);
    form.lblBox.Load(3);
    EXPECT_TRUE(form.lblBox.IsLoaded(3)) << "an unloaded element loads again";
}

TEST_F(CanvasFormTest, TwipsDrawnByThePainterShowAtTheirPixels)
{
    // Coordinates are twips at 15 per pixel: 1650/15 = 110, 2250/15 = 150, 750/15 = 50.
    draw = [](CanvasForm& f) {
        f.Line(150, 300, 1500, 300, Red);     // pixels (10, 20) to (100, 20)
        f.Rectangle(1650, 150, 2250, 750, 0); // pixels (110, 10) to (150, 50)
    };
    // A forced release paints once, through the painter set in SetUp.
    form.PaintEventRelease(true);
    EXPECT_EQ(paints, 1);
    const QImage image = form.grab().toImage();
    EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50, 25), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(110, 30), QColor(Qt::black)) << "left edge of the rectangle";
    EXPECT_EQ(image.pixelColor(130, 30), QColor(Qt::white)) << "an outline is not filled";
}

TEST_F(CanvasFormTest, LabelsLetThePaintingShowThroughAndLinesDrawOverIt)
{
    draw = [](CanvasForm& f) { f.Line(0, 300, 3000, 300, Red); };
    form.PaintEventRelease(true);

    form.lblBox.Load(1);
    CanvasLabel& label = form.lblBox[1];
    label.Left = 300, label.Top = 150, label.Width = 900, label.Height = 450; // pixels 20..80 x 10..40
    label.BackColor = label.ForeColor = White;
    label.Visible = true;
    // The label is white on white, yet row 20 still shows the red line, because a label without a
    // border is drawn over the painting without its background.
    EXPECT_EQ(pixel(50, 20), QColor(Qt::red)) << "a label without a border hides nothing";

    form.lblBox[1].BorderStyle = 1;
    EXPECT_EQ(pixel(20, 30), QColor(Qt::black)) << "a single border is drawn";
    EXPECT_EQ(pixel(50, 20), QColor(Qt::red));

    form.linBoxLeft.Load(1);
    CanvasLine& line = form.linBoxLeft[1];
    // 1500 twips / 15 = pixel column 100, running down from pixel row 0 to row 80.
    line.X1 = line.X2 = 1500, line.Y1 = 0, line.Y2 = 1200; // pixel column 100
    line.Visible = true;
    EXPECT_EQ(pixel(100, 60), QColor(Qt::red)) << "the selection lines are red";
    form.linBoxLeft[1].Visible = false;
    EXPECT_EQ(pixel(100, 60), QColor(Qt::white));
}

TEST_F(CanvasFormTest, ExposingKeepsTheDrawingWithoutPaintingTheChartAgain)
{
    draw = [](CanvasForm& f) { f.Line(0, 300, 3000, 300, Red); };
    form.PaintEventRelease(true);
    ASSERT_EQ(paints, 1);

    // Grabbing part of the window exposes it; the kept picture answers, and the chart painter is
    // not called.
    EXPECT_EQ(form.grab(QRect(0, 0, 40, 40)).toImage().pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(paints, 1) << "an exposed area is repainted from what was kept";

    // Cls drops the kept picture. The next expose calls the painter again (paints 2), so the red
    // line comes back.
    form.Cls();
    EXPECT_EQ(pixel(10, 20), QColor(Qt::red));
    EXPECT_EQ(paints, 2) << "a cleared window asks for the chart when exposed";

    // With AutoRedraw on, Cls leaves a white window and raises no chart paint.
    form.SetAutoRedraw(true);
    form.Cls();
    EXPECT_EQ(pixel(10, 20), QColor(Qt::white));
    EXPECT_EQ(paints, 2) << "a window that keeps its drawing raises no chart paint";
}

TEST_F(CanvasFormTest, PaintsAreDeferredWhileSuspendedHeldOffOrKept)
{
    // Canvas index 1 must exist in B, because the release checks and resets B[1].header.busyCount.
    B.resize(2);
    form.SetCanvasIndex(1);

    ApplicationGlobals.PaintSuspended = true;
    form.PaintEventRelease(true);
    EXPECT_EQ(paints, 0);
    EXPECT_TRUE(form.PaintPending()) << "a paint during a command is only recorded";

    ApplicationGlobals.PaintSuspended = false;
    form.PaintEventRelease(false);
    EXPECT_EQ(paints, 1) << "the recorded paint is carried out on release";
    EXPECT_FALSE(form.PaintPending());

    form.PaintEventRelease(false);
    EXPECT_EQ(paints, 1) << "nothing pending, nothing forced: no paint";

    // A restarted refresh timer holds off even a forced release, without recording it. The timer
    // handler then stops the timer.
    form.RefreshTimerRestart();
    form.PaintEventRelease(true);
    EXPECT_EQ(paints, 1) << "held off after a click";
    EXPECT_FALSE(form.PaintPending()) << "and not even recorded";
    form.timRefresh_Timer();
    EXPECT_FALSE(form.timRefresh->isActive());

    // With AutoRedraw on, even an unforced release paints in full, turns AutoRedraw off and leaves
    // the canvas's busy count at 0.
    form.SetAutoRedraw(true);
    form.PaintEventRelease(false);
    EXPECT_EQ(paints, 2) << "a window that kept its drawing repaints in full on release";
    EXPECT_FALSE(form.AutoRedraw());
    EXPECT_EQ(B[1].header.busyCount, 0);
}

TEST_F(CanvasFormTest, AFailedPaintReachesTheCallerAndLeavesTheCanvasNotBusy)
{
    B.resize(2);
    form.SetCanvasIndex(1);
    // The raised error passes through PaintEventRelease to the caller, yet the busy count and
    // Painting() are back to 0. Otherwise the next release would not paint, and paints would stay
    // at 1.
    draw = [](CanvasForm&) { platform::vbrt::Raise(QStringLiteral("BoxListDraw"), QStringLiteral("broken")); };
    EXPECT_RAISES(form.PaintEventRelease(true), platform::vbrt::ErrorNumber::Application);
    EXPECT_EQ(B[1].header.busyCount, 0);
    EXPECT_EQ(form.Painting(), 0);

    draw = nullptr;
    form.PaintEventRelease(true);
    EXPECT_EQ(paints, 2) << "the next release paints again";
}

TEST_F(CanvasFormTest, MinimisingKeepsThePictureAndRestoringRepaintsTheWholeCanvas)
{
    testsupport::Workspace main;
    main.show();
    B.resize(2);
    // SetWidth and SetHeight are given before Show. 3000 and 1500 twips make a 200 × 100 pixel
    // frame in the workspace, and 4500 later makes it 300 wide.
    auto* window = new CanvasForm; // owned by the workspace
    window->timRefresh->stop();
    window->SetCanvasIndex(1);
    B[1].form = window;
    window->SetWidth(3000);
    window->SetHeight(1500);
    window->Show();
    ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(window->parentWidget())) << "shown in the workspace";
    EXPECT_EQ(window->size(), QSize(200, 100)) << "the workspace frame keeps the size given before";
    window->SetWidth(4500);
    EXPECT_EQ(window->size(), QSize(300, 100)) << "and follows later sizes";
    window->PaintEventRelease(true);
    const int before = paints;

    // State 1 is stored in the canvas header and turns AutoRedraw on while minimised. State 0
    // turns it off and calls the painter once more for the whole canvas.
    window->SetWindowState(1);
    EXPECT_EQ(window->WindowState(), 1);
    EXPECT_EQ(B[1].header.windowState, 1);
    EXPECT_TRUE(window->AutoRedraw());

    window->SetWindowState(0);
    EXPECT_EQ(B[1].header.windowState, 0);
    EXPECT_FALSE(window->AutoRedraw());
    EXPECT_EQ(paints, before + 1) << "restoring repaints the whole canvas";
}

TEST_F(CanvasFormTest, SizesAreTwipsAndCutAtTheLargestWindow)
{
    form.SetWidth(3000);
    // 1501 twips give 100 whole pixels (1501/15 ≈ 100.07), which read back as 1500 twips. 600000
    // is cut to MaximumPixels pixels, read back × 15.
    form.SetHeight(1501);
    EXPECT_EQ(form.size(), QSize(200, 100));
    EXPECT_EQ(form.Width(), 3000);
    EXPECT_EQ(form.Height(), 1500) << "whole pixels";
    form.SetWidth(600000);
    EXPECT_LT(form.Width(), 600000) << "read back smaller than asked";
    EXPECT_EQ(form.Width(), CanvasForm::MaximumPixels * 15);
}

TEST_F(CanvasFormTest, HitTestFindsTheTopmostVisibleEnabledLabel)
{
    auto place = [&](CanvasLabelArray& labels, std::int16_t n, std::int32_t left, std::int32_t top) {
        labels.Load(n);
        CanvasLabel& label = labels[n];
        label.Left = left, label.Top = top, label.Width = 600, label.Height = 300;
        label.Visible = true;
    };
    place(form.lblBox, 1, 0, 0);
    place(form.lblLine, 2, 300, 150); // loaded later: lies on top where they overlap
    place(form.lblSubLine2, 4, 2000, 2000);
    form.lblSubLine2[4].Enabled = false;

    struct Row {
        const char* why;
        std::int32_t x, y;
        CanvasHit hit;
    };
    // Each label covers 600 × 300 twips from its corner. The left edge counts and the right edge
    // does not: label 1 spans x 0 to 599. A hit is {array, element}: the rows show 1 for lblBox
    // and 2 for lblLine, and {0, -1} means no label was hit.
    const Row rows[] = {
        {"inside the box label only", 100, 100, {1, 1}},
        {"where both overlap", 400, 200, {2, 2}},
        {"the right edge lies outside", 600, 100, {0, -1}},
        {"bare canvas", 5000, 5000, {0, -1}},
        {"disabled label", 2100, 2100, {0, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(form.HitTest(row.x, row.y), row.hit);
    }
    form.lblBox.ZOrder(1);
    EXPECT_EQ(form.HitTest(400, 200), (CanvasHit{1, 1})) << "brought to the front";
    form.lblBox[1].Visible = false;
    EXPECT_EQ(form.HitTest(100, 100), (CanvasHit{0, -1}));
}

TEST_F(CanvasFormTest, HitTestFindsLabelsAcrossALargeCanvasAndWhereverTheyMove)
{
    // Box labels 1 to 2000 on a grid far larger than a screen, 3000 twips apart.
    constexpr int Columns = 40;
    // Label n sits at column (n - 1) % 40 and row (n - 1) / 40, 3000 twips apart. For n = 1041
    // that is (0, 78000). Adding (1999, 999) reaches the last twip inside its 2000 × 1000 label,
    // while +2500 lands in the 1000-twip gap to the next label.
    const auto at = [](int n) { return QPoint((n - 1) % Columns * 3000, (n - 1) / Columns * 3000); };
    for (int n = 1; n <= 2000; ++n) {
        const auto i = static_cast<std::int16_t>(n);
        form.lblBox.Load(i);
        CanvasLabel& label = form.lblBox[i];
        label.Left = at(n).x(), label.Top = at(n).y(), label.Width = 2000, label.Height = 1000;
        label.Visible = true;
    }
    struct Row {
        const char* why;
        QPoint point;
        CanvasHit hit;
    };
    const Row rows[] = {
        {"the first label", at(1) + QPoint(10, 10), {1, 1}},
        {"a label in the middle", at(1041) + QPoint(1999, 999), {1, 1041}},
        {"the last label", at(2000) + QPoint(500, 500), {1, 2000}},
        {"between two labels", at(1041) + QPoint(2500, 500), {0, -1}},
        {"beyond every label", QPoint(500000, 500000), {0, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(form.HitTest(row.point.x(), row.point.y()), row.hit);
    }

    // Only Left changes, with no reload, yet the hit test finds label 7 at its new place and
    // nowhere else.
    form.lblBox[7].Left = 400000;
    EXPECT_EQ(form.HitTest(400010, at(7).y() + 10), (CanvasHit{1, 7})) << "found where it went";
    EXPECT_EQ(form.HitTest(at(7).x() + 10, at(7).y() + 10), (CanvasHit{0, -1})) << "and no longer where it was";
    form.lblBox.Unload(8);
    EXPECT_EQ(form.HitTest(at(8).x() + 10, at(8).y() + 10), (CanvasHit{0, -1})) << "unloaded";
    form.lblLine.Load(1);
    CanvasLabel& line = form.lblLine[1];
    line.Left = at(9).x(), line.Top = at(9).y(), line.Width = 100, line.Height = 100, line.Visible = true;
    EXPECT_EQ(form.HitTest(at(9).x() + 10, at(9).y() + 10), (CanvasHit{2, 1})) << "loaded later, on top";
}

TEST_F(CanvasFormTest, PartsLockFramesTogglesAndClears)
{
    for (std::int16_t n : {1, 2}) {
        form.lblBox.Load(n);
        form.lblLine.Load(n);
        for (CanvasLineArray* lines : {&form.linBoxLeft, &form.linBoxRight, &form.linBoxUpper, &form.linBoxLower})
            lines->Load(n);
        CanvasLabel& label = form.lblBox[n];
        label.Left = 100 * n, label.Top = 200, label.Width = 500, label.Height = 400;
    }
    form.lblSubLine2[0].Left = 10;

    // Selects box part 1. Its frame lines sit 30 twips outside the label: left 100 - 30 = 70, top
    // 200 - 30 = 170, bottom 200 + 400 + 30 = 630.
    form.PartsLock(1, 1);
    EXPECT_EQ(form.LockPartsKind, 1);
    const CanvasLine& left = std::as_const(form.linBoxLeft)[1];
    EXPECT_TRUE(left.Visible);
    EXPECT_EQ((std::array{left.X1, left.Y1, left.X2, left.Y2}), (std::array{70, 170, 70, 630}))
        << "the frame lies 30 twips outside the label";
    EXPECT_EQ(std::as_const(form.linBoxLower)[1].Y1, 630);

    form.PartsLock(1, 1);
    EXPECT_TRUE(std::as_const(form.linBoxLeft)[1].Visible) << "a plain click on the selected part keeps it";
    EXPECT_EQ(form.LockPartsList().size(), 1u);

    form.PartsLock(1, 2, 1);
    EXPECT_EQ(form.LockPartsList().size(), 2u) << "Shift adds a part of the same family";

    // Family 4, element 0, hides both box frames and shows sub frame 0.
    form.PartsLock(4, 0, 1);
    EXPECT_FALSE(std::as_const(form.linBoxLeft)[1].Visible) << "another family replaces the selection";
    EXPECT_FALSE(std::as_const(form.linBoxLeft)[2].Visible);
    EXPECT_TRUE(std::as_const(form.linSubLeft)[0].Visible) << "sub frame 0 stands for the line above the top chain";
    EXPECT_EQ(form.LockPartsKind, 4);

    // With no arguments, the selection is emptied, the kind goes back to 0 and every frame is
    // hidden.
    form.PartsLock();
    EXPECT_TRUE(form.LockPartsList().empty());
    EXPECT_EQ(form.LockPartsKind, 0);
    EXPECT_FALSE(std::as_const(form.linSubLeft)[0].Visible);
}

TEST_F(CanvasFormTest, TheRichTextBoxStartsParkedAndFormatsItsSelection)
{
    platform::richtext::RichTextBox& rtx = form.rtxBox;
    EXPECT_EQ((std::array{rtx.Left(), rtx.Top(), rtx.Width(), rtx.Height()}), (std::array{0, 0, 30, 30}));
    EXPECT_FALSE(rtx.Visible());
    EXPECT_FALSE(rtx.Enabled());
    EXPECT_TRUE(rtx.Locked());

    // The text box also takes twips: (1500, 750, 3000, 600) / 15 gives pixels (100, 50, 200, 40).
    rtx.Move(1500, 750, 3000, 600);
    EXPECT_EQ(rtx.widget()->geometry(), QRect(100, 50, 200, 40));
    rtx.SetText(QStringLiteral("検索する文字列"));
    rtx.SetSelStart(2);
    rtx.SetSelLength(2);
    // Under this packing, 0xFF0000 is blue; characters 2 and 3 become blue and bold.
    rtx.SetSelColor(0xFF0000);
    rtx.SetSelBold(true);
    rtx.SetSelStart(0);
    EXPECT_EQ(rtx.SelLength(), 0) << "setting the start collapses the selection";

    struct Row {
        const char* why;
        std::int32_t start;
        std::int32_t color;
        bool bold;
    };
    // Each row selects one character and reads its format: 1 lies before the formatted pair, 3
    // inside it, 4 after it.
    const Row rows[] = {{"before the match", 1, 0, false}, {"in the match", 3, 0xFF0000, true}, {"after it", 4, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        rtx.SetSelStart(row.start);
        rtx.SetSelLength(1);
        EXPECT_EQ(rtx.SelColor(), row.color);
        EXPECT_EQ(rtx.SelBold(), row.bold);
    }
    rtx.SetSelStart(100);
    // The text has 7 characters, so a start of 100 is cut to 7.
    EXPECT_EQ(rtx.SelStart(), 7) << "a start beyond the text is cut to its end";
}

} // namespace

TEST_F(CanvasFormTest, TheRichTextBoxCountsALineBreakAsCarriageReturnAndLineFeed)
{
    platform::richtext::RichTextBox& rtx = form.rtxBox;
    rtx.SetText(QStringLiteral("ab\r\ncd\r\nef"));
    EXPECT_EQ(rtx.Text(), QStringLiteral("ab\r\ncd\r\nef"));

    struct Row {
        const char* why;
        std::int32_t start;
        std::int32_t length;
        QString selected;
    };
    // Each line break counts as two positions, \r and \n. "ab\r\n" fills 0 to 3, so 4 is c and 9
    // is f. Start 5 with length 4 covers d, \r, \n and e.
    const Row rows[] = {
        {"first line", 1, 1, "b"},
        {"second line", 4, 2, "cd"},
        {"third line", 9, 1, "f"},
        {"across a line break", 5, 4, QStringLiteral("d\r\ne")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        rtx.SetSelStart(row.start);
        rtx.SetSelLength(row.length);
        EXPECT_EQ(rtx.SelText(), row.selected);
        EXPECT_EQ(rtx.SelStart(), row.start);
        EXPECT_EQ(rtx.SelLength(), row.length);
    }
}

// The text is drawn in stretches of a line, each in its characters' format where the text before
// it ends: a match far along a long line is blue where it stands and nowhere else.
TEST_F(CanvasFormTest, TheRichTextBoxDrawsAMatchFarAlongALongLineWhereItStands)
{
    platform::richtext::RichTextBox& rtx = form.rtxBox;
    const QString before = QString(600, QChar(u'あ'));
    const QString match = QStringLiteral("検索");
    // The box is 20,000,000 twips wide, so the 612 characters stay on one line and the match lies
    // far along it.
    rtx.Move(0, 0, 20000000, 600);
    rtx.SetVisible(true);
    // All the formatting is applied between BeginUpdate and EndUpdate, and the selection is
    // collapsed before drawing.
    rtx.BeginUpdate();
    rtx.SetText(before + match + QString(10, QChar(u'あ')));
    rtx.SetSelStart(0);
    rtx.SetSelLength(rtx.Text().size());
    rtx.SetSelFontName(QStringLiteral("ＭＳ ゴシック"));
    rtx.SetSelFontSize(9);
    rtx.SetSelStart(static_cast<std::int32_t>(before.size()));
    rtx.SetSelLength(static_cast<std::int32_t>(match.size()));
    rtx.SetSelColor(0xFF0000);
    rtx.SetSelBold(true);
    rtx.SetSelStart(0);
    rtx.EndUpdate();

    platform::textmeasure::FontSpec font{QStringLiteral("ＭＳ ゴシック"), 9};
    // Expected left edge of the match in twips: an offset of 60 twips (4 pixels) plus the measured
    // width of the 600 characters in the same font. The right edge adds the match's width in bold.
    const double left = 4 * 15 + platform::textmeasure::MeasureTextWidth(font, before);
    font.bold = true;
    const double right = left + platform::textmeasure::MeasureTextWidth(font, match);
    // The pixels around the match, a few before it and after it.
    const int from = static_cast<int>(left / 15) - 20;
    const QImage seen = rtx.widget()->grab(QRect(from, 0, static_cast<int>((right - left) / 15) + 40, 40)).toImage();
    int first = -1;
    int last = -1;
    for (int x = 0; x < seen.width(); ++x)
        for (int y = 0; y < seen.height(); ++y) {
            const QColor c = seen.pixelColor(x, y);
            // Keeps strongly blue pixels with little red or green, recording the leftmost and
            // rightmost such column in widget pixels.
            if (c.blue() > 128 && c.red() < 100 && c.green() < 100) {
                first = first < 0 ? from + x : first;
                last = from + x;
            }
        }
    ASSERT_GE(first, 0) << "the match is drawn in blue";
    // The blue must start no more than 1 pixel before the measured left edge and end no more than
    // 2 pixels after the right edge.
    EXPECT_GE(first, static_cast<int>(left / 15) - 1);
    EXPECT_LE(last, static_cast<int>(right / 15) + 2);
}
