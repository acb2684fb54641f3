// The main window as a whole: title, activation, menus and their enabling, shortcuts, the tool
// bar and its font controls, the command line and closing.
#include "baseform_support.h"

#include "app/canvas/CopyAndPaste.h"
#include "app/canvas/HistoryControl.h"
#include "app/diagram/BoxList.h"
#include "app/diagram/FontAndColor.h"
#include "app/core/DebugLog.h"
#include "app/core/Processing.h"
#include "app/diagram/PadDraw.h"
#include "app/core/AddOnHooks.h"
#include "app/dialogs/BoxEditor.h"
#include "app/dialogs/FontSetting.h"
#include "app/dialogs/SearchReplace.h"
#include "app/dialogs/ZoomScreen.h"
#include "platform/grid/Grid.h"
#include "app/print/PrintCanvas.h"
#include "platform/printer/PrintSystem.h"
#include "platform/report/Report.h"
#include "platform/statusbar/LockKeys.h"
#include "platform/system/System.h"
#include "platform/vbrt/Error.h"
#include "platform/zipfolder/ZipFolder.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <cerrno>
#include <functional>
#include <map>

namespace {

using namespace baseform_test;

class MainWindowTest : public BaseFormTest {
protected:
    // A new PAD chart document: one canvas, shown and active.
    CanvasForm* newDocument()
    {
        // Index 0 of the New submenu, the first chart kind.
        form().Menu_FileNewFileObstinate_Click(0);
        const std::vector<CanvasForm*> shown = shownCanvases();
        // A value-returning helper cannot use ASSERT_*, so it records the failure and returns null
        // for the caller to check.
        if (shown.size() != 1) {
            ADD_FAILURE() << "a new document shows one canvas, not " << shown.size();
            return nullptr;
        }
        return shown.front();
    }

    // Fakes the state a selected box leaves on the canvas: kind 1 is a box (kind 2 a line, as the
    // tool bar test sets it), font code 0 and colour -1 are what the combos show as the default
    // entry.
    static void selectBox(CanvasForm* canvas, bool fontEnabled = true)
    {
        canvas->LockPartsKind = 1;
        canvas->LockPartsCopyEnabled = true;
        canvas->LockPartsEditorEnabled = true;
        canvas->LockPartsFontEnabled = fontEnabled;
        canvas->LockPartsFontCode = 0;
        canvas->LockPartsColorCode = -1;
    }

    void activate(CanvasForm* canvas)
    {
        // ToolBarArrange is called after the activation so the buttons and combos describe the new
        // front window before the checks.
        form().workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(canvas->parentWidget()));
        form().ToolBarArrange();
    }

    bool enabled(const char* key) { return form().ToolButton(QString::fromLatin1(key))->isEnabled(); }

    // The workspace's window switching, Ctrl held while Tab is pressed: to the window in front before.
    static void CtrlTab()
    {
        // Sent to whatever has the keys; Control is pressed before the Tab and released after it,
        // so the workspace sees Tab with Ctrl held, as a user's Ctrl+Tab is.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyPress(focus, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(focus, Qt::Key_Control);
    }

    // A box editor on a box of the canvas (its first box shown when none is named), by its editor
    // command as the user reaches it; the editor in front afterwards.
    BoxEditor* editorOpen(CanvasForm* canvas, std::int16_t box = -1)
    {
        activate(canvas);
        // Starts at the given box, or 1, and steps past boxes whose label is not loaded or not
        // visible; the loop has no end, so the canvas must show a box at or after the start.
        for (box = box < 0 ? 1 : box; !canvas->lblBox.IsLoaded(box) || !std::as_const(canvas->lblBox)[box].Visible;)
            ++box;
        // The box is selected and the menus set for that selection, so the editor command finds a
        // box to open on.
        canvas->PartsLock(1, box, 0, false);
        canvas->PartsLockMenuSet(0, -1);
        canvas->Menu_EditEditor_Click();
        // Null when the form in front is not a box editor.
        return qobject_cast<BoxEditor*>(form().ActiveForm());
    }

    // A chart of one branch "B" with the cases "c1" and "c2", open; its canvas window.
    CanvasForm* branchDocument()
    {
        // Records joined by '|' and split again: one routine with a branch B of cases c1 and c2,
        // each over a block.
        const QString lines = QStringLiteral("&&document|&&routine|&&obstinate|Obstinate1|&&text|R|&&branch|&&text|B|"
                                             "&&case|&&text|c1|&&block|&&text|b1|&&case|&&text|c2|&&block|&&text|b2|"
                                             "&&end-branch|&&end-routine|&&end-document");
        cd::QueueFileName(WriteDocument(files_.filePath(QStringLiteral("branch.txt")), lines.split(u'|')));
        form().Menu_FileOpen_Click();
        const std::vector<CanvasForm*> shown = shownCanvases();
        // Null unless the document shows exactly one canvas.
        return shown.size() == 1 ? shown.front() : nullptr;
    }

    // The box of the first canvas whose text is this.
    static std::int16_t BoxOf(const QString& text)
    {
        // Searches canvas 1 only; garbage of -1 marks a box in use, and the text must match whole.
        for (std::size_t i = 1; i < B[1].BoxList.size(); ++i)
            if (B[1].BoxList[i].garbage == -1 && B[1].BoxList[i].text.text == text)
                return static_cast<std::int16_t>(i);
        ADD_FAILURE() << "no box " << text.toStdString();
        // -1 tells the caller no box was found.
        return -1;
    }
};

TEST_F(MainWindowTest, TheTitleNamesTheDocumentAndTheOpenDialog)
{
    struct Row {
        const char* why;
        QString document;
        QString caption;
        QString title;
    };
    // The caption is trimmed: blank adds nothing; a caption ending in 中 stands alone after " - "
    // without brackets or the editing suffix; a name beginning with a tab shows the part after it.
    const Row rows[] = {
        {"no document", {}, {}, QStringLiteral("Vellumora")},
        {"a document", QStringLiteral("/home/u/prog.pad"), QStringLiteral("  "), QStringLiteral("Vellumora - [prog.pad]")},
        {"a dialog", QStringLiteral("/home/u/prog.pad"), QStringLiteral(" 印刷設定 "),
         QStringLiteral("Vellumora - [prog.pad] - [印刷設定] 編集中")},
        {"a text ending in 中 stands alone", QStringLiteral("/home/u/prog.pad"), QStringLiteral("検索中"),
         QStringLiteral("Vellumora - [prog.pad] - 検索中")},
        {"a new document shows its title", QStringLiteral("\t(新規追加)"), {}, QStringLiteral("Vellumora - [(新規追加)]")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Set straight into the global, without opening any file.
        ApplicationGlobals.DocumentName = row.document;
        form().CaptionSet(row.caption);
        EXPECT_EQ(form().windowTitle(), row.title);
    }
    // Cleared so later tests start with no document.
    ApplicationGlobals.DocumentName.clear();
}

TEST(MainWindowErrorRule, OnlyForeignErrorsShowTheirNumberAndSource)
{
    struct Row {
        const char* why;
        std::int32_t number;
        QString message;
    };
    // Only numbers below the program's own get the number and source added: -2147220992, one below
    // -2147220991, gives "(-2147220992) PadDrawGetData" after the description.
    const Row rows[] = {
        {"the program's own number", -2147220991, QStringLiteral("有効なpadﾀｸﾞがありません。")},
        {"a runtime error", 53, QStringLiteral("有効なpadﾀｸﾞがありません。")},
        {"a number below the program's own", -2147220992,
         QStringLiteral("有効なpadﾀｸﾞがありません。(-2147220992) PadDrawGetData")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The error of the row's number, with source PadDrawGetData and the same description in
        // each row.
        const platform::vbrt::Error error(row.number, QStringLiteral("PadDrawGetData"),
                                          QStringLiteral("有効なpadﾀｸﾞがありません。"));
        EXPECT_EQ(FailureText(error), row.message);
    }
}

class HelpEntries : public MainWindowTest {
protected:
    // The help settings the window reads: Help1 has no colon and is skipped; Help2 is trimmed
    // around its first colon and what follows its second colon is dropped; Help3 is plain; Help4
    // is blank and ends the list.
    QByteArray helpLines() const override
    {
        return "Help1=no colon here\n"
               "Help2= 操作説明 : missing.pdf :ignored\n"
               "Help3=手引き:guide.pdf\n"
               "Help4=\t\n";
    }
};

TEST_F(HelpEntries, ActivationBuildsTheHelpAndChartKindEntries)
{
    // An empty guide.pdf in the program's folder, so only missing.pdf is missing.
    QFile guide(QDir(program_.path()).filePath(QStringLiteral("guide.pdf")));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    showActive();

    const std::vector<HelpMenuEntry> expected{{QStringLiteral("操作説明"), QStringLiteral("missing.pdf")},
                                              {QStringLiteral("手引き"), QStringLiteral("guide.pdf")}};
    // Two entries from four lines.
    EXPECT_EQ(ApplicationGlobals.HelpMenuTable, expected) << "a value without a colon is skipped; an empty one ends the list";
    // Two help items shown, the third hidden.
    EXPECT_TRUE(form().Menu_HelpAdd[1]->isVisible());
    EXPECT_EQ(BaseForm::MenuCaption(form().Menu_HelpAdd[0]), QStringLiteral("操作説明"));
    EXPECT_FALSE(form().Menu_HelpAdd[2]->isVisible());
    QStringList kinds;
    for (QAction* a : form().Menu_FileNewFileObstinate)
        if (a->isVisible())
            kinds << a->text();
    // The two chart kinds shown in the New submenu.
    EXPECT_EQ(kinds, QStringList({QStringLiteral("PAD図"), QStringLiteral("ﾓｼﾞｭｰﾙ構造図")}));
    EXPECT_FALSE(form().Menu_Tool->menuAction()->isVisible()) << "no add-on tools";

    platform::system::OpenedFiles().clear();
    // The file opener reports success for any file, and OpenedFiles() keeps what it was asked to
    // open.
    platform::system::SetFileOpener([](const QString&) { return true; });
    form().Menu_HelpAdd_Click(0);
    // Entry 0 names the missing file, entry 1 the guide, so only one box comes.
    form().Menu_HelpAdd_Click(1);
    platform::system::SetFileOpener({});
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts().front(), QStringLiteral("PDFファイルが見つかりません。(2)"));
    // The relative name guide.pdf is looked up in the program's folder.
    EXPECT_EQ(platform::system::OpenedFiles(), QStringList(QDir(program_.path()).filePath(QStringLiteral("guide.pdf"))))
        << "a relative file is taken in the program's folder";
}

TEST_F(MainWindowTest, MenusEnableByTheDocumentState)
{
    struct Row {
        const char* why;
        std::function<void()> setUp;
        bool save, saveAs, perDocument, searchNext;
    };
    // The rows build on each other: setUp adds to what the row before left, e.g. the search text
    // rows run on the new document, so the order matters.
    const Row rows[] = {
        {"no document", [] {}, false, false, false, false},
        {"a new document has no file", [this] { newDocument(); }, false, true, true, false},
        {"a search text enables Search next",
         [] { ApplicationGlobals.SearchSettings.SearchText = QStringLiteral("受注"); }, false, true, true, true},
        {"a blank search text does not", [] { ApplicationGlobals.SearchSettings.SearchText = QStringLiteral("  "); },
         false, true, true, false},
        {"an opened file", [this] {
             cd::QueueFileName(SamplePath(QStringLiteral("order-summary.pad")));
             form().Menu_FileOpen_Click();
         },
         true, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        row.setUp();
        // Both menus recompute their enabling as opening them does.
        form().Menu_File_Click();
        form().Menu_Edit_Click();
        EXPECT_TRUE(form().Menu_FileOpen->isEnabled());
        EXPECT_TRUE(form().Menu_FileNewFile->menuAction()->isEnabled());
        EXPECT_EQ(form().Menu_FileSaveOverWrite->isEnabled(), row.save);
        EXPECT_EQ(form().Menu_FileSaveNamed->isEnabled(), row.saveAs);
        // These commands all need a document and follow its presence together.
        for (QAction* a : {form().Menu_FileAddInput, form().Menu_FileRefresh, form().Menu_FilePrintSetting,
                           form().Menu_FilePrint, form().Menu_EditSearch, form().Menu_EditReplace,
                           form().Menu_EditCanvasInsert->menuAction()})
            EXPECT_EQ(a->isEnabled(), row.perDocument) << BaseForm::MenuCaption(a).toStdString();
        EXPECT_EQ(form().Menu_EditSearchNext->isEnabled(), row.searchNext);
        // Undo follows the history whatever the row.
        EXPECT_EQ(form().Menu_EditUndo->isEnabled(), HistoryCanUndo());
    }
}

TEST_F(MainWindowTest, ShortcutsFollowTheEnablingRulesOfNow)
{
    showActive();
    // An opened file whose File menu is refreshed while Save is enabled.
    cd::QueueFileName(SamplePath(QStringLiteral("order-summary.txt")));
    form().Menu_FileOpen_Click();
    form().Menu_File_Click();
    ASSERT_TRUE(form().Menu_FileSaveOverWrite->isEnabled());
    // A new document has no file: Ctrl+S must not save, even though the File menu was last
    // opened while Save was enabled.
    form().Menu_FileNewFileObstinate_Click(0);
    SetModifyFlag(true);
    cd::ShownDialogs().clear();
    // Ctrl+S on a new document: no dialog is shown and the flag stays set, so the shortcut checked
    // the state at the press.
    QTest::keyClick(&form(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(cd::ShownDialogs().empty());
    EXPECT_TRUE(GetModifyFlag());

    // Ctrl+O is always allowed: the open dialog comes (and is cancelled).
    SetModifyFlag(false);
    cd::QueueCancel();
    // Ctrl+O with nothing to save brings the open dialog straight away.
    QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(cd::ShownDialogs().size(), 1u);
    // The one dialog is an open dialog, not a save dialog.
    EXPECT_FALSE(cd::ShownDialogs().front().save);

    // While a command runs the window takes no shortcut.
    cd::ShownDialogs().clear();
    // While the busy state is on the window takes no shortcut; it is ended again before the check.
    ProcessingStart(&form());
    QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);
    ProcessingEnd(&form());
    EXPECT_TRUE(cd::ShownDialogs().empty());
}

TEST_F(MainWindowTest, ToolBarFollowsTheActiveWindow)
{
    // With no document only Open is enabled.
    form().ToolBarArrange();
    EXPECT_TRUE(enabled("Open"));
    for (const char* key : {"Save", "Search", "Preview", "Print", "Cut", "Copy", "Paste", "Editor", "FontName",
                            "FontSize", "Bold", "Italic", "Strikethru", "Underline", "Color", "Undo", "Redo"})
        EXPECT_FALSE(enabled(key)) << key;
    EXPECT_FALSE(form().cmbFontName->isEnabled());

    CanvasForm* canvas = newDocument();
    ASSERT_TRUE(canvas);
    // A box is selected in the new canvas before it is made the front window.
    selectBox(canvas);
    activate(canvas);
    for (const char* key : {"Preview", "Print", "Search", "Cut", "Copy", "Editor", "FontName", "Bold", "Color"})
        EXPECT_TRUE(enabled(key)) << key;
    EXPECT_FALSE(enabled("Paste")) << "nothing copied yet";
    EXPECT_FALSE(enabled("Save")) << "a new document has no file";
    EXPECT_TRUE(form().cmbFontSize->isEnabled());
    // Font code 0 shows as the default entry in both combos.
    EXPECT_EQ(form().cmbFontName->currentText(), QStringLiteral("標準")) << "the default font";
    EXPECT_EQ(form().cmbFontSize->currentText(), QStringLiteral("標準"));
    EXPECT_EQ(ToolbarFontState.ToolbarFontName, QStringLiteral("標準"));

    // Something copied; a box is still selected, so Paste stays off.
    CopyAndPaste.ClipboardExistFlag = true;
    form().ToolBarArrange();
    EXPECT_FALSE(enabled("Paste")) << "a copy is pasted onto a line, never onto a box";

    // Kind 2 is a line: Paste comes on, Editor goes off.
    canvas->LockPartsKind = 2;  // a line is selected
    form().ToolBarArrange();
    EXPECT_TRUE(enabled("Paste"));
    EXPECT_FALSE(enabled("Editor")) << "the editor opens on a box only";
    // Cleared so it does not leak into later rows.
    CopyAndPaste.ClipboardExistFlag = false;
    // Style buttons and the colour combo are off with a line selected.
    EXPECT_FALSE(enabled("Bold"));
    EXPECT_FALSE(form().cmbColor->isEnabled());

    // A box editor in front: nothing of the canvas's selection applies.
    selectBox(canvas);
    // A plain widget given the box editor's form tag "EM", so ToolBarArrange treats it as an
    // editor in front.
    auto* editor = new QWidget;
    FormTagSet(editor, QStringLiteral("EM"));
    QMdiSubWindow* sub = form().workspace->addSubWindow(editor);
    sub->show();
    form().workspace->setActiveSubWindow(sub);
    form().ToolBarArrange();
    EXPECT_TRUE(enabled("Search"));
    for (const char* key : {"Cut", "Editor", "FontName", "Bold", "Color"})
        EXPECT_FALSE(enabled(key)) << key;
    EXPECT_FALSE(form().cmbFontName->isEnabled());
    // Deleting the sub-window removes it and the widget it owns from the workspace.
    delete sub;

    // Whichever window a command runs from, the buttons show what it leaves.
    struct Row {
        const char* why;
        std::function<void()> command;
        bool undo;
        bool redo;
        bool save;
    };
    // Run in order on one document: a canvas added can be undone; the undo, with every canvas
    // hidden, leaves a redo; the redo an undo again; then a save-as leaves neither but enables
    // Save.
    const Row rows[] = {
        {"a canvas added from the main window", [&] { form().Menu_EditCanvasInsertObstinate_Click(0); }, true, false,
         false},
        {"an undo from the main window with every canvas window hidden",
         [&] {
             // -1 hides every canvas window, so the undo runs from the main window with no canvas
             // in front.
             CanvasVisibleSet(-1, false);
             form().Menu_EditUndo_Click();
         },
         false, true, false},
        {"a redo likewise", [&] { form().Menu_EditRedo_Click(); }, true, false, false},
        {"a save under a new name",
         [&] {
             cd::QueueFileName(files_.filePath(QStringLiteral("toolbar.txt")));
             form().Menu_FileSaveNamed_Click();
         },
         false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        row.command();
        // A box would mean the command failed, and the button checks would not mean anything.
        ASSERT_TRUE(mb::ShownBoxes().empty()) << mb::ShownBoxes().front().prompt.toStdString();
        EXPECT_EQ(HistoryCanUndo(), row.undo);
        EXPECT_EQ(HistoryCanRedo(), row.redo);
        EXPECT_EQ(enabled("Undo"), row.undo);
        EXPECT_EQ(enabled("Redo"), row.redo);
        EXPECT_EQ(enabled("Save"), row.save);
    }
}

TEST_F(MainWindowTest, TheFrontWindowsCaptionShowsInTheStatusBar)
{
    showActive();
    cd::QueueFileName(SamplePath(QStringLiteral("order-summary.pad")));
    form().Menu_FileOpen_Click();
    // The sample shows at least two canvases.
    const std::vector<CanvasForm*> shown = shownCanvases();
    ASSERT_GE(shown.size(), 2u);
    // Activated back and forth, so each step changes the front window.
    for (CanvasForm* canvas : {shown[1], shown[0], shown[1]}) {
        activate(canvas);
        EXPECT_EQ(form().StatusPanelText(QStringLiteral("FocusCanvas")), canvas->Caption());
    }

    // A new caption of the front window shows at once.
    shown[1]->SetCaption(QStringLiteral("改名:2"));
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("FocusCanvas")), QStringLiteral("改名:2"));
    // Renaming a window behind leaves the panel alone.
    shown[0]->SetCaption(QStringLiteral("裏:1"));
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("FocusCanvas")), QStringLiteral("改名:2")) << "only the front one";

    // Closed with its close box, the front window hides and the one before it comes forward.
    qobject_cast<QMdiSubWindow*>(shown[1]->parentWidget())->close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form().StatusPanelText(QStringLiteral("FocusCanvas")) == QStringLiteral("裏:1"); }, 5000))
        << form().StatusPanelText(QStringLiteral("FocusCanvas")).toStdString();
    EXPECT_EQ(form().ActiveForm(), shown[0]);

    // Hidden one by one: the panel names the window in front after each, and nothing at the end.
    for (std::size_t c = B.size(); c-- > 1;)
        CanvasVisibleSet(static_cast<std::int16_t>(c), false);
    // With no window shown the panel is empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().StatusPanelText(QStringLiteral("FocusCanvas")).isEmpty(); }, 30000))
        << form().StatusPanelText(QStringLiteral("FocusCanvas")).toStdString();
}

