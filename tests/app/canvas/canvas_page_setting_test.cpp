// Canvas slots, the canvas size from the ini file, the stacking order of canvas windows and
// closing the box editors open on canvases.
#include "support/Workspace.h"
#include "app/canvas/PageSetting.h"

#include "app/canvas/CanvasForm.h"
#include "app/diagram/BoxList.h"
#include "app/diagram/FontAndColor.h"
#include "app/core/ApplicationGlobals.h"
#include "platform/msgbox/MsgBox.h"
#include "platform/textmeasure/TextMeasure.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vellumora;
namespace msgbox = platform::msgbox;

namespace {

// Runs the deletions queued with deleteLater at once, so a QPointer to a closed editor or window
// reads null straight after the call under test instead of after a later event-loop pass.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test runs in its own temporary folder, which holds the ini file; B, the canvas slots, and
// the message-box queue are rebuilt in SetUp so no test sees another's slots or queued answers.
class PageSettingTest : public testsupport::TempFolder {
protected:
    // Globals are reset before the services start, and the fake text measurer is switched on
    // before FontAndColorLoad, so that load runs with it.
    void SetUp() override
    {
        // The program's own ini file gives the colours and fonts a canvas is set up with.
        ApplicationGlobals = ApplicationGlobalsRecord::Default;
        startServices(read(QStringLiteral(VELLUMORA_SOURCE_DIR "/config/Vellumora.ini")));
        platform::textmeasure::UseFakeTextMeasurer(true);
        FontAndColorLoad();
        // Only slot 0 exists afterwards; later tests show it gets no window, so added canvases
        // start at index 1.
        B.assign(1, CanvasRecord{});
        msgbox::ClearQueue();
        msgbox::ShownBoxes().clear();
    }
    // Deletes each slot's window (deleting a null pointer does nothing), flushes the deferred
    // deletes, and only then shuts the services down and restores the real text measurer.
    void TearDown() override
    {
        for (CanvasRecord& c : B)
            delete c.form.data();
        FlushDeletes();
        BasicDefineTerminate();
        platform::textmeasure::UseFakeTextMeasurer(false);
    }

    // Writes the given bytes as vellumora.ini into the temporary folder and points the application
    // at it; the canvas-size test calls it again for each row so that each row reads its own file.
    void startServices(const QByteArray& ini)
    {
        write(QStringLiteral("vellumora.ini"), ini);
        SetApplicationObject(path(), QStringLiteral("vellumora"));
        BasicDefineInitialize();
    }

    // A canvas slot with a window, as the document loader makes it.
    std::int16_t addCanvas(std::int32_t kind = 0) { return CanvasSlotSetup(-1, kind); }

