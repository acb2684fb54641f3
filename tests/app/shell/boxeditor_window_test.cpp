// The box editor window offscreen: loading a box, the kinds offered, Update and Cancel with their
// work files, the warning before sub levels are dropped, the case grid and the free-style frame.
#include "app/dialogs/BoxEditor.h"

#include "app/canvas/boxediting_support.h"
#include "app/diagram/HistorySnapshots.h"
#include "app/core/Processing.h"
#include "app/dialogs/ZoomScreen.h"
#include "platform/grid/Grid.h"
#include "support/HugeTextMeasurer.h"
#include "support/SampleDocuments.h"
#include "support/ShellProgram.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace boxediting_test;
using paddraw_test::DocumentLines;
using platform::grid::GridModel;
namespace msgbox = platform::msgbox;

namespace {

// Runs the deletions that deleteLater queued. A window closed by Update, Cancel, Esc or Ctrl+F4 is
// then really destroyed, and a QPointer to it reads null, before the test looks. Without a running
// event loop those deletions would wait until the next one.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The editor window and the canvas's sessions reach each other through the program's own link.
class BoxEditorTest : public paddraw_test::PadDrawTest {
protected:
    // The base set-up runs first; the shell program is installed on top of it so every test starts
    // with the link between the editor and the canvas sessions in place.
    void SetUp() override
    {
        PadDrawTest::SetUp();
        testsupport::ShellProgramInstall();
    }
    // Unloads every box editor still open as a top-level window and then flushes the deferred
    // deletions before the base tear-down. Tests that end with an editor open rely on this so that
    // no window or work file of one test is seen by the next.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* editor = qobject_cast<BoxEditor*>(w))
                editor->Unload();
        FlushDeletes();
        PadDrawTest::TearDown();
    }

    // The boxes later tests look up by their text (z, R, B, L, l1) and the cases c1 to c3 come
    // from ChartLines, opened under the name chart.txt.
    void openChart() { open(document(QStringLiteral("chart.txt"), DocumentLines(ChartLines()))); }

    // Opens the modify session of the given box on canvas 1, then reaches the window through the
    // box's modifyEditor pointer. qobject_cast gives null when that pointer holds no BoxEditor,
    // which every caller asserts against.
    static BoxEditor* ModifyEditor(std::int16_t box)
    {
        BoxEditModify(1, box);
        return qobject_cast<BoxEditor*>(Chart().BoxList[box].modifyEditor.data());
    }

    // Keeps the combo's order, so a test can compare the whole list or only its first entries.
    static QStringList Kinds(const BoxEditor* editor)
    {
        QStringList kinds;
        for (int i = 0; i < editor->cmbBoxType->count(); ++i)
            kinds << editor->cmbBoxType->itemText(i);
        return kinds;
    }

    // Picks the entry whose item data is the tag id and then runs the click handler itself, so the
    // editor reacts as it does to a choice made in the combo. An id the combo lacks gives findData
    // -1, and the combo then shows no entry.
    static void KindChoose(BoxEditor* editor, std::int32_t tagId)
    {
        editor->cmbBoxType->setCurrentIndex(editor->cmbBoxType->findData(tagId));
        editor->cmbBoxType_Click();
    }

    // Used for the put and get work files that an open session keeps on disk.
    static bool Exists(const QString& path) { return QFileInfo::exists(path); }
};

TEST_F(BoxEditorTest, OpensWithTheBoxsKindTextFontAndColour)
{
    // The filter must leave exactly one sample; otherwise the test stops before a document is
    // opened.
    const QStringList samples = testsupport::SampleDocuments().filter(QStringLiteral("order-summary.txt"));
    ASSERT_EQ(samples.size(), 1);
    open(samples.first());

    // This box is expected with the processing kind, its own text, the red colour and the first
    // entry of the size list.
    BoxEditor* red = ModifyEditor(BoxOf(QStringLiteral("合計から金額を引く")));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->Caption(), QStringLiteral("Box編集"));
    EXPECT_EQ(red->cmbBoxType->currentText(), QStringLiteral("処理Box"));
    EXPECT_EQ(red->BoxText(), QStringLiteral("合計から金額を引く"));
    EXPECT_EQ(red->cmbColor->currentText(), QStringLiteral("赤"));
    EXPECT_EQ(red->cmbFontSize->currentIndex(), 0);

    // A second box of the same document checks the other controls: size 12 and bold set, italic
    // clear, and colour index 0.
    BoxEditor* large = ModifyEditor(BoxOf(QStringLiteral("集計表を印刷する")));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->cmbBoxType->currentText(), QStringLiteral("出力Box"));
    EXPECT_EQ(large->cmbFontSize->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(large->chkFontBold->isChecked());
    EXPECT_FALSE(large->chkFontItalic->isChecked());
    EXPECT_EQ(large->cmbColor->currentIndex(), 0);
}

