// Every handler is an error boundary: whatever a paint handler or a command throws, the program's
// own errors or any other exception, ends in one error box and leaves the program running with
// its busy state ended.
#include "../canvas/canvas_windows.h"

#include "app/canvas/CanvasForm.h"
#include "app/core/Processing.h"
#include "platform/msgbox/MsgBox.h"
#include "platform/vbrt/Error.h"

#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace paddraw_test {
namespace {

class ErrorBoundaryTest : public PadDrawTest {
protected:
    void SetUp() override
    {
        PadDrawTest::SetUp();
        ApplicationGlobals.PaintSuspended = false;
        open(document(QStringLiteral("chart.txt"), DocumentLines(RoutineLines(QStringLiteral("Routine"), QStringLiteral("text")))));
        PadDrawRefresh(-1);
        form().Form_Activate();
        platform::msgbox::ShownBoxes().clear();
    }
    void TearDown() override
    {
        CanvasForm::SetCanvasPainter({});
        PadDrawTest::TearDown();
    }
    static CanvasForm& form() { return *CanvasWindowOf(Canvas(1)); }
    static QStringList Prompts() { return platform::msgbox::ShownPrompts(); }
};

TEST_F(ErrorBoundaryTest, AForeignExceptionFromAPaintHandlerEndsInOneErrorBoxAfterThePaint)
{
    int calls = 0;
    CanvasForm::SetCanvasPainter([&](std::int16_t) {
        if (++calls == 1)
            throw std::runtime_error("painter broke");
    });
    form().SetAutoRedraw(false);
    form().Cls();
    form().grab();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Prompts().isEmpty()) << "no box from inside a paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Prompts().isEmpty(); }, 30000));
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("painter broke")});
    EXPECT_EQ(form().Painting(), 0);
    EXPECT_TRUE(ApplicationGlobals.DeferredError.isEmpty());

    // The program goes on: the next paint works again.
    form().PaintEventRelease(true);
    EXPECT_GE(calls, 2);
    EXPECT_EQ(Prompts().size(), 1);
}

// A handler that fails on every event (a timer, a paint) says its fault once: while its box is
// open it does not run (the box's event loop would run it into the next box, without end), and
// the same fault met again afterwards, by it or by another handler, is not said again until the
// handler has run through without one. The program goes on taking commands.
TEST_F(ErrorBoundaryTest, AHandlerThatFailsOnEveryEventSaysItsFaultOnce)
{
    int ticks = 0;
    int runs = 0;
    const auto fail = [&](const char* what) {
        ++runs;
        throw std::runtime_error(what);
    };
    struct Row {
        const char* why;
        std::function<void()> tick; // what the event loop runs on each pass
        QStringList prompts;
        bool paintFails = false;
    };
    const Row rows[] = {
        {"a timer", [&] { EventBoundary([&] { fail("timer broke"); }); }, {QStringLiteral("timer broke")}},
        {"a paint", [&] { form().grab(); }, {QStringLiteral("painter broke on every paint")}, true},
        {"two handlers meeting the same fault",
         [&] {
             EventBoundary([&] { fail("both broke"); });
             EventBoundary([&] { fail("both broke"); });
         },
         {QStringLiteral("both broke")}},
        {"a handler that works for a moment between its faults",
         [&] {
             EventBoundary([&] {
                 if (runs == 2)
                     ++runs;
                 else
                     fail("broke again");
             });
         },
         {QStringLiteral("broke again"), QStringLiteral("broke again")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        platform::msgbox::ShownBoxes().clear();
        ticks = 0;
        runs = 0;
        int runsInBox = 0;
        int depth = 0;
        // A modal box runs an event loop of its own while it is open.
        platform::msgbox::SetShownHandler([&](const platform::msgbox::Shown&) {
            const int before = runs;
            if (++depth < 4)
                for (int pass = 0; pass < 20; ++pass)
                    QCoreApplication::processEvents();
            --depth;
            runsInBox += runs - before;
        });
        if (row.paintFails)
            CanvasForm::SetCanvasPainter([&](std::int16_t) { fail("painter broke on every paint"); });
        form().SetAutoRedraw(false);
        form().Cls();
        QTimer events;
        events.setInterval(0);
        QObject::connect(&events, &QTimer::timeout, [&] {
            ++ticks;
            row.tick();
        });
        events.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 40; }, 30000));
        events.stop();
        CanvasForm::SetCanvasPainter({});
        EXPECT_EQ(Prompts(), row.prompts);
        EXPECT_EQ(runsInBox, 0) << "the handler ran while its box was open";
        EXPECT_GE(runs, 1);
        // Commands go on, and a fault of theirs is said.
        EXPECT_TRUE(RunCommand(&form(), [] {}));
        EXPECT_FALSE(RunCommand(&form(), [] { throw std::runtime_error("command broke"); }));
        EXPECT_EQ(Prompts().size(), row.prompts.size() + 1);
        platform::msgbox::ClearQueue();
    }
}

TEST_F(ErrorBoundaryTest, ACommandEndsItsBusyStateWhateverItThrows)
{
    struct Row {
        const char* why;
        std::function<void()> command;
        QString prompt;
    };
    const std::vector<Row> rows = {
        {"the program's own error", [] { throw platform::vbrt::Error(-2147220991, QStringLiteral("Cmd"), QStringLiteral("自前のｴﾗｰ")); },
         QStringLiteral("自前のｴﾗｰ")},
        {"a standard exception", [] { throw std::logic_error("logic broke"); }, QStringLiteral("logic broke")},
        {"anything else", [] { throw 42; }, QStringLiteral("予期しないエラーが発生しました。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        platform::msgbox::ShownBoxes().clear();
        EXPECT_FALSE(RunCommand(&form(), row.command));
        EXPECT_EQ(Prompts(), QStringList{row.prompt});
        EXPECT_FALSE(ApplicationGlobals.PaintSuspended) << "painting released";
        EXPECT_TRUE(FormEnabled(&form())) << "the window takes input again";
    }
    EXPECT_TRUE(RunCommand(&form(), [] {}));
}

} // namespace
} // namespace paddraw_test
