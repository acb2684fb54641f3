/*
 * Tests the command-processing helpers of the core module against a fake main window and recorded
 * message boxes. The fixture resets the application globals, links the fake window and clears the
 * box records, so each test starts clean. RunCommand and paired ProcessingStart/ProcessingEnd
 * calls put a window in a busy state. The tests then check input blocking, focus return, painting,
 * deferred messages and the status panels. Other tests feed tables of rows to caption cleaning,
 * document names, canvas bookkeeping, text limits, dialog keys and combo filling, checking each
 * result against the expected value.
 */
#include "app/core/Processing.h"

#include "app/canvas/CanvasForm.h"
#include "app/diagram/TagTable.h"
#include "app/core/ApplicationGlobals.h"
#include "platform/msgbox/MsgBox.h"
#include "platform/vbrt/Error.h"
#include "support/ShellFakeServices.h"

#include "support/RaisedError.h"

#include <QComboBox>
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QDir>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace vellumora;
namespace mb = platform::msgbox;

namespace {

// Canvas slots 1..n with windows of their own; slot 0 is the print copy without one.
class CanvasSlots {
public:
    // Builds count canvases in the global table B, each with a form owned here and the record
    // opened under its own slot number.
    explicit CanvasSlots(int count)
    {
        // One record more than count so slot c is B[c] directly; for count 3, B holds slots 0 to
        // 3, and slot 0 keeps a default record with no form.
        B.assign(static_cast<std::size_t>(count) + 1, CanvasRecord{});
        for (int c = 1; c <= count; ++c) {
            auto form = std::make_unique<CanvasForm>();
            form->SetCanvasIndex(static_cast<std::int16_t>(c));
            // B keeps only a raw pointer; forms_ owns the form, so B must be emptied before forms_
            // is destroyed.
            B[c].form = form.get();
            B[c].header.state = CanvasState::Open;
            B[c].header.number = static_cast<std::int16_t>(c);
            forms_.push_back(std::move(form));
        }
    }
    // The destructor body runs before the members are destroyed, so the global B is emptied while
    // the forms still exist and never points at a freed form.
    ~CanvasSlots() { B.clear(); }
    // Slots are 1-based while forms_ is 0-based; at() throws for any c outside 1 to count.
    CanvasForm& form(int c) { return *forms_.at(static_cast<std::size_t>(c - 1)); }

private:
    std::vector<std::unique_ptr<CanvasForm>> forms_;
};

class ProcessingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Restores every global to its default so flags such as PaintSuspended or a deferred
        // message cannot carry over from an earlier test.
        ApplicationGlobals = ApplicationGlobalsRecord::Default;
        // The fake window records cursor and timer events, panel texts and its caption, which the
        // tests read back through window_.
        SetMainWindowLink(&window_);
        mb::ShownBoxes().clear();
        mb::ClearQueue();
    }
    void TearDown() override
    {
        // Unlinks before window_ is destroyed, which happens after TearDown returns.
        SetMainWindowLink(nullptr);
        // Drops a painter whose lambda captures a counter local to a finished test.
        CanvasForm::SetCanvasPainter({});
    }
    shell_test::FakeMainWindow window_;
};

TEST_F(ProcessingTest, ACommandThatRaisesStillEndsTheBusyState)
{
    CanvasSlots canvases(1);
    canvases.form(1).show();
    canvases.form(1).Form_Activate();  // ends the hold-off a new window starts with
    int paints = 0;
    // Counts real paints, so the test can tell a paint that is done from one that is only noted.
    CanvasForm::SetCanvasPainter([&](std::int16_t) { ++paints; });
    QWidget dialog;
    dialog.show();

    // RunCommand runs the lambda inside the busy state and returns false when it raises.
    const bool ok = RunCommand(&dialog, [&] {
        EXPECT_FALSE(FormEnabled(&dialog));
        EXPECT_TRUE(ApplicationGlobals.PaintSuspended);
        canvases.form(1).Form_Paint();  // a paint arriving during the command is only noted
        EXPECT_EQ(paints, 0);
        // Both kinds of deferred message are set before the raise, so the end must choose between
        // them.
        ApplicationGlobals.DeferredInformation = QStringLiteral("保存しました。");
        platform::vbrt::Raise(QStringLiteral("Command"), QStringLiteral("書き込めません。"));
    });

    // After the raise the busy state is fully undone: painting is released, the held paint runs
    // once and the dialog takes input again.
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ApplicationGlobals.PaintSuspended);
    EXPECT_EQ(paints, 1) << "the held-back paint is done once painting is released";
    EXPECT_TRUE(FormEnabled(&dialog));
    ASSERT_EQ(mb::ShownBoxes().size(), 1u) << "one box: the error hides the information";
    EXPECT_EQ(mb::ShownBoxes()[0].prompt, QStringLiteral("書き込めません。"));
    EXPECT_EQ(mb::ShownBoxes()[0].buttons, mb::Style::Critical);
    // Both deferred slots are emptied, including the information that was never shown.
    EXPECT_TRUE(ApplicationGlobals.DeferredError.isEmpty());
    EXPECT_TRUE(ApplicationGlobals.DeferredInformation.isEmpty());
    // The hourglass comes first and the pointer last, with the timer started somewhere in between.
    EXPECT_EQ(window_.events.first(), QStringLiteral("hourglass"));
    EXPECT_TRUE(window_.events.contains(QStringLiteral("timer on")));
    EXPECT_EQ(window_.events.last(), QStringLiteral("pointer"));
}