// The titles of the menus the bar shows.
QStringList BarTitles(BaseForm& form)
{
    // Only the menus the bar shows, in their order.
    QStringList titles;
    for (QAction* a : form.menuBar()->actions())
        if (a->isVisible())
            titles << a->text();
    return titles;
}

// The menu of the bar with that title, opened as the user opens it; and an item of it by caption.
QMenu* OpenBarMenu(BaseForm& form, const QString& title)
{
    // aboutToShow lets the menu enable and hide its items as it does when the user opens it,
    // without showing the popup.
    for (QAction* a : form.menuBar()->actions()) {
        if (a->isVisible() && a->text() == title && a->menu()) {
            emit a->menu()->aboutToShow();
            return a->menu();
        }
    }
    ADD_FAILURE() << "no menu " << title.toStdString();
    return nullptr;
}

// The items a menu shows, as shown ("-" for a separator).
QStringList ShownItems(QMenu* menu)
{
    QStringList items;
    // A null menu gives an empty list.
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
        if (a->isVisible())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return items;
}

// Matched by MenuCaption, without the shortcut text: "非表示(&C)" finds the item shown as
// "非表示(&C)\tCtrl+F4".
QAction* MenuItem(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
        if (BaseForm::MenuCaption(a) == caption)
            return a;
    ADD_FAILURE() << "no item " << caption.toStdString();
    return nullptr;
}

