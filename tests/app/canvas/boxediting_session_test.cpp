// Box-editor sessions: opening one per box and mode, the work files, the splice of new boxes in
// each mode, the case merge of a branch, kind changes that drop sub levels, closing sessions.
#include "app/canvas/PageSetting.h"
#include "app/canvas/StructuralEdits.h"
#include "app/core/BoxEditorTray.h"
#include "support/TestProgramLink.h"
#include "boxediting_support.h"

#include "app/canvas/StructuralEdits.h"

#include <QCloseEvent>
#include <QPointer>

using namespace boxediting_test;
using paddraw_test::DocumentLines;
namespace msgbox = platform::msgbox;

namespace {

// An editor that hands its session back (cancelled) when it closes or is destroyed, once.
class FakeEditor : public QWidget {
public:
    // Copy of the tray handed to EditorShow; its put and get file names, base index, sub index and
    // edit mode are exactly what handBack passes to BoxEditReturn.
    BoxEditorTray tray;
    // Set by the first handBack call. The destructor, closeEvent and update all call handBack, and
    // only the first of them reaches BoxEditReturn, so each session goes back once.
    bool returned = false;

    // An editor deleted while still open, as TearDown does with the survivors, hands its session
    // back as cancelled. An editor already handed back does nothing more here.
    ~FakeEditor() override { handBack(true); }
    void handBack(bool cancel)
    {
        if (returned)
            return;
        returned = true;
        setProperty("unloading", true);
        BoxEditReturn(tray.TrayPutFileName, tray.TrayGetFileName, tray.TrayBaseIndex, tray.TrayBoxSubIndex,
                      tray.TrayEditMode, cancel);
    }
    // The update: the get file written, then the session handed back with its result; the window
    // closes itself once the result is in.
    void update(const std::vector<PadInfoRecord>& records)
    {
        // The records are in the get file before handBack(false), so the return finds the result.
        // close() then runs closeEvent, whose handBack(true) is ignored because returned is
        // already set, so the session is not cancelled afterwards.
        GetFileWrite(tray.TrayGetFileName, records);
        handBack(false);
        close();
    }

protected:
    // A window closed without update counts as cancelled. deleteLater only posts the deletion, so
    // the widget lives until FlushDeletes, and by then the destructor's handBack finds returned
    // set.
    void closeEvent(QCloseEvent* event) override
    {
        handBack(true);
        deleteLater();
        event->accept();
    }
};

// The link's editor hook, as wired in SetUp. It keeps a QPointer to each editor it shows, so tests
// can see which ones were deleted: their pointers turn null.
class FakeEditors {
public:
    std::vector<QPointer<FakeEditor>> opened;
    QWidget* EditorShow(const BoxEditorTray& tray)
    {
        auto* editor = new FakeEditor;
        editor->tray = tray;
        editor->show();
        opened.push_back(editor);
        return editor;
    }
};

// Delivers the deletions posted by deleteLater, so closed editors are destroyed and their
// QPointers are null before a test checks them.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BoxEditingTest : public paddraw_test::PadDrawTest {
protected:
    void SetUp() override
    {
        PadDrawTest::SetUp();
        // Every session the code opens now goes through FakeEditors and shows a FakeEditor. Each
        // test then drives that editor directly with update or close.
        link.boxEditorShow = [this](const BoxEditorTray& tray) { return editors.EditorShow(tray); };
        open(document(QStringLiteral("chart.txt"), DocumentLines(ChartLines())));
        // The tests below pass 1 as the canvas index, so the opened chart must leave B with two
        // entries.
        ASSERT_EQ(B.size(), 2u);
    }
    void TearDown() override
    {
        // Deletes editors still alive. For those already deleted, data() is null and deleting null
        // does nothing. Each survivor hands back as cancelled before the base fixture tears the
        // chart down.
        for (auto& e : editors.opened)
            delete e.data();
        editors.opened.clear();
        FlushDeletes();
        PadDrawTest::TearDown();
    }