TEST_F(BoxEditorTest, UpdateChangesTheChartAndCancelChangesNothing)
{
    openChart();
    const std::int16_t z = BoxOf(QStringLiteral("z"));
    // One row per way of ending the session; the same box z is edited again in each row.
    struct Row {
        const char* why;
        bool update;
        QString expected;
        bool runFolderGone = false;  // removed while the editor is open (a temporary-folder cleaner)
    };
    // Cancel types a two-line text and still expects z. Each Update row types the text it expects
    // to find in the chart afterwards. The last row also removes the folder of the put file while
    // the editor is open.
    const Row rows[] = {{"Cancel", false, QStringLiteral("z")},
                        {"Update", true, QStringLiteral("line 1\r\nline 2")},
                        {"Update after the run folder was removed", true, QStringLiteral("again"), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Cleared for each row, so the modified flag read after the click comes only from this
        // row's button.
        ApplicationGlobals.ModifyFlag = false;
        // A QPointer reads null once the window is destroyed, which is how the rows check that the
        // button closed it.
        QPointer<BoxEditor> editor = ModifyEditor(z);
        ASSERT_TRUE(editor);
        // The file names are copied before the click, because the window that holds them is gone
        // after the click and the flush.
        const QString put = editor->TrayPutFileName;
        const QString get = editor->TrayGetFileName;
        ASSERT_TRUE(Exists(put));
        // removeRecursively deletes the whole folder, as a temporary-folder cleaner would. The
        // Update after it must still work and leave no file in a run folder made again.
        if (row.runFolderGone)
            ASSERT_TRUE(QDir(QFileInfo(put).absolutePath()).removeRecursively());
        editor->SetBoxText(row.update ? row.expected : QStringLiteral("line 1\r\nline 2"));
        (row.update ? editor->cmdUpdate : editor->cmdCancel)->click();
        FlushDeletes();
        EXPECT_TRUE(editor.isNull());
        EXPECT_EQ(Chart().BoxList[z].text.text, row.expected);
        EXPECT_EQ(GetModifyFlag(), row.update);
        // Both work files are gone after either button, and so is the get file's name in the
        // current run folder.
        EXPECT_FALSE(Exists(put));
        EXPECT_FALSE(Exists(get));
        EXPECT_FALSE(Exists(TemporaryFileNameCurrent(get))) << "nor in the run folder made again";
        // The box no longer marks an open modify editor, so a new session on it can be opened.
        EXPECT_FALSE(Chart().BoxList[z].flags & BoxFlag::ModifyEditorOpen);
        // Neither ending may ask or report anything.
        EXPECT_TRUE(msgbox::ShownBoxes().empty());
    }
}

TEST_F(BoxEditorTest, AnUnchangedUpdateKeepsTheBoxsOwnColourAndFont)
{
    // The third listed font name is used for the listed box. The size 13 must not be in the size
    // list, or the row for an unlisted size would not test one.
    const QString listed = ApplicationGlobals.FontNameList.value(2);
    ASSERT_FALSE(listed.isEmpty());
    ASSERT_FALSE(ApplicationGlobals.FontSizeList.contains(QStringLiteral("13")));
    // The document is written as lines joined by "|" and split back. %1 is replaced by the listed
    // font name. Besides the routine R it holds three blocks: one coloured r0,g100,b160, one of
    // size 13, and one red in the listed font at size 12.
    open(document(QStringLiteral("fonts.txt"),
                  DocumentLines(QStringLiteral("&&routine|&&obstinate|Obstinate1|&&text|R|"
                                               "&&block|&&color|r0,g100,b160|&&text|rgb|"
                                               "&&block|&&font|fontsize:13|&&text|unlisted size|"
                                               "&&block|&&color|赤|&&font|fontname:%1|fontsize:12|&&text|listed|"
                                               "&&end-routine")
                                    .arg(listed)
                                    .split(QLatin1Char('|')))));
    // Rows pick a box by its text; the last row reuses the r,g,b box with the colour list set to
    // its first entry.
    struct Row {
        const char* why;
        const char* text;
        bool standardColour; // 標準 picked in the colour list
    };
    const Row rows[] = {
        {"a colour as r,g,b", "rgb", false},
        {"a size the list does not hold", "unlisted size", false},
        {"a listed name and size", "listed", false},
        {"標準 picked for the r,g,b colour", "rgb", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::int16_t b = BoxOf(QString::fromUtf8(row.text));
        ASSERT_GE(b, 1);
        // A copy taken before the editor opens, so the codes after Update are compared with the
        // box as the document gave it.
        const BoxRecord before = Chart().BoxList[b];
        BoxEditor* editor = ModifyEditor(b);
        ASSERT_TRUE(editor);
        // The colour code must not already be -1, or choosing the first entry could not show a
        // change. After Update the code is expected to be -1.
        if (row.standardColour) {
            ASSERT_NE(before.colorCode, -1);
            editor->cmbColor->setCurrentIndex(0);
        }
        // Nothing else is touched: Update writes back what the editor loaded from the box.
        editor->cmdUpdate->click();
        FlushDeletes();
        // The streamed prompt is only evaluated when the assertion fails, so front() is never
        // called on an empty list.
        ASSERT_TRUE(msgbox::ShownBoxes().empty()) << msgbox::ShownBoxes().front().prompt.toStdString();
        const BoxRecord& after = Chart().BoxList[b];
        // In every row the font code comes back unchanged, even for a size or name the lists show
        // in their own way.
        EXPECT_EQ(after.fontCode, before.fontCode);
        EXPECT_EQ(after.colorCode, row.standardColour ? -1 : before.colorCode);
    }
}

TEST_F(BoxEditorTest, AnInsertRefusedByAFullCanvasLeavesTheDocumentUnmodifiedWithoutAnUndoStep)
{
    // Every box slot of the canvas (32,767) in use: the box the editor would insert has no room.
    QStringList lines = {QStringLiteral("&&routine"), QStringLiteral("&&obstinate"), QStringLiteral("Obstinate1"),
                         QStringLiteral("&&text"), QStringLiteral("R")};
    // The loop runs from 2 to 32,767 and adds 32,766 blocks b2 to b32767. Together with the
    // routine they fill 32,767 entries, and the list holds 32,768 in all.
    for (int i = 2; i <= 32767; ++i)
        lines << QStringLiteral("&&block") << QStringLiteral("&&text") << QStringLiteral("b%1").arg(i);
    lines << QStringLiteral("&&end-routine");
    open(document(QStringLiteral("full.txt"), DocumentLines(lines)));
    ASSERT_EQ(Chart().BoxList.size(), 32768u);
    // History and the modified flag are cleared after the load, so an undo step or a modification
    // seen later can only come from the refused insert.
    HistoryClear();
    ApplicationGlobals.ModifyFlag = false;

    const std::int16_t box = BoxOf(QStringLiteral("b2"));
    // Opens the session that inserts after b2; that window is kept in the box's afterEditor
    // pointer, not in modifyEditor.
    BoxEditAfter(1, box);
    auto* editor = qobject_cast<BoxEditor*>(Chart().BoxList[box].afterEditor.data());
    ASSERT_NE(editor, nullptr);
    // The first kind offered is chosen through the combo's own item data, so the test does not
    // depend on which kind comes first.
    KindChoose(editor, editor->cmbBoxType->itemData(0).toInt());
    editor->SetBoxText(QStringLiteral("new"));
    editor->cmdUpdate->click();
    FlushDeletes();
    // Exactly one message is shown, and it names the limit.
    ASSERT_EQ(msgbox::ShownBoxes().size(), 1u);
    const QString refusal = msgbox::ShownBoxes()[0].prompt;
    EXPECT_TRUE(refusal.contains(QStringLiteral("上限"))) << refusal.toStdString();
    // BoxOf gives -1 because no box with the new text exists. The document is neither marked
    // modified nor given an undo step.
    EXPECT_EQ(BoxOf(QStringLiteral("new")), -1);
    EXPECT_FALSE(GetModifyFlag());
    EXPECT_FALSE(HistoryCanUndo());
}

TEST_F(BoxEditorTest, ATextWiderThanAWidthHoldsIsRefusedWithTheEditorOpenAndTheDocumentAsItWas)
{
    openChart();
    HistoryClear();
    ApplicationGlobals.ModifyFlag = false;
    const std::int16_t z = BoxOf(QStringLiteral("z"));
    QPointer<BoxEditor> editor = ModifyEditor(z);
    ASSERT_TRUE(editor);

    // Thirty characters of a hundred million twips each: three billion, past 2,147,483,647.
    testsupport::HugeTextMeasurer huge;
    // Thirty characters at 1e8 each give 3,000,000,000 twips, which is more than the 2,147,483,647
    // that a signed 32-bit width holds. The message below quotes both numbers.
    huge.perCharacter = 1e8;
    huge.lineHeight = 250;
    const testsupport::MeasuringWith measuring(huge);
    // The text is exactly thirty characters: ten capitals, a blank, ten small letters, a blank and
    // eight digits (10+1+10+1+8).
    editor->SetBoxText(QStringLiteral("ABCDEFGHIJ abcdefghij 01234567"));
    editor->cmdUpdate->click();
    FlushDeletes();

    ASSERT_EQ(msgbox::ShownBoxes().size(), 1u);
    const QString refusal = msgbox::ShownBoxes()[0].prompt;
    // The canvas caption in the message is built with CanvasCaptionMake for canvas 1, with a tab
    // as its second argument.
    EXPECT_TRUE(refusal.contains(QStringLiteral("ｷｬﾝﾊﾞｽ ") + CanvasCaptionMake(1, QStringLiteral("\t")) +
                                 QStringLiteral(" の文字列の幅 (3000000000 twip) が上限 (2147483647 twip) を超えます。")))
        << refusal.toStdString();
    // The refusal keeps the window and its typed text. The chart's box still reads z, the flag is
    // clear and there is no undo step.
    ASSERT_TRUE(editor) << "the editor stays open with the text";
    EXPECT_EQ(editor->BoxText(), QStringLiteral("ABCDEFGHIJ abcdefghij 01234567"));
    EXPECT_EQ(Chart().BoxList[z].text.text, QStringLiteral("z"));
    EXPECT_FALSE(GetModifyFlag());
    EXPECT_FALSE(HistoryCanUndo());
}

TEST_F(BoxEditorTest, InsertSessionsOfferTheirKinds)
{
    openChart();
    // The insert-above session of sub level 0; its window is kept in the sub level's upperEditor
    // pointer.
    BoxEditUpper(1, 0);
    auto* upper = qobject_cast<BoxEditor*>(Chart().SubList[0].upperEditor.data());
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->Caption(), QStringLiteral("Box編集(追加)"));
    // The list must hold exactly these three kinds, in this order, and the text starts empty.
    EXPECT_EQ(Kinds(upper), (QStringList{QStringLiteral("定義Box"), QStringLiteral("選択Box"), QStringLiteral("反復Box")}));
    EXPECT_EQ(upper->BoxText(), QString());

    // The insert-below session is opened on the sub level that box L belongs to, found through its
    // subIndex.
    const std::int16_t line = Chart().BoxList[BoxOf(QStringLiteral("L"))].subIndex;
    BoxEditLower(1, line);
    auto* lower = qobject_cast<BoxEditor*>(Chart().SubList[line].lowerEditor.data());
    ASSERT_NE(lower, nullptr);
    EXPECT_FALSE(Kinds(lower).contains(QStringLiteral("定義Box")));
    EXPECT_TRUE(Kinds(lower).contains(QStringLiteral("注釈Box")));
    // The first kind offered is selected. An Update with the text "first" puts the new box ahead
    // of l1 in the chain, read as "first,l1".
    EXPECT_EQ(lower->cmbBoxType->currentIndex(), 0);
    lower->SetBoxText(QStringLiteral("first"));
    lower->cmdUpdate->click();
    EXPECT_EQ(ChainText(Chart().SubList[line].boxIndex), QStringLiteral("first,l1"));
}

// A canvas read without its chart kind (a routine without its obstinate section, as people write
// documents by hand) offers the kinds of the chart its boxes make, as a canvas of that kind does,
// and its boxes can be edited; the document keeps the canvas without a kind.
TEST_F(BoxEditorTest, ACanvasWithoutItsChartKindIsEditedAsTheChartItsBoxesMake)
{
    // A row pairs a chart written by hand with the obstinate kind that the same chart would name.
    struct Row {
        const char* why;
        QString chart;       // "|" between the lines, {kind} where the kind's section may stand
        QString kind;        // the chart kind that the same document names
        QString edited;      // the text of the box edited
        QStringList offered; // the first kinds offered
    };
    // For the PAD row the chart with its kind opens as
    // "&&routine|&&obstinate|Obstinate1|&&text|R|..." and without its kind as
    // "&&routine|&&text|R|...". The tree row does the same with Obstinate2.
    const std::vector<Row> rows = {
        {"PAD boxes", QStringLiteral("&&routine|{kind}&&text|R|&&block|&&text|b|&&loop|&&text|L|&&end-loop|&&end-routine"),
         QStringLiteral("Obstinate1"), QStringLiteral("b"), {QStringLiteral("処理Box"), QStringLiteral("宣言Box")}},
        {"module-structure boxes",
         QStringLiteral("&&routine|{kind}&&tree|&&text|T|&&tree|&&text|t|&&end-tree|&&end-tree|&&end-routine"),
         QStringLiteral("Obstinate2"), QStringLiteral("t"), {QStringLiteral("ﾂﾘｰBox"), QStringLiteral("注釈Box")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each call opens the document again. It puts the obstinate section in place of {kind}, or
        // drops the marker when the kind is empty, then opens the modify editor on the edited box
        // and returns its kinds. It returns an empty list if no editor opened.
        const auto offered = [&](const QString& kind) {
            QString chart = row.chart;
            chart.replace(QStringLiteral("{kind}"), kind.isEmpty() ? QString() : "&&obstinate|" + kind + "|");
            open(document(QStringLiteral("chart.txt"), DocumentLines(chart.split(QLatin1Char('|')))));
            BoxEditor* editor = ModifyEditor(BoxOf(row.edited));
            return editor ? Kinds(editor) : QStringList();
        };
        const QStringList named = offered(row.kind);
        // With the kind named, the first two kinds are checked. Without it the whole list must be
        // the same, and the canvas read that way keeps kindFlags at 0.
        ASSERT_EQ(named.mid(0, 2), row.offered);
        EXPECT_EQ(offered(QString()), named);
        EXPECT_EQ(Chart().header.kindFlags, 0);

        // The editor of the second call, opened on the canvas without a kind, is still open and is
        // reached through the box's modifyEditor.
        const std::int16_t box = BoxOf(row.edited);
        const std::int32_t kind = Chart().BoxList[box].tagType;
        BoxEditor* editor = qobject_cast<BoxEditor*>(Chart().BoxList[box].modifyEditor.data());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->cmbBoxType->currentText(), row.offered[0]);
        // Cleared so that the check after Update sees only what Update showed.
        msgbox::ShownBoxes().clear();
        editor->SetBoxText(QStringLiteral("edited"));
        editor->cmdUpdate->click();
        FlushDeletes();
        // Update keeps the box's tag type and leaves the canvas without a kind; kindFlags stays 0.
        EXPECT_TRUE(msgbox::ShownBoxes().empty()) << msgbox::ShownBoxes()[0].prompt.toStdString();
        EXPECT_EQ(Chart().BoxList[box].text.text, QStringLiteral("edited"));
        EXPECT_EQ(Chart().BoxList[box].tagType, kind);
        EXPECT_EQ(Chart().header.kindFlags, 0);
    }
}

// A routine that is no longer alone in its chain cannot be chosen again; the kind offered in its
// place has no body, so Update asks before the body goes, and No keeps everything.
TEST_F(BoxEditorTest, KindWithFewerSubLevelsWarnsFromTheOriginalKind)
{
    openChart();
    const std::int16_t routine = BoxOf(QStringLiteral("R"));
    // A block S is added and linked as the box after R, so R is no longer alone in its chain.
    const std::int16_t sibling = BoxAdd(1, PadInfoMake(TagId::Block, QStringLiteral("S")), routine, -1);
    Chart().BoxList[routine].after = sibling;
    QPointer<BoxEditor> editor = ModifyEditor(routine);
    ASSERT_TRUE(editor);
    // The routine kind is no longer offered. The kind the session started from is still the
    // routine, and the warning is judged from it.
    EXPECT_FALSE(Kinds(editor).contains(QStringLiteral("定義Box")));
    EXPECT_EQ(editor->InitialKindRow().id, TagId::Routine);
    const QString put = editor->TrayPutFileName;

    // The number of boxes in use is taken before the click. It must stay the same after No, and
    // again after the window is closed.
    const int boxes = BoxesInUse();
    // The queued No answers the warning that Update shows, so the click returns without a dialog
    // waiting.
    msgbox::QueueAnswer(msgbox::Answer::No);
    editor->cmdUpdate->click();
    ASSERT_EQ(msgbox::ShownBoxes().size(), 1u);
    // One message with this exact prompt. After No the window stays open and R keeps the routine
    // kind.
    EXPECT_EQ(msgbox::ShownBoxes()[0].prompt, QStringLiteral("下位の処理が全て削除されます。\r\n宜しいですか？"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(Chart().BoxList[routine].tagType, TagId::Routine);
    EXPECT_EQ(BoxesInUse(), boxes);

    // Closed with Ctrl+F4 after the refused Update: handed back once, as cancelled.
    QTest::keyClick(editor->txtText, Qt::Key_F4, Qt::ControlModifier);
    // After the flush the window is gone, its put file removed and the box's open-editor flag
    // cleared, all with no box count change.
    FlushDeletes();
    EXPECT_TRUE(editor.isNull());
    EXPECT_FALSE(Exists(put));
    EXPECT_FALSE(Chart().BoxList[routine].flags & BoxFlag::ModifyEditorOpen);
    EXPECT_EQ(BoxesInUse(), boxes);
}

TEST_F(BoxEditorTest, BranchEditedInTheGridMergesIntoTheChart)
{
    openChart();
    const std::int16_t branch = BoxOf(QStringLiteral("B"));
    BoxEditor* editor = ModifyEditor(branch);
    ASSERT_NE(editor, nullptr);
    GridModel& grid = editor->sprCase->model();
    // The chart's branch has three cases, and the grid is enabled for it. The add button appends a
    // fourth row, which gets the text "new".
    ASSERT_EQ(grid.MaxRows(), 3);
    EXPECT_TRUE(editor->sprCase->isEnabled());
    editor->cmdInsert->click();
    ASSERT_EQ(grid.MaxRows(), 4);
    grid.SetText(CaseColumn::Text, 4, QStringLiteral("new"));
    grid.SetComboCurSel(CaseColumn::Operation, 2, 1); // 削除
    // The selection-change handler is called directly after each combo change, as the grid would
    // call it.
    editor->sprCase_ComboSelChange(CaseColumn::Operation, 2);
    grid.SetComboCurSel(CaseColumn::Operation, 3, 2); // 上へ
    editor->sprCase_ComboSelChange(CaseColumn::Operation, 3);
    // Before the move: row 2 is c2 marked for deletion, row 3 is c3. The 上へ on row 3 swaps them,
    // so row 2 now holds c3 and row 3 holds c2 with its 削除 mark.
    EXPECT_EQ(grid.Text(CaseColumn::Text, 2), QStringLiteral("c3"));
    EXPECT_EQ(grid.Text(CaseColumn::Operation, 3), QStringLiteral("削除"));

    // A case cell holds one line: a pasted text's line break comes in as a blank.
    editor->sprCase->editItem(editor->sprCase->item(0, CaseColumn::Text - 1));
    auto* cell = editor->sprCase->findChild<QLineEdit*>();
    ASSERT_NE(cell, nullptr);
    // The pasted text replaces the whole selected cell. Its "\n" becomes one blank, and Tab
    // commits the line into row 1.
    QGuiApplication::clipboard()->setText(QStringLiteral("c1\n#more"));
    cell->selectAll();
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell->text(), QStringLiteral("c1 #more"));
    QTest::keyClick(cell, Qt::Key_Tab);
    EXPECT_EQ(grid.Text(CaseColumn::Text, 1), QStringLiteral("c1 #more"));

    // A case the document cannot hold stops Update at its cell, before anything is asked.
    editor->activateWindow();
    // The window must be active because the refusal gives the focus back to a cell, and the checks
    // read it through focusWidget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor, 30000));
    // The € sign of row 4 has no Shift_JIS form. The cases are read before the click to show that
    // the refusal leaves them as they were.
    grid.SetText(CaseColumn::Text, 4, QStringLiteral("new€"));
    const QString casesBefore = CasesText(branch);
    editor->cmdUpdate->click();
    ASSERT_EQ(msgbox::ShownBoxes().size(), 1u);
    // The message names row 4, and the active cell is put on that row's text.
    EXPECT_EQ(msgbox::ShownBoxes()[0].prompt, QStringLiteral("ｹｰｽの4行目に Shift_JIS で表せない文字があります。"));
    EXPECT_EQ(CasesText(branch), casesBefore) << "the chart is as it was";
    EXPECT_EQ(editor->sprCase->model().ActiveRow(), 4);
    EXPECT_EQ(editor->sprCase->model().ActiveCol(), CaseColumn::Text);
    // The refused cell is open for editing with its caret, so that the next key goes on typing in
    // it rather than replacing it: at the end of a text the program put in, and where it stood
    // when the cell was left by a click on 更新.
    const auto refusedCell = [editor]() -> QLineEdit* {
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return cell && cell->parentWidget() == editor->sprCase->viewport() ? cell : nullptr;
    };
    cell = refusedCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), QStringLiteral("new€"));
    EXPECT_FALSE(cell->hasSelectedText());
    // "new€" has four characters, so the caret at 4 stands at the end. Left puts it before €, and
    // "ab" gives "newab€".
    EXPECT_EQ(cell->cursorPosition(), 4);
    QTest::keyClick(cell, Qt::Key_Left);
    QTest::keyClicks(cell, QStringLiteral("ab"));
    // A click on 更新 takes the focus from the cell first.
    editor->cmdUpdate->setFocus(Qt::MouseFocusReason);
    // The wait lasts until the cell's editor is closed by the focus going to the button.
    ASSERT_TRUE(QTest::qWaitFor([&refusedCell] { return !refusedCell(); }, 5000));
    editor->cmdUpdate->click();
    // The second refusal reopens the cell. The caret stands at 5, where typing left it (after
    // "newab"), so C gives "newabc€".
    ASSERT_EQ(msgbox::ShownBoxes().size(), 2u);
    cell = refusedCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), QStringLiteral("newab€"));
    EXPECT_FALSE(cell->hasSelectedText());
    EXPECT_EQ(cell->cursorPosition(), 5);
    QTest::keyClick(cell, Qt::Key_C);
    EXPECT_EQ(cell->text(), QStringLiteral("newabc€"));
    QTest::keyClick(cell, Qt::Key_Return);
    // Return commits the cell and closes it; the grid then holds the text typed around the refused
    // character.
    ASSERT_TRUE(QTest::qWaitFor([&refusedCell] { return !refusedCell(); }, 5000));
    EXPECT_EQ(grid.Text(CaseColumn::Text, 4), QStringLiteral("newabc€"));
    msgbox::ShownBoxes().clear();
    // Row 4 is set back to text the document can hold, so the next Update passes the check.
    grid.SetText(CaseColumn::Text, 4, QStringLiteral("new"));

    const int boxes = BoxesInUse();
    msgbox::QueueAnswer(msgbox::Answer::Yes);
    // With Yes queued, one question is asked about losing part of the sub levels. The c2 case is
    // dropped along with its box b2, so one box fewer is in use. The new case stands last with no
    // box, shown as "[]".
    editor->cmdUpdate->click();
    ASSERT_EQ(msgbox::ShownBoxes().size(), 1u);
    EXPECT_EQ(msgbox::ShownBoxes()[0].prompt, QStringLiteral("下位の一部が削除されます。\r\n宜しいですか？"));
    EXPECT_EQ(CasesText(branch), QStringLiteral("1:c1 #more[b1] 2:c3[b3]! 3:new[]"));
    EXPECT_EQ(BoxesInUse(), boxes - 1);
}