TEST_F(MainWindowTest, WithACanvasInFrontTheBarShowsItsShowAndWindowMenus)
{
    showActive();
    // With no canvas the bar shows four menus.
    const QStringList mainBar = {QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("表示(&V)"),
                                 QStringLiteral("ﾍﾙﾌﾟ(&H)")};
    EXPECT_EQ(BarTitles(form()), mainBar);
    // With no canvas the redisplay item shows another access key than with a canvas in front.
    EXPECT_TRUE(ShownItems(OpenBarMenu(form(), QStringLiteral("ﾌｧｲﾙ(&F)"))).contains(QStringLiteral("再表示(&V)")));
    cd::QueueFileName(SamplePath(QStringLiteral("order-summary.pad")));
    form().Menu_FileOpen_Click();
    const std::vector<CanvasForm*> shown = shownCanvases();
    ASSERT_GE(shown.size(), 2u);
    // The second canvas is made the front window for every row below.
    CanvasForm* front = shown[1];
    activate(front);
    // A canvas in front adds its Format and Window menus to the bar.
    EXPECT_EQ(BarTitles(form()),
              (QStringList{QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("書式(&O)"),
                           QStringLiteral("表示(&V)"), QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"), QStringLiteral("ﾍﾙﾌﾟ(&H)")}));
    EXPECT_EQ(ShownItems(OpenBarMenu(form(), QStringLiteral("ﾌｧｲﾙ(&F)"))),
              (QStringList{QStringLiteral("新規追加(&N)"), QStringLiteral("ﾌｧｲﾙを開く(&O)\tCtrl+O"),
                           QStringLiteral("上書き保存(&S)\tCtrl+S"), QStringLiteral("名前を付けて保存(&A)"),
                           QStringLiteral("読込み(&I)"), QStringLiteral("再表示(&R)"), QStringLiteral("印刷設定(&U)"),
                           QStringLiteral("印刷(&P)\tCtrl+P"), QStringLiteral("Vellumoraの終了(&X)")}));
    EXPECT_EQ(ShownItems(OpenBarMenu(form(), QStringLiteral("表示(&V)"))),
              (QStringList{QStringLiteral("最小化(&N)"), QStringLiteral("非表示(&C)\tCtrl+F4"),
                           QStringLiteral("ﾘﾌﾚｯｼｭ(&F)"), QStringLiteral("-"), QStringLiteral("ﾂｰﾙﾊﾞｰ表示(&T)"),
                           QStringLiteral("ｽﾃｰﾀｽﾊﾞｰ表示(&S)")}));

    // The workspace's area, which the tiling checks compare frame sizes with.
    const QRect area = form().workspace->viewport()->rect();
    // The frames of the shown canvases, in the order shownCanvases() gave them.
    const auto frames = [&] {
        std::vector<QRect> out;
        for (CanvasForm* canvas : shown)
            out.push_back(canvas->parentWidget()->geometry());
        return out;
    };
    // A bar counts as shown only if it is visible and its Show menu item is checkable and checked.
    const auto barShown = [this](QWidget* bar, const QString& caption) {
        QAction* item = MenuItem(OpenBarMenu(form(), QStringLiteral("表示(&V)")), caption);
        return bar->isVisible() && item->isChecked() && item->isCheckable();
    };
    struct Row {
        const char* why;
        const char* menu;
        const char* caption;
        std::function<bool()> done;
        std::function<void()> before = {};
    };
    // The rows run in order on the same window, e.g. Refresh follows Minimise and restores it; the
    // checks rely on that.
    const Row rows[] = {
        {"Minimise", "表示(&V)", "最小化(&N)", [&] { return front->WindowState() == 1; }},
        {"Refresh puts a minimised window back", "表示(&V)", "ﾘﾌﾚｯｼｭ(&F)", [&] { return front->WindowState() == 0; }},
        {"Refresh of a window in its normal state keeps it", "表示(&V)", "ﾘﾌﾚｯｼｭ(&F)",
         [&] { return front->WindowState() == 0 && front->Visible(); }},
        {"the tool bar goes", "表示(&V)", "ﾂｰﾙﾊﾞｰ表示(&T)",
         [&] { return !barShown(form().tlbBaseForm, QStringLiteral("ﾂｰﾙﾊﾞｰ表示(&T)")) && !form().Menu_ShowToolBar->isChecked(); }},
        {"and comes back", "表示(&V)", "ﾂｰﾙﾊﾞｰ表示(&T)",
         [&] { return barShown(form().tlbBaseForm, QStringLiteral("ﾂｰﾙﾊﾞｰ表示(&T)")); }},
        {"the status bar goes", "表示(&V)", "ｽﾃｰﾀｽﾊﾞｰ表示(&S)",
         [&] { return !barShown(form().stbBaseForm, QStringLiteral("ｽﾃｰﾀｽﾊﾞｰ表示(&S)")) && !form().Menu_ShowStatusBar->isChecked(); }},
        {"and comes back", "表示(&V)", "ｽﾃｰﾀｽﾊﾞｰ表示(&S)",
         [&] { return barShown(form().stbBaseForm, QStringLiteral("ｽﾃｰﾀｽﾊﾞｰ表示(&S)")); }},
        {"one above another", "ｳｲﾝﾄﾞｳ(&W)", "上下に並べて表示(&V)", [&] {
             // Tiled one above another: both at the left edge, the first across the whole width,
             // at different heights.
             const std::vector<QRect> f = frames();
             return f[0].x() == 0 && f[1].x() == 0 && f[0].width() == area.width() && f[0].y() != f[1].y();
         }},
        {"side by side", "ｳｲﾝﾄﾞｳ(&W)", "左右に並べて表示(&H)", [&] {
             const std::vector<QRect> f = frames();
             return f[0].y() == 0 && f[1].y() == 0 && f[0].height() == area.height() && f[0].x() != f[1].x();
         }},
        {"cascade", "ｳｲﾝﾄﾞｳ(&W)", "重ねて表示(&C)", [&] {
             // Cascaded: each frame on the diagonal, x equal to y, at different places.
             const std::vector<QRect> f = frames();
             return f[0].topLeft() != f[1].topLeft() && f[0].x() == f[0].y() && f[1].x() == f[1].y();
         }},
        {"minimised windows line up at the bottom", "ｳｲﾝﾄﾞｳ(&W)", "ｱｲｺﾝの整列(&A)",
         [&] { return frames()[0].bottom() == area.bottom(); },
         [&] {
             // The other canvas is minimised and moved away from the bottom, so arranging the
             // icons must bring it back down; the front window is activated again for the row's
             // check.
             shown[0]->SetWindowState(1);
             shown[0]->parentWidget()->move(40, 40);
             activate(front);
         }},
        {"Hide", "表示(&V)", "非表示(&C)", [&] { return !front->Visible() && shown[0]->Visible(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        if (row.before)
            row.before();
        // Every command runs with the same front window.
        ASSERT_EQ(form().ActiveForm(), front);
        QAction* item = MenuItem(OpenBarMenu(form(), QString::fromUtf8(row.menu)), QString::fromUtf8(row.caption));
        ASSERT_TRUE(item);
        item->trigger();
        EXPECT_TRUE(row.done());
    }
}

TEST_F(MainWindowTest, TheWindowMenuListsTheWindowsShown)
{
    showActive();
    cd::QueueFileName(SamplePath(QStringLiteral("order-summary.pad")));
    form().Menu_FileOpen_Click();
    // A third canvas added to the sample's two.
    form().Menu_EditCanvasInsertObstinate_Click(0);
    const std::vector<CanvasForm*> shown = shownCanvases();
    ASSERT_EQ(shown.size(), 3u);
    // The third is hidden, so the window menu must not list it.
    shown[2]->SetVisible(false);
    activate(shown[1]);
    // The listed windows by caption, numbered from 1 in the order listed, and which one is checked.
    const auto listed = [this] {
        std::map<QString, QAction*> out;
        const QList<QAction*> items = OpenBarMenu(form(), QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"))->actions();
        // The first five actions are not window entries; action 5 is numbered "&1 ", action 6 "&2
        // ", and so on.
        for (qsizetype i = 5; i < items.size(); ++i) {
            const QString number = QStringLiteral("&%1 ").arg(i - 4);
            EXPECT_TRUE(items[i]->text().startsWith(number)) << items[i]->text().toStdString();
            out[items[i]->text().mid(number.size())] = items[i];
        }
        return out;
    };
    for (CanvasForm* front : {shown[1], shown[0]}) {
        const std::map<QString, QAction*> items = listed();
        ASSERT_EQ(items.size(), 2u) << "the hidden window is not listed, the others once";
        for (CanvasForm* canvas : {shown[0], shown[1]}) {
            ASSERT_EQ(items.count(canvas->Caption()), 1u);
            // Only the active window's entry is checked.
            EXPECT_EQ(items.at(canvas->Caption())->isChecked(), canvas == form().ActiveForm());
        }
        // A choice brings that window to the front.
        items.at(front->Caption())->trigger();
        EXPECT_EQ(form().ActiveForm(), front);
    }
    // A minimised window chosen comes back restored, the one in front as well as one behind it,
    // and so does a box editor.
    QPointer<BoxEditor> editor = editorOpen(shown[0]);
    ASSERT_TRUE(editor);
    const struct {
        const char* why;
        QWidget* window;
        QWidget* front; // the window in front when it is minimised
    } rows[] = {
        {"the canvas in front", shown[0], shown[0]},
        {"a canvas behind", shown[1], shown[0]},
        {"the box editor in front", editor, editor},
        {"the box editor behind", editor, shown[1]},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        auto* frame = qobject_cast<QMdiSubWindow*>(row.window->parentWidget());
        // Minimised first, then another window made the front one as the row says.
        frame->showMinimized();
        form().workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(row.front->parentWidget()));
        ASSERT_TRUE(frame->isMinimized());
        ASSERT_EQ(form().ActiveForm(), row.front);
        QAction* item = nullptr;
        for (QAction* a : OpenBarMenu(form(), QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"))->actions())
            if (a->text().endsWith(QLatin1Char(' ') + row.window->windowTitle()))
                item = a;
        ASSERT_TRUE(item);
        item->trigger();
        EXPECT_FALSE(frame->isMinimized());
        // Chosen, it comes back restored and active.
        EXPECT_EQ(form().ActiveForm(), row.window);
    }
    // The editor is closed so it does not outlive the test.
    editor->Unload();
}

// A redraw of every canvas leaves the window the user works in, in front and active, whatever
// order the windows were last restored in; Redisplay brings the first canvas in display order in
// front and stacks the others behind it in their order, activating that one window alone.
TEST_F(MainWindowTest, RedrawsKeepTheFrontWindowAndRedisplayStacksInDisplayOrder)
{
    showActive();
    QStringList lines = {QStringLiteral("&&document")};
    // Three routines, one canvas each.
    for (const char* name : {"R1", "R2", "R3"})
        lines << QStringLiteral("&&routine") << QStringLiteral("&&text") << QString::fromLatin1(name)
              << QStringLiteral("&&block") << QStringLiteral("&&text") << QStringLiteral("b")
              << QStringLiteral("&&end-routine");
    lines << QStringLiteral("&&end-document");
    cd::QueueFileName(WriteDocument(files_.filePath(QStringLiteral("three.txt")), lines));
    form().Menu_FileOpen_Click();
    ASSERT_EQ(shownCanvases().size(), 3u);
    // The canvas window of slot c.
    const auto canvas = [](int c) { return CanvasWindowOf(B[static_cast<std::size_t>(c)]); };
    // The visible windows from bottom to top; back() is the one in front.
    const auto stacking = [this] {
        std::vector<QWidget*> bottomToTop;
        for (QMdiSubWindow* sub : form().workspace->subWindowList(QMdiArea::StackingOrder))
            if (!sub->isHidden())
                bottomToTop.push_back(sub->widget());
        return bottomToTop;
    };
    // After the open the first canvas is in front.
    ASSERT_EQ(stacking().back(), canvas(1)) << "the open leaves the first canvas in front";

    struct Row {
        const char* why;
        std::function<void(CanvasForm*)> redraw;
    };
    // The font dialog is modal, so its answer is scheduled to run inside its own event loop: it
    // picks size index 2 if the current size is at 1, else 1, so the size always changes, then
    // presses Update.
    const Row rows[] = {
        {"標準ﾌｫﾝﾄの指定, 更新 with another size",
         [](CanvasForm* front) {
             QTimer::singleShot(0, [] {
                 auto* dialog = qobject_cast<FontSetting*>(QApplication::activeModalWidget());
                 ASSERT_TRUE(dialog);
                 const QString size = dialog->cmbFontSize->currentText();
                 dialog->cmbFontSize->setCurrentIndex(dialog->cmbFontSize->findText(size) == 1 ? 2 : 1);
                 dialog->cmdUpdate->click();
             });
             front->Menu_FormatFont_Click();
         }},
        {"undo of that step", [](CanvasForm* front) { front->Menu_EditUndo_Click(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The third canvas is made the front window before each redraw.
        activate(canvas(3));
        const QString caption = canvas(3)->Caption();
        row.redraw(canvas(3));
        EXPECT_EQ(form().ActiveForm(), canvas(3));
        EXPECT_EQ(stacking().back(), canvas(3));
        // The status panel still names the front window.
        EXPECT_EQ(form().StatusPanelText(QStringLiteral("FocusCanvas")).toStdString(), caption.toStdString());
    }
    // Both the change and its undo ran: nothing is left to undo.
    EXPECT_FALSE(HistoryCanUndo()) << "both commands ran";

    int activations = 0;
    // Counts every activation of a real window; null means none is active and is left out.
    QObject::connect(form().workspace, &QMdiArea::subWindowActivated, [&](QMdiSubWindow* sub) { activations += sub ? 1 : 0; });
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "再表示 with canvas 2 hidden" : "再表示");
        activate(canvas(3));
        if (hidden) {
            // Canvas 2 is hidden and the hidden-canvas panel updated, so Redisplay has a window to
            // show again.
            CanvasVisibleSet(2, false);
            UnVisibleCanvasShow();
            ASSERT_FALSE(form().StatusPanelText(QStringLiteral("UnVisibleCanvas")).isEmpty());
        }
        activations = 0;
        form().Menu_FileRefresh_Click();
        // Redisplay stacks in display order, bottom to top 3, 2, 1: canvas 1 comes in front.
        EXPECT_EQ(stacking(), (std::vector<QWidget*>{canvas(3), canvas(2), canvas(1)}));
        // The front window is the only one activated, except for the passing activation of a
        // hidden window.
        EXPECT_EQ(form().ActiveForm(), canvas(1));
        // Showing a hidden window again activates it once, in passing.
        EXPECT_EQ(activations, hidden ? 2 : 1);
        EXPECT_EQ(form().StatusPanelText(QStringLiteral("FocusCanvas")).toStdString(), canvas(1)->Caption().toStdString());
        // Redisplay showed every canvas again, so the panel is empty.
        EXPECT_EQ(form().StatusPanelText(QStringLiteral("UnVisibleCanvas")).toStdString(), "") << "no canvas is hidden now";
    }
}

TEST_F(MainWindowTest, TheBoxEditorOpensInFrontWithTheFocusAndHandsTheFrontBackToItsCanvas)
{
    showActive(); // at the first window size, where the editor's designed height does not fit
    cd::QueueFileName(SamplePath(QStringLiteral("order-summary.pad")));
    form().Menu_FileOpen_Click();
    const std::vector<CanvasForm*> shown = shownCanvases();
    ASSERT_GE(shown.size(), 2u);
    QWidget* editorFrame = nullptr;
    // The editor's frame is the visible sub-window whose widget is no canvas.
    const auto openEditor = [&](CanvasForm* canvas) {
        editorOpen(canvas);
        editorFrame = nullptr;
        for (QMdiSubWindow* sub : form().workspace->subWindowList())
            if (!qobject_cast<CanvasForm*>(sub->widget()) && sub->isVisible())
                editorFrame = sub;
    };
    struct Row {
        const char* why;
        std::function<void(QWidget* editor)> close;
    };
    const Row rows[] = {
        {"Update", [](QWidget* editor) { qobject_cast<BoxEditor*>(editor)->cmdUpdate->click(); }},
        {"Cancel", [](QWidget* editor) { qobject_cast<BoxEditor*>(editor)->cmdCancel->click(); }},
        {"its close box", [](QWidget* editor) { editor->parentWidget()->close(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Opened from the canvas in front, while another canvas was in front before it.
        activate(shown[0]);
        openEditor(shown[1]);
        ASSERT_TRUE(editorFrame);
        QWidget* editor = qobject_cast<QMdiSubWindow*>(editorFrame)->widget();
        ASSERT_TRUE(qobject_cast<BoxEditor*>(editor));
        // The editor's frame is the active sub-window.
        EXPECT_EQ(form().workspace->activeSubWindow(), editorFrame);
        // The focus arrives through events, so it is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 30000));
        EXPECT_TRUE(editor->isAncestorOf(QApplication::focusWidget()))
            << QApplication::focusWidget()->metaObject()->className() << " "
            << QApplication::focusWidget()->objectName().toStdString();
        // The frame fits the workspace although its designed height does not.
        EXPECT_TRUE(form().workspace->viewport()->rect().contains(editorFrame->geometry()));
        row.close(editor);
        // Closing and handing back the front go through events, hence the wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form().ActiveForm() != editor && !editorFrame->isVisible(); }, 30000));
        // The front goes to the editor's own canvas, not to the canvas in front before it.
        EXPECT_EQ(form().ActiveForm(), shown[1]);
        EXPECT_EQ(form().workspace->activeSubWindow(), shown[1]->parentWidget());
    }
}

TEST_F(MainWindowTest, WithABoxEditorInFrontTheOneBarShowsTheEditorsMenus)
{
    showActive();
    cd::QueueFileName(SamplePath(QStringLiteral("order-summary.pad")));
    form().Menu_FileOpen_Click();
    CanvasForm* canvas = shownCanvases().at(0);
    activate(canvas);
    // The canvas's bar and Edit menu, for checking after the editor is gone.
    const QStringList canvasBar = BarTitles(form());
    const QStringList canvasEdit = ShownItems(OpenBarMenu(form(), QStringLiteral("編集(&E)")));
    QPointer<BoxEditor> editor = editorOpen(canvas);
    ASSERT_TRUE(editor);

    // Every visible menu bar under the main window.
    QList<QMenuBar*> bars;
    for (QMenuBar* bar : form().findChildren<QMenuBar*>())
        if (bar->isVisible())
            bars << bar;
    EXPECT_EQ(bars, QList<QMenuBar*>{form().menuBar()}) << "the editor has no menu row of its own";
    EXPECT_EQ(BarTitles(form()),
              (QStringList{QStringLiteral("ﾌｧｲﾙ"), QStringLiteral("編集(&E)"), QStringLiteral("表示(&V)"),
                           QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"), QStringLiteral("ﾍﾙﾌﾟ(&H)")}))
        << "the File menu leaves its key to the editor's font list";
    // The File menu still offers redisplay with the editor in front.
    EXPECT_TRUE(ShownItems(OpenBarMenu(form(), QStringLiteral("ﾌｧｲﾙ"))).contains(QStringLiteral("再表示(&R)")));
    // With the editor in front the Edit menu shows only search and replace.
    EXPECT_EQ(ShownItems(OpenBarMenu(form(), QStringLiteral("編集(&E)"))),
              (QStringList{QStringLiteral("検索(&F)\tCtrl+F"), QStringLiteral("次を検索\tF3"),
                           QStringLiteral("置換(&E)\tCtrl+H")}));
    QMenu* show = OpenBarMenu(form(), QStringLiteral("表示(&V)"));
    EXPECT_EQ(ShownItems(show),
              (QStringList{QStringLiteral("最小化(&N)"), QStringLiteral("Box編集を閉じる(&C)\tCtrl+F4"),
                           QStringLiteral("ﾘﾌﾚｯｼｭ(&F)"), QStringLiteral("-"), QStringLiteral("ﾂｰﾙﾊﾞｰ表示(&T)"),
                           QStringLiteral("ｽﾃｰﾀｽﾊﾞｰ表示(&S)")}));
    EXPECT_TRUE(MenuItem(OpenBarMenu(form(), QStringLiteral("ｳｲﾝﾄﾞｳ(&W)")), QStringLiteral("重ねて表示(&C)")));

    // A key in one of its menus is the menu's: Esc closes the menu and leaves the editor open.
    show->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(show, 30000));
    QTest::keyClick(show, Qt::Key_Escape);
    EXPECT_FALSE(show->isVisible());
    // Esc closed the menu, not the editor.
    EXPECT_FALSE(editor->EditFinished());

    // The bar's commands reach the editor.
    MenuItem(show, QStringLiteral("最小化(&N)"))->trigger();
    // Minimise and Refresh act on the editor's frame.
    EXPECT_TRUE(editor->parentWidget()->isMinimized());
    MenuItem(show, QStringLiteral("ﾘﾌﾚｯｼｭ(&F)"))->trigger();
    EXPECT_FALSE(editor->parentWidget()->isMinimized());
    MenuItem(show, QStringLiteral("Box編集を閉じる(&C)"))->trigger();
    // The editor is deleted later, so the QPointer becomes null only after the events have run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 30000));

    // The canvas in front again brings its menus back.
    EXPECT_EQ(form().ActiveForm(), canvas);
    // The bar and the Edit menu are back as they were with the canvas in front.
    EXPECT_EQ(BarTitles(form()), canvasBar);
    EXPECT_EQ(ShownItems(OpenBarMenu(form(), QStringLiteral("編集(&E)"))), canvasEdit);
}

// What the desktop does when a window over the main window goes (a zoom, a message box): the main
// window is the active window again, and its activation ends the busy state.
TEST_F(MainWindowTest, AfterAWindowOverTheBoxEditorTheFocusIsBackInTheControlThatHadIt)
{
    showActive();
    CanvasForm* canvas = branchDocument();
    ASSERT_TRUE(canvas);
    // A message box takes the activation from the main window while it is open, as a zoom does.
    mb::SetShownHandler([](const mb::Shown&) { QApplication::setActiveWindow(nullptr); });
    // The zoom is modal: the answer runs inside its event loop, sets the text and presses Update.
    const auto zoomAnswer = [](const QString& text) {
        QTimer::singleShot(0, [text] {
            auto* zoom = qobject_cast<ZoomScreen*>(QApplication::activeModalWidget());
            ASSERT_TRUE(zoom);
            zoom->txtZoomEditor->setPlainText(text);
            zoom->cmdUpdate->click();
        });
    };
    // Twenty-one lines, a text the editor refuses at Update with a box.
    const QString tooLong = QStringLiteral("line\r\n").repeated(21);
    struct Row {
        const char* why;
        std::function<void(BoxEditor*)> act;
        std::function<QWidget*(BoxEditor*)> focus; // the control with the focus afterwards
        QString text;                              // the box text afterwards
        QString caseText;                          // the second case's text afterwards
    };
    const Row rows[] = {
        {"the box text's zoom",
         [&](BoxEditor* editor) {
             zoomAnswer(QStringLiteral("zoomed"));
             QTest::mouseClick(editor->cmdZoom, Qt::LeftButton);
         },
         [](BoxEditor* editor) -> QWidget* { return editor->txtText; }, QStringLiteral("zoomed"), QStringLiteral("c2")},
        {"a case text's zoom: the grid keeps its active cell",
         [&](BoxEditor* editor) {
             zoomAnswer(QStringLiteral("zoomed"));
             // The zoom button of the second case's row.
             QTest::mouseClick(editor->sprCase->CellWidget(CaseColumn::Zoom, 2), Qt::LeftButton);
         },
         [](BoxEditor* editor) { return editor->sprCase->CellWidget(CaseColumn::Zoom, 2); }, QStringLiteral("B"),
         QStringLiteral("zoomed")},
        {"a text refused at Update",
         [&](BoxEditor* editor) {
             editor->SetBoxText(tooLong);
             QTest::mouseClick(editor->cmdUpdate, Qt::LeftButton);
             EXPECT_EQ(mb::ShownBoxes().size(), 1u);
         },
         [](BoxEditor* editor) -> QWidget* { return editor->txtText; }, tooLong, QStringLiteral("c2")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        mb::ShownBoxes().clear();
        QPointer<BoxEditor> editor = editorOpen(canvas, BoxOf(QStringLiteral("B")));
        ASSERT_TRUE(editor);
        row.act(editor);
        // The main window made active again as the desktop does when the window over it goes.
        if (QApplication::activeWindow() != &form())
            QApplication::setActiveWindow(&form());
        // The activation arrives through events, so it is waited for.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form(), 30000));
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->EditFinished());
        // The box text, the second case's text and where the keys are: what the row says each
        // should be.
        EXPECT_EQ(editor->BoxText(), row.text);
        EXPECT_EQ(editor->sprCase->model().Text(CaseColumn::Text, 2), row.caseText);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, row.focus(editor)) << (focus ? focus->metaObject()->className() : "no focus");
        // Where the focus is in the case grid, its active cell must be the zoom cell of row 2.
        if (editor->sprCase->isAncestorOf(row.focus(editor))) {
            EXPECT_EQ(editor->sprCase->model().ActiveCol(), CaseColumn::Zoom);
            EXPECT_EQ(editor->sprCase->model().ActiveRow(), 2);
        }
        editor->Unload();
        // Unload deletes later; flushing here finishes the deletion before the next row opens an
        // editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The menu bar hands the keys back to where they were, and so does the editor's window brought
// back in front, whatever brings it: after Alt and Esc, a menu of the bar opened and left with Esc,
// Esc, the canvas in front and then the editor again (a click, Ctrl+Tab, the window menu), or
// another window over the main window closed, what was typed into the box editor's text stays as
// typed, and the next key goes on from it instead of replacing it or choosing a kind.
TEST_F(MainWindowTest, TypingInTheBoxEditorGoesOnAfterTheMenuBarOrAnotherWindow)
{
    showActive();
    CanvasForm* canvas = branchDocument();
    ASSERT_TRUE(canvas);
    QMenuBar* bar = form().menuBar();
    // Esc to the menu open, else to the control with the keys.
    const auto escape = [] {
        QWidget* focus = QApplication::activePopupWidget();
        QTest::keyClick(focus ? focus : QApplication::focusWidget(), Qt::Key_Escape);
    };
    // Ctrl+Tab (or Ctrl+F6) to the canvas, and back.
    const auto switchTwice = [&](const std::function<void()>& next) {
        // The list is built before the loop: the canvas first, then the window in front at the
        // start, the editor.
        for (QWidget* expected : {static_cast<QWidget*>(canvas), form().ActiveForm()}) {
            next();
            ASSERT_EQ(form().ActiveForm(), expected);
            // The window in front has the keys.
            ASSERT_TRUE(QTest::qWaitFor([&] { return expected->isAncestorOf(QApplication::focusWidget()) ||
                                                     expected == QApplication::focusWidget(); }, 30000));
        }
    };
    const auto windowMenuChoose = [&](QWidget* window) {
        QMenu* menu = OpenBarMenu(form(), QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"));
        ASSERT_TRUE(menu);
        for (QAction* item : menu->actions())
            if (item->text().endsWith(QLatin1Char(' ') + window->windowTitle()))
                return item->trigger();
        ADD_FAILURE() << "no entry for " << window->windowTitle().toStdString();
    };
    struct Row {
        const char* why;
        std::function<void()> leave;
    };
    const Row rows[] = {
        {"Alt, Esc",
         [&] {
             // Alt alone gives the keys to the menu bar.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
             ASSERT_TRUE(bar->hasFocus()) << "the bar takes the keys";
             escape();
         }},
        {"a click on ﾌｧｲﾙ, Esc, Esc",
         [&] {
             QAction* file = nullptr;
             for (QAction* a : bar->actions())
                 if (a->isVisible() && a->text() == QStringLiteral("ﾌｧｲﾙ"))
                     file = a;
             ASSERT_TRUE(file);
             // A click on the action's centre opens its menu; the first Esc closes the menu, the
             // second leaves the bar.
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
             ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 30000));
             escape();
             escape();
         }},
        {"a click on the canvas, then on the editor's title bar",
         [&] {
             // Read before the click, since the front sub-window changes once the canvas is
             // clicked.
             QMdiSubWindow* frame = form().workspace->currentSubWindow();
             // Near the canvas's lower right corner, clear of any box.
             QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() - 4, canvas->height() - 4));
             ASSERT_EQ(form().ActiveForm(), canvas);
             // Four pixels down from the top: on the title bar.
             QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, 4));
         }},
        {"a click on the canvas, then on the editor's frame",
         [&] {
             QMdiSubWindow* frame = form().workspace->currentSubWindow();
             QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() - 4, canvas->height() - 4));
             ASSERT_EQ(form().ActiveForm(), canvas);
             // One pixel in from the left: on the frame.
             QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(1, frame->height() / 2));
         }},
        {"Ctrl+Tab to the canvas and Ctrl+Tab back", [&] { switchTwice(CtrlTab); }},
        {"Ctrl+F6 to the canvas and Ctrl+F6 back",
         [&] { switchTwice([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier); }); }},
        {"the window menu: the canvas, then the editor",
         [&] {
             QWidget* editor = form().ActiveForm();
             windowMenuChoose(canvas);
             ASSERT_EQ(form().ActiveForm(), canvas);
             ASSERT_TRUE(canvas->hasFocus());
             windowMenuChoose(editor);
         }},
        {"another window over the main window, closed",
         [&] {
             // A top-level window local to this row, closed again at once.
             QWidget other;
             other.show();
             QApplication::setActiveWindow(&other);
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
             other.close();
             QApplication::setActiveWindow(&form());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QPointer<BoxEditor> editor = editorOpen(canvas, BoxOf(QStringLiteral("B")));
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget(); }, 30000));
        // Alt+T gives the editor's text box the keys with its whole text selected, so the "A"
        // replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        ASSERT_TRUE(editor->txtText->hasFocus());
        QTest::keyClicks(editor->txtText, QStringLiteral("A"));
        ASSERT_EQ(editor->BoxText(), QStringLiteral("A")) << "its access key enters the text, whole selected";
        // The kind in the editor's list, to show no later letter chose another kind.
        const QVariant kind = editor->cmbBoxType->currentData();
        row.leave();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isAncestorOf(QApplication::focusWidget()); }, 30000));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // The keys are back in the text box.
        EXPECT_EQ(QApplication::focusWidget(), editor->txtText) << QApplication::focusWidget()->metaObject()->className();
        // No selection, so the next letter appends rather than replaces.
        EXPECT_FALSE(editor->txtText->textCursor().hasSelection());
        // The next letter goes where the keys are, as the user's does.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
        // The "B" appended after "A".
        EXPECT_EQ(editor->BoxText(), QStringLiteral("AB"));
        EXPECT_EQ(editor->cmbBoxType->currentData(), kind);
        // The editor is closed and deleted before the next row opens one.
        editor->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A case text being edited closes its cell as its window goes behind another: brought back by
// Ctrl+Tab, the editor gives the keys to the case grid at that cell, never to its kind list, where
// a letter would choose another kind.
TEST_F(MainWindowTest, ACaseCellBeingTypedGoesOnAfterCtrlTabAwayAndBack)
{
    showActive();
    CanvasForm* canvas = branchDocument();
    ASSERT_TRUE(canvas);
    QPointer<BoxEditor> editor = editorOpen(canvas, BoxOf(QStringLiteral("B")));
    ASSERT_TRUE(editor);
    // The editor's kind, to check no later letter changed it.
    const QVariant kind = editor->cmbBoxType->currentData();
    editor->sprCase->setFocus(Qt::TabFocusReason);
    // The grid's active cell is 1-based; item(1, Text - 1) is the same cell in the 0-based table,
    // row 2.
    editor->sprCase->SetActiveCell(CaseColumn::Text, 2);
    editor->sprCase->editItem(editor->sprCase->item(1, CaseColumn::Text - 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 30000));
    // The cell's line edit has the keys.
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const QString cellBefore = cell->text();
    // The caret at the end, nothing selected, so the typed "x" appends.
    cell->end(false);
    QTest::keyClicks(cell, QStringLiteral("x"));

    // Ctrl+Tab to the canvas and back again.
    CtrlTab();
    ASSERT_EQ(form().ActiveForm(), canvas);
    CtrlTab();
    ASSERT_EQ(form().ActiveForm(), editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isAncestorOf(QApplication::focusWidget()); }, 30000));
    EXPECT_TRUE(editor->sprCase->isAncestorOf(QApplication::focusWidget()) ||
                editor->sprCase == QApplication::focusWidget())
        << QApplication::focusWidget()->metaObject()->className();
    // The cell opens again with its caret where it was, so the next letter goes on the text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 30000));
    // The next letter typed into whatever has the keys.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
    EXPECT_EQ(editor->cmbBoxType->currentData(), kind);
    EXPECT_EQ(editor->sprCase->model().ActiveRow(), 2);
    // The cell holds its text before, then "x" and "B".
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), cellBefore + QStringLiteral("xB"));
    editor->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whatever brings a window back (Ctrl+Tab, Ctrl+F6, the window menu, a click on its title, on its
// frame or inside it, the program's window activated again), and whatever leaves it in front with
// the keys taken for a while (a click on its own title or frame, the menu bar left with Esc), it
// has the keys where it had them: the next letter lands in the field it left, and a case cell
// being typed opens again, the letter going on after those typed before. Where the user then puts
// the keys (a click on another field), the next letter lands there and nothing takes them back.
TEST_F(MainWindowTest, AWindowThatComesBackHasTheKeysWhereItHadThem)
{
    showActive();
    CanvasForm* canvas = branchDocument();
    ASSERT_TRUE(canvas);
    QPointer<BoxEditor> editor;
    QPointer<SearchReplace> search;
    QMenuBar* bar = form().menuBar();
    // The workspace frame around a form.
    const auto frameOf = [](QWidget* form) { return qobject_cast<QMdiSubWindow*>(form->parentWidget()); };
    const auto click = [](QWidget* w, const QPoint& at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); };
    // A click four pixels down from the top lands on the title bar; one pixel in from the left
    // lands on the frame.
    const auto clickTitle = [&](QWidget* form) { click(frameOf(form), QPoint(frameOf(form)->width() / 2, 4)); };
    const auto clickFrame = [&](QWidget* form) { click(frameOf(form), QPoint(1, frameOf(form)->height() / 2)); };
    // A click inside a window where no control takes the keys: a label of the editor; a canvas
    // is a field itself.
    const auto clickInside = [&](QWidget* form) {
        // A box editor is clicked on its case label, which takes no keys; anything else near its
        // lower right corner.
        if (auto* e = qobject_cast<BoxEditor*>(form))
            click(e->lblCase, e->lblCase->rect().center());
        else
            click(form, QPoint(form->width() - 4, form->height() - 4));
    };
    const auto windowMenuChoose = [&](QWidget* window) {
        for (QAction* item : OpenBarMenu(form(), QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"))->actions())
            if (item->text().endsWith(QLatin1Char(' ') + window->windowTitle()))
                return item->trigger();
        ADD_FAILURE() << "no entry for " << window->windowTitle().toStdString();
    };
    // Ctrl+F6 sent to whatever has the keys.
    const auto ctrlF6 = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier); };
    // Esc to the menu open, else to the control with the keys (the menu bar).
    const auto escape = [] {
        // Esc to the menu open, else to the control with the keys.
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : QApplication::focusWidget(), Qt::Key_Escape);
    };
    const auto popupOpen = [] {
        // Waits for a menu popup.
        return QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 30000);
    };
    const auto focusName = [] {
        // The class of the control with the keys, for failure messages.
        return QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none";
    };
    // What runs between two keys of the user's: a cell's editor closed as the keys left it is gone.
    const auto settle = [] {
        // Runs the waiting events, then deletes what was deleted later.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The window loses the keys (when the way takes them away), and gets them back after the
    // events of the change have run, as between two moves of the user's (the editor of a cell
    // goes then).
    struct Way {
        const char* why;
        // Ways that work within the workspace apply only to fields of child windows.
        bool childWindows; // the window is a child window of the workspace
        std::function<void(QWidget* home, QWidget* other)> leave; // none: the window keeps the front
        std::function<void(QWidget* home, QWidget* other)> back;
        // Ways that bring back the editor only, e.g. the editor command again, skip fields that
        // are not in it.
        bool toEditor = false; // brings back the box editor only
    };
    // Outside the lambdas so the way's back step can destroy the window its leave step showed.
    std::unique_ptr<QWidget> another;
    // Ways whose leave is null keep the window in front; back runs either way.
    const Way ways[] = {
        {"a click on its own title bar", true, nullptr, [&](QWidget* home, QWidget*) { clickTitle(home); }},
        {"a click on its own frame", true, nullptr, [&](QWidget* home, QWidget*) { clickFrame(home); }},
        {"Alt+W, Esc, Esc", true, nullptr,
         [&](QWidget*, QWidget*) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
             ASSERT_TRUE(popupOpen());
             settle();
             escape();
             ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
             settle();
             escape();
         }},
        {"Alt, Esc", true, nullptr,
         [&](QWidget*, QWidget*) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
             ASSERT_TRUE(bar->hasFocus()) << "the bar takes the keys";
             settle();
             escape();
         }},
        {"a click on a menu of the bar, Esc, Esc", true, nullptr,
         [&](QWidget*, QWidget*) {
             for (QAction* a : bar->actions())
                 if (a->isVisible() && a->menu() && a->text().startsWith(QStringLiteral("ﾌｧｲﾙ")))
                     click(bar, bar->actionGeometry(a).center());
             ASSERT_TRUE(popupOpen());
             settle();
             escape();
             settle();
             escape();
         }},
        {"Ctrl+Tab to the other window and back", true, [&](QWidget*, QWidget*) { CtrlTab(); },
         [&](QWidget*, QWidget*) { CtrlTab(); }},
        {"Ctrl+F6 to the other window and back", true, [&](QWidget*, QWidget*) { ctrlF6(); },
         [&](QWidget*, QWidget*) { ctrlF6(); }},
        {"the window menu", true, [&](QWidget*, QWidget* other) { windowMenuChoose(other); },
         [&](QWidget* home, QWidget*) { windowMenuChoose(home); }},
        {"a click on the other window's title bar, then on its own", true,
         [&](QWidget*, QWidget* other) { clickTitle(other); }, [&](QWidget* home, QWidget*) { clickTitle(home); }},
        {"a click inside the other window, then on the title bar", true,
         [&](QWidget*, QWidget* other) { clickInside(other); }, [&](QWidget* home, QWidget*) { clickTitle(home); }},
        {"a click inside the other window, then on the frame", true, [&](QWidget*, QWidget* other) { clickInside(other); },
         [&](QWidget* home, QWidget*) { clickFrame(home); }},
        {"a click inside the other window, then inside this one", true,
         [&](QWidget*, QWidget* other) { clickInside(other); }, [&](QWidget* home, QWidget*) { clickInside(home); }},
        // The editor command on the box whose editor is open brings that editor in front.
        {"a click inside the canvas, then the editor command on the box again", true,
         [&](QWidget*, QWidget* other) { clickInside(other); },
         [&](QWidget*, QWidget*) { editorOpen(canvas, BoxOf(QStringLiteral("B"))); }, true},
        {"minimised, then restored", true, [&](QWidget* home, QWidget*) { frameOf(home)->showMinimized(); },
         [&](QWidget* home, QWidget*) { frameOf(home)->showNormal(); }},
        {"minimised, then chosen in the window menu", true,
         [&](QWidget* home, QWidget*) { frameOf(home)->showMinimized(); },
         [&](QWidget* home, QWidget*) { windowMenuChoose(home); }},
        {"the editor minimised, then the editor command on the box again", true,
         [&](QWidget* home, QWidget*) { frameOf(home)->showMinimized(); },
         [&](QWidget*, QWidget*) { editorOpen(canvas, BoxOf(QStringLiteral("B"))); }, true},
        {"another program's window in front, then this one again (the task bar)", false,
         [&](QWidget*, QWidget*) {
             another = std::make_unique<QWidget>();
             another->show();
             QApplication::setActiveWindow(another.get());
         },
         [&](QWidget* home, QWidget*) {
             another.reset();
             home->window()->activateWindow();
             QApplication::setActiveWindow(home->window());
         }},
    };
    // The line edit of a case cell of the grid that has the keys, or none.
    const auto typedCell = [&](int row) -> QLineEdit* {
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!cell || !editor || cell->parentWidget() != editor->sprCase->viewport())
            return nullptr;
        // Where the line edit sits tells which cell it edits.
        const QModelIndex at = editor->sprCase->indexAt(cell->geometry().center());
        return at.row() == row - 1 && at.column() == CaseColumn::Text - 1 ? cell : nullptr;
    };
    // What a case cell holds: what is being typed into it, else what the grid keeps.
    const auto caseText = [&](int row) {
        if (QLineEdit* keys = typedCell(row))
            return keys->text();
        // Empty once the editor is gone.
        return editor ? editor->sprCase->model().Text(CaseColumn::Text, row) : QString();
    };
    // Another field the user clicks, the form it is in, and what it holds.
    struct Click {
        std::function<void()> at;
        std::function<bool()> hasKeys;
        std::function<QString()> text;
    };
    // A click near the box text's lower right corner.
    const Click boxText{[&] {
                            QWidget* page = editor->txtText->viewport();
                            click(page, QPoint(page->width() - 4, page->height() - 4));
                        },
                        [&] { return QApplication::focusWidget() == editor->txtText; }, [&] { return editor->BoxText(); }};
    // A click on the centre of the first case's text cell.
    const Click firstCase{[&] {
                              platform::grid::Grid* grid = editor->sprCase;
                              click(grid->viewport(), grid->visualItemRect(grid->item(0, CaseColumn::Text - 1)).center());
                          },
                          [&] { return editor->sprCase->isAncestorOf(QApplication::focusWidget()); },
                          [&] { return caseText(1); }};
    // Another combo of the search dialog, chosen by of; of is copied into each lambda.
    const auto searchOther = [&](QComboBox* (*of)(SearchReplace*)) {
        return Click{[&, of] { click(of(search), of(search)->rect().center()); },
                     [&, of] { return of(search)->isAncestorOf(QApplication::focusWidget()) || of(search)->hasFocus(); },
                     [&, of] { return of(search)->currentText(); }};
    };
    struct Field {
        const char* why;
        bool childWindow; // in a child window of the workspace, else in a window of its own
        // Gives the field the keys as the user does; the window it is in. Types "A" where it takes text.
        std::function<QWidget*()> enter;
        std::function<bool()> hasKeys;
        std::function<QString()> text; // what it holds, where it takes text
        Click other;                    // another field the user clicks
        bool inEditor = true;           // a field of the box editor
    };
    // Opens the editor on B, keeps it in editor and returns it.
    const auto editorOn = [&] {
        editor = editorOpen(canvas, BoxOf(QStringLiteral("B")));
        EXPECT_TRUE(editor);
        return editor.data();
    };
    // A control that takes no text: its Field has no text function, so no typed letter is checked;
    // the other field is the box text.
    const auto control = [&](const char* why, QWidget* (*of)(BoxEditor*)) {
        return Field{why, true, [&, of] { of(editorOn())->setFocus(Qt::TabFocusReason); return static_cast<QWidget*>(editor); },
                     [&, of] { return QApplication::focusWidget() == of(editor); }, {}, boxText};
    };
    // Opens the cell for editing and types "A" after the text the row gives; if the cell did not
    // open, hasKeys fails later.
    const auto cell = [&](const char* why, int row, const QString& text) {
        return Field{why, true,
                     [&, row, text] {
                         editorOn()->sprCase->setFocus(Qt::TabFocusReason);
                         editor->sprCase->EditCell(CaseColumn::Text, row);
                         if (QLineEdit* keys = typedCell(row)) {
                             QTest::keyClicks(keys, QStringLiteral("A"));
                             // Opened on its own text, e.g. "c1" becomes "c1A".
                             EXPECT_EQ(keys->text(), text + QStringLiteral("A")) << "the cell opens on its text";
                         }
                         return static_cast<QWidget*>(editor);
                     },
                     [&, row] { return typedCell(row) != nullptr; }, [&, row] { return caseText(row); }, boxText};
    };
    // A field of the search dialog, in a window of its own and not in the editor, so only the way
    // that is not for child windows applies.
    const auto searchList = [&](const char* why, QComboBox* (*of)(SearchReplace*), bool text, Click other) {
        return Field{why, false,
                     [&, of, text] {
                         // The replace command brings the search dialog, made active before its
                         // field takes the keys.
                         form().Menu_EditReplace_Click();
                         search = form().findChild<SearchReplace*>();
                         QApplication::setActiveWindow(search);
                         EXPECT_TRUE(QTest::qWaitForWindowActive(search, 30000));
                         of(search)->setFocus(Qt::TabFocusReason);
                         if (text)
                             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A"));
                         return static_cast<QWidget*>(search);
                     },
                     [&, of] { return of(search)->isAncestorOf(QApplication::focusWidget()) || of(search)->hasFocus(); },
                     text ? std::function<QString()>([&, of] { return of(search)->currentText(); }) : nullptr, other,
                     false};
    };
    const auto searchText = [](SearchReplace* d) { return d->cmbSearchText; };
    const auto replaceText = [](SearchReplace* d) { return d->cmbReplaceText; };
    // Every field runs with every way that applies to it.
    const Field fields[] = {
        {"the box editor's text", true,
         [&] {
             editorOn()->txtText->setFocus(Qt::TabFocusReason);
             QTest::keyClicks(editor->txtText, QStringLiteral("A"));
             return static_cast<QWidget*>(editor);
         },
         [&] { return QApplication::focusWidget() == editor->txtText; }, [&] { return editor->BoxText(); }, firstCase},
        cell("the first case's cell being typed", 1, QStringLiteral("c1")),
        cell("the second case's cell being typed", 2, QStringLiteral("c2")),
        control("the kind list", [](BoxEditor* e) -> QWidget* { return e->cmbBoxType; }),
        control("the font name list", [](BoxEditor* e) -> QWidget* { return e->cmbFontName; }),
        control("the size list", [](BoxEditor* e) -> QWidget* { return e->cmbFontSize; }),
        control("the colour list", [](BoxEditor* e) -> QWidget* { return e->cmbColor; }),
        control("the zoom button", [](BoxEditor* e) -> QWidget* { return e->cmdZoom; }),
        {"a canvas", true,
         [&] {
             editorOn();
             activate(canvas);
             canvas->setFocus(Qt::MouseFocusReason);
             return static_cast<QWidget*>(canvas);
         },
         [&] { return QApplication::focusWidget() == canvas; }, {}, boxText, false},
        searchList("the search dialog's search text", searchText, true, searchOther(replaceText)),
        searchList("the search dialog's replacement", replaceText, true, searchOther(searchText)),
        searchList("the search dialog's kind list", [](SearchReplace* d) { return d->cmbBoxType; }, false,
                   searchOther(searchText)),
    };
    // First the keys must come back where they were; then a click on another field straight after
    // the return must keep the keys there.
    for (const bool clickAfter : {false, true}) {
        for (const Way& way : ways) {
            for (const Field& field : fields) {
                // Skips a way for child windows on a field in its own window, and a way to the
                // editor on a field outside it.
                if ((way.childWindows && !field.childWindow) || (way.toEditor && !field.inEditor))
                    continue;
                SCOPED_TRACE(std::string(way.why) + ", " + field.why +
                             (clickAfter ? ", then a click on another field" : ""));
                // The main window active again after a dialog closed.
                form().activateWindow();
                QApplication::setActiveWindow(&form());
                ASSERT_TRUE(QTest::qWaitForWindowActive(&form(), 30000));
                QWidget* home = field.enter();
                // The field has the keys before the way starts.
                ASSERT_TRUE(field.hasKeys());
                // The editor's kind, to check no letter changed it.
                const QVariant kind = editor ? editor->cmbBoxType->currentData() : QVariant();
                // What it holds, "A" typed into it where it takes text.
                const QString held = field.text ? field.text() : QString();
                // The other window: the editor when the field is on the canvas, else the canvas.
                QWidget* other = home == canvas ? static_cast<QWidget*>(editor) : canvas;
                if (way.leave) {
                    way.leave(home, other);
                    // The field's window must have lost the keys; a cell editor closed then is
                    // deleted before the return.
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->isAncestorOf(QApplication::focusWidget()); }, 30000));
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
                way.back(home, other);
                if (!clickAfter) {
                    // Three seconds for the keys to come back.
                    EXPECT_TRUE(QTest::qWaitFor(field.hasKeys, 3000))
                        << focusName();
                    // The next letter goes where the keys are, as the user's does.
                    if (field.text && QApplication::focusWidget()) {
                        // The letter typed where the keys are must end up in the field, after what
                        // it held.
                        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
                        EXPECT_EQ(field.text(), held + QStringLiteral("B"));
                    }
                } else {
                    // At once, before anything the window's return left to do has run.
                    const QString before = field.other.text();
                    field.other.at();
                    // The click's events run at once, before anything the return left pending.
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(field.other.hasKeys())
                        << focusName();
                    if (QApplication::focusWidget())
                        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("C"));
                    // The letter went to the clicked field.
                    EXPECT_TRUE(field.other.text().endsWith(QLatin1Char('C')))
                        << before.toStdString() << " -> " << field.other.text().toStdString();
                    if (field.text) {
                        // The field the way returned to got nothing.
                        EXPECT_EQ(field.text(), held);
                    }
                }
                if (editor) {
                    // No letter chose another kind.
                    EXPECT_EQ(editor->cmbBoxType->currentData(), kind);
                }
                // The search dialog and the editor are closed, then deleted, before the next case.
                if (search)
                    search->cmdCancel_Click();
                if (editor)
                    editor->Unload();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
}