    // Newest editor shown, or nullptr when none has been opened.
    FakeEditor* last() { return editors.opened.empty() ? nullptr : editors.opened.back().data(); }

    static bool Exists(const QString& path) { return QFileInfo::exists(path); }

    FakeEditors editors;
    testsupport::TestProgramLink link;
};

TEST_F(BoxEditingTest, ModifySessionWritesTheBoxWithNumberedCasesAndOpensOneEditor)
{
    const std::int16_t branch = BoxOf(QStringLiteral("B"));
    BoxEditModify(1, branch);
    // A second modify request on the same box must not show another editor; the check below
    // expects exactly one.
    BoxEditModify(1, branch);
    ASSERT_EQ(editors.opened.size(), 1u);
    FakeEditor* editor = last();
    EXPECT_TRUE(Chart().BoxList[branch].flags & BoxFlag::ModifyEditorOpen);
    EXPECT_EQ(Chart().BoxList[branch].modifyEditor.data(), editor);
    EXPECT_EQ(editor->tray.TrayEditMode, BoxEditMode::Modify);
    EXPECT_EQ(editor->tray.TrayPutFileName, TemporaryFileName(1, branch, "modify", "put"));
    EXPECT_EQ(editor->tray.TrayGetFileName, TemporaryFileName(1, branch, "modify", "get"));

    // Reads the put file back record by record; a record with tagId 0 ends the list. Expected: the
    // branch, then cases c1 to c3 numbered 1 to 3, with rightPage set on the last case.
    PadFileOpen(editor->tray.TrayPutFileName);
    std::vector<PadInfoRecord> records;
    for (PadInfoRecord r = GetPadInfo(); r.tagId != 0; r = GetPadInfo())
        records.push_back(r);
    PadFileClose();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].tagId, TagId::Branch);
    EXPECT_EQ(records[0].text, QStringLiteral("B"));
    for (std::int16_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(records[i].tagId, TagId::Case);
        EXPECT_EQ(records[i].number, i);
        EXPECT_EQ(records[i].text, QStringLiteral("c%1").arg(i));
    }
    EXPECT_TRUE(records[3].rightPage);
    // The get file is created empty with the session and stays empty until the editor writes its
    // result.
    EXPECT_TRUE(Exists(editor->tray.TrayGetFileName));
    EXPECT_EQ(QFileInfo(editor->tray.TrayGetFileName).size(), 0);
}

TEST_F(BoxEditingTest, WithoutAnEditorWindowTheSessionNeverOpensAndLeavesNoWorkFile)
{
    // With the hook null the session fails to open, so no flag is set and neither work file is
    // left behind.
    link.boxEditorShow = nullptr; // as with no program installed: no editor window
    const std::int16_t branch = BoxOf(QStringLiteral("B"));
    BoxEditModify(1, branch);
    EXPECT_FALSE(Chart().BoxList[branch].flags & BoxFlag::ModifyEditorOpen);
    EXPECT_FALSE(Exists(TemporaryFileName(1, branch, "modify", "put")));
    EXPECT_FALSE(Exists(TemporaryFileName(1, branch, "modify", "get")));
}