// A case may hold up to three lines, and a document may give it them. Its cell shows them on one
// line; opened and left without an edit the case keeps every line, also through Update. What the
// user types or pastes into a cell makes it one line, as the cell shows it; the case zoom edits lines.
TEST_F(BoxEditorTest, ACaseOnTwoLinesOpenedInItsCellAndLeftUnchangedKeepsBothLines)
{
    QStringList lines = ChartLines();
    // Each line is put right after a case's text, which gives the cases c1 and c2 a second line;
    // CasesText shows them joined by "\r\n".
    lines.insert(lines.indexOf(QStringLiteral("c1")) + 1, QStringLiteral("more"));
    lines.insert(lines.indexOf(QStringLiteral("c2")) + 1, QStringLiteral("two"));
    open(document(QStringLiteral("two-lines.txt"), DocumentLines(lines)));
    const std::int16_t branch = BoxOf(QStringLiteral("B"));
    const QString twoLines = QStringLiteral("c1\r\nmore");
    ASSERT_EQ(CasesText(branch), QStringLiteral("1:c1\r\nmore[b1] 2:c2\r\ntwo[b2] 3:c3[b3]!"));
    BoxEditor* editor = ModifyEditor(branch);
    ASSERT_NE(editor, nullptr);
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor, 30000));
    platform::grid::Grid* cases = editor->sprCase;
    const GridModel& grid = cases->model();
    // The open cell's editor is the one line edit under the grid that is visible; none means no
    // cell is being edited.
    const auto shownCell = [cases]() -> QLineEdit* {
        for (QLineEdit* text : cases->findChildren<QLineEdit*>())
            if (text->isVisible())
                return text;
        return nullptr;
    };
    // The cell's editor as a double-click opens it.
    const auto openCell = [cases, &shownCell](int row) {
        // The grid's row and column are 1-based, the table item's 0-based. A click first makes the
        // cell current, and the double-click then opens it.
        const QRect cell = cases->visualItemRect(cases->item(row - 1, CaseColumn::Text - 1));
        QTest::mouseClick(cases->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(cases->viewport(), Qt::LeftButton, {}, cell.center());
        return shownCell();
    };
    const auto closed = [&shownCell] { return !shownCell(); };

    struct Leave {
        const char* why;
        std::function<void(QLineEdit*)> leave;
    };
    // Five ways to leave an opened cell without a change that stays. The last one types a key but
    // Esc takes it back.
    const Leave leaves[] = {
        {"Enter", [](QLineEdit* cell) { QTest::keyClick(cell, Qt::Key_Return); }},
        {"Tab", [](QLineEdit* cell) { QTest::keyClick(cell, Qt::Key_Tab); }},
        {"Esc", [](QLineEdit* cell) { QTest::keyClick(cell, Qt::Key_Escape); }},
        {"a click elsewhere", [editor](QLineEdit*) { QTest::mouseClick(editor->txtText->viewport(), Qt::LeftButton); }},
        {"a key typed, then Esc",
         [](QLineEdit* cell) {
             QTest::keyClick(cell, Qt::Key_X);
             QTest::keyClick(cell, Qt::Key_Escape);
         }},
    };
    for (const Leave& row : leaves) {
        SCOPED_TRACE(row.why);
        QLineEdit* cell = openCell(1);
        ASSERT_NE(cell, nullptr);
        // The cell's editor holds the case with its line break, so leaving it unchanged can give
        // back both lines.
        EXPECT_EQ(cell->text(), twoLines) << "the cell holds the case as it is";
        row.leave(cell);
        ASSERT_TRUE(QTest::qWaitFor(closed, 5000));
        // Every way of leaving keeps "c1\r\nmore" in the grid.
        EXPECT_EQ(grid.Text(CaseColumn::Text, 1), twoLines);
    }

    struct Edit {
        const char* why;
        int row;
        std::function<void(QLineEdit*)> edit;
        QString result;
    };
    // Each row edits a different case. A real edit turns a line break into a blank, but an undo
    // back to the start gives back the case with its lines.
    const Edit edits[] = {
        {"a key typed into two lines", 2,
         [](QLineEdit* cell) {
             // end(false) moves the caret to the end without selecting, so the typed x is added
             // after "two". The whole case then becomes the one line "c2 twox".
             cell->end(false);
             QTest::keyClick(cell, Qt::Key_X);
         },
         QStringLiteral("c2 twox")},
        {"a pasted line break and TAB are blanks", 3,
         [](QLineEdit* cell) {
             // "\r\n" becomes a single blank and the tab another one, giving "c3 new line".
             QGuiApplication::clipboard()->setText(QStringLiteral("c3\r\nnew\tline"));
             cell->selectAll();
             QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
         },
         QStringLiteral("c3 new line")},
        {"Ctrl+Z takes back a paste of two lines", 1,
         [](QLineEdit* cell) {
             QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
             cell->end(false);
             QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
             // The paste is added after "c1 more", with its own break as a blank; Ctrl+Z then goes
             // back to both original lines.
             EXPECT_EQ(cell->text(), QStringLiteral("c1 morex y"));
             QTest::keyClick(cell, Qt::Key_Z, Qt::ControlModifier);
         },
         QStringLiteral("c1\r\nmore")},
        {"Ctrl+Z takes back a key typed into two lines, whole", 1,
         [](QLineEdit* cell) {
             cell->end(false);
             QTest::keyClick(cell, Qt::Key_X);
             QTest::keyClick(cell, Qt::Key_Z, Qt::ControlModifier);
         },
         QStringLiteral("c1\r\nmore")},
    };
    for (const Edit& row : edits) {
        SCOPED_TRACE(row.why);
        QLineEdit* cell = openCell(row.row);
        ASSERT_NE(cell, nullptr);
        row.edit(cell);
        EXPECT_EQ(cell->text(), row.result);
        // Return commits the cell and the grid must hold the same text as the cell.
        QTest::keyClick(cell, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(closed, 5000));
        EXPECT_EQ(grid.Text(CaseColumn::Text, row.row), row.result);
    }

    QString zoomed;
    // The zoom is modal, so the click below only returns when the zoom closes. The zero-delay
    // timer runs inside the zoom's event loop, reads the zoom's text, gives it three lines and
    // presses its Update.
    QTimer::singleShot(0, [&zoomed] {
        auto* zoom = qobject_cast<ZoomScreen*>(QApplication::activeModalWidget());
        ASSERT_TRUE(zoom);
        zoomed = zoom->txtZoomEditor->toPlainText();
        zoom->txtZoomEditor->setPlainText(QStringLiteral("c2\ntwo\nthree"));
        zoom->cmdUpdate->click();
    });
    QTest::mouseClick(cases->CellWidget(CaseColumn::Zoom, 2), Qt::LeftButton);
    // The zoom shows the one-line case the earlier edit left. It writes its "\n" lines back as
    // "\r\n".
    EXPECT_EQ(zoomed, QStringLiteral("c2 twox"));
    EXPECT_EQ(grid.Text(CaseColumn::Text, 2), QStringLiteral("c2\r\ntwo\r\nthree"));

    // The final Update stores every case as the grid now holds it. Case 1 keeps two lines, case 2
    // gets three, and case 3 gets the pasted line.
    editor->cmdUpdate->click();
    EXPECT_TRUE(msgbox::ShownBoxes().empty()) << msgbox::ShownBoxes().front().prompt.toStdString();
    EXPECT_EQ(CasesText(branch), QStringLiteral("1:c1\r\nmore[b1] 2:c2\r\ntwo\r\nthree[b2] 3:c3 new line[b3]!"));
}