// One access key does one thing at every press: a menu of the bar that is not shown holds no
// key, and where the box editor's controls and the bar's menus show the same key, the control
// has it.
TEST_F(MainWindowTest, EachAccessKeyDoesTheSameThingAtEveryPress)
{
    showActive();
    CanvasForm* canvas = branchDocument();
    ASSERT_TRUE(canvas);
    // An Alt key as the user presses it, wherever the focus is.
    const auto altKey = [&](Qt::Key key) {
        // Alt with the key, sent to whatever has the keys, else to the main window.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &form(), key, Qt::AltModifier);
    };
    // Presses the key, each time after a click on another control; each press must lead there.
    const auto presses = [&](Qt::Key key, QWidget* clicked, QWidget* wanted) {
        // Four presses, each after a click on another control, so each press must move the keys.
        for (int press = 1; press <= 4; ++press) {
            SCOPED_TRACE(press);
            QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(4, 4));
            // The click moved the keys away first, so the press has something to do.
            ASSERT_NE(QApplication::focusWidget(), wanted);
            altKey(key);
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus, wanted) << (focus ? focus->metaObject()->className() : "no focus");
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
            EXPECT_EQ(form().menuBar()->activeAction(), nullptr) << "the bar took the key";
            // A popup opened by mistake is closed so the next press starts clean.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    };
    // Opens the bar's menu of the key as the user does; the menu that opened.
    const auto barMenu = [&](Qt::Key key) {
        // The bar's menu opened by its key, closed again and returned.
        altKey(key);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 30000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu)
            menu->close();
        return menu;
    };
    struct Row {
        const char* why;
        bool tool; // an add-on tool shows the Tool menu
        QStringList editorBar;
        QStringList canvasBar;
    };
    const Row rows[] = {
        {"no add-on tools: the Tool menu is not shown",
         false,
         {QStringLiteral("ﾌｧｲﾙ"), QStringLiteral("編集(&E)"), QStringLiteral("表示(&V)"), QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"),
          QStringLiteral("ﾍﾙﾌﾟ(&H)")},
         {QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("書式(&O)"), QStringLiteral("表示(&V)"),
          QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"), QStringLiteral("ﾍﾙﾌﾟ(&H)")}},
        {"an add-on tool: the Tool menu is shown and leaves its key to the text box",
         true,
         {QStringLiteral("ﾌｧｲﾙ"), QStringLiteral("編集(&E)"), QStringLiteral("表示(&V)"), QStringLiteral("ﾂｰﾙ"),
          QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"), QStringLiteral("ﾍﾙﾌﾟ(&H)")},
         {QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("書式(&O)"), QStringLiteral("表示(&V)"),
          QStringLiteral("ﾂｰﾙ(&T)"), QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"), QStringLiteral("ﾍﾙﾌﾟ(&H)")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        AddOnMenuTable.clear();
        // One Tool menu item of an add-on, so the Tool menu shows.
        if (row.tool)
            AddOnMenuTable.push_back({QStringLiteral("Report"), QStringLiteral("Menu_Tool"), 0, 0, 0,
                                      QStringLiteral("集計"), QStringLiteral("Tool")});
        // Activation builds the bar from the add-on menu table.
        form().MDIForm_Activate();
        QPointer<BoxEditor> editor = editorOpen(canvas, BoxOf(QStringLiteral("B")));
        ASSERT_TRUE(editor);
        EXPECT_EQ(BarTitles(form()), row.editorBar);
        // Alt+T to the text box even when the Tool menu shows; Alt+F to the font name list even
        // though File has F.
        presses(Qt::Key_T, editor->sprCase->viewport(), editor->txtText);
        presses(Qt::Key_F, editor->txtText, editor->cmbFontName);
        EXPECT_EQ(barMenu(Qt::Key_V), editor->Menu_Show) << "a key no control of the editor shows is the bar's";
        editor->Unload();
        // The editor deleted before the canvas's bar is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // With the canvas in front the bar has its keys back, and the canvas's Show menu has
        // its key at every press.
        ASSERT_EQ(form().ActiveForm(), canvas);
        EXPECT_EQ(BarTitles(form()), row.canvasBar);
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            // Each press of Alt+V opens the canvas's Show menu.
            EXPECT_EQ(barMenu(Qt::Key_V), canvas->Menus().Menu_Show);
        }
    }
    AddOnMenuTable.clear();
    form().MDIForm_Activate();
}

TEST_F(MainWindowTest, ToolButtonsShowTheDesktopsPicturesWhereOneFits)
{
    // Set before the window is built, so its buttons take the desktop's icons.
    platform::system::UseDesktopIconTheme();
    BaseForm window;
    const std::pair<const char*, const char*> themed[] = {
        {"Open", "document-open"},  {"Save", "document-save"},     {"Preview", "document-print-preview"},
        {"Print", "document-print"}, {"Undo", "edit-undo"},         {"Redo", "edit-redo"},
        {"Cut", "edit-cut"},         {"Copy", "edit-copy"},         {"Paste", "edit-paste"},
        {"Search", "edit-find"},     {"Bold", "format-text-bold"},  {"Italic", "format-text-italic"},
        {"Strikethru", "format-text-strikethrough"},                {"Underline", "format-text-underline"},
    };
    for (const auto& [key, name] : themed) {
        SCOPED_TRACE(key);
        // Each button's icon carries the theme name.
        EXPECT_EQ(window.ToolButton(QString::fromLatin1(key))->icon().name(), QString::fromLatin1(name));
    }
    const QIcon editor = window.ToolButton(QStringLiteral("Editor"))->icon();
    EXPECT_FALSE(editor.isNull()) << "no standard picture fits: the kanji";
    // The Editor button's picture has no theme name.
    EXPECT_TRUE(editor.name().isEmpty());
}

// The status bar's panels, left to right, with their own widths in twips.
const std::pair<const char*, int> kStatusPanels[] = {
    {"Date", 1799}, {"Time", 953}, {"Caps", 979}, {"Num", 900}, {"Kana", 873}, {"FocusCanvas", 882},
    {"EditMode", 882}, {"ModalWindow", 882}, {"UnVisibleCanvas", 882}, {"SearchState", 882}, {"FontAndSize", 882},
};

TEST_F(MainWindowTest, AStatusPanelShowsItsWholeTextAndAShortTextKeepsItsOwnWidth)
{
    showActive();
    // The globals the font panel reads, shown by FontAndSizeShow.
    ApplicationGlobals.DocumentFontName = QStringLiteral("ＭＳ ゴシック");
    ApplicationGlobals.DocumentFontSize = QStringLiteral("12");
    ApplicationGlobals.DocumentColorName = QStringLiteral("黒");
    FontAndSizeShow();
    FocusCanvasShow(QStringLiteral("成績判定処理:1"));
    SearchStateShow(QStringLiteral("検索中"));
    const auto panel = [&](const char* key) { return form().stbBaseForm->findChild<QLabel*>(QString::fromLatin1(key)); };
    for (const auto& [key, text] : {std::pair{"FocusCanvas", QStringLiteral("成績判定処理:1")},
                                    std::pair{"FontAndSize", QStringLiteral("ＭＳ ゴシック, 12, 黒")}}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(panel(key)->isVisible());
        EXPECT_EQ(panel(key)->text(), text) << "shown whole";
        // Inside its frame a label sets its text in by half an "x" unless told otherwise.
        QLabel* label = panel(key);
        // A label's own indent if set, else half an "x" when it has a frame, else none.
        const int indent = label->indent() >= 0        ? label->indent()
                           : label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                                     : 0;
        // The room inside the frame, less the indent and both margins, must hold the whole text.
        EXPECT_GE(label->contentsRect().width() - indent - 2 * label->margin(),
                  form().stbBaseForm->fontMetrics().horizontalAdvance(text));
    }
    EXPECT_EQ(panel("SearchState")->text(), QStringLiteral("検索中"));
    // Its own width in twips, as whole pixels: 882 twips at 15 twips per pixel gives 58.
    EXPECT_EQ(panel("SearchState")->width(), 882 / platform::vbrt::TwipsPerPixel) << "a short text keeps its own width";
    EXPECT_EQ(panel("ModalWindow")->width(), 882 / platform::vbrt::TwipsPerPixel) << "so does no text";
}

TEST_F(MainWindowTest, StatusPanelsNeverOverlapInANarrowWindow)
{
    showActive();
    newDocument();
    for (const int width : {1400, 700, 420, 200}) {
        SCOPED_TRACE(width);
        // The resize is waited for, since the window system may apply it later.
        form().resize(width, 400);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form().width() == width; }, 30000)) << form().width();
        QStatusBar* bar = form().stbBaseForm;
        // The right edge of the panel before; -1 before the first.
        int right = -1;
        int shown = 0;
        for (const auto& [key, widthTwips] : kStatusPanels) {
            auto* panel = bar->findChild<QLabel*>(QString::fromLatin1(key));
            ASSERT_TRUE(panel) << key;
            // A panel hidden for lack of room is left out of the checks.
            if (!panel->isVisible())
                continue;
            ++shown;
            // The panel's rectangle in the bar's coordinates.
            const QRect r(panel->mapTo(bar, QPoint(0, 0)), panel->size());
            EXPECT_GT(r.left(), right) << key << " overlaps the panel before it";
            EXPECT_LE(r.right(), bar->width()) << key;
            EXPECT_GE(r.width(), widthTwips / platform::vbrt::TwipsPerPixel) << key << " narrower than its own width";
            right = r.right();
        }
        EXPECT_GT(shown, 0);
        // At 1400 pixels every one of the 11 panels is shown.
        if (width >= 1400) {
            EXPECT_EQ(shown, 11) << "every panel while there is room";
        }
    }
    // The edit mode panel's text is shown whole, ending in its last four characters.
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("EditMode")).right(4), QStringLiteral("ﾓｰﾄﾞ")) << "texts stay whole";
}