TEST_F(ProcessingTest, ProcessingEndShowsAtMostOneDeferredMessage)
{
    // One combination of deferred error and information, and the button styles of the boxes
    // expected in order.
    struct Row {
        const char* why;
        QString error;
        QString information;
        std::vector<std::int32_t> shown;
    };
    const Row rows[] = {
        {"both: only the error", QStringLiteral("e"), QStringLiteral("i"), {mb::Style::Critical}},
        {"information alone", {}, QStringLiteral("i"), {mb::Style::Information}},
        {"error alone", QStringLiteral("e"), {}, {mb::Style::Critical}},
        {"neither", {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // ShownBoxes accumulates across rows, so each row starts from an empty record.
        mb::ShownBoxes().clear();
        // A null form starts and ends the busy state without any window to disable.
        ProcessingStart(nullptr);
        ApplicationGlobals.DeferredError = row.error;
        ApplicationGlobals.DeferredInformation = row.information;
        // The end shows at most one box: the error when there is one, otherwise the information.
        ProcessingEnd(nullptr);
        std::vector<std::int32_t> shown;
        for (const mb::Shown& box : mb::ShownBoxes())
            shown.push_back(box.buttons);
        EXPECT_EQ(shown, row.shown);
        EXPECT_TRUE(ApplicationGlobals.DeferredError.isEmpty());
        EXPECT_TRUE(ApplicationGlobals.DeferredInformation.isEmpty());
        // A second end with both slots already empty must add no box, so the count stays at
        // row.shown.size().
        ProcessingEnd(nullptr);
        EXPECT_EQ(mb::ShownBoxes().size(), row.shown.size()) << "a deferred message is shown only once";
    }
}

TEST_F(ProcessingTest, ADisabledWindowTakesNoInputButIsNotGreyed)
{
    QWidget form;
    auto* button = new QPushButton(QStringLiteral("OK"), &form);
    // The dialog is parented to the form but is a top-level window, so blocking the form must not
    // block it.
    QDialog dialog(&form);  // a window of its own, like the modeless search dialog
    auto* dialogButton = new QPushButton(QStringLiteral("次"), &dialog);
    form.show();
    dialog.show();
    int clicks = 0;
    int dialogClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(dialogButton, &QPushButton::clicked, [&] { ++dialogClicks; });

    // While busy, the form ignores the click, but its button still reports enabled and the form is
    // not greyed; the dialog's click still counts.
    ProcessingStart(&form);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(dialogButton, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(dialogClicks, 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(form.isEnabled());

    // Once the busy state ends, the same click reaches the button.
    ProcessingEnd(&form);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ProcessingTest, ADisabledWindowFiresNoShortcut)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* save = new QAction(&form);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    form.addAction(save);
    int saves = 0;
    QObject::connect(save, &QAction::triggered, [&] { ++saves; });
    form.show();
    form.activateWindow();
    // The shortcut only fires in the active window, so the test waits up to 30000 ms for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 30000));
    edit->setFocus();

    // Baseline: before ProcessingStart the shortcut fires once.
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saves, 1) << "the shortcut works while the window takes input";
    ProcessingStart(&form);
    // While busy, neither the shortcut nor a plain key reaches the field, so saves stays 1 and the
    // text stays empty.
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(edit->text().isEmpty());
    // Ends the busy state before the form is destroyed.
    ProcessingEnd(&form);
}

// Selects a field's whole text where FieldEntered says the user enters it, as the program's
// text fields do.
struct SelectOnEntry : QObject {
    // The watched field, and whether its last FocusIn counted as entering it.
    QLineEdit* field;
    bool entered = false;
    // Installs itself as the field's event filter, so every focus event passes through eventFilter
    // first.
    explicit SelectOnEntry(QLineEdit* f) : field(f) { field->installEventFilter(this); }
    // Returns false so the field still handles every event itself, the FocusIn included, after the
    // filter has run.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field && event->type() == QEvent::FocusIn) {
            // FieldEntered decides from the field and the event; the reason table shows it also
            // depends on whether the field has had the focus before.
            entered = FieldEntered(field, event);
            if (entered)
                field->selectAll();
        }
        return false;
    }
};