TEST_F(BoxEditorTest, LoopOptionsKeepExactlyOneSet)
{
    openChart();
    BoxEditor* editor = ModifyEditor(BoxOf(QStringLiteral("L")));
    ASSERT_NE(editor, nullptr);
    editor->show();
    // Two digits for the two options, so "10" means the first option set and the second clear.
    const auto set = [&] { return QString::number(editor->optLoop[0]->isChecked()) + QString::number(editor->optLoop[1]->isChecked()); };
    ASSERT_EQ(set(), QStringLiteral("10")) << "the loop tests before its body";
    struct Row {
        const char* why;
        int option;
        bool keyboard;
        const char* expected;
    };
    // Rows run in order, each starting from the state the previous row left.
    const Row rows[] = {
        {"choosing the set option again keeps it", 0, false, "10"},
        {"the other option takes over", 1, false, "01"},
        {"by the keyboard as well", 1, true, "01"},
        {"and back", 0, true, "10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // optLoop is indexed by size_t, so the row's int is converted first.
        QRadioButton* option = editor->optLoop[static_cast<std::size_t>(row.option)];
        if (row.keyboard) {
            option->setFocus();
            QTest::keyClick(option, Qt::Key_Space);
        } else {
            QTest::mouseClick(option, Qt::LeftButton);
        }
        EXPECT_EQ(set(), QString::fromLatin1(row.expected));
    }
    // The handler is called directly. The flag is expected to be set because the last row chose
    // the first option.
    editor->cmdUpdate_Click();
    const BoxRecord& loop = Chart().BoxList[static_cast<std::size_t>(BoxOf(QStringLiteral("L")))];
    EXPECT_NE(loop.flags & BoxFlag::TestBefore, 0) << "saved as the options last said";
}

TEST_F(BoxEditorTest, CaptionsShowTheirAccessKeysAndTheCaseNumbersStandInView)
{
    openChart();
    BoxEditor* editor = ModifyEditor(BoxOf(QStringLiteral("B")));
    ASSERT_NE(editor, nullptr);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor, 30000));
    // A label shows its "&" as a mark under the key only when the key leads somewhere.
    for (QLabel* label : editor->findChildren<QLabel*>()) {
        if (label->text().contains(QLatin1Char('&')))
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }

    platform::grid::Grid* grid = editor->sprCase;
    ASSERT_EQ(grid->model().MaxRows(), 3);
    // The added row shows 追 in its number column.
    editor->cmdInsert_Click();
    EXPECT_EQ(grid->model().Text(CaseColumn::Shown, 4), QStringLiteral("追"));
    // Column indexes of the table are 0-based. The number column must be shown, lie wholly inside
    // the viewport and be at least as wide as 追.
    const int shown = CaseColumn::Shown - 1;
    EXPECT_FALSE(grid->isColumnHidden(shown));
    EXPECT_GE(grid->columnViewportPosition(shown), 0);
    EXPECT_LE(grid->columnViewportPosition(shown) + grid->columnWidth(shown), grid->viewport()->width());
    EXPECT_GE(grid->columnWidth(shown), grid->fontMetrics().horizontalAdvance(QStringLiteral("追")));
}