TEST_F(BoxEditingTest, CaseMergeTable)
{
    struct Row {
        const char* why;
        std::vector<PadInfoRecord> cases;
        QString expected;
        int boxesFreed;
    };
    // Each row lists the editor's case records in the order written. The expected string gives
    // each case's new number and text, with the box names the row expects in brackets. boxesFreed
    // counts boxes released with deleted cases; the first row frees one, the box under case 2.
    const Row rows[] = {
        {"the order 3, 1, new: case 2 goes with its box, the new case takes over its sub line",
         {CaseRecordMake("update", 3, "C3"), CaseRecordMake("delete", 2, "c2"), CaseRecordMake("update", 1, "C1"),
          CaseRecordMake("insert", 4, "new")},
         "1:C3[b3]! 2:C1[b1] 3:new[]", 1},
        {"every case kept, reordered",
         {CaseRecordMake("update", 2, "c2"), CaseRecordMake("update", 1, "c1"), CaseRecordMake("update", 3, "c3")},
         "1:c2[b2] 2:c1[b1] 3:c3[b3]!", 0},
        {"a case added and deleted again changes nothing",
         {CaseRecordMake("update", 1, "c1"), CaseRecordMake("update", 2, "c2"), CaseRecordMake("update", 3, "c3"),
          CaseRecordMake("delete", 4, "")},
         "1:c1[b1] 2:c2[b2] 3:c3[b3]!", 0},
        {"two new cases after a deleted first one",
         {CaseRecordMake("delete", 1, "c1"), CaseRecordMake("update", 2, "c2"), CaseRecordMake("update", 3, "c3"),
          CaseRecordMake("insert", 4, "n4"), CaseRecordMake("insert", 5, "n5")},
         "1:c2[b2] 2:c3[b3]! 3:n4[] 4:n5[]", 1},
        {"every case deleted but a new one",
         {CaseRecordMake("delete", 1, ""), CaseRecordMake("delete", 2, ""), CaseRecordMake("delete", 3, ""),
          CaseRecordMake("insert", 4, "only")},
         "1:only[]", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row reopens the chart and ends with TearDown, so every row starts from the same
        // two-canvas chart and the same box indices.
        SetUp();
        const std::int16_t branch = BoxOf(QStringLiteral("B"));
        const int boxes = BoxesInUse();
        BoxEditModify(1, branch);
        FakeEditor* editor = last();
        // The branch record, renamed to B2, comes first, followed by the row's case records.
        std::vector<PadInfoRecord> records{BoxRecordMake(TagId::Branch, QStringLiteral("B2"))};
        records.insert(records.end(), row.cases.begin(), row.cases.end());
        // The file names are copied now because update closes the editor and its tray goes once
        // the deferred delete runs.
        const QString put = editor->tray.TrayPutFileName;
        const QString get = editor->tray.TrayGetFileName;
        editor->update(records);

        EXPECT_EQ(Chart().BoxList[branch].text.text, QStringLiteral("B2"));
        EXPECT_EQ(CasesText(branch), row.expected);
        EXPECT_EQ(BoxesInUse(), boxes - row.boxesFreed);
        // Counting everything reachable from the first box must give every box and sub entry in
        // use. Nothing freed is still linked, and nothing in use is left unlinked.
        EXPECT_EQ(Reachable(Chart().header.firstBox), BoxesInUse() + SubsInUse());
        EXPECT_FALSE(Chart().BoxList[branch].flags & BoxFlag::ModifyEditorOpen);
        EXPECT_FALSE(Exists(put));
        EXPECT_FALSE(Exists(get));
        TearDown();
    }
}

TEST_F(BoxEditingTest, KindChangesKeepOrDropSubLevels)
{
    struct Row {
        const char* why;
        const char* box;
        std::int32_t tagId;
        const char* expectedBody; // the chain below the first sub line; "-" for no sub line
        int boxesFreed;
    };
    const Row rows[] = {
        {"a branch made a process block loses its cases and their boxes", "B", TagId::Block, "-", 3},
        {"a loop made a routine keeps its body", "L", TagId::Routine, "l1", 0},
        {"a loop made a branch keeps its body as case 1", "L", TagId::Branch, "l1", 0},
        {"a branch made a loop keeps case 1 only", "B", TagId::Loop, "b1", 2},
        {"a block made a loop gets an empty body", "z", TagId::Loop, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetUp();
        const std::int16_t box = BoxOf(QString::fromLatin1(row.box));
        const int boxes = BoxesInUse();
        BoxEditModify(1, box);
        std::vector<PadInfoRecord> records{BoxRecordMake(row.tagId, QStringLiteral("X"))};
        // A branch result carries one inserted case record. In the third row, that new case 1
        // takes over the loop's body, l1.
        if (row.tagId == TagId::Branch)
            records.push_back(CaseRecordMake("insert", 1, ""));
        last()->update(records);
        const BoxRecord& b = Chart().BoxList[box];
        EXPECT_EQ(b.tagType, row.tagId);
        EXPECT_EQ(b.subIndex >= 1 ? ChainText(Chart().SubList[b.subIndex].boxIndex) : QStringLiteral("-"),
                  QString::fromLatin1(row.expectedBody));
        if (b.subIndex >= 1) {
            // The kept sub line is the only one under the box, so it has no following line.
            EXPECT_EQ(Chart().SubList[b.subIndex].after, -1);
        }
        EXPECT_EQ(BoxesInUse(), boxes - row.boxesFreed);
        EXPECT_EQ(Reachable(Chart().header.firstBox), BoxesInUse() + SubsInUse());
        TearDown();
    }
}

TEST_F(BoxEditingTest, InsertModesSpliceTheNewBox)
{
    const std::int16_t routine = BoxOf(QStringLiteral("R"));
    // Index of R's sub line; the expected strings show its chain as B,L,z before any insert.
    const std::int16_t body = Chart().BoxList[routine].subIndex;
    struct Row {
        const char* why;
        std::function<void()> open;
        std::function<QString()> chain;
        QString expected;
    };
    auto bodyChain = [&] { return ChainText(Chart().SubList[body].boxIndex); };
    const Row rows[] = {
        {"before the first box of a sub line's chain", [] { BoxEditBefore(1, BoxOf(QStringLiteral("B"))); }, bodyChain,
         "N,B,L,z"},
        {"after the last box of a chain", [] { BoxEditAfter(1, BoxOf(QStringLiteral("z"))); }, bodyChain, "B,L,z,N"},
        {"after a middle box", [] { BoxEditAfter(1, BoxOf(QStringLiteral("B"))); }, bodyChain, "B,N,L,z"},
        {"before the canvas's first box", [] { BoxEditBefore(1, BoxOf(QStringLiteral("R"))); },
         [] { return ChainText(Chart().header.firstBox); }, "N,R"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetUp();
        row.open();
        last()->update({BoxRecordMake(TagId::Block, QStringLiteral("N"))});
        EXPECT_EQ(row.chain(), row.expected);
        const std::int16_t n = BoxOf(QStringLiteral("N"));
        ASSERT_GE(n, 1);
        const BoxRecord& box = Chart().BoxList[n];
        // The new box's neighbours must point back at it. Where there is no neighbour (index below
        // 1), the check compares n with n and passes.
        EXPECT_EQ(box.before >= 1 ? Chart().BoxList[box.before].after : n, n);
        EXPECT_EQ(box.after >= 1 ? Chart().BoxList[box.after].before : n, n);
        EXPECT_EQ(Reachable(Chart().header.firstBox), BoxesInUse() + SubsInUse());
        TearDown();
    }
}

TEST_F(BoxEditingTest, UpperSessionPutsARoutineAboveTheWholeTopChain)
{
    const std::int16_t old = Chart().header.firstBox;
    // Sub index 0 names the line above the top chain, whose flags live in SubList[0].
    BoxEditUpper(1, 0);
    EXPECT_TRUE(Chart().SubList[0].flags & SubFlag::UpperEditorOpen);
    last()->update({BoxRecordMake(TagId::Routine, QStringLiteral("TOP"))});
    const std::int16_t top = Chart().header.firstBox;
    // The new routine becomes the canvas's first box. Its sub line number 1 takes the old top
    // chain, and the old first box now hangs from that line through upper.
    ASSERT_NE(top, old);
    EXPECT_EQ(Chart().BoxList[top].text.text, QStringLiteral("TOP"));
    const std::int16_t sub = Chart().BoxList[top].subIndex;
    ASSERT_GE(sub, 1);
    EXPECT_EQ(Chart().SubList[sub].no, 1);
    EXPECT_EQ(Chart().SubList[sub].boxIndex, old);
    EXPECT_EQ(Chart().BoxList[old].upper, sub);
    EXPECT_FALSE(Chart().SubList[0].flags & SubFlag::UpperEditorOpen);
}

TEST_F(BoxEditingTest, LowerSessionLinksInFrontOfBoxesPutThereMeanwhile)
{
    // The loop's body is emptied to give an empty sub line.
    const std::int16_t loop = BoxOf(QStringLiteral("L"));
    const std::int16_t line = Chart().BoxList[loop].subIndex;
    BoxDelete(1, BoxOf(QStringLiteral("l1")), true);
    // After the delete, the sub line's chain head is set to -1 directly, so the line counts as
    // empty when the session opens.
    Chart().SubList[line].boxIndex = -1;
    BoxEditLower(1, line);
    EXPECT_TRUE(Chart().SubList[line].flags & SubFlag::LowerEditorOpen);

    // While the editor is open a box is put below the line (as a paste would).
    const std::int16_t pasted = BoxAdd(1, PadInfoMake(TagId::Block, QStringLiteral("P")), -1, line);
    // The pasted box becomes the line's chain head while the session is open. The returned box
    // must be linked in front of it and not into an empty line.
    Chart().SubList[line].boxIndex = pasted;

    last()->update({BoxRecordMake(TagId::Block, QStringLiteral("N"))});
    EXPECT_EQ(ChainText(Chart().SubList[line].boxIndex), QStringLiteral("N,P"));
    EXPECT_EQ(Chart().BoxList[pasted].before, BoxOf(QStringLiteral("N")));
    EXPECT_EQ(Chart().BoxList[BoxOf(QStringLiteral("N"))].upper, line);
    EXPECT_EQ(Reachable(Chart().header.firstBox), BoxesInUse() + SubsInUse());
}

TEST_F(BoxEditingTest, CancelChangesNothingAndDeletesBothFiles)
{
    const QString before = ChainText(Chart().SubList[Chart().BoxList[BoxOf(QStringLiteral("R"))].subIndex].boxIndex);
    BoxEditAfter(1, BoxOf(QStringLiteral("B")));
    // Tray copied, because the editor is deleted by FlushDeletes before the file checks.
    const BoxEditorTray tray = last()->tray;
    EXPECT_TRUE(Exists(tray.TrayPutFileName));
    EXPECT_TRUE(Exists(tray.TrayGetFileName));
    // Closing without update goes through closeEvent as a cancel, so both work files are removed
    // and the chain is unchanged.
    last()->close();
    FlushDeletes();
    EXPECT_FALSE(Exists(tray.TrayPutFileName));
    EXPECT_FALSE(Exists(tray.TrayGetFileName));
    EXPECT_EQ(ChainText(Chart().SubList[Chart().BoxList[BoxOf(QStringLiteral("R"))].subIndex].boxIndex), before);
    EXPECT_FALSE(Chart().BoxList[BoxOf(QStringLiteral("B"))].flags & BoxFlag::AfterEditorOpen);
}

TEST_F(BoxEditingTest, ThreeSessionsOnABoxAndFreeingItClosesThemAsCancelled)
{
    const std::int16_t box = BoxOf(QStringLiteral("l1"));
    BoxEditModify(1, box);
    BoxEditBefore(1, box);
    BoxEditAfter(1, box);
    ASSERT_EQ(editors.opened.size(), 3u);
    std::vector<BoxEditorTray> trays;
    for (auto& e : editors.opened)
        trays.push_back(e->tray);
    const int boxes = BoxesInUse();
    // Deleting the box with three sessions open (modify, before, after) closes all three editors
    // as cancelled and removes all six work files. Only the one box is freed.
    BoxDelete(1, box, true);
    FlushDeletes();
    for (const auto& e : editors.opened)
        EXPECT_TRUE(e.isNull());
    for (const BoxEditorTray& tray : trays) {
        EXPECT_FALSE(Exists(tray.TrayPutFileName));
        EXPECT_FALSE(Exists(tray.TrayGetFileName));
    }
    EXPECT_EQ(BoxesInUse(), boxes - 1);
}

TEST_F(BoxEditingTest, CloseAllClosesBoxAndTopLineSessionsSilently)
{
    BoxEditModify(1, BoxOf(QStringLiteral("z")));
    BoxEditUpper(1, 0);
    // Closes every session on canvas 1, including the top-line upper session, without showing a
    // message box.
    BoxEditorCloseAll(1);
    FlushDeletes();
    EXPECT_TRUE(msgbox::ShownBoxes().empty());
    for (const auto& e : editors.opened)
        EXPECT_TRUE(e.isNull());
    EXPECT_FALSE(Chart().SubList[0].flags & SubFlag::UpperEditorOpen);
    EXPECT_FALSE(Chart().BoxList[BoxOf(QStringLiteral("z"))].flags & BoxFlag::ModifyEditorOpen);
}

TEST_F(BoxEditingTest, CloseCheckReachesTheTopLineAndStopsAtTheFirstNo)
{
    struct Row {
        const char* why;
        bool boxSession;
        std::int16_t answer;
        bool refused;
        bool closed;
    };
    // answer is queued for the single message box the check shows. refused is the value
    // BoxEditorCloseCheck must return: true only when No is answered. closed tells whether every
    // editor is gone afterwards.
    const Row rows[] = {
        {"an upper session alone is found and closed after Yes", false, msgbox::Answer::Yes, false, true},
        {"No closes none of two and asks once", true, msgbox::Answer::No, true, false},
        {"Yes closes both and asks once", true, msgbox::Answer::Yes, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetUp();
        if (row.boxSession)
            BoxEditModify(1, BoxOf(QStringLiteral("z")));
        BoxEditUpper(1, 0);
        msgbox::QueueAnswer(row.answer);
        // Whether one session is open or two, the check asks once; the answer applies to all
        // sessions, as the rows show.
        EXPECT_EQ(BoxEditorCloseCheck(true, -1), row.refused);
        FlushDeletes();
        EXPECT_EQ(msgbox::ShownBoxes().size(), 1u);
        for (const auto& e : editors.opened)
            EXPECT_EQ(e.isNull(), row.closed);
        EXPECT_EQ((Chart().SubList[0].flags & SubFlag::UpperEditorOpen) == 0, row.closed);
        TearDown();
    }
}

TEST_F(BoxEditingTest, EditingCheckRefusesAnOpenEditorOnThePartOrBelowIt)
{
    BoxEditModify(1, BoxOf(QStringLiteral("l1")));
    const std::int16_t loop = BoxOf(QStringLiteral("L"));
    // The open session is on l1, below the loop. With the last argument false, the check on the
    // loop returns false and shows nothing. With true, the session below counts and one message
    // box is shown.
    EXPECT_FALSE(BoxEditingCheck(1, loop, -1, false));
    EXPECT_TRUE(msgbox::ShownBoxes().empty());
    EXPECT_TRUE(BoxEditingCheck(1, loop, -1, true));
    ASSERT_EQ(msgbox::ShownBoxes().size(), 1u);
    EXPECT_EQ(msgbox::ShownBoxes()[0].prompt, QStringLiteral("編集中のBOXがあります。\r\n削除できません。"));
    EXPECT_TRUE(BoxEditingCheck(1, BoxOf(QStringLiteral("l1")), -1, false));
    // A box index of -1 with true still finds the open session.
    EXPECT_TRUE(BoxEditingCheck(1, -1, -1, true));
}

} // namespace