TEST_F(MainWindowTest, TheLockKeyPanelsFollowTheKeysTheWindowSystemTells)
{
    namespace sb = platform::statusbar;
    auto panel = [&](const char* key) { return form().stbBaseForm->findChild<QLabel*>(QString::fromLatin1(key)); };
    auto lit = [&] {
        return std::vector<bool>{panel("Caps")->isEnabled(), panel("Num")->isEnabled(), panel("Kana")->isEnabled()};
    };
    // The three lock panels show fixed texts; whether a key is on shows as enabled.
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("Caps")), QStringLiteral("CAPS"));
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("Num")), QStringLiteral("NUM"));
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("Kana")), QStringLiteral("ｶﾅ"));
    EXPECT_EQ(lit(), (std::vector<bool>{false, false, false})) << "offscreen nothing tells the states";

    // Caps, Num and Kana, in that order.
    sb::FeedLockKeyStates(sb::LockKeyStates{true, false, true});
    EXPECT_EQ(lit(), (std::vector<bool>{true, false, true}));
    sb::FeedLockKeyStates(sb::LockKeyStates{false, true, false});
    EXPECT_EQ(lit(), (std::vector<bool>{false, true, false}));
    // No states known: every panel off.
    sb::FeedLockKeyStates(std::nullopt);
    EXPECT_EQ(lit(), (std::vector<bool>{false, false, false}));
}