    // An editor window open on box 1 (or sub line 1) of the canvas.
    QPointer<QWidget> openBoxEditor(std::int16_t canvas, std::int16_t bit)
    {
        // Index 1 is the box the editor belongs to, so the list is grown to two entries when
        // shorter; an existing longer list is left as it is.
        auto& boxes = B[canvas].BoxList;
        if (boxes.size() < 2)
            boxes.resize(2);
        boxes[1].flags |= bit;
        // The flag and the widget slot go together: ModifyEditorOpen uses modifyEditor,
        // BeforeEditorOpen uses beforeEditor, and any other bit falls through to afterEditor.
        QPointer<QWidget>& slot = bit == BoxFlag::ModifyEditorOpen ? boxes[1].modifyEditor
                                  : bit == BoxFlag::BeforeEditorOpen ? boxes[1].beforeEditor
                                                                     : boxes[1].afterEditor;
        // The editor is handed back as a QPointer, so the test can see whether the code under test
        // deleted it.
        slot = new QWidget;
        return slot;
    }
    QPointer<QWidget> openSubEditor(std::int16_t canvas)
    {
        auto& subs = B[canvas].SubList;
        if (subs.size() < 2)
            subs.resize(2);
        subs[1].flags |= SubFlag::UpperEditorOpen;
        subs[1].upperEditor = new QWidget;
        return subs[1].upperEditor;
    }
};

// The horizontal gap is twice the character width with a floor of 50: width 20 gives 40, raised to
// 50; width 30 gives 60; width 100 gives 200.
TEST(LayoutGaps, FollowTheMeasuredCharacter)
{
    struct Row {
        const char* why;
        std::int32_t w, h;
        std::array<std::int32_t, 7> gaps; // horizontal, vertical, label height, sub label width, mark, block h, block v
    };
    const Row rows[] = {
        {"a small font keeps the 50-twip minimum", 20, 40, {50, 50, 30, 33, 40, 50, 50}},
        {"fractions round down", 30, 61, {60, 61, 36, 40, 48, 60, 61}},
        {"a wide character", 100, 20, {200, 50, 30, 133, 40, 200, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // A fresh LayoutConstants for each row; only the character size is set, and LayoutGapsSet
        // fills in the seven gaps from it.
        LayoutConstants lo;
        lo.charWidth = row.w;
        lo.charHeight = row.h;
        LayoutGapsSet(lo);
        EXPECT_EQ((std::array{lo.horizontalGap, lo.verticalGap, lo.lineLabelHeight, lo.subLineLabelWidth,
                              lo.newPageMark, lo.blockHorizontalGap, lo.blockVerticalGap}),
                  row.gaps);
    }
}

TEST_F(PageSettingTest, CanvasSizeComesFromTheIniFileAndBadValuesGiveZero)
{
    struct Row {
        const char* why;
        const char* section;
        CanvasSizeRecord expected;
    };
    const Row rows[] = {
        {"one centimetre", "LeftSpace=1\n", {0, 0, 566, 0, 0, 0}},
        {"every key; a broken one gives 0, the rest are read",
         "Width=21\nHeight=29.7\nLeftSpace=abc\nRightSpace=0.5\nTopSpace=2.54\nBottomSpace= 3 \n",
         {11905, 16837, 0, 283, 1439, 1700}},
        {"a value too large for twips gives 0", "Width=1e30\nHeight=\n", {0, 0, 0, 0, 0, 0}},
        {"no section at all", "", {0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The CanvasSize section is added only when the row has keys; the empty row checks a file
        // with no such section.
        QByteArray ini = "[Equipment]\nRegistryName=VellumoraTest\n";
        if (*row.section)
            ini += QByteArray("[CanvasSize]\n") + row.section;
        startServices(ini);
        // Every field is first set to 1, so a 0 afterwards shows that the load overwrote it,
        // including for keys that are absent, empty or unreadable.
        CanvasSize = CanvasSizeRecord{1, 1, 1, 1, 1, 1};
        CanvasSizeLoad();
        EXPECT_EQ(CanvasSize, row.expected);
    }
}

// After three addCanvas calls the slots are 0 to 3, so appending with -1 gives index 4 and B grows
// to five entries.
TEST_F(PageSettingTest, ANewSlotGetsItsWindowNumberStampAndKind)
{
    for (int i = 0; i < 3; ++i)
        addCanvas();
    const std::int16_t n = CanvasSlotSetup(-1, 0x7FFFFF);
    ASSERT_EQ(n, 4);
    ASSERT_EQ(B.size(), 5u);
    // The new header takes its number from the index and gets the negative index as its stamp; of
    // the kind 0x7FFFFF only the bits 0x7C000 are kept.
    const CanvasHeader& header = B[4].header;
    EXPECT_EQ(header.number, 4);
    EXPECT_EQ(header.activateStamp, -4);
    EXPECT_EQ(header.kindFlags, 0x7C000);
    EXPECT_EQ(header.firstBox, -1);
    EXPECT_EQ(header.windowState, -1);
    ASSERT_TRUE(B[4].form);
    EXPECT_EQ(B[4].form->GetCanvasIndex(), 4);
    EXPECT_FALSE(B[4].form->timRefresh->isActive()) << "a loaded window is active at once, without hold-off";
    EXPECT_FALSE(B[0].form) << "the print work copy gets no window";
}

// Reusing slot 2 keeps its window and name but resets the number, the stamp (-2) and the kind to
// what the call passes.
TEST_F(PageSettingTest, SettingUpAnExistingSlotKeepsItsWindowAndNameAndClosesEditorsSilently)
{
    for (int i = 0; i < 3; ++i)
        addCanvas(0x4000);
    CanvasForm* window = CanvasWindowOf(B[2]);
    B[2].header.name = QStringLiteral("二番目");
    const QPointer<QWidget> editor = openBoxEditor(2, BoxFlag::ModifyEditorOpen);
    const QPointer<QWidget> other = openBoxEditor(3, BoxFlag::ModifyEditorOpen);

    EXPECT_EQ(CanvasSlotSetup(2, 0), 2);
    // The closed editor may be deleted later, so the queued deletes are run before its QPointer is
    // checked.
    FlushDeletes();
    EXPECT_EQ(B[2].form.data(), window);
    EXPECT_EQ(B[2].header.name, QStringLiteral("二番目"));
    EXPECT_EQ(B[2].header.number, 2);
    EXPECT_EQ(B[2].header.activateStamp, -2);
    EXPECT_EQ(B[2].header.kindFlags, 0);
    EXPECT_LE(B[2].BoxList.size(), 1u) << "the box list is cleared";
    EXPECT_FALSE(editor) << "the editor on the canvas was closed";
    EXPECT_TRUE(other) << "editors of other canvases stay open";
    EXPECT_TRUE(msgbox::ShownBoxes().empty()) << "without asking";
    // The editor on canvas 3 was left open, so the test deletes it itself.
    delete other.data();
}

// Control arrays are loaded past element 0 so the unload has elements 1, 5 and 2 to remove.
TEST_F(PageSettingTest, UnloadingControlsKeepsElementZeroAndUnloadingTheWindowForgetsIt)
{
    const std::int16_t c = addCanvas();
    CanvasForm* form = CanvasWindowOf(B[c]);
    form->lblBox.Load(1);
    form->lblBox.Load(5);
    form->linSubUpper.Load(2);
    // With false, only the loaded controls above element 0 go and the window stays; with true, the
    // slot lets go of the window at once, while the widget itself goes with the deferred deletes.
    CanvasControlsUnload(c, false);
    EXPECT_FALSE(form->lblBox.IsLoaded(1));
    EXPECT_FALSE(form->lblBox.IsLoaded(5));
    EXPECT_FALSE(form->linSubUpper.IsLoaded(2));
    EXPECT_TRUE(form->lblBox.IsLoaded(0));
    EXPECT_TRUE(form->AutoRedraw()) << "the window keeps its drawing until painting is released";

    const QPointer<CanvasForm> watch = form;
    CanvasControlsUnload(c, true);
    EXPECT_FALSE(B[c].form);
    FlushDeletes();
    EXPECT_FALSE(watch) << "the window is gone";

    // The slot's form is already null here, so this call checks that a slot without a window is
    // accepted.
    CanvasControlsUnload(c, true); // no window: nothing happens
}

// The windows are raised by their stamps, except the child window the user works in, which stays
// in front; the stamps are then numbered in the new stacking order.
TEST_F(PageSettingTest, RestoringTheOrderStacksByStampAndRenumbers)
{
    // A shown main window with a workspace is needed, because the stacking order and the active
    // child window are read from the QMdiArea.
    testsupport::Workspace main;
    QMdiArea* workspace = main.workspace;
    main.show();
    for (int i = 0; i < 4; ++i) {
        addCanvas();
        B.back().form->Show();
    }
    // Canvas 4 is hidden: it holds the highest stamp (5) in every row but never appears in the
    // stacked list.
    B[4].form->SetVisible(false);
    auto* editor = new QWidget;
    QMdiSubWindow* editorFrame = main.placeInWorkspace(editor);
    const auto frame = [](std::int16_t c) { return B[c].form->parentWidget(); };

    struct Row {
        const char* why;
        QWidget* front; // the frame in front when the order is saved; none for nothing
        std::vector<std::int16_t> stamps; // of canvases 1 to 4 afterwards
        std::vector<QWidget*> stacked;    // the shown frames, bottom to top
    };
    // Row one traced: the shown canvases 1, 2 and 3 have stamps 3, -1 and 2, so they are raised as
    // 2, 3, 1, and are then restamped 1, 2, 3 in that order, with hidden canvas 4 getting 4.
    const Row rows[] = {
        {"nothing in front: canvas 1, with the highest stamp, ends on top", nullptr, {3, 1, 2, 4},
         {frame(2), frame(3), frame(1)}},
        {"the canvas in front stays there", frame(3), {2, 1, 4, 3}, {frame(2), frame(1), frame(3)}},
        {"a box editor in front stays there", editorFrame, {3, 1, 2, 4},
         {frame(2), frame(3), frame(1), editorFrame}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The editor frame is shown only in the row where it is in front, so it is counted in the
        // stacked list only there.
        editorFrame->setVisible(row.front == editorFrame);
        // qobject_cast of a null pointer gives null, so the first row leaves no child window
        // active.
        workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(row.front));
        if (row.front)
            row.front->raise();
        // The stamps are set again for each row because the restore renumbers them; index 0 is not
        // used.
        const std::int16_t stamps[] = {0, 3, -1, 2, 5};
        for (std::int16_t c = 1; c <= 4; ++c)
            B[c].header.activateStamp = stamps[c];

        // The three calls run in this order: the stamps and the front window are recorded first
        // and then restored, with the front window left on top.
        CanvasOrderInitialize();
        CanvasOrderSave();
        CanvasOrderRestore();

        std::vector<std::int16_t> renumbered;
        for (std::int16_t c = 1; c <= 4; ++c)
            renumbered.push_back(B[c].header.activateStamp);
        EXPECT_EQ(renumbered, row.stamps) << "a hidden window is not raised but still stamped";
        EXPECT_EQ(CanvasActivateCount, 4);
        std::vector<QWidget*> stacked;
        for (QMdiSubWindow* sub : workspace->subWindowList(QMdiArea::StackingOrder))
            if (sub->isVisible())
                stacked.push_back(sub);
        EXPECT_EQ(stacked, row.stacked);
        ASSERT_TRUE(workspace->currentSubWindow());
        EXPECT_EQ(workspace->currentSubWindow(), row.stacked.back()) << "the window on top is the active one";
    }
    CanvasOrderReset();
    EXPECT_TRUE(CanvasOrder.empty());
}

// Worked case: the count is at 32767, the largest int16 value, so the stamps are first renumbered
// by their order (canvas 2 with 5 → 1, canvas 3 with 100 → 2, canvas 1 → 3) and canvas 2 then gets
// the next stamp, 4.
TEST_F(PageSettingTest, StampsThatWouldOverflowAreRenumberedInOrder)
{
    for (int i = 0; i < 3; ++i)
        addCanvas();
    B[1].header.activateStamp = 32767;
    B[2].header.activateStamp = 5;
    B[3].header.activateStamp = 100;
    CanvasActivateCount = 32767;
    CanvasActivateStamp(2);
    EXPECT_EQ(B[2].header.activateStamp, 4);
    EXPECT_EQ(B[3].header.activateStamp, 2);
    EXPECT_EQ(B[1].header.activateStamp, 3) << "the order among the others is kept";
    EXPECT_EQ(CanvasActivateCount, 4);
}

// BoxEditorCloseCheck returns true when the user refuses; a canvas of -1 covers every canvas, and
// ask=false closes without a message box.
TEST_F(PageSettingTest, OpenEditorsCloseAfterOneQuestion)
{
    for (int i = 0; i < 2; ++i)
        addCanvas();
    struct Row {
        const char* why;
        bool ask;
        std::int16_t canvas;
        std::vector<std::int16_t> answers;
        bool refused;
        std::size_t questions;
        bool firstOpen, secondOpen, thirdOpen; // canvas 1 box, canvas 1 sub line, canvas 2 box
    };
    const Row rows[] = {
        {"Yes closes every editor", true, -1, {msgbox::Answer::Yes}, false, 1, false, false, false},
        {"No closes none", true, -1, {msgbox::Answer::No}, true, 1, true, true, true},
        {"silently on one canvas", false, 1, {}, false, 0, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        msgbox::ShownBoxes().clear();
        const QPointer<QWidget> first = openBoxEditor(1, BoxFlag::AfterEditorOpen);
        const QPointer<QWidget> second = openSubEditor(1);
        const QPointer<QWidget> third = openBoxEditor(2, BoxFlag::ModifyEditorOpen);
        // The answers are queued before the call so the message box takes them instead of waiting
        // for input.
        for (std::int16_t answer : row.answers)
            msgbox::QueueAnswer(answer);

        EXPECT_EQ(BoxEditorCloseCheck(row.ask, row.canvas), row.refused);
        FlushDeletes();
        EXPECT_EQ(msgbox::ShownBoxes().size(), row.questions);
        EXPECT_EQ(bool(first), row.firstOpen);
        EXPECT_EQ(bool(second), row.secondOpen);
        EXPECT_EQ(bool(third), row.thirdOpen);
        EXPECT_EQ((B[1].BoxList[1].flags & BoxFlag::AfterEditorOpen) != 0, row.firstOpen);
        EXPECT_EQ((B[1].SubList[1].flags & SubFlag::UpperEditorOpen) != 0, row.secondOpen);
        // Whatever editors are still open are deleted and the records cleared, so the next row
        // starts with three fresh editors.
        for (const QPointer<QWidget>& editor : {first, second, third})
            delete editor.data();
        B[1].BoxList[1] = BoxRecord{};
        B[1].SubList[1] = SubRecord{};
        B[2].BoxList[1] = BoxRecord{};
    }
    msgbox::ShownBoxes().clear();
    // With nothing open there is no question and no refusal.
    EXPECT_FALSE(BoxEditorCloseCheck(true, -1)) << "no editor open";
    EXPECT_TRUE(msgbox::ShownBoxes().empty());
}

} // namespace