TEST_F(BoxEditorTest, CaseGridRules)
{
    GridModel grid;
    CaseGridSetup(grid);
    // Builds a bare grid model of three cases c1 to c3, each shown and numbered by its row, with
    // the deleted and added columns at 0. Two added rows then make five.
    for (int i = 1; i <= 3; ++i) {
        grid.SetMaxRows(i);
        grid.SetText(CaseColumn::Text, i, QStringLiteral("c%1").arg(i));
        for (int col : {CaseColumn::Shown, CaseColumn::Number})
            grid.SetText(col, i, QString::number(i));
        grid.SetText(CaseColumn::Deleted, i, QStringLiteral("0"));
        grid.SetText(CaseColumn::Added, i, QStringLiteral("0"));
    }
    CaseRowAdd(grid, 0);
    CaseRowAdd(grid, 0);
    EXPECT_EQ(grid.Text(CaseColumn::Shown, 5), QStringLiteral("追"));
    EXPECT_EQ(grid.Text(CaseColumn::Number, 5), QStringLiteral("5"));

    // Sets the row's operation combo and runs the row operation. The result the tests expect is
    // the row the case stands at afterwards.
    auto choose = [&](int row, int index) {
        grid.SetComboCurSel(CaseColumn::Operation, row, index);
        return CaseRowOperation(grid, row);
    };
    // Row 2 is marked for deletion and then set back to its first entry. The expected records show
    // it stays an update.
    choose(2, 1);          // 削除
    choose(2, 0);          // 更新 again: kept
    // Row 2 moved up returns 1. Row 1 now holds c2 with its number 2, and row 2 shows 1 as its
    // number.
    EXPECT_EQ(choose(2, 2), 1); // 上へ: rows 1 and 2 change places
    EXPECT_EQ(grid.Text(CaseColumn::Text, 1), QStringLiteral("c2"));
    EXPECT_EQ(grid.Text(CaseColumn::Number, 1), QStringLiteral("2"));
    EXPECT_EQ(grid.Text(CaseColumn::Shown, 2), QStringLiteral("1"));
    // Moving up on row 1 leaves it at 1, and its combo goes back to the first entry. Moving down
    // on row 5, the last, leaves it at 5.
    EXPECT_EQ(choose(1, 2), 1); // 上へ on the first row moves nothing
    EXPECT_EQ(grid.ComboCurSel(CaseColumn::Operation, 1), 0);
    EXPECT_EQ(choose(5, 3), 5); // 下へ on the last row moves nothing
    choose(5, 1);          // a new row deleted again

    // The vector starts with one entry, and a record is appended for each of the five rows, giving
    // six. Records follow the grid's order: c2 numbered 2, c1 as 1, c3 as 3, the added row 4 as an
    // insert and row 5 as a delete.
    std::vector<PadInfoRecord> records(1);
    CaseRecordsMake(grid, records);
    ASSERT_EQ(records.size(), 6u);
    const std::pair<const char*, int> expected[] = {{"update", 2}, {"update", 1}, {"update", 3}, {"insert", 4}, {"delete", 5}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i + 1].tagId, TagId::Case);
        EXPECT_EQ(records[i + 1].name, QString::fromLatin1(expected[i].first));
        EXPECT_EQ(records[i + 1].number, expected[i].second);
    }

    // A grid with no rows still gives one record: an insert numbered 1 with an empty text.
    GridModel empty;
    CaseGridSetup(empty);
    std::vector<PadInfoRecord> one(1);
    CaseRecordsMake(empty, one);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1].name, QStringLiteral("insert"));
    EXPECT_EQ(one[1].number, 1);
    EXPECT_EQ(one[1].text, QString());
}

