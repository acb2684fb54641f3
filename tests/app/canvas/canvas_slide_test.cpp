// The eased slide path, and a canvas window sliding in its workspace until a box is in view.
#include "app/diagram/CanvasSlide.h"

#include "app/canvas/CanvasForm.h"
#include "app/core/ApplicationGlobals.h"
#include "app/core/Utilities.h"

#include "../diagram/slide_steps.h"
#include "support/Workspace.h"

#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vellumora;

namespace {

// Subtracting the start lets the expected rows be written as distances from the starting point.
std::vector<std::int32_t> Offsets(const std::vector<SlideStep>& steps, std::int32_t start, bool x)
{
    std::vector<std::int32_t> offsets;
    for (const SlideStep& step : steps)
        offsets.push_back((x ? step.X : step.Y) - start);
    return offsets;
}

// For 1000 twips the path ramps up in 9 steps to 100, cruises in strides of 200 to 900, and then
// ramps down in the reverse pattern; for 150 the cruise is skipped and the ramps overlap.
TEST(SlidePathMake, RampsStridesAndTheTarget)
{
    struct Row {
        const char* why;
        std::int32_t distance;
        std::vector<std::int32_t> offsets;
    };
    const Row rows[] = {
        {"1000 twips", 1000, {11, 22, 33, 44, 55, 66, 77, 88, 100, 300, 500, 700, 900, 912, 923, 934, 945, 956,
                              967, 978, 989, 1000}},
        {"150 twips", 150, {11, 22, 128, 139, 150}},
        {"below 122 twips goes in one step", 121, {121}},
        {"no distance: one step at the target", 0, {0}},
        {"backwards", -150, {-11, -22, -128, -139, -150}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Only x moves here, starting at 500, so y stays at its target throughout.
        const std::vector<SlideStep> steps = SlidePathMake(PointMake(500, 40), PointMake(500 + row.distance, 40));
        EXPECT_EQ(Offsets(steps, 500, true), row.offsets);
        for (const SlideStep& step : steps) {
            EXPECT_EQ(step.Y, 40) << "the axis that does not move stays at its target";
            EXPECT_EQ(step.Delay, 10);
        }
    }
}

TEST(SlidePathMake, TheShorterAxisWaitsAtItsTarget)
{
    // X needs only 5 steps but y needs 22, so the path length follows y and x holds at 150 from
    // the fifth step onward.
    const std::vector<SlideStep> steps = SlidePathMake(PointMake(0, 0), PointMake(150, 1000));
    ASSERT_EQ(steps.size(), 22u);
    EXPECT_EQ(Offsets(steps, 0, true), (std::vector<std::int32_t>{11, 22, 128, 139, 150, 150, 150, 150, 150, 150, 150,
                                                                   150, 150, 150, 150, 150, 150, 150, 150, 150, 150,
                                                                   150}));
    EXPECT_EQ(steps.back(), (SlideStep{150, 1000, 10}));
}

// The path never goes beyond 100 steps: 9 ramp-up steps, 82 cruise strides and 9 ramp-down steps
// plus the target.
TEST(SlidePathMake, AFarTargetTakesLongerStridesAndLastsAboutASecond)
{
    struct Row {
        const char* why;
        std::int32_t distance;
        std::size_t steps;
        std::int32_t stride; // the shortest cruise stride
    };
    // Worked case: 16799 minus the two ramps of 100 leaves 16599 for 82 strides, about 202.4, so
    // the strides are 202 or 203; 420000 gives 419800/82 ≈ 5119.5, so the shortest stride is 5119.
    const Row rows[] = {
        {"the farthest whose path is the one without a bound", 16799, 100, 202},
        {"a little farther: longer strides", 17000, 100, 204},
        {"the first of a thousand cascaded windows", 420000, 100, 5119},
        {"backwards", -420000, 100, 5119},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The y distance is a third of the x distance, so x sets the path length.
        const std::int32_t y = 7 - row.distance / 3; // the other axis goes a shorter way
        const std::vector<SlideStep> steps = SlidePathMake(PointMake(0, 7), PointMake(row.distance, y));
        ASSERT_EQ(steps.size(), row.steps) << "10 ms a step";
        EXPECT_EQ(steps.back(), (SlideStep{row.distance, y, 10}));
        std::vector<std::int32_t> offsets = Offsets(steps, 0, true);
        const std::int32_t sign = row.distance < 0 ? -1 : 1;
        for (std::int32_t& offset : offsets)
            offset *= sign;
        const std::vector<std::int32_t> ramps = {11, 22, 33, 44, 55, 66, 77, 88, 100};
        EXPECT_EQ(std::vector<std::int32_t>(offsets.begin(), offsets.begin() + 9), ramps) << "the ramp up";
        std::vector<std::int32_t> down;
        for (auto r = ramps.rbegin(); r != ramps.rend(); ++r)
            down.push_back(std::abs(row.distance) - *r);
        down.push_back(std::abs(row.distance));
        EXPECT_EQ(std::vector<std::int32_t>(offsets.end() - 10, offsets.end()), down) << "the ramp down";
        std::vector<std::int32_t> strides;
        // The strides measured go from the end of the ramp up to the start of the ramp down, that
        // is, from offset 100 to distance minus 100.
        for (std::size_t k = 9; k + 10 <= offsets.size(); ++k)
            strides.push_back(offsets[k] - offsets[k - 1]);
        const auto [shortest, longest] = std::minmax_element(strides.begin(), strides.end());
        EXPECT_EQ(*shortest, row.stride);
        EXPECT_LE(*longest - *shortest, 1) << "the cruise goes at one pace";
    }
}

// The clock a slide reads: each picture drawn takes it on by the row's milliseconds.
std::int64_t SlideNow = 0;

TEST(SlidePlay, APictureSlowerThanTheStepsLeavesOutTheStepsWhoseTimeHasPassed)
{
    struct Row {
        const char* why;
        std::int64_t pictureMs;
        std::vector<std::int32_t> shown;
    };
    const std::vector<SlideStep> path = SlidePathMake(PointMake(0, 0), PointMake(1000, 0));
    std::vector<std::int32_t> everyStep;
    for (const SlideStep& step : path)
        everyStep.push_back(step.X);
    // The 35 ms row traced: step i falls due at 10·(i+1) ms, so the picture ending at 35 ms shows
    // step 3 (33), the one at 70 ms shows 77, and so on, until the last step, 1000.
    const Row rows[] = {
        {"pictures at no cost: every step", 0, everyStep},
        // Steps are due every 10 ms; a picture of 35 ms goes on to the last step due when it ends.
        {"pictures of 35 ms", 35, {11, 33, 77, 300, 912, 945, 989, 1000}},
    };
    // The slide reads its time from SlideNow until the clock is reset with nullptr after the loop.
    SlideClockSet([] { return SlideNow; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SlideNow = 0;
        QWidget window;
        std::vector<std::int32_t> shown;
        int arrivals = 0;
        // The draw callback runs once for each step shown and moves the fake clock forward; the
        // arrival callback runs once when the slide ends.
        SlidePlay(
            &window, path,
            [&](std::int32_t x, std::int32_t) {
                shown.push_back(x);
                SlideNow += row.pictureMs;
            },
            [&] { ++arrivals; });
        // The steps run on the event loop, so the test waits up to 5 s for the slide on this
        // window to finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !SlideRunning(&window); }, 5000));
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(arrivals, 1);
    }
    SlideClockSet(nullptr);
}

// A main window with a canvas window much larger than its workspace, at the workspace's corner.
class CanvasSlideTest : public ::testing::Test {
protected:
    // The window is 90000×60000 twips, about 6000×4000 pixels at 15 twips a pixel, far larger than
    // the 800×600 main window; slot 1 holds it and slot 0 stays empty.
    void SetUp() override
    {
        ApplicationGlobals = ApplicationGlobalsRecord::Default;
        B.assign(2, CanvasRecord{});
        main.resize(800, 600);
        main.show();
        form = new CanvasForm;
        form->SetCanvasIndex(1);
        B[1].form = form;
        form->timRefresh->stop();
        form->SetWidth(90000);
        form->SetHeight(60000);
        form->Show();
        form->SetLeft(0);
        form->SetTop(0);
        form->lblBox.Load(1);
        CanvasLabel& box = form->lblBox[1];
        // The box, 1500×600 twips at (3000, 1500), lies inside the visible part of the workspace
        // unless a test moves it.
        box.Left = 3000, box.Top = 1500, box.Width = 1500, box.Height = 600, box.Visible = true;
    }
    void TearDown() override { B.clear(); }

    // Where the box is on the screen now, in twips.
    QPoint boxOnScreen() const
    {
        // Twips are divided by 15 to get pixels for mapToGlobal, and the result is multiplied
        // back, so the result can be compared with FoundBoxRect.
        const CanvasLabel& box = std::as_const(form->lblBox)[1];
        return form->mapToGlobal(QPoint(box.Left / 15, box.Top / 15)) * 15;
    }
    QRect workspaceOnScreen() const
    {
        // The first parent is the subwindow frame and the second is the area it is drawn in; that
        // area's rectangle is the visible workspace.
        QWidget* viewport = form->parentWidget()->parentWidget();
        return QRect(viewport->mapToGlobal(QPoint(0, 0)) * 15, viewport->size() * 15);
    }

    slide_test::StepsByHand byHand;
    testsupport::Workspace main;
    CanvasForm* form = nullptr;
};

// The box is already visible, so the follow-up runs at once and FoundBoxRect is 600 × 1.4 = 840
// high.
TEST_F(CanvasSlideTest, ABoxInViewMovesNothing)
{
    bool arrived = false;
    CanvasSlideToBox(1, 1, [&] { arrived = true; });
    EXPECT_TRUE(arrived);
    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(form->Top(), 0);
    EXPECT_EQ(FoundBoxRect, (ScreenRect{boxOnScreen().x(), boxOnScreen().y(), 1500, 840}))
        << "the full width and 1.4 times the height";
}

TEST_F(CanvasSlideTest, ABoxOutOfViewSidewaysSlidesOnlySidewaysUntilItIsIn)
{
    // At 60000 twips the box is far to the right of the 800-pixel view, while its top is still
    // visible.
    form->lblBox[1].Left = 60000;
    int arrivals = 0;
    CanvasSlideToBox(1, 1, [&] { ++arrivals; });
    EXPECT_EQ(arrivals, 0) << "the follow-up waits for the slide";
    EXPECT_TRUE(SlideRunning(form->parentWidget()));
    // FoundBoxRect already holds where the box will end up, so its distance from where the box is
    // now gives the slide path's length.
    const std::int32_t target = FoundBoxRect.Left - boxOnScreen().x();
    const std::vector<SlideStep> path = SlidePathMake(PointMake(0, 0), PointMake(target, 0));
    EXPECT_EQ(slide_test::StepsUntilStill(form->parentWidget()), static_cast<int>(path.size()))
        << "one step for each advance";
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(form->Top(), 0);
    const QRect visible = workspaceOnScreen();
    const QPoint box = boxOnScreen();
    EXPECT_GE(box.x(), visible.left());
    EXPECT_LE(box.x() + 1500, visible.left() + visible.width());
    EXPECT_EQ(FoundBoxRect.Left, box.x());
    EXPECT_EQ(FoundBoxRect.Top, box.y());
    EXPECT_EQ(FoundBoxRect.Width, 1500);
}

TEST_F(CanvasSlideTest, ABoxThatCannotBeShownLeavesNoFoundPlace)
{
    CanvasSlideToBox(1, 1, {});
    ASSERT_GT(FoundBoxRect.Width, 0);
    // Box 99 is not loaded, canvas 7 is past the end of B, and canvas 0 has no window; before each
    // case a successful call fills FoundBoxRect, so the test can see that it is cleared.
    for (const auto& [canvas, box] : {std::pair<std::int16_t, std::int16_t>{1, 99}, {7, 1}, {0, 1}}) {
        SCOPED_TRACE(testing::Message() << "canvas " << canvas << " box " << box);
        CanvasSlideToBox(1, 1, {});
        bool arrived = false;
        CanvasSlideToBox(canvas, box, [&] { arrived = true; });
        EXPECT_FALSE(arrived);
        EXPECT_EQ(FoundBoxRect, ScreenRect{});
    }
}

TEST_F(CanvasSlideTest, AClosedWindowEndsItsSlideQuietly)
{
    // A top of 50000 puts the box out of view, so a slide starts and is still running when the
    // frame is deleted.
    form->lblBox[1].Top = 50000;
    bool arrived = false;
    CanvasSlideToBox(1, 1, [&] { arrived = true; });
    QWidget* frame = form->parentWidget();
    ASSERT_TRUE(SlideRunning(frame));
    // Deleting the frame also deletes the canvas window inside it, so the QPointer in slot 1 reads
    // null and the follow-up never runs.
    delete frame;
    EXPECT_FALSE(arrived);
    EXPECT_TRUE(B[1].form.isNull());
}

} // namespace