// The user entering a field selects its whole text; the focus coming back to it keeps what was
// being typed, unselected for the next key. The focus a window or the program gives is both: the
// first focus of a dialog that opens enters its field, and the window coming back returns to it.
TEST_F(ProcessingTest, EveryFocusReasonEitherEntersTheFieldOrComesBackToIt)
{
    struct Row {
        const char* why;
        Qt::FocusReason reason;
        bool enteredFirst;  // the field's first focus
        bool enteredAgain;  // once the field has had the focus
    };
    const Row rows[] = {
        {"Tab", Qt::TabFocusReason, true, true},
        {"Shift+Tab", Qt::BacktabFocusReason, true, true},
        {"its access key", Qt::ShortcutFocusReason, true, true},
        {"a click", Qt::MouseFocusReason, true, true},
        {"with its window: a dialog opening, or the window back after a message box or another window",
         Qt::ActiveWindowFocusReason, true, false},
        {"the program: a child window first shown, or back in front after another; a refused value's field",
         Qt::OtherFocusReason, true, false},
        {"a context menu or a drop-down list closed", Qt::PopupFocusReason, false, false},
        {"the menu bar left with Esc, or a menu of it closed", Qt::MenuBarFocusReason, false, false},
        {"no reason given", Qt::NoFocusReason, false, false},
    };
    // Records every reason that has a row, for the completeness check at the end.
    QList<Qt::FocusReason> covered;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        covered << row.reason;
        // A new field for each row, so the first pass really is the field's first focus.
        QLineEdit field(QStringLiteral("typed so far"));
        SelectOnEntry select(&field);
        // Two passes on the same field: its first focus, then a focus after it has had one.
        for (const bool again : {false, true}) {
            SCOPED_TRACE(again ? "once the field has had the focus" : "the field's first focus");
            // Clears the selection and puts the cursor at the end, so any selection seen
            // afterwards comes from the filter.
            field.deselect();
            field.setCursorPosition(int(field.text().size()));
            QFocusEvent focusIn(QEvent::FocusIn, row.reason);
            // sendEvent delivers the FocusIn through the filter without moving the real focus, so
            // any reason can be tried in turn.
            QCoreApplication::sendEvent(&field, &focusIn);
            EXPECT_EQ(select.entered, again ? row.enteredAgain : row.enteredFirst);
            // An entered field has all its text selected; otherwise nothing is selected.
            EXPECT_EQ(field.selectedText(), select.entered ? field.text() : QString());
        }
    }
    // Walks the enum's values in order, relying on them being consecutive, so a reason missing
    // from the table fails here.
    for (int reason = Qt::MouseFocusReason; reason <= Qt::NoFocusReason; ++reason) {
        SCOPED_TRACE(reason);
        EXPECT_TRUE(covered.contains(Qt::FocusReason(reason))) << "a reason without a row";
    }
}

// A dialog that opens enters its first field, whose text the first key replaces; when the dialog
// comes back after another window, what was typed there stays as it is.
TEST_F(ProcessingTest, ADialogsFirstFieldIsEnteredAsItOpensNotWhenItComesBack)
{
    QDialog dialog;
    auto* field = new QLineEdit(QStringLiteral("Main"), &dialog);
    new QPushButton(QStringLiteral("OK"), &dialog);
    SelectOnEntry select(field);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 30000));
    // The dialog's first focus lands in the field and enters it, so the whole of "Main" is
    // selected.
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), QStringLiteral("Main"));
    // The typed keys replace the selection, leaving "New".
    QTest::keyClicks(field, QStringLiteral("New"));
    EXPECT_EQ(field->text(), QStringLiteral("New"));

    // Another window takes the activation, then the dialog is brought back.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 30000));
    ASSERT_TRUE(field->hasFocus());
    // Coming back does not enter the field, so "er" is appended and the text becomes "Newer".
    EXPECT_FALSE(select.entered);
    QTest::keyClicks(field, QStringLiteral("er"));
    EXPECT_EQ(field->text(), QStringLiteral("Newer"));
}