TEST_F(BoxEditorTest, FreeStyleButtonsCycleTrimAndRoundTripThroughTheDocument)
{
    openChart();
    const std::int16_t z = BoxOf(QStringLiteral("z"));
    BoxEditor* editor = ModifyEditor(z);
    ASSERT_NE(editor, nullptr);
    // Choosing the free-style kind enables the frame's controls.
    KindChoose(editor, TagId::FreeStyle);
    EXPECT_TRUE(editor->frmFree->isEnabled());

    editor->cmdFreeStyle[8]->click(); // overlap without side lines stays off
    EXPECT_EQ(editor->StyleValues()[8], 0);
    EXPECT_EQ(editor->cmdFreeStyle[8]->text(), QString());
    // Clicking buttons 5 to 8 turns on the right, upper and lower lines and then the overlap.
    // Overlap is taken only because a side line is now on, and its caption shows the horizontal
    // arrows.
    for (int i : {5, 6, 7, 8}) // right, upper and lower lines, overlap horizontal
        editor->cmdFreeStyle[static_cast<std::size_t>(i)]->click();
    EXPECT_EQ(editor->cmdFreeStyle[8]->text(), QStringLiteral("←　→"));
    // With the right line split into upper and lower parts, the whole right line is hidden. No
    // left part is shown.
    const FreeStylePreview& p = *editor->preview;
    EXPECT_FALSE(p.IsVisible(QStringLiteral("linFreeRightVertical")));
    EXPECT_TRUE(p.IsVisible(QStringLiteral("linFreeRightUpperVertical")));
    EXPECT_TRUE(p.IsVisible(QStringLiteral("linFreeRightLowerVertical")));
    for (const char* left : {"linFreeLeftUpperVertical", "linFreeLeftVertical", "linFreeLeftLowerVertical"})
        EXPECT_FALSE(p.IsVisible(QString::fromLatin1(left))) << left;
    EXPECT_TRUE(p.IsVisible(QStringLiteral("linFreeUpperHorizontal")));

    editor->cmdFreeStyle[0]->click();
    editor->cmdFreeStyle[0]->click(); // left upper corner: off, cut, curve
    EXPECT_TRUE(p.IsVisible(QStringLiteral("shpFreeLeftUpperCurve")));
    EXPECT_FALSE(p.IsVisible(QStringLiteral("shpFreeLeftUpperOff")));
    editor->cmdFreeStyle[6]->click(); // upper line off: the lower line still holds overlap
    EXPECT_EQ(editor->StyleValues()[8], 1);
    editor->cmdFreeStyle[7]->click(); // lower line off too: overlap goes off with the last one
    EXPECT_EQ(editor->StyleValues()[8], 0);
    EXPECT_EQ(editor->cmdFreeStyle[8]->text(), QString());
    // The upper line is turned back on. Two clicks on the overlap button then step it to vertical.
    editor->cmdFreeStyle[6]->click();
    editor->cmdFreeStyle[8]->click();
    editor->cmdFreeStyle[8]->click(); // vertical
    EXPECT_EQ(editor->cmdFreeStyle[8]->text(), QStringLiteral("↑　↓"));
    // The values are copied so they can be compared after Update, after the save and after the
    // reopen.
    const std::vector<std::uint8_t> chosen = editor->StyleValues();

    // Update stores the free-style kind and exactly the chosen values in the box.
    editor->cmdUpdate->click();
    EXPECT_EQ(Chart().BoxList[z].tagType, TagId::FreeStyle);
    EXPECT_EQ(Chart().BoxList[z].style, chosen);

    // The document text carries the style, and reading it back gives the same frame.
    const QString saved = path(QStringLiteral("saved.txt"));
    // Writes the open document to saved.txt and reads it back as Shift_JIS.
    PadFileCreate(saved);
    PadDocumentWrite(true, false);
    PadFileFinish();
    const QString text = platform::codepage::FromShiftJis(read(saved), QStringLiteral("test"));
    EXPECT_TRUE(text.contains(QStringLiteral("leftuppercorner:curve\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("overlap:vertical\r\n"))) << text.toStdString();
    // Opening the saved file replaces the document, so the box is looked up again by its text.
    open(saved);
    const std::int16_t again = BoxOf(QStringLiteral("z"));
    ASSERT_GE(again, 1);
    EXPECT_EQ(Chart().BoxList[again].tagType, TagId::FreeStyle);
    EXPECT_EQ(Chart().BoxList[again].style, chosen);

    // And an editor opened on it shows the same values.
    BoxEditor* reopened = ModifyEditor(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->StyleValues(), chosen);
}

TEST_F(BoxEditorTest, KeysAndMouseRunThroughTheCaseGrid)
{
    openChart();
    BoxEditor* editor = ModifyEditor(BoxOf(QStringLiteral("B")));
    ASSERT_NE(editor, nullptr);
    editor->activateWindow();
    // The editor must be the active window, since the key moves below go to whatever widget has
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor, 30000));
    GridModel& grid = editor->sprCase->model();

    // Tab from the add button enters the grid at the first row's text.
    editor->cmdInsert->setFocus();
    // Tab from the add button goes to the first case's text cell.
    QTest::keyClick(editor->cmdInsert, Qt::Key_Tab);
    EXPECT_EQ(grid.ActiveCol(), CaseColumn::Text);
    EXPECT_EQ(grid.ActiveRow(), 1);

    // Past a row's drop-down to the next row's text; column 4 is never entered.
    editor->sprCase->SetActiveCell(CaseColumn::Operation, 1);
    // KeyboardMove(true) moves forward and false backward. From row 1's drop-down the next stop is
    // row 2's text, and back again returns to the drop-down.
    editor->sprCase->KeyboardMove(true);
    EXPECT_EQ(grid.ActiveCol(), CaseColumn::Text);
    EXPECT_EQ(grid.ActiveRow(), 2);
    editor->sprCase->KeyboardMove(false);
    EXPECT_EQ(grid.ActiveCol(), CaseColumn::Operation);
    EXPECT_EQ(grid.ActiveRow(), 1);

    // From the last row's drop-down Tab leaves for Update; Shift+Tab comes back to it.
    editor->sprCase->SetActiveCell(CaseColumn::Operation, 3);
    editor->sprCase->KeyboardMove(true);
    EXPECT_TRUE(editor->cmdUpdate->hasFocus());
    editor->sprCase->SetActiveCell(CaseColumn::Text, 1);
    // Shift+Tab from 更新 returns to the last row's drop-down, even though the active cell was set
    // to row 1 before.
    QTest::keyClick(editor->cmdUpdate, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.ActiveCol(), CaseColumn::Operation);
    EXPECT_EQ(grid.ActiveRow(), 3);

    // No key stops in the shown number: a move that would leaves for the drop-down of the row it
    // reaches, or past it for the next row's text. A mouse press on a number keeps its row. After
    // every step the cell shown chosen is the one with the keys, none when they left the grid; a
    // letter typed at the end lands there and nowhere else.
    platform::grid::Grid* cases = editor->sprCase;
    using Step = std::function<void()>;
    // The step sends its key to the widget that has the focus when it runs, not when it was built.
    const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) -> Step {
        return [key, modifiers] { QTest::keyClick(QApplication::focusWidget(), key, modifiers); };
    };
    const auto typed = [](const char* text) -> Step {
        return [text] { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text)); };
    };
    // A click; twice, the events a widget gets of a double-click: press, release, double-click, release.
    const auto mouse = [cases](int col, int row, bool twice) -> Step {
        return [cases, col, row, twice] {
            // QTableWidget::model() is named because the grid's own model() gives its GridModel.
            // The Qt item model is needed here for visualRect.
            const QPoint at = cases->visualRect(cases->QTableWidget::model()->index(row - 1, col - 1)).center();
            QTest::mouseClick(cases->viewport(), Qt::LeftButton, {}, at);
            if (twice) {
                QTest::mouseDClick(cases->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(cases->viewport(), Qt::LeftButton, {}, at);
            }
        };
    };
    // A click on a row's zoom button as the keys come from the add button; the zoom is left by Esc.
    const auto zoomFromAdd = [editor, cases](int row) -> Step {
        return [editor, cases, row] {
            editor->cmdInsert->setFocus(Qt::TabFocusReason);
            // The timer runs once the zoom's modal loop is running and closes it with Esc, so the
            // click returns.
            QTimer::singleShot(0, [] {
                if (auto* zoom = qobject_cast<ZoomScreen*>(QApplication::activeModalWidget()))
                    QTest::keyClick(zoom, Qt::Key_Escape);
            });
            QTest::mouseClick(cases->CellWidget(CaseColumn::Zoom, row), Qt::LeftButton);
            // The desktop gives the activation back to the editor, as a window manager does.
            editor->activateWindow();
            QTest::qWaitForWindowActive(editor, 5000);
        };
    };
    // The chart's branch has three cases.
    const int last = 3;
    const struct {
        const char* why;
        int col, row; // where the keys are: the grid at a text cell, or a button or drop-down cell
        std::vector<Step> steps;
        int toCol, toRow; // row 0: the keys went to 更新
        const char* texts; // the cases after a "Q" typed at the end
    } moves[] = {
        {"End", CaseColumn::Text, 1, {key(Qt::Key_End)}, CaseColumn::Operation, 1, "c1|c2|c3"},
        {"Ctrl+End", CaseColumn::Text, 1, {key(Qt::Key_End, Qt::ControlModifier)}, CaseColumn::Operation, last,
         "c1|c2|c3"},
        {"Ctrl+End, then Right leaves for 更新", CaseColumn::Text, 1,
         {key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_Right)}, 0, 0, "c1|c2|c3"},
        {"End on a zoom button", CaseColumn::Zoom, 2, {key(Qt::Key_End)}, CaseColumn::Operation, 2, "c1|c2|c3"},
        {"Home", CaseColumn::Text, 2, {key(Qt::Key_Home)}, CaseColumn::Text, 2, "c1|Q|c3"},
        {"Ctrl+Home", CaseColumn::Text, 3, {key(Qt::Key_Home, Qt::ControlModifier)}, CaseColumn::Text, 1, "Q|c2|c3"},
        {"Right along a row", CaseColumn::Text, 1, {key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Right)},
         CaseColumn::Text, 2, "c1|Q|c3"},
        {"Down and Up", CaseColumn::Text, 1, {key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_Up)},
         CaseColumn::Text, 2, "c1|Q|c3"},
        {"Left at a row's start", CaseColumn::Text, 2, {key(Qt::Key_Left)}, CaseColumn::Text, 2, "c1|Q|c3"},
        {"Tab from a drop-down", CaseColumn::Operation, 2, {key(Qt::Key_Tab)}, CaseColumn::Text, 3, "c1|c2|Q"},
        {"Shift+Tab from a text", CaseColumn::Text, 2, {key(Qt::Key_Backtab, Qt::ShiftModifier)},
         CaseColumn::Operation, 1, "c1|c2|c3"},
        {"Shift+Tab from a text being typed keeps it", CaseColumn::Text, 2,
         {typed("x"), key(Qt::Key_Backtab, Qt::ShiftModifier)}, CaseColumn::Operation, 1, "c1|x|c3"},
        {"Tab from a text being typed keeps it", CaseColumn::Text, 2, {typed("x"), key(Qt::Key_Tab)},
         CaseColumn::Zoom, 2, "c1|x|c3"},
        {"Shift+Tab back along the path to a text", CaseColumn::Operation, 2,
         {key(Qt::Key_Backtab, Qt::ShiftModifier), key(Qt::Key_Backtab, Qt::ShiftModifier)}, CaseColumn::Text, 2,
         "c1|Q|c3"},
        {"a click on the first row's number from its drop-down", CaseColumn::Operation, 1,
         {mouse(CaseColumn::Shown, 1, false)}, CaseColumn::Operation, 1, "c1|c2|c3"},
        {"a double-click on the first row's number", CaseColumn::Text, 1, {mouse(CaseColumn::Shown, 1, true)},
         CaseColumn::Operation, 1, "c1|c2|c3"},
        {"a click on the last row's number from its drop-down", CaseColumn::Operation, last,
         {mouse(CaseColumn::Shown, last, false)}, CaseColumn::Operation, last, "c1|c2|c3"},
        {"a double-click on the last row's number", CaseColumn::Text, 2, {mouse(CaseColumn::Shown, last, true)},
         CaseColumn::Operation, last, "c1|c2|c3"},
        {"a click on a text", CaseColumn::Operation, 1, {mouse(CaseColumn::Text, 2, false)}, CaseColumn::Text, 2,
         "c1|Q|c3"},
        // On a drop-down the keys that move among cells move, and choose none of its entries.
        {"Down on a drop-down", CaseColumn::Operation, 1, {key(Qt::Key_Down)}, CaseColumn::Operation, 2, "c1|c2|c3"},
        {"Up on a drop-down", CaseColumn::Operation, last, {key(Qt::Key_Up), key(Qt::Key_Up)}, CaseColumn::Operation,
         1, "c1|c2|c3"},
        {"Home on a drop-down", CaseColumn::Operation, 2, {key(Qt::Key_Home)}, CaseColumn::Text, 2, "c1|Q|c3"},
        {"Ctrl+End on a drop-down", CaseColumn::Operation, 1, {key(Qt::Key_End, Qt::ControlModifier)},
         CaseColumn::Operation, last, "c1|c2|c3"},
        {"a click on a zoom button from the add button", CaseColumn::Text, 1, {zoomFromAdd(2)}, CaseColumn::Zoom, 2,
         "c1|c2|c3"},
    };
    // Joins every case's text with "|", in row order, for comparison with a row's texts.
    const auto texts = [&grid] {
        QStringList all;
        for (int row = 1; row <= grid.MaxRows(); ++row)
            all << grid.Text(CaseColumn::Text, row);
        return all.join(QLatin1Char('|'));
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.why);
        // Each move starts with the grid holding the focus and the active cell set to the row's
        // start.
        cases->setFocus(Qt::TabFocusReason);
        cases->SetActiveCell(move.col, move.row);
        for (const Step& step : move.steps) {
            step();
            const QModelIndexList chosen = cases->selectionModel()->selectedIndexes();
            // While the focus is in the grid, exactly one index is selected and it is the active
            // cell. Once the focus has left, none may be selected.
            if (cases->isAncestorOf(QApplication::focusWidget()) || cases->hasFocus()) {
                ASSERT_EQ(chosen.size(), 1);
                EXPECT_EQ(chosen[0].column() + 1, grid.ActiveCol());
                EXPECT_EQ(chosen[0].row() + 1, grid.ActiveRow());
            } else {
                EXPECT_TRUE(chosen.isEmpty()) << "a cell is shown chosen without the keys";
            }
            // After every step the number column is neither the model's active column nor the
            // table's current one.
            EXPECT_NE(grid.ActiveCol(), CaseColumn::Shown);
            EXPECT_NE(cases->currentColumn(), CaseColumn::Shown - 1);
        }
        // When the keys left for 更新 the grid still keeps the last drop-down as its active cell.
        if (move.toRow == 0) {
            EXPECT_TRUE(editor->cmdUpdate->hasFocus());
            EXPECT_EQ(grid.ActiveCol(), CaseColumn::Operation) << "the keys left from the last drop-down";
            EXPECT_EQ(cases->currentColumn(), CaseColumn::Operation - 1);
        } else {
            EXPECT_EQ(grid.ActiveCol(), move.toCol);
            EXPECT_EQ(grid.ActiveRow(), move.toRow);
            EXPECT_EQ(cases->currentColumn(), move.toCol - 1);
            EXPECT_EQ(cases->currentRow(), move.toRow - 1);
            EXPECT_TRUE(cases->isAncestorOf(QApplication::focusWidget()) || cases->hasFocus());
        }
        // The Q goes to the widget with the focus. Moving the focus to the text box then ends any
        // cell edit, so its text reaches the grid before it is read.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Q"));
        editor->txtText->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(texts(), QString::fromLatin1(move.texts));
        // Every row must keep its first operation and its number. Texts are set back to c1 to c3
        // so each move starts from the same cases.
        for (int row = 1; row <= last; ++row) {
            EXPECT_EQ(grid.ComboCurSel(CaseColumn::Operation, row), 0) << "row " << row << " keeps 更新";
            grid.SetText(CaseColumn::Text, row, QStringLiteral("c%1").arg(row));
            EXPECT_EQ(grid.Text(CaseColumn::Shown, row), QString::number(row));
        }
    }

    // Enter in the grid does not press Update; nor in the text box reached from the grid by a
    // click, where it starts a new line; Esc cancels.
    QTest::keyClick(editor->sprCase, Qt::Key_Return);
    // Enter in the grid does not end the session.
    EXPECT_FALSE(editor->EditFinished());
    QTest::mouseClick(editor->txtText->viewport(), Qt::LeftButton);
    ASSERT_TRUE(editor->txtText->hasFocus());
    // In the text box Enter adds a line break, seen as "\r\n" in the box's text, and the editor
    // stays open.
    QTest::keyClick(editor->txtText, Qt::Key_Return);
    EXPECT_FALSE(editor->EditFinished());
    EXPECT_TRUE(editor->BoxText().contains(QStringLiteral("\r\n"))) << editor->BoxText().toStdString();
    QPointer<BoxEditor> alive = editor;
    // Esc pressed in the grid closes the editor, which is gone after the flush.
    QTest::keyClick(editor->sprCase, Qt::Key_Escape);
    FlushDeletes();
    EXPECT_TRUE(alive.isNull());
}

} // namespace