TEST_F(MainWindowTest, AToolBarButtonClearsEverySelection)
{
    CanvasForm* canvas = newDocument();
    ASSERT_TRUE(canvas);
    activate(canvas);
    // A selection of -1 that the button must clear.
    B[1].header.partsLock = -1;
    // Enabled by hand, because a disabled action does nothing when triggered.
    form().ToolButton(QStringLiteral("Copy"))->setEnabled(true);
    form().ToolButton(QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(B[1].header.partsLock, 0);
}

TEST_F(MainWindowTest, FontCombosApplyOnlyAChosenEntryToTheCanvasTheyDescribe)
{
    showActive();
    CanvasForm* first = newDocument();
    ASSERT_TRUE(first);
    // A second canvas, slot 2.
    form().Menu_EditCanvasInsertObstinate_Click(0);
    ASSERT_EQ(B.size(), 3u);
    CanvasForm* second = CanvasWindowOf(B[2]);
    ASSERT_TRUE(second);
    // Both canvases have a box selected.
    selectBox(first);
    selectBox(second);
    activate(first);
    QComboBox* size = form().cmbFontSize;

    struct Row {
        const char* why;
        std::vector<int> keys;
        bool applied;
    };
    // Esc drops what the arrows chose; Enter applies it.
    const Row rows[] = {
        {"Down, Down, Esc changes nothing", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape}, false},
        {"Down then Enter applies the size", {Qt::Key_Down, Qt::Key_Return}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        activate(first);
        // Set when a font change was applied to the canvas; cleared before each row.
        first->FontSettingMenuSkip = false;
        ToolbarFontState.ToolbarFontSize = QStringLiteral("標準");
        // The combo starts on its first entry.
        size->setCurrentIndex(0);
        size->setFocus();
        ASSERT_TRUE(size->hasFocus());
        for (int key : row.keys)
            QTest::keyClick(size, Qt::Key(key));
        // After Esc or Enter the keys go back to the canvas.
        EXPECT_FALSE(size->hasFocus()) << "the focus went back to the canvas";
        EXPECT_EQ(first->FontSettingMenuSkip, row.applied);
        EXPECT_EQ(ToolbarFontState.ToolbarFontSize == QStringLiteral("標準"), !row.applied)
            << ToolbarFontState.ToolbarFontSize.toStdString();
        if (!row.applied) {
            EXPECT_EQ(size->currentText(), QStringLiteral("標準")) << "Esc shows the stored value again";
        }
    }

    // A combo left without an entry names nothing: nothing is applied.
    activate(first);
    first->FontSettingMenuSkip = false;
    QComboBox* name = form().cmbFontName;
    name->setFocus();
    // A combo with no entry selected, then the focus away from it.
    name->setCurrentIndex(-1);
    second->setFocus();
    EXPECT_FALSE(first->FontSettingMenuSkip);
    EXPECT_EQ(ToolbarFontState.ToolbarFontName, QStringLiteral("標準"));

    // A choice left by activating another canvas goes to the canvas the combo described.
    activate(first);
    first->FontSettingMenuSkip = false;
    second->FontSettingMenuSkip = false;
    size->setFocus();
    // Size index 3 chosen but not applied when the second canvas comes in front.
    size->setCurrentIndex(3);
    form().workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    // The choice went to the first canvas, not to the second.
    EXPECT_TRUE(first->FontSettingMenuSkip);
    EXPECT_FALSE(second->FontSettingMenuSkip);
    // The combo then describes the second canvas, whose box is at the default size.
    EXPECT_EQ(ToolbarFontState.ToolbarFontSize, QStringLiteral("標準")) << "refilled from the second canvas";

    // A choice being made when another program takes the keys goes to the canvas: the main
    // window back gives the keys to the canvas in front and describes its selection anew, so a
    // choice left pending in the combo would be lost.
    QCoreApplication::sendPostedEvents();
    activate(first);
    first->FontSettingMenuSkip = false;
    ToolbarFontState.ToolbarFontSize = QStringLiteral("標準");
    size->setCurrentIndex(0);
    size->setFocus();
    // One Down: a size chosen, neither Enter nor Esc pressed.
    QTest::keyClick(size, Qt::Key_Down);
    const QString chosen = size->currentText();
    // Another top-level window takes the keys from the main window.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    // The pending size reached the first canvas when the keys left.
    EXPECT_TRUE(first->FontSettingMenuSkip) << "the size " << chosen.toStdString() << " went to the canvas";
    QApplication::setActiveWindow(&form());
    // The main window made active again for the next test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form(), 30000));
}

TEST_F(MainWindowTest, StyleButtonsHandTheirStateToTheCanvas)
{
    CanvasForm* canvas = newDocument();
    ASSERT_TRUE(canvas);
    selectBox(canvas);
    activate(canvas);
    QAction* bold = form().ToolButton(QStringLiteral("Bold"));
    // Bold starts off, so the trigger turns it on.
    ASSERT_FALSE(bold->isChecked());
    bold->trigger();
    EXPECT_TRUE(ToolbarFontState.ToolbarFontBold);
    // The change reached the canvas.
    EXPECT_TRUE(canvas->FontSettingMenuSkip);
}

TEST_F(MainWindowTest, AFontControlKeepsTheDefaultColourOfTheBoxItChanges)
{
    showActive();
    // A blue routine: its body line is painted after the plain box, so the colour in hand is blue.
    const QStringList document = {QStringLiteral("&&document"), QStringLiteral("&&routine"), QStringLiteral("&&color"),
                                  QStringLiteral("r0,g100,b160"), QStringLiteral("&&text"), QStringLiteral("R"),
                                  QStringLiteral("&&block"), QStringLiteral("&&text"), QStringLiteral("plain"),
                                  QStringLiteral("&&end-routine"), QStringLiteral("&&end-document")};
    const QString path = files_.filePath(QStringLiteral("colours.txt"));
    // Picks the entry, then gives the keys back to the front form, which applies the choice.
    const auto comboPick = [this](QComboBox* combo, int index) {
        combo->setFocus();
        combo->setCurrentIndex(index);
        form().ActiveForm()->setFocus();
    };
    struct Row {
        const char* why;
        std::function<void()> change;
    };
    // Each control that changes a font, one per row, each on a fresh open of the same document.
    const Row rows[] = {
        {"Bold", [this] { form().ToolButton(QStringLiteral("Bold"))->trigger(); }},
        {"Italic", [this] { form().ToolButton(QStringLiteral("Italic"))->trigger(); }},
        {"Strikethru", [this] { form().ToolButton(QStringLiteral("Strikethru"))->trigger(); }},
        {"Underline", [this] { form().ToolButton(QStringLiteral("Underline"))->trigger(); }},
        {"a font name", [&] { comboPick(form().cmbFontName, 2); }},
        {"a font size", [&] { comboPick(form().cmbFontSize, 3); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        cd::QueueFileName(WriteDocument(path, document));
        form().Menu_FileOpen_Click();
        CanvasForm* canvas = shownCanvases().at(0);
        std::int16_t plain = 1;
        // Finds the plain box by its text; the loop has no end, so the box must exist.
        while (B[1].BoxList[static_cast<std::size_t>(plain)].text.text != QLatin1String("plain"))
            ++plain;
        const BoxRecord& box = B[1].BoxList[static_cast<std::size_t>(plain)];
        // The plain box selected and the menus set for it.
        canvas->PartsLock(1, plain, 0, false);
        canvas->PartsLockMenuSet(0, -1);
        activate(canvas);
        // The colour in hand is r + 256 g + 65536 b: 0 + 25,600 + 10,485,760 = 10,511,360.
        ASSERT_TRUE(QTest::qWaitFor([] { return ColorModify(QString()) == 0 + 256 * 100 + 65536 * 160; }, 30000))
            << "the blue box is painted last";
        // The combo shows the default colour for the plain box.
        ASSERT_EQ(form().cmbColor->currentText(), QStringLiteral("標準"));

        row.change();
        EXPECT_NE(box.fontCode, 0) << "the change reached the box";
        // Its colour stays -1, the default.
        EXPECT_EQ(box.colorCode, -1);
        form().Menu_FileSaveOverWrite_Click();
        // Save over the document, then read it back as Shift JIS, one record per line.
        const QStringList saved = platform::codepage::FromShiftJis(ReadAll(path)).split(QStringLiteral("\r\n"));
        // The plain box's record: from its tag line to its text.
        const qsizetype text = saved.indexOf(QStringLiteral("plain"));
        // The block tag before the text line; the range between them is the box's record.
        const qsizetype tag = saved.lastIndexOf(QStringLiteral("&&block"), text);
        ASSERT_GE(tag, 0);
        const QStringList record = saved.mid(tag, text - tag + 1);
        // The plain box's record has no colour record, so the blue was not saved into it.
        EXPECT_FALSE(record.contains(QStringLiteral("&&color"))) << record.join(u'|').toStdString();
    }
}

TEST_F(MainWindowTest, ClosingAModifiedDocumentAsks)
{
    showActive();
    QSignalSpy unloaded(&form(), &BaseForm::Unloaded);
    newDocument();
    SetModifyFlag(true);

    // Cancel to the save prompt.
    mb::QueueAnswer(mb::Answer::Cancel);
    form().Menu_FileClose_Click();
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts().front(), QStringLiteral("(新規追加) は更新されています。保存しますか？"));
    // The lower three style bits give the buttons: Yes, No and Cancel.
    EXPECT_EQ(mb::ShownBoxes().front().buttons & 0x7, mb::Style::YesNoCancel);
    EXPECT_TRUE(form().isVisible()) << "Cancel keeps the program running";
    EXPECT_TRUE(FormEnabled(&form()));
    EXPECT_EQ(unloaded.count(), 0);
    EXPECT_FALSE(ApplicationGlobals.ApplicationClosing);

    // Yes always asks for a file; declining it keeps the program too.
    mb::QueueAnswer(mb::Answer::Yes);
    // Yes brings the save-as dialog, which is cancelled.
    cd::QueueCancel();
    form().close();
    // One dialog: the save-as.
    EXPECT_EQ(cd::ShownDialogs().size(), 1u);
    EXPECT_TRUE(form().isVisible());

    // No drops the changes, and the window closes.
    mb::QueueAnswer(mb::Answer::No);
    form().close();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(unloaded.count(), 1);
    // The closing flag is set only when the close went through.
    EXPECT_TRUE(ApplicationGlobals.ApplicationClosing);
}

TEST_F(MainWindowTest, ClosingAnUnmodifiedDocumentAsksNothing)
{
    showActive();
    QSignalSpy unloaded(&form(), &BaseForm::Unloaded);
    newDocument();
    // Unmodified, so no prompt comes and the window unloads.
    form().close();
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(unloaded.count(), 1);
}

// What a box editor holds is no part of the document until its update: closing an unmodified
// document asks about it first, whichever way the close comes, and No keeps the program running
// with the editor and its text as they were.
TEST_F(MainWindowTest, ClosingWithABoxEditorOpenAsksAboutItEvenForAnUnmodifiedDocument)
{
    showActive();
    QSignalSpy unloaded(&form(), &BaseForm::Unloaded);
    CanvasForm* canvas = branchDocument();
    ASSERT_TRUE(canvas);
    QPointer<BoxEditor> editor = editorOpen(canvas, BoxOf(QStringLiteral("b1")));
    ASSERT_TRUE(editor);
    // Text typed into the editor but not applied.
    editor->txtText->setPlainText(QStringLiteral("typed, not yet applied"));
    // The document itself is unmodified.
    ASSERT_FALSE(GetModifyFlag());
    const std::vector<QString> question = {QStringLiteral("編集中のBOX編集が存在します。\r\n入力を取消して終了させても宜しいですか？")};
    struct Row {
        const char* why;
        std::function<void()> close;
    };
    // Closed from the File menu and by the window's close box.
    const Row rows[] = {
        {"File > 終了", [&] { form().Menu_FileClose_Click(); }},
        {"the close box", [&] { form().close(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        mb::ShownBoxes().clear();
        // No keeps the program running with the editor.
        mb::QueueAnswer(mb::Answer::No);
        row.close();
        EXPECT_EQ(prompts(), question);
        EXPECT_TRUE(form().isVisible());
        EXPECT_EQ(unloaded.count(), 0);
        EXPECT_FALSE(ApplicationGlobals.ApplicationClosing);
        EXPECT_TRUE(FormEnabled(&form()));
        ASSERT_TRUE(editor);
        // The editor's text is as typed.
        EXPECT_EQ(editor->txtText->toPlainText(), QStringLiteral("typed, not yet applied"));
    }

    // Yes lets the editor go; the document, unchanged, closes without a save prompt.
    mb::ShownBoxes().clear();
    // Yes lets the editor go and the program closes.
    mb::QueueAnswer(mb::Answer::Yes);
    form().close();
    EXPECT_EQ(prompts(), question);
    EXPECT_EQ(unloaded.count(), 1);
    // The box's editor-open flag is cleared.
    EXPECT_FALSE(B[1].BoxList[static_cast<std::size_t>(BoxOf(QStringLiteral("b1")))].flags & BoxFlag::ModifyEditorOpen);
}

// Records how many message boxes had been shown when the window first came on the screen.
class ExposeWatch : public QObject {
public:
    // -1 until the window's first expose.
    int boxesAtExpose = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first expose where the window is really on the screen records the count.
        if (event->type() == QEvent::Expose && boxesAtExpose < 0 && static_cast<QWindow*>(watched)->isExposed())
            boxesAtExpose = static_cast<int>(mb::ShownBoxes().size());
        // The event goes on to the window.
        return false;
    }
};

TEST_F(MainWindowTest, AMessageAboutTheCommandLineWaitsForTheWindowOnTheScreen)
{
    const QString gone = files_.filePath(QStringLiteral("gone.pad"));
    // Element 0 stands for the program, then the file to open.
    ApplicationGlobals.CommandArguments = QStringList{QString(), gone};
    ExposeWatch watch;
    // The native window exists before show, so its handle can be watched.
    form().winId();  // the window exists before it is shown, so its first expose can be watched
    form().windowHandle()->installEventFilter(&watch);
    form().show();
    // The box comes without the test activating the window.
    ASSERT_TRUE(QTest::qWaitFor([] { return !mb::ShownBoxes().empty(); }, 30000)) << "shown without being activated";
    EXPECT_EQ(watch.boxesAtExpose, 0) << "the box came before the window was on the screen to centre it over";
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("ファイルが見つかりません。 (%1)").arg(gone)});
    // The box belongs to the main window.
    EXPECT_EQ(mb::ShownBoxes().front().owner, &form());
}

TEST_F(MainWindowTest, TheCommandLineIsActedOnAtTheFirstActivation)
{
    const QString sample = SamplePath(QStringLiteral("order-summary.pad"));
    const QString other = SamplePath(QStringLiteral("module-structure.pad"));
    struct Row {
        const char* why;
        QStringList arguments;
        QString opened;
        bool ends;
        QString prompt;  // the one message shown, if any
        bool logged = false;  // the notice of a chart too large for its canvas is in the debug log
    };
    const QString gone = sample + QStringLiteral(".gone");
    // A chart taller than the largest canvas window.
    QStringList tallLines = {QStringLiteral("&&document"), QStringLiteral("&&routine"), QStringLiteral("&&text"),
                             QStringLiteral("大きな処理")};
    // Seven hundred blocks below one routine.
    for (int n = 0; n < 700; ++n)
        tallLines << QStringLiteral("&&block") << QStringLiteral("&&text") << QStringLiteral("処理%1").arg(n);
    tallLines << QStringLiteral("&&end-routine") << QStringLiteral("&&end-document");
    const QString tall = WriteDocument(files_.filePath(QStringLiteral("tall.txt")), tallLines);
    const QString tooLarge = QStringLiteral("図が大きすぎてｷｬﾝﾊﾞｽに表示しきれません。");
    const QString printIt = QStringLiteral("全体図は印刷で確認して下さい。");
    const Row rows[] = {
        {"an absolute path opens", {sample}, sample, false, {}},
        {"the last file counts", {other, sample}, sample, false, {}},
        {"an unknown option opens nothing", {QStringLiteral("/X"), sample}, {}, false, {}},
        {"a missing file says so", {gone}, {}, false, QStringLiteral("ファイルが見つかりません。 (%1)").arg(gone)},
        {"print in lower case prints and ends", {sample, QStringLiteral("/p")}, sample, true, {}},
        {"preview ends when the preview closes", {QStringLiteral("/V"), sample}, sample, true, {}},
        {"a print of a chart too large for its canvas waits for nobody: the notice goes to the log",
         {tall, QStringLiteral("/P")}, tall, true, {}, true},
        {"a preview of it, with the user there, shows the notice", {tall, QStringLiteral("/V")}, tall, true,
         tooLarge + QStringLiteral("\r\n") + printIt + QStringLiteral("\r\n(名前無し):1")},
    };
    // What the print dialog delivers is recorded, not sent to a printer.
    std::vector<platform::report::Delivery> delivered;
    // Records each delivery and its report instead of printing.
    platform::report::SetDeliveryRecorder(
        [&](platform::report::Delivery d, const platform::report::Report&) { delivered.push_back(d); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        delivered.clear();
        ApplicationGlobals.DocumentName.clear();
        // Element 0 stands for the program, then the row's arguments.
        ApplicationGlobals.CommandArguments = QStringList{QString()} + row.arguments;
        // Error notices go to the debug log.
        ApplicationGlobals.DebugClass[ErrorDebugClass] = true;
        // The log starts empty for each row.
        QFile::remove(DebugLog.DebugFileName);
        // A new window per row, since the command line is acted on at the first activation.
        auto window = std::make_unique<BaseForm>();
        QSignalSpy unloaded(window.get(), &BaseForm::Unloaded);
        window->show();
        // The command line waits for the window on the screen; a print ends the program at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowHandle()->isExposed() || unloaded.count() > 0; }, 30000));
        // The first activation, done explicitly.
        window->MDIForm_Activate();
        EXPECT_EQ(ApplicationGlobals.DocumentName, row.opened);
        EXPECT_EQ(B.size() > 1, !row.opened.isEmpty());
        EXPECT_EQ(unloaded.count(), row.ends ? 1 : 0);
        // Exit status 0 for every row here.
        EXPECT_EQ(window->ExitStatus(), 0);
        EXPECT_EQ(delivered.size(), row.ends ? 1u : 0u);
        if (row.ends && !delivered.empty()) {
            // /V delivers a preview, otherwise a print.
            EXPECT_EQ(delivered.front(), row.arguments.contains(QStringLiteral("/V")) ? platform::report::Delivery::Preview
                                                                                      : platform::report::Delivery::Print);
        }
        if (row.prompt.isEmpty()) {
            EXPECT_TRUE(prompts().empty());
        } else {
            EXPECT_EQ(prompts(), std::vector<QString>{row.prompt});
        }
        mb::ShownBoxes().clear();
        // The log is closed so its contents can be read.
        DebugLogClose();
        const QString log = platform::codepage::FromShiftJis(ReadAll(DebugLog.DebugFileName), QStringLiteral("log"));
        // Only the print row logs the notice.
        EXPECT_EQ(log.contains(QStringLiteral("(名前無し):1")) && log.contains(tooLarge + printIt), row.logged)
            << log.toStdString();
        EXPECT_FALSE(ApplicationGlobals.CommandLinePrint) << "the print is over";

        // Acted on once only.
        ApplicationGlobals.DocumentName.clear();
        // A second activation does nothing.
        window->MDIForm_Activate();
        EXPECT_TRUE(ApplicationGlobals.DocumentName.isEmpty());
        EXPECT_TRUE(prompts().empty());
        window.reset();
        // Releases every canvas above slot 0, then leaves slot 0 alone.
        for (std::size_t c = B.size(); c-- > 1;)
            CanvasRelease(static_cast<std::int16_t>(c));
        B.resize(1);
    }
    platform::report::SetDeliveryRecorder(nullptr);
}

// A file that is there but cannot be opened is refused naming what stood in the way, whether it
// came from the command line or from the open dialog; no document is opened.
TEST_F(MainWindowTest, ARefusedOpenSaysWhatStoodInTheWay)
{
    const QString folder = files_.path();
    const QString locked = files_.filePath(QStringLiteral("locked.pad"));
    ASSERT_TRUE(QFile::copy(SamplePath(QStringLiteral("order-summary.pad")), locked));
    // Another user's file, refused as the host refuses it whoever runs the test.
    platform::zipfolder::SetOpenFault([&](const QString& path) { return path == locked ? EACCES : 0; });
    enum class Via { CommandLine, OpenDialog };
    struct Row {
        const char* why;
        Via via;
        QString file;
        QString prompt;
    };
    const QString unreadable = QStringLiteral("locked.pad は .pad ファイルとして開けません。読み込みできません。 (%1)").arg(locked);
    const Row rows[] = {
        {"a folder on the command line", Via::CommandLine, folder, QStringLiteral("%1 はフォルダのため開けません。").arg(folder)},
        {"a .pad the user may not read, on the command line", Via::CommandLine, locked, unreadable},
        {"a .pad the user may not read, chosen in the open dialog", Via::OpenDialog, locked, unreadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        mb::ShownBoxes().clear();
        // The command line is acted on at a window's first activation: a new window for each row.
        form_.reset();
        if (row.via == Via::CommandLine) {
            ApplicationGlobals.CommandArguments = QStringList{QString(), row.file};
            form().show();
            // The box comes on the first activation.
            ASSERT_TRUE(QTest::qWaitFor([] { return !mb::ShownBoxes().empty(); }, 30000));
        } else {
            ApplicationGlobals.CommandArguments = QStringList{QString()};
            showActive();
            cd::QueueFileName(row.file);
            form().Menu_FileOpen_Click();
        }
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_EQ(prompts().front().toStdString(), row.prompt.toStdString());
        EXPECT_TRUE(ApplicationGlobals.DocumentName.isEmpty());
        // Only slot 0 is left.
        EXPECT_EQ(B.size(), 1u);
    }
}

// A print from the command line waits for nobody: whatever stops it is said, where the debug log
// and standard error keep it, never in a box, and the program ends with a failure status. A
// preview from the command line says it in a box, the user being there, and ends too.
TEST_F(MainWindowTest, ACommandLinePrintThatCannotBeMadeEndsTheProgramSayingWhy)
{
    const QString gone = files_.filePath(QStringLiteral("gone.pad"));
    const QString noDocument = files_.filePath(QStringLiteral("notes.pad"));
    {
        QFile notes(noDocument);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("shopping list\n");
    }
    const QString sample = SamplePath(QStringLiteral("order-summary.pad"));
    struct Row {
        const char* why;
        QStringList arguments;
        QString said;  // in the one message
        bool noPrinter = false;
        bool jobRefused = false; // the print system takes no job, for its own reason
    };
    const Row rows[] = {
        {"a missing file", {QStringLiteral("/P"), gone}, QStringLiteral("ファイルが見つかりません。 (%1)").arg(gone)},
        {"a file that is no document", {noDocument, QStringLiteral("/p")}, noDocument},
        {"no printer to print on", {QStringLiteral("/P"), sample}, QStringLiteral("ﾌﾟﾘﾝﾀｰがｲﾝｽﾄｰﾙされていません。"), true},
        {"the print system does not take the job", {QStringLiteral("/P"), sample},
         QStringLiteral("ﾌﾟﾘﾝﾀｰ office は印刷を受け付けていません。 (server-error-not-accepting-jobs)"), false, true},
        {"no file named", {QStringLiteral("/P")}, QStringLiteral("印刷するファイルが指定されていません。")},
        {"a preview of a missing file", {QStringLiteral("/V"), gone}, QStringLiteral("ファイルが見つかりません。 (%1)").arg(gone)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const bool print = !row.arguments.contains(QStringLiteral("/V"));
        // A lookup giving an empty name means no printer; an empty function restores the normal
        // lookup.
        platform::report::SetDefaultPrinterLookup(row.noPrinter ? std::function<QString()>([] { return QString(); })
                                                                : std::function<QString()>());
        if (row.jobRefused) {
            // The printer is named "office", ready, but refuses the submitted job with the given
            // reason.
            platform::report::SetDefaultPrinterLookup([] { return QStringLiteral("office"); });
            platform::printer::SetQueueAnswer([](const QString& queue) {
                return platform::printer::QueueAnswer{platform::printer::PrintAnswer::Ready, queue};
            });
            platform::printer::SetSubmissionAnswer([](const QString& queue, const QString&) {
                return platform::printer::QueueAnswer{platform::printer::PrintAnswer::NotAccepting, queue,
                                                      QStringLiteral("server-error-not-accepting-jobs")};
            });
        }
        QFile::remove(DebugLog.DebugFileName);
        mb::ShownBoxes().clear();
        std::vector<bool> unattended;
        // Records at each box whether boxes are unattended.
        mb::SetShownHandler([&](const mb::Shown&) { unattended.push_back(mb::Unattended()); });
        form_.reset();
        ApplicationGlobals.CommandArguments = QStringList{QString()} + row.arguments;
        QSignalSpy unloaded(&form(), &BaseForm::Unloaded);
        form().show();
        // The program ends by itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return unloaded.count() > 0; }, 30000)) << "the program ends by itself";
        // Hooks reset for the next row.
        platform::report::SetDefaultPrinterLookup(nullptr);
        platform::printer::SetQueueAnswer({});
        platform::printer::SetSubmissionAnswer({});

        // Exit status 1 for every row here.
        EXPECT_EQ(form().ExitStatus(), 1);
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_TRUE(prompts().front().contains(row.said)) << prompts().front().toStdString();
        // One box: unattended for a print, shown for a preview.
        EXPECT_EQ(unattended, std::vector<bool>{print}) << "a print shows no box, a preview does";
        EXPECT_FALSE(mb::Unattended()) << "boxes are shown again after the print";
        DebugLogClose();
        const QString log = platform::codepage::FromShiftJis(ReadAll(DebugLog.DebugFileName), QStringLiteral("log"));
        // The prompt is in the log only for a print.
        EXPECT_EQ(log.contains(prompts().front()), print) << log.toStdString();
        EXPECT_FALSE(QApplication::activeModalWidget()) << "no dialog is left open";
        form_.reset();
        // Releases canvases above slot 0 and clears the document's name for the next row.
        for (std::size_t c = B.size(); c-- > 1;)
            CanvasRelease(static_cast<std::int16_t>(c));
        B.resize(1);
        ApplicationGlobals.DocumentName.clear();
    }
}

} // namespace