// A command's end gives the focus back to the control of the window that had it, as the window
// coming back after a message box: a text field there is not entered anew, so it does not select
// what the user was typing for the next key to replace.
TEST_F(ProcessingTest, TheEndOfACommandGivesTheFocusBackWithoutEnteringTheFieldAnew)
{
    QWidget window;
    // The child is the form passed to ProcessingStart and ProcessingEnd, and the field sits inside
    // it.
    auto* form = new QWidget(&window); // a child window of the workspace, as a box editor is
    FormTagSet(form, QStringLiteral("M"));
    auto* field = new QLineEdit(QStringLiteral("typed so far"), form);
    auto* elsewhere = new QPushButton(QStringLiteral("OK"), &window);
    SelectOnEntry select(field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    ASSERT_TRUE(field->hasFocus());
    // Confirms the first focus entered the field; the deselect then clears its selection for the
    // checks that follow.
    ASSERT_TRUE(select.entered) << "the window's first focus enters the field";
    field->deselect();

    // Between start and end the focus moves away; the end must bring it back to the field that had
    // it.
    ProcessingStart(form);
    elsewhere->setFocus(); // where a message box took the focus
    ProcessingEnd(form);
    EXPECT_TRUE(field->hasFocus());
    // The return counts as the window coming back, so the field is not entered and nothing is
    // selected.
    EXPECT_FALSE(select.entered);
    EXPECT_TRUE(field->selectedText().isEmpty());
}

TEST_F(ProcessingTest, AWindowHiddenByItsCommandTakesInputOnceShownAgain)
{
    QWidget form;
    auto* button = new QPushButton(QStringLiteral("OK"), &form);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    form.show();
    ProcessingStart(&form);
    // The form is hidden while still busy; the end must still release it, so it takes the click
    // once it is shown again.
    form.hide();
    ProcessingEnd(&form);
    form.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ProcessingTest, MenuCaptionsLoseTheirAccessKeys)
{
    // A caption and the form MenuCaptionClean is expected to return.
    struct Row {
        const char* why;
        QString caption;
        QString cleaned;
    };
    // From the rows: a marker of an ASCII letter or digit is dropped, with or without an
    // ampersand, and blanks around a colon go too. A part that is only a marker, a non-ASCII key,
    // or a marker before "..." is kept, and an empty caption stays empty.
    const Row rows[] = {
        {"a marker at the end", QStringLiteral("BOX編集(&E)"), QStringLiteral("BOX編集")},
        {"two parts, blanks around the colon", QStringLiteral("編集(&E) : 切り取り(&T)"), QStringLiteral("編集:切り取り")},
        {"a part that is only a marker", QStringLiteral("(&E)"), QStringLiteral("(&E)")},
        {"a key that is no ASCII letter or digit", QStringLiteral("表示(&ｱ)"), QStringLiteral("表示(&ｱ)")},
        {"a marker without ampersand", QStringLiteral("表示(V)"), QStringLiteral("表示")},
        {"an ellipsis keeps its marker", QStringLiteral("開く(&O)..."), QStringLiteral("開く(&O)...")},
        {"empty", QString(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(MenuCaptionClean(row.caption), row.cleaned);
    }
}

TEST_F(ProcessingTest, DocumentNameForms)
{
    // A stored document name and the forms each helper derives from it; opened says whether a
    // document counts as open.
    struct Row {
        const char* why;
        QString name;
        QString path, display, savePath, fileName, fullName;
        bool opened;
    };
    // The full name of a relative path depends on the working folder, so the expected value is
    // built from it at run time.
    const QString relative = QDir::current().absoluteFilePath(QStringLiteral("docs/a.pad"));
    // A name may be "path TAB title": the path part is the trimmed text before the TAB and the
    // display is the title when there is one. Any TAB leaves the save path empty, and a name that
    // is empty or only blanks opens no document.
    const Row rows[] = {
        {"a path", QStringLiteral("/home/u/a.pad"), QStringLiteral("/home/u/a.pad"), QStringLiteral("/home/u/a.pad"),
         QStringLiteral("/home/u/a.pad"), QStringLiteral("a.pad"), QStringLiteral("/home/u/a.pad"), true},
        {"a path relative to the starting folder", QStringLiteral("docs/a.pad"), QStringLiteral("docs/a.pad"),
         QStringLiteral("docs/a.pad"), QStringLiteral("docs/a.pad"), QStringLiteral("a.pad"), relative, true},
        {"a new document", QStringLiteral("\t(新規追加)"), {}, QStringLiteral("(新規追加)"), {},
         QStringLiteral("(新規追加)"), QStringLiteral("(新規追加)"), true},
        {"a path, TAB and title", QStringLiteral("/tmp/w.tmp\t取込み"), QStringLiteral("/tmp/w.tmp"),
         QStringLiteral("取込み"), {}, QStringLiteral("取込み"), QStringLiteral("取込み"), true},
        {"a path and an empty title", QStringLiteral(" /tmp/w.tmp \t "), QStringLiteral("/tmp/w.tmp"),
         QStringLiteral("/tmp/w.tmp"), {}, QStringLiteral("w.tmp"), QStringLiteral("/tmp/w.tmp"), true},
        {"blanks only", QStringLiteral("   "), {}, {}, {}, {}, {}, false},
        {"empty", {}, {}, {}, {}, {}, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The helpers read the global name through CurrentDocument, so setting it is all each row
        // needs.
        ApplicationGlobals.DocumentName = row.name;
        EXPECT_EQ(DocumentPathPart(CurrentDocument), row.path);
        EXPECT_EQ(DocumentDisplayName(CurrentDocument), row.display);
        EXPECT_EQ(DocumentSavePath(CurrentDocument), row.savePath);
        // Passing the text directly must split it the same way as the stored name.
        EXPECT_EQ(DocumentPathPart(row.name), row.path) << "the text itself gives the same";
        // false gives the file name of the path, or the title; true gives the absolute path, or
        // the title.
        EXPECT_EQ(DocumentFileName(false), row.fileName);
        EXPECT_EQ(DocumentFileName(true), row.fullName);
        EXPECT_EQ(DocumentOpened(), row.opened);
    }
}

TEST_F(ProcessingTest, StatusPanels)
{
    CanvasSlots canvases(3);
    // With no document the EditMode panel stays empty; it shows text only once there is a document
    // and the flag is set.
    ApplicationGlobals.DocumentName.clear();
    EditModeShow();
    EXPECT_EQ(window_.panels.value(QStringLiteral("EditMode")), QString());
    ApplicationGlobals.DocumentName = QStringLiteral("/a.txt");
    ApplicationGlobals.EditModeFlag = true;
    EditModeShow();
    EXPECT_EQ(window_.panels.value(QStringLiteral("EditMode")), QStringLiteral("編集ﾓｰﾄﾞ"));

    // Whatever a command does to the canvases (an undo takes one away, a search shows one), the
    // panel says at its end what it left.
    struct Row {
        const char* why;
        // Canvas names and visibility for slots 1 to 3, and the panel text expected at the
        // command's end.
        std::array<QString, 3> names;
        std::array<bool, 3> shown;
        QString text;
        int takenAway = 0; // the slot an undo leaves as a new canvas
    };
    // From the rows: the text names the first hidden canvas that has a name and counts the other
    // hidden ones. Unnamed hidden canvases give only a count, and none hidden gives an empty
    // panel.
    const Row rows[] = {
        {"one hidden canvas", {QStringLiteral("main"), QStringLiteral("b"), QStringLiteral("c")}, {false, true, true},
         QStringLiteral("'main'のｷｬﾝﾊﾞｽが非表示です。")},
        {"three hidden, only the second named", {QString(), QStringLiteral("sub"), QString()}, {false, false, false},
         QStringLiteral("'sub'、他2つのｷｬﾝﾊﾞｽが非表示です。")},
        {"two hidden, both unnamed", {QString(), QStringLiteral("b"), QString()}, {false, true, false},
         QStringLiteral("2つのｷｬﾝﾊﾞｽが非表示です。")},
        {"none hidden", {QString(), QString(), QString()}, {true, true, true}, QString()},
        {"every one hidden, one of them taken away", {QStringLiteral("main"), QStringLiteral("b"), QStringLiteral("c")},
         {false, false, false}, QStringLiteral("'main'、他1つのｷｬﾝﾊﾞｽが非表示です。"), 3},
        {"a name a document gave on two lines shows on one",
         {QStringLiteral("受注\r\n集計"), QStringLiteral("b"), QString()}, {false, false, true},
         QStringLiteral("'受注 集計'、他1つのｷｬﾝﾊﾞｽが非表示です。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Seeds the panel with junk so each row proves it is rewritten at the end of every
        // command, even to empty.
        window_.panels[QStringLiteral("UnVisibleCanvas")] = QStringLiteral("junk");
        // The changes are made inside the command, so the panel reflects the state the command
        // leaves behind.
        RunCommand(nullptr, [&] {
            for (int c = 1; c <= 3; ++c) {
                B[c].header.name = row.names[c - 1];
                // A slot set to New is left out: in the fifth row three are hidden, but only
                // "main" and one other are counted.
                B[c].header.state = c == row.takenAway ? CanvasState::New : CanvasState::Open;
                canvases.form(c).setVisible(row.shown[c - 1]);
            }
        });
        EXPECT_EQ(window_.panels.value(QStringLiteral("UnVisibleCanvas")), row.text);
        // The panel puts a CR LF name on one line, while the record keeps the name exactly as
        // given.
        EXPECT_EQ(B[1].header.name, row.names[0]) << "the name stays as it was given";
    }

    // One call sets both the window caption and the ModalWindow panel.
    ModalWindowShow(QStringLiteral("印刷設定"));
    EXPECT_EQ(window_.caption, QStringLiteral("印刷設定"));
    EXPECT_EQ(window_.panels.value(QStringLiteral("ModalWindow")), QStringLiteral("印刷設定"));
}

TEST_F(ProcessingTest, AMinimisedCanvasIsNoHiddenOne)
{
    CanvasSlots canvases(1);
    ApplicationGlobals.DocumentName = QStringLiteral("/a.txt");
    B[1].header.name = QStringLiteral("main");
    QMdiArea workspace;
    workspace.resize(400, 300);
    workspace.show();
    // The form sits in a workspace frame, and a minimised frame must not count as a hidden canvas.
    QMdiSubWindow* frame = workspace.addSubWindow(&canvases.form(1));
    frame->show();
    frame->showMinimized();
    RunCommand(nullptr, [] {});
    EXPECT_EQ(window_.panels.value(QStringLiteral("UnVisibleCanvas")), QString());
    // Hiding the form itself does make it count, so the panel then names it.
    RunCommand(nullptr, [&] { canvases.form(1).SetVisible(false); });
    EXPECT_EQ(window_.panels.value(QStringLiteral("UnVisibleCanvas")), QStringLiteral("'main'のｷｬﾝﾊﾞｽが非表示です。"));
    // The workspace is declared after canvases and so is destroyed first; detaching the form keeps
    // the frame from taking a form that CanvasSlots still owns.
    frame->setWidget(nullptr);
}

TEST_F(ProcessingTest, CanvasBookkeeping)
{
    CanvasSlots canvases(3);
    // Slot 2 gets number 7, so the caption shows the record's number, not the slot.
    B[2].header.number = 7;

    // The name is trimmed and stored, and the caption is "name:number", here "main:7".
    EXPECT_EQ(CanvasCaptionMake(2, QStringLiteral("  main  ")), QStringLiteral("main:7"));
    // A TAB-only name leaves the stored name as it was, "main" from the line above.
    EXPECT_EQ(CanvasCaptionMake(2, QStringLiteral("\t")), QStringLiteral("main:7")) << "a TAB keeps the name";
    EXPECT_EQ(B[2].header.name, QStringLiteral("main"));
    EXPECT_EQ(CanvasCaptionMake(2, QString()), QStringLiteral("(名前無し):7"));
    // A name a document gave on lines of its own shows on one; the canvas keeps it as given.
    EXPECT_EQ(CanvasCaptionMake(2, QStringLiteral("受注\r\n集計\n\t済")), QStringLiteral("受注 集計  済:7"));
    EXPECT_EQ(B[2].header.name, QStringLiteral("受注\r\n集計\n\t済"));

    // Every lock starts at -1, so any canvas a call clears shows as 0.
    for (int c = 1; c <= 3; ++c)
        B[c].header.partsLock = -1;
    // With false, only the given canvas is cleared; with true, every other canvas is cleared and
    // the given one keeps its lock.
    PartsLockSet(3, false);
    EXPECT_EQ(B[3].header.partsLock, 0);
    EXPECT_EQ(B[1].header.partsLock, -1) << "clearing one canvas leaves the others";
    PartsLockSet(2, true);
    EXPECT_EQ(B[1].header.partsLock, 0);
    EXPECT_EQ(B[2].header.partsLock, -1);
    // Canvas 0 with true clears every canvas, so B[2] drops from -1 to 0.
    PartsLockSet(0, true);
    EXPECT_EQ(B[2].header.partsLock, 0) << "canvas 0 clears every selection";

    B[1].BoxList.resize(3);
    B[1].SubList.resize(3);
    // Keeps box 2's original flags so the toggles can be checked for returning to them.
    const BoxRecord box = B[1].BoxList[2];
    // A box index with -1 for the sub toggles LowerPage on that box: the first call sets it and
    // the second restores the original flags.
    NewPageToggle(1, 2, -1);
    EXPECT_TRUE(B[1].BoxList[2].flags & BoxFlag::LowerPage);
    NewPageToggle(1, 2, -1);
    EXPECT_EQ(B[1].BoxList[2].flags, box.flags);
    // -1 for the box with sub 1 sets RightPage on sub 1.
    NewPageToggle(1, -1, 1);
    EXPECT_TRUE(B[1].SubList[1].flags & SubFlag::RightPage);
    // Box 0 with sub 0 leaves box 2's flags untouched.
    NewPageToggle(1, 0, 0);
    EXPECT_EQ(B[1].BoxList[2].flags, box.flags);

    // Moving a closed canvas to Open resets its window state to -1.
    B[1].header.windowState = 2;
    B[1].header.state = CanvasState::Closed;
    CanvasStateSet(1, CanvasState::Open);
    EXPECT_EQ(B[1].header.windowState, -1) << "opening a canvas unsets its window state";

    // Three canvases make 4 out of range; three boxes, 0 to 2, make box 3 out of range.
    EXPECT_RAISES(CanvasDataGet(4), platform::vbrt::ErrorNumber::SubscriptOutOfRange);
    EXPECT_RAISES(BoxDataGet(1, 3), platform::vbrt::ErrorNumber::SubscriptOutOfRange);

    // Any nonzero busy count raises an application error; at 0 the call simply returns.
    B[1].header.busyCount = 1;
    EXPECT_RAISES(CanvasBusyWait(1), platform::vbrt::ErrorNumber::Application);
    B[1].header.busyCount = 0;
    CanvasBusyWait(1);

    // ObstinateGet(1) yields the second entry's value, and 4 matches nothing and gives 0; the
    // table is shared, so it is emptied afterwards.
    PR.TagAttributeTable = {{QStringLiteral("Obstinate1"), 0x4000}, {QStringLiteral("Obstinate2"), 0x8000}};
    EXPECT_EQ(ObstinateGet(1), 0x8000);
    EXPECT_EQ(ObstinateGet(4), 0);
    PR.TagAttributeTable.clear();
}

TEST_F(ProcessingTest, InputTextLimits)
{
    // Tag 5 is large text, tag 14 small text and tag 7 has no text attribute; the last field is
    // the caption used as the message prefix.
    PR.TagTable = {{QStringLiteral("&&process"), 5, TagAttribute::LargeText, QStringLiteral("処理")},
                   {QStringLiteral("&&label"), 14, TagAttribute::SmallText, QStringLiteral("ﾗﾍﾞﾙ")},
                   {QStringLiteral("&&input"), 7, 0, QStringLiteral("入力")}};
    // Builds count lines of length 'x' characters, joined with CR LF.
    const auto lines = [](int count, int length) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << QString(length, QLatin1Char('x'));
        return list.join(QStringLiteral("\r\n"));
    };
    struct Row {
        const char* why;
        QString text;
        std::int32_t tagId, maxChars, maxLines;
        QString message;  // empty: accepted
    };
    // From the rows: large text allows 200 lines of 500 characters and small text 3 lines of 50. A
    // zero limit takes the tag's limit, while explicit limits drop the caption prefix. A closing
    // CR LF makes 201 lines, and a character with no Shift_JIS form is refused.
    const Row rows[] = {
        {"large text: 200 lines of 500", lines(200, 500), 5, 0, 0, {}},
        {"large text: 201 lines", lines(201, 1), 5, 0, 0,
         QStringLiteral("処理の入力ﾃｷｽﾄは 200行以内、1行の文字数は 500文字以内として下さい。")},
        {"a closing CR LF is one more, empty line", lines(200, 1) + QStringLiteral("\r\n"), 5, 0, 0,
         QStringLiteral("処理の入力ﾃｷｽﾄは 200行以内、1行の文字数は 500文字以内として下さい。")},
        {"small text: a line one too long", lines(1, 51), 14, 0, 0,
         QStringLiteral("ﾗﾍﾞﾙの入力ﾃｷｽﾄは 3行以内、1行の文字数は 50文字以内として下さい。")},
        {"plain box: 20 lines", lines(20, 500), 7, 0, 0, {}},
        {"a Japanese character counts one", QString(50, QChar(0x6F22)), 0, 50, 1, {}},
        {"explicit limits and no prefix", QStringLiteral("a\r\nb"), 5, 50, 1,
         QStringLiteral("入力ﾃｷｽﾄは 1行以内、1行の文字数は 50文字以内として下さい。")},
        {"an empty text has no lines", QString(), 0, 1, 1, {}},
        {"a character without a Shift_JIS form", QStringLiteral("集計\r\n返金 \U0001F600"), 5, 0, 0,
         QStringLiteral("処理の入力ﾃｷｽﾄに Shift_JIS で表せない文字があります。")},
        {"half-width kana and full-width signs have one", QStringLiteral("ｶﾅ ＜＞ ①"), 0, 50, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        mb::ShownBoxes().clear();
        // The check returns true when it refuses the text, and then shows exactly one box titled
        // with the application name.
        EXPECT_EQ(InputTextCheck(row.text, row.tagId, row.maxChars, row.maxLines), !row.message.isEmpty());
        if (row.message.isEmpty()) {
            EXPECT_TRUE(mb::ShownBoxes().empty());
        } else {
            ASSERT_EQ(mb::ShownBoxes().size(), 1u);
            EXPECT_EQ(mb::ShownBoxes()[0].prompt, row.message);
            EXPECT_EQ(mb::ShownBoxes()[0].title, QStringLiteral("Vellumora"));
        }
    }
    // The tag table is shared, so it is emptied for later tests.
    PR.TagTable.clear();
}

TEST_F(ProcessingTest, DialogKeys)
{
    QWidget form;
    form.move(100, 100);
    form.show();
    const QPoint start = form.pos();

    int key = Qt::Key_Left;
    // With Shift added nothing happens: the key is left as it was and the form does not move.
    DialogKeyDown(key, Qt::ControlModifier | Qt::ShiftModifier, &form);
    EXPECT_EQ(key, Qt::Key_Left);
    EXPECT_EQ(form.pos(), start);

    // Ctrl+Left moves the form left and sets key to 0 to mark it handled; 100 / 15 ≈ 6.67 rounds
    // to the 7 pixels checked.
    DialogKeyDown(key, Qt::ControlModifier, &form);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(form.pos(), start - QPoint(7, 0)) << "100 twips at 15 twips a pixel";

    // Ctrl+F4 hides the form but leaves the key unchanged.
    key = Qt::Key_F4;
    DialogKeyDown(key, Qt::ControlModifier, &form);
    EXPECT_EQ(key, Qt::Key_F4);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ProcessingTest, ComboListsSelectTheCurrentEntry)
{
    // The first entry is the default, and the last two entries are equal.
    ApplicationGlobals.FontNameList = {QStringLiteral("標準"), QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ 明朝"),
                                       QStringLiteral("ＭＳ 明朝")};
    QComboBox combo;
    // Without the default the three other entries are listed, the duplicate included, and an empty
    // current name selects nothing.
    FontNameComboSet(&combo, false, QString());
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), -1) << "no default entry listed: nothing selected";
    // With the default listed, an empty current name selects it.
    FontNameComboSet(&combo, true, QString());
    EXPECT_EQ(combo.currentText(), QStringLiteral("標準"));
    // The current name matches indexes 2 and 3, and the later one is selected.
    FontNameComboSet(&combo, true, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(combo.currentIndex(), 3) << "of equal entries the last is selected";

    ApplicationGlobals.ColorTable = {{QStringLiteral("Default"), QStringLiteral("標準"), 0, 0, 0, -1},
                                     {QStringLiteral("Red"), QStringLiteral("赤"), 255, 0, 0, 255}};
    // The colour entry is matched by its second field, and its last field becomes the item data,
    // 255 here.
    ColorComboSet(&combo, true, QStringLiteral("赤"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("赤"));
    EXPECT_EQ(combo.currentData().toInt(), 255);
}

} // namespace