namespace {

// The text box selects its whole text when the focus comes into it from another control; when it
// comes back with the window (after a message box, a menu, another window) what was being typed
// stays unselected, so that the next key does not replace it.
TEST_F(BoxEditorTest, TheTextIsSelectedWhenEnteredNotWhenItsWindowComesBack)
{
    openChart();
    BoxEditor* editor = ModifyEditor(BoxOf(QStringLiteral("B")));
    ASSERT_NE(editor, nullptr);
    const struct {
        const char* why;
        Qt::FocusReason reason;
        bool selected;
    } rows[] = {
        {"Tab", Qt::TabFocusReason, true},
        {"Shift+Tab back from the zoom button", Qt::BacktabFocusReason, true},
        {"a mnemonic", Qt::ShortcutFocusReason, true},
        {"back after a message box or another window", Qt::ActiveWindowFocusReason, false},
        {"back after a menu", Qt::PopupFocusReason, false},
        {"back from the menu bar (Alt, Esc)", Qt::MenuBarFocusReason, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // The text is set and the caret put at its end, so nothing is selected before the event.
        editor->txtText->setPlainText(QStringLiteral("typed so far"));
        editor->txtText->moveCursor(QTextCursor::End);
        // A focus-in event with only the row's reason is sent straight to the text box, so the
        // selection depends on the reason alone and not on how the focus really moved.
        QFocusEvent focusIn(QEvent::FocusIn, row.reason);
        QCoreApplication::sendEvent(editor->txtText, &focusIn);
        // Tab, Shift+Tab and a mnemonic select the whole text. Focus coming back with the window,
        // after a popup or from the menu bar selects nothing.
        EXPECT_EQ(editor->txtText->textCursor().selectedText(),
                  row.selected ? QStringLiteral("typed so far") : QString());
    }
}

} // namespace
