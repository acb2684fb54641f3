// The one-line fields (a line edit, an editable list, a table cell's editor): what comes in by
// keys, paste, drop, an input method or the context menu is made one line before it goes in, so
// that each edit is one step that Ctrl+Z takes back; the program's own text stays as it is until
// it is edited.
#include "app/dialogs/OneLineField.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace vellumora;

namespace {

// A field as the user reaches it: keys go to `keys` (the list itself for an editable list, as
// the focus stands there), the text is in `line`.
struct Field {
    // Owns the outermost widget, so each field and its children are deleted when the Field goes
    // out of scope at the end of a row; keys and line point into it and own nothing.
    std::unique_ptr<QWidget> owner;
    QWidget* keys = nullptr;
    QLineEdit* line = nullptr;
};

// OneLineFieldSet is applied before setText, and the text set afterwards still reaches the field
// unchanged, two lines and all; the test asserts this before it acts.
Field LineField(const QString& given)
{
    auto* line = new QLineEdit;
    OneLineFieldSet(line);
    line->setText(given);
    line->show();
    return {std::unique_ptr<QWidget>(line), line, line};
}

// Keys go to the combo box itself, while the text is read from the line edit the combo box made
// when setEditable(true) ran. That line edit only exists once the list is editable, so the order
// of these calls matters.
Field ListField(const QString& given)
{
    auto* list = new QComboBox;
    list->setEditable(true);
    OneLineFieldSet(list);
    list->setEditText(given);
    list->show();
    list->setFocus();
    return {std::unique_ptr<QWidget>(list), list, list->lineEdit()};
}

// Only column 1 is made one-line, and the cell in row 0, column 1 is opened for editing. Its line
// edit, found through indexWidget, is both where keys go and where the text is read. If no line
// edit opened, both pointers are null, and the test stops on that.
Field CellField(const QString& given)
{
    auto* table = new QTableWidget(1, 2);
    OneLineColumnSet(table, 1);
    table->setItem(0, 1, new QTableWidgetItem(given));
    table->show();
    const QModelIndex cell = table->model()->index(0, 1);
    table->edit(cell);
    auto* line = qobject_cast<QLineEdit*>(table->indexWidget(cell));
    // The editor opens with its text selected, as a key that opens it replaces it.
    if (line)
        line->deselect();
    return {std::unique_ptr<QWidget>(table), line, line};
}

// The text goes through the system clipboard and a Ctrl+V key press, the same path a user's paste
// takes.
void Paste(QWidget* keys, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
}

using Act = std::function<void(QWidget* keys, QLineEdit* line)>;

// One case run against every kind of field: why names it in the trace, given is the text the
// program puts in, act is what the user does, and result is the text that should follow.
struct Row {
    const char* why;
    QString given;
    Act act;
    QString result;
    // The text after each Ctrl+Z, in turn.
    std::vector<QString> undone;
};

// Types four separate key clicks; the rows expect all four to come off in a single Ctrl+Z, so
// typing is one undo step.
const Act TypeMain = [](QWidget* keys, QLineEdit*) { QTest::keyClicks(keys, QStringLiteral("Main")); };

// Built once and shared by every kind of field in the test.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {"a paste of two lines after typing is one line and a step of its own", QString(),
         [](QWidget* keys, QLineEdit* line) {
             TypeMain(keys, line);
             // The LF becomes a space, giving "Mainx y". The first Ctrl+Z removes only the paste,
             // back to "Main"; the second removes the typing, back to empty.
             Paste(keys, QStringLiteral("x\ny"));
         },
         QStringLiteral("Mainx y"),
         {QStringLiteral("Main"), QString()}},
        {"a key typed after the paste is a step of its own", QString(),
         [](QWidget* keys, QLineEdit* line) {
             TypeMain(keys, line);
             Paste(keys, QStringLiteral("x\r\ny"));
             // A CR LF pair turns into one space, not two. The z then becomes an undo step of its
             // own, so the first Ctrl+Z removes only the z.
             QTest::keyClick(keys, Qt::Key_Z);
         },
         QStringLiteral("Mainx yz"),
         {QStringLiteral("Mainx y"), QStringLiteral("Main")}},
        {"a paste with CR LF at its end and a TAB over a selection", QStringLiteral("abc"),
         [](QWidget* keys, QLineEdit* line) {
             // Selects the "b" of "abc", so the paste replaces it. The TAB and the trailing CR LF
             // each become one space: "a" + "x y " + "c" gives "ax y c".
             line->setSelection(1, 1);
             Paste(keys, QStringLiteral("x\ty\r\n"));
         },
         QStringLiteral("ax y c"),
         {QStringLiteral("abc")}},
        {"a key typed into two lines the program gave makes them one, in one step", QStringLiteral("x\r\ny"),
         [](QWidget* keys, QLineEdit*) {
             // Typing at the end turns the given CR LF into a space as well. One Ctrl+Z restores
             // the given text with its CR LF.
             QTest::keyClick(keys, Qt::Key_End);
             QTest::keyClick(keys, Qt::Key_Z);
         },
         QStringLiteral("x yz"),
         {QStringLiteral("x\r\ny")}},
        {"a paste into two lines the program gave", QStringLiteral("x\r\ny"),
         [](QWidget* keys, QLineEdit*) {
             // Both the pasted LF and the given CR LF become spaces in the same step: "a b" + "x
             // y".
             QTest::keyClick(keys, Qt::Key_Home);
             Paste(keys, QStringLiteral("a\nb"));
         },
         QStringLiteral("a bx y"),
         {QStringLiteral("x\r\ny")}},
        {"a Delete in two lines the program gave", QStringLiteral("x\ny\tz"),
         [](QWidget* keys, QLineEdit*) {
             // Delete removes the x, and the LF and the TAB that remain become spaces, giving " y
             // z".
             QTest::keyClick(keys, Qt::Key_Home);
             QTest::keyClick(keys, Qt::Key_Delete);
         },
         QStringLiteral(" y z"),
         {QStringLiteral("x\ny\tz")}},
        {"moving the caret and copying leave the program's two lines as they are", QStringLiteral("x\r\ny"),
         [](QWidget* keys, QLineEdit*) {
             // Shift+Right selects and Ctrl+C copies, but neither edits the text, so the CR LF
             // stays and nothing can be undone.
             QTest::keyClick(keys, Qt::Key_Home);
             QTest::keyClick(keys, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
             QTest::keyClick(keys, Qt::Key_End);
         },
         QStringLiteral("x\r\ny"),
         {QStringLiteral("x\r\ny")}},
        {"an input method's commit of two lines", QString(),
         [](QWidget* keys, QLineEdit* line) {
             TypeMain(keys, line);
             // An input method event with empty preedit text and no attributes, carrying only a
             // commit string, sent straight to the widget the keys go to.
             QInputMethodEvent commit(QString(), {});
             commit.setCommitString(QStringLiteral("a\nb"));
             QApplication::sendEvent(keys, &commit);
         },
         QStringLiteral("Maina b"),
         {QStringLiteral("Main")}},
        {"a drop of two lines", QString(),
         [](QWidget* keys, QLineEdit* line) {
             TypeMain(keys, line);
             QMimeData data;
             data.setText(QStringLiteral("a\r\nb"));
             // A drop at x 0 places the dropped text before "Main", which is why the result is "a
             // bMain". The drag enter is sent before the drop, in the order a real drag produces.
             const QPoint at(0, line->height() / 2);
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(line, &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(line, &drop);
         },
         QStringLiteral("a bMain"),
         {QStringLiteral("Main")}},
        {"the context menu's paste", QString(),
         [](QWidget* keys, QLineEdit* line) {
             TypeMain(keys, line);
             QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
             // Opened as if from the keyboard. The menu that appears is then looked up as the
             // active popup widget.
             QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), line->mapToGlobal(QPoint(2, 2)));
             QApplication::sendEvent(line, &menuEvent);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             QAction* paste = nullptr;
             // Picks the action whose text starts with QLineEdit's translated "&Paste"; if several
             // match, the last one is kept.
             for (QAction* action : menu->actions())
                 if (action->text().startsWith(QLineEdit::tr("&Paste")))
                     paste = action;
             ASSERT_NE(paste, nullptr);
             paste->trigger();
             // Closes the popup so it is gone before the next row creates its field.
             menu->close();
         },
         QStringLiteral("Mainx y"),
         {QStringLiteral("Main")}},
    };
    return rows;
}

TEST(OneLineField, WhatComesInIsOneLineAndCtrlZTakesEachEditBack)
{
    // Each kind pairs its trace name with the function that builds a field holding the given text.
    const std::pair<const char*, std::function<Field(const QString&)>> kinds[] = {
        {"a line edit", LineField}, {"an editable list", ListField}, {"a table cell", CellField}};
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        for (const Row& row : Rows()) {
            SCOPED_TRACE(row.why);
            // Each row gets a fresh field, so no undo history carries over from one row to the
            // next.
            Field field = make(row.given);
            ASSERT_NE(field.line, nullptr);
            ASSERT_EQ(field.line->text(), row.given);
            row.act(field.keys, field.line);
            EXPECT_EQ(field.line->text(), row.result);
            // Each Ctrl+Z is checked against the next entry of undone, in order.
            for (const QString& undone : row.undone) {
                QTest::keyClick(field.keys, Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(field.line->text(), undone);
            }
        }
    }
}

} // namespace
