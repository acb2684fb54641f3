// Redrawing canvases (layout and arrangement, minimised and hidden windows), the display order,
// showing and hiding, captions, the default font of a new canvas, and every sample document.
#include "support/Workspace.h"
#include "canvas_windows.h"

#include "app/canvas/CanvasForm.h"
#include "app/canvas/PageSetting.h"
#include "app/diagram/FontAndColor.h"
#include "app/core/Processing.h"
#include "platform/vbrt/Value.h"
#include "support/SampleDocuments.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <optional>
#include <vector>

namespace paddraw_test {
namespace {

using Numbers = std::vector<std::int16_t>;

// Fixture over PadDrawTest whose helpers open a generated document and read back the state of each
// canvas window by canvas slot.
class PadDrawRedrawTest : public PadDrawTest {
protected:
    // A document of n routine canvases "C1", "C2", ...
    void openCanvases(int n)
    {
        QStringList body;
        // Canvas i is a routine named "C<i>" with one block reading "block <i>", so "C1" has
        // "block 1", which later tests look for by text.
        for (int i = 1; i <= n; ++i)
            body << RoutineLines(QStringLiteral("C%1").arg(i), QStringLiteral("block %1").arg(i));
        // The lines are written to canvases.txt and opened, so the slots of B are filled from a
        // real document.
        open(document(QStringLiteral("canvases.txt"), DocumentLines(body)));
    }
    // Returns the window of canvas c by reference; the tests call it only for canvases opened
    // before.
    static CanvasForm& Form(std::int16_t c) { return *CanvasWindowOf(Canvas(c)); }
    // Whether the canvas window was arranged: its first box has its hit area.
    static bool Arranged(std::int16_t c)
    {
        // Arranging gives a canvas's boxes their hit labels, so the label of the canvas's first
        // box shows whether that step ran.
        const CanvasLabelArray& labels = Form(c).lblBox;
        const std::int16_t first = Canvas(c).header.firstBox;
        // IsLoaded is checked first, so a label that was never loaded counts as not arranged and
        // is not indexed.
        return labels.IsLoaded(first) && labels[first].Visible;
    }
};

TEST_F(PadDrawRedrawTest, TheDisplayOrderListsEveryOpenCanvasOnceByItsNumber)
{
    // One table row per case: each slot's number and state go into B, and expected is the list
    // CanvasSequenceList must return.
    struct Row {
        const char* why;
        Numbers numbers;  // of canvases 1..n
        Numbers states;
        Numbers expected;
    };
    const std::vector<Row> rows = {
        {"numbers 3, 1, 2", {3, 1, 2}, {2, 2, 2}, {-1, 2, 3, 1}},
        {"a closed canvas leaves a gap that closes", {1, 3, 2}, {2, 2, 3}, {-1, 1, 2}},
        {"new canvases are not listed", {1, 2, 3}, {1, 2, 1}, {-1, 2}},
        {"two canvases with one number are both listed, in slot order", {2, 1, 1}, {2, 2, 2}, {-1, 2, 3, 1}},
        {"numbers outside 1..n still list the canvas", {9, 0, 2}, {2, 2, 2}, {-1, 2, 3, 1}},
        {"no canvas", {}, {}, {-1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // B holds one record more than the row has canvases, since slots count from 1 and slot 0
        // stays empty.
        B.assign(row.numbers.size() + 1, CanvasRecord{});
        for (std::size_t i = 0; i < row.numbers.size(); ++i) {
            B[i + 1].header.number = row.numbers[i];
            B[i + 1].header.state = row.states[i];
        }
        // Every expected list starts with -1, the empty row included, so the first real slot is at
        // index 1.
        EXPECT_EQ(CanvasSequenceList(), row.expected);

        // Renumbering gives the k-th listed slot the number k; for "9, 0, 2" slot 2 becomes 1,
        // slot 3 becomes 2 and slot 1 becomes 3.
        CanvasSequenceRenumber();
        for (std::size_t k = 1; k < row.expected.size(); ++k)
            EXPECT_EQ(B[static_cast<std::size_t>(row.expected[k])].header.number, static_cast<std::int16_t>(k));
        EXPECT_EQ(CanvasSequenceList(), row.expected) << "renumbering keeps the order";
    }
    // Only slot 0 is left, so no table canvas stays behind for later tests.
    B.resize(1);
}

TEST_F(PadDrawRedrawTest, ARefreshLaysOutEveryOpenCanvasAndArrangesItsWindow)
{
    openCanvases(2);
    // Opening alone does not arrange a window; only the refresh does.
    EXPECT_FALSE(Arranged(1));
    // -1 asks for every canvas at once.
    PadDrawRefresh(-1);
    for (std::int16_t c = 1; c <= 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(Arranged(c));
        EXPECT_TRUE(Form(c).Visible());
        EXPECT_GT(Canvas(c).header.width, 0) << "laid out";
    }
}

TEST_F(PadDrawRedrawTest, MinimisedAndHiddenWindowsAreLaidOutButArrangedOnlyWhenShownAgain)
{
    openCanvases(3);
    PadDrawRefresh(-1);
    // A fresh layout of every canvas: each gets its hit areas again only when arranged.
    auto unarrange = [](std::int16_t c) {
        Form(c).lblBox[Canvas(c).header.firstBox].Visible = false;
        Canvas(c).header.width = 0;
    };
    Canvas(2).header.windowState = 1;      // minimised
    Form(3).SetVisible(false);             // hidden by the user
    // Canvas 3 is hidden while its state says normal, so the hiding cannot come from minimising.
    Canvas(3).header.windowState = 0;
    for (std::int16_t c = 1; c <= 3; ++c)
        unarrange(c);

    PadDrawRefresh(-1);
    EXPECT_TRUE(Arranged(1));
    EXPECT_FALSE(Arranged(2));
    EXPECT_FALSE(Arranged(3));
    EXPECT_GT(Canvas(2).header.width, 0) << "the minimised canvas is laid out";
    EXPECT_GT(Canvas(3).header.width, 0) << "the hidden canvas is laid out";
    EXPECT_FALSE(Form(3).Visible()) << "and stays hidden";

    // The width was already set by the refresh above, so this arranges canvas 2 with no new
    // layout.
    PadDrawRepaint(2);
    EXPECT_TRUE(Arranged(2)) << "restoring arranges without a new layout";

    // Showing a canvas sets its window state to -1 before it is refreshed.
    CanvasVisibleSet(3, true);
    EXPECT_EQ(Canvas(3).header.windowState, -1);
    PadDrawRefresh(3);
    EXPECT_TRUE(Arranged(3));
}

// Laid out again while minimised (a longer text here, another standard font size for the user),
// the window comes back sized to its canvas: the workspace's own restore of the size it had
// before does not undo the arrangement.
TEST_F(PadDrawRedrawTest, AWindowRestoredFromMinimisedIsArrangedAgain)
{
    // The same steps run with a window of its own and again with the window inside a shown
    // workspace.
    for (const bool inWorkspace : {false, true}) {
        SCOPED_TRACE(inWorkspace ? "a window of the workspace" : "a window of its own");
        // The workspace exists only in the second pass and is destroyed at the end of that pass.
        std::optional<testsupport::Workspace> main;
        if (inWorkspace)
            main.emplace().show();
        openCanvases(1);
        PadDrawRefresh(-1);
        // Inside the workspace the canvas window's parent is a QMdiSubWindow; on its own it has
        // none.
        ASSERT_EQ(qobject_cast<QMdiSubWindow*>(Form(1).parentWidget()) != nullptr, inWorkspace);
        Form(1).SetWindowState(1);
        ASSERT_EQ(Canvas(1).header.windowState, 1);
        // The first hit label is hidden, so the check after the restore shows whether arranging
        // ran again.
        Form(1).lblBox[Canvas(1).header.firstBox].Visible = false;
        const std::int32_t width = Canvas(1).header.width;
        for (BoxRecord& box : Canvas(1).BoxList)
            if (box.text.text == QLatin1String("block 1"))
                box.text = TextInfoMake(QString(60, u'W'));
        PadDrawRefresh(-1);
        ASSERT_FALSE(Arranged(1));
        // The new layout ran while minimised, and the width grew by more than 300 twips, without
        // arranging.
        ASSERT_GT(Canvas(1).header.width, width + 300);

        Form(1).SetWindowState(0);
        EXPECT_EQ(Canvas(1).header.windowState, 0);
        EXPECT_TRUE(Arranged(1));
        constexpr std::int32_t pixel = platform::vbrt::TwipsPerPixel;
        // Window sizes come in whole pixels, so the expected size is the canvas size in twips cut
        // down by integer division to a whole number of pixels.
        const auto whole = [](std::int32_t twips) { return twips / pixel * pixel; };
        EXPECT_EQ(Form(1).Width(), whole(Canvas(1).header.width));
        EXPECT_EQ(Form(1).Height(), whole(Canvas(1).header.height));
        // The canvases are released before the workspace of this pass is destroyed and before the
        // next pass opens its own.
        CanvasesRelease(1);
    }
}

TEST_F(PadDrawRedrawTest, ARefreshOfACanvasThatIsNotOpenOnlyHidesItsWindow)
{
    openCanvases(3);
    PadDrawRefresh(-1);
    // Canvas 3 is marked closed after its window was shown and arranged.
    Canvas(3).header.state = CanvasState::Closed;
    // Hiding the label here lets the test see that the refresh of canvas 3 does not arrange it
    // again.
    Form(3).lblBox[Canvas(3).header.firstBox].Visible = false;
    PadDrawRefresh(3);
    EXPECT_FALSE(Form(3).Visible());
    EXPECT_FALSE(Arranged(3));
    EXPECT_TRUE(Form(1).Visible()) << "other canvases are left alone";
}

TEST_F(PadDrawRedrawTest, ShowingAndHidingTouchesOnlyOpenCanvases)
{
    openCanvases(3);
    PadDrawRefresh(-1);
    Canvas(3).header.state = CanvasState::Closed;
    // Canvas 1 starts at state 0, so the -1 checked below was set by the hiding.
    Canvas(1).header.windowState = 0;
    // -1 acts on every canvas, but the closed canvas 3 is skipped.
    CanvasVisibleSet(-1, false);
    EXPECT_FALSE(Form(1).Visible());
    EXPECT_FALSE(Form(2).Visible());
    EXPECT_TRUE(Form(3).Visible()) << "a closed canvas is left alone";
    EXPECT_EQ(Canvas(1).header.windowState, -1);
    CanvasVisibleSet(-1, true);
    EXPECT_TRUE(Form(1).Visible());
}

TEST_F(PadDrawRedrawTest, CaptionsNameEachOpenCanvasWithItsNumber)
{
    openCanvases(2);
    Canvas(1).header.name = QStringLiteral("Main");
    // The numbers are swapped against the slots, so the caption must carry the canvas's own number
    // and not its slot.
    Canvas(1).header.number = 2;
    Canvas(2).header.number = 1;
    CanvasCaptionRefresh();
    // The caption must be exactly what CanvasCaptionMake builds for slot 1 with a tab.
    EXPECT_EQ(Form(1).Caption(), CanvasCaptionMake(1, QStringLiteral("\t")));
    EXPECT_TRUE(Form(1).Caption().contains(QStringLiteral("Main")));
    // Canvas 2 was given no name, so its caption carries the placeholder text for an unnamed
    // canvas.
    EXPECT_TRUE(Form(2).Caption().contains(QStringLiteral("(名前無し)")));
    EXPECT_NE(Form(1).Caption(), Form(2).Caption());
}

TEST_F(PadDrawRedrawTest, TheFirstCanvasInDisplayOrderEndsOnTop)
{
    testsupport::Workspace main;
    QMdiArea* workspace = main.workspace;
    main.show();
    openCanvases(3);
    PadDrawRefresh(-1);
    // These numbers give the display order 2, 3, 1.
    Canvas(1).header.number = 3;
    Canvas(2).header.number = 1;
    Canvas(3).header.number = 2;
    // Canvas 2 starts disabled, so the check below shows that arranging enables it again.
    FormEnable(&Form(2), false);
    // Each activation touches every window of the workspace: the windows are stacked in order
    // and only the one that ends on top is activated.
    int activations = 0;
    // Only activations with a window are counted; a signal with a null window is ignored.
    QObject::connect(workspace, &QMdiArea::subWindowActivated, [&](QMdiSubWindow* sub) { activations += sub ? 1 : 0; });

    CanvasZOrderArrange();
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(FormEnabled(&Form(2))) << "every open window is enabled";
    std::vector<QWidget*> stacking;  // bottom to top
    for (QMdiSubWindow* sub : workspace->subWindowList(QMdiArea::StackingOrder))
        stacking.push_back(sub->widget());
    // The windows are stacked in reverse display order, so canvas 2, first in display order, is on
    // top.
    EXPECT_EQ(stacking, (std::vector<QWidget*>{&Form(1), &Form(3), &Form(2)}));
    ASSERT_TRUE(workspace->currentSubWindow());
    EXPECT_EQ(workspace->currentSubWindow()->widget(), &Form(2));
}

// Each activation touches every window of the workspace: a refresh that shows many windows
// activates only the one that ends in front, whether it shows them or shows them again.
TEST_F(PadDrawRedrawTest, ShowingEveryWindowActivatesOnlyTheLastShown)
{
    testsupport::Workspace main;
    QMdiArea* workspace = main.workspace;
    main.show();
    openCanvases(3);
    int activations = 0;
    // Activations with a null window are not counted, as in the test before.
    QObject::connect(workspace, &QMdiArea::subWindowActivated, [&](QMdiSubWindow* sub) { activations += sub ? 1 : 0; });

    PadDrawRefresh(-1);
    EXPECT_EQ(workspace->subWindowList().size(), 3);
    EXPECT_EQ(activations, 1);
    ASSERT_TRUE(workspace->currentSubWindow());
    // The first refresh puts canvas 1 in front, but showing all again below puts canvas 3 in
    // front.
    EXPECT_EQ(workspace->currentSubWindow()->widget(), &Form(1)) << "the last window shown is in front";

    CanvasVisibleSet(-1, false);
    activations = 0;
    CanvasVisibleSet(-1, true);
    EXPECT_EQ(activations, 1);
    ASSERT_TRUE(workspace->currentSubWindow());
    EXPECT_EQ(workspace->currentSubWindow()->widget(), &Form(3));
    for (int c = 1; c <= 3; ++c)
        EXPECT_TRUE(Form(c).Visible() && Form(c).parentWidget()->isEnabled()) << "canvas " << c;
}

TEST_F(PadDrawRedrawTest, TheLabelWidthAndToleranceFollowTheStandardSizeWhateverSizeIsApplied)
{
    // The standard size name is passed for all three settings of DefaultFontApply.
    const QString standard = QStringLiteral("標準");
    DrawStateReset(0);
    DefaultFontApply(standard, standard, standard);
    const LayoutConstants atStandard = LO;
    // Both values come from the standard character size, cut down by Int; a character height of
    // 240 would give a tolerance of 80.
    EXPECT_EQ(LO.yAdjustAllow, static_cast<std::int32_t>(platform::vbrt::Int(LO.charHeight / 3.0)));
    EXPECT_EQ(LO.lineLabelWidth, static_cast<std::int32_t>(platform::vbrt::Int(LO.charWidth / 2.0)));

    DrawStateReset(0);
    DefaultFontApply(standard, QStringLiteral("20"), standard);
    // The size "20" is stored as index 200 in the current font code.
    EXPECT_EQ(FontSizeIndex(CurrentFontColorState.fontCode), 200) << "the size asked for is the printer's font";
    // Although a different size is applied, both values stay what the standard size gave.
    EXPECT_EQ(LO.yAdjustAllow, atStandard.yAdjustAllow);
    EXPECT_EQ(LO.lineLabelWidth, atStandard.lineLabelWidth);
    // The standard font is applied again so later tests start from it.
    DrawStateReset(0);
    DefaultFontApply(standard, standard, standard);
}

TEST_F(PadDrawRedrawTest, CascadingUsesTheMainWindowsArrangementWhenOneIsInstalled)
{
    openCanvases(2);
    PadDrawRefresh(-1);
    // With no handler installed, the cascade moves the canvas windows itself.
    CanvasWindowsCascade();
    EXPECT_LT(Form(1).Left(), Form(2).Left()) << "each window one step right of the one before";
    EXPECT_LT(Form(1).Top(), Form(2).Top());

    int cascades = 0;
    // With a handler installed, CanvasWindowsCascade calls it, and the test counts the calls.
    SetCanvasCascadeHandler([&] { ++cascades; });
    CanvasWindowsCascade();
    // An empty handler removes the counting handler before the lambda's counter goes out of scope.
    SetCanvasCascadeHandler({});
    EXPECT_EQ(cascades, 1);
}

TEST_F(PadDrawRedrawTest, EverySampleOpensIntoItsCanvasesAndPaints)
{
    int count = 0;
    for (const QString& sample : testsupport::SampleDocuments()) {
        SCOPED_TRACE(sample.toStdString());
        ++count;
        // The canvas sizes are loaded again before each sample, so no sample starts from what the
        // one before left.
        CanvasSizeLoad();
        open(sample);
        // Slot 0 is always there, so each sample must add at least one canvas.
        ASSERT_GT(B.size(), 1u);
        PadDrawRefresh(-1);
        for (std::int16_t c = 1; c < static_cast<std::int16_t>(B.size()); ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(Canvas(c).header.state, CanvasState::Open);
            EXPECT_TRUE(Arranged(c));
            CanvasForm& form = Form(c);
            form.Form_Activate();  // ends the hold-off
            // Releases the held paint so the chart is drawn and its pixels can be counted.
            form.PaintEventRelease(true);
            EXPECT_GT(PaintedPixels(form), 20) << "the chart is drawn";
        }
    }
    // At least two samples must have run, so the loop cannot pass with nothing checked.
    EXPECT_GE(count, 2);
}

} // namespace
} // namespace paddraw_test
