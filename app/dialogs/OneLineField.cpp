#include "app/dialogs/OneLineField.h"

#include "app/core/TextFieldKeys.h"
#include "app/core/TextLines.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStyledItemDelegate>

namespace vellumora {

namespace {

bool IsOneLine(const QString& text)
{
    return OneLineText(text) == text;
}

bool ComesIn(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// Makes what comes into a field one line before it goes in, so that each edit stays one step of
// the field's undo history: a typed key, a paste (keys, context menu, middle button), a drop and
// an input method's commit come with their line breaks and TABs turned into blanks.
//
// A text the program puts in (a document's name on two lines, a list's entry, a cell's value as
// its editor opens) is kept as it is, lines and all, while it is only looked at. The first edit
// of it makes the whole text one line, in the same undo step as the edit: Ctrl+Z gives back the
// text as the program gave it. Since nothing the user puts in holds a line break, a field whose
// text holds one shows the program's text, unedited.
//
// The filter is installed on the field first, so that it runs after every other filter of the
// field; it hands an event it takes to the field itself.
class OneLineEntry : public QObject {
public:
    explicit OneLineEntry(QLineEdit* field) : QObject(field), field_(field)
    {
        connect(field, &QLineEdit::textEdited, this, [this] { edited_ = true; });
        field->installEventFilter(this);
    }

    // An editable list hands its keys and the input method's text on to its field.
    void Watch(QObject* owner) { owner->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only what comes in is looked at: other events reach the filter also while the field is
        // being destroyed (its hide), when it is no longer a line edit.
        if (!ComesIn(event->type()) || field_->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste)) {
                asEdit([this] { paste(QClipboard::Clipboard); });
                key->accept();
                return true;
            }
            // A key's text goes in when it begins with a printable character (Enter and Tab
            // go their own way).
            const QString text = key->text();
            if (IsOneLine(text) || !text.at(0).isPrint())
                return deliver(watched, event);
            QKeyEvent line = KeyWithText(*key, OneLineText(text));
            return substitute(watched, event, line);
        }
        case QEvent::InputMethod: {
            auto* input = static_cast<QInputMethodEvent*>(event);
            if (IsOneLine(input->commitString()))
                return deliver(watched, event);
            QInputMethodEvent line(input->preeditString(), input->attributes());
            line.setCommitString(OneLineText(input->commitString()), input->replacementStart(),
                                 input->replacementLength());
            // A text of lines is a step of its own, as a paste is.
            stepEnd();
            const bool taken = substitute(watched, event, line);
            stepEnd();
            return taken;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            if (watched != field_ || !data || IsOneLine(data->text()))
                return deliver(watched, event);
            QMimeData lineData;
            lineData.setText(OneLineText(data->text()));
            QDropEvent line(drop->position(), drop->possibleActions(), &lineData, drop->buttons(), drop->modifiers());
            line.setDropAction(drop->dropAction());
            const bool taken = substitute(watched, event, line);
            drop->setDropAction(line.dropAction());
            return taken;
        }
        case QEvent::MouseButtonRelease: {
            // The middle button pastes the selection of the desktop where it has one.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (watched != field_ || mouse->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            if (IsOneLine(QGuiApplication::clipboard()->text(QClipboard::Selection)) && IsOneLine(field_->text()))
                return false;
            asEdit([this] {
                field_->deselect();
                paste(QClipboard::Selection);
            });
            return true;
        }
        case QEvent::ContextMenu:
            // An editable list shows its field's menu for it.
            return contextMenu(static_cast<QWidget*>(watched), static_cast<QContextMenuEvent*>(event));
        default:
            return false;
        }
    }

private:
    // Runs an edit; one that changed the program's text on several lines makes it one line.
    template <class Edit>
    void asEdit(Edit edit)
    {
        const QString before = field_->text();
        edited_ = false;
        edit();
        editDone(before);
    }

    void editDone(const QString& before)
    {
        if (!edited_ || IsOneLine(before))
            return;
        const QString after = field_->text();
        if (after == before || IsOneLine(after))
            return;
        const QString line = OneLineText(after);
        const int caret = static_cast<int>(OneLineText(after.left(field_->cursorPosition())).size());
        // The edit is taken back and made again as the whole text, one line, in one step.
        field_->undo();
        if (field_->text() != before)
            field_->redo();
        field_->selectAll();
        field_->insert(line);
        field_->setCursorPosition(caret);
    }

    // An event that may edit the field goes its usual way unless the field shows the program's
    // text on several lines: then the field gets it here, and the edit is made one line.
    bool deliver(QObject* receiver, QEvent* event)
    {
        if (IsOneLine(field_->text()))
            return false;
        asEdit([receiver, event] { receiver->event(event); });
        return true;
    }

    // The field gets line, the event made one line, in the place of the original.
    bool substitute(QObject* receiver, QEvent* original, QEvent& line)
    {
        asEdit([receiver, &line] { receiver->event(&line); });
        original->setAccepted(line.isAccepted());
        return true;
    }

    // The same as the field's own paste, with the text made one line: one undo step of its own.
    void paste(QClipboard::Mode mode)
    {
        const QString clip = QGuiApplication::clipboard()->text(mode);
        if (mode == QClipboard::Clipboard && IsOneLine(clip)) {
            field_->paste();
            return;
        }
        if (clip.isEmpty() && !field_->hasSelectedText())
            return;
        stepEnd();
        field_->insert(OneLineText(clip));
        stepEnd();
    }

    // A move of the caret ends the field's undo step. The caret goes there and back; what is
    // selected stays selected.
    void stepEnd()
    {
        const int length = static_cast<int>(field_->text().size());
        if (length == 0)
            return;
        const int caret = field_->cursorPosition();
        const int start = field_->selectionStart();
        const int selected = field_->selectionLength();
        field_->setCursorPosition(caret > 0 ? caret - 1 : caret + 1);
        if (selected > 0 && caret == start)
            field_->setSelection(start + selected, -selected);
        else if (selected > 0)
            field_->setSelection(start, selected);
        else
            field_->setCursorPosition(caret);
    }

    // The field's own menu, its 貼り付け pasting one line, and each of its edits made one line.
    bool contextMenu(const QWidget* watched, QContextMenuEvent* event)
    {
        if (watched->contextMenuPolicy() != Qt::DefaultContextMenu ||
            (IsOneLine(QGuiApplication::clipboard()->text()) && IsOneLine(field_->text())))
            return false;
        QMenu* menu = field_->createStandardContextMenu();
        const QString before = field_->text();
        edited_ = false;
        // The menu's entry to paste, known by its caption as the field makes it.
        const QString pasteCaption = QLineEdit::tr("&Paste");
        for (QAction* action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) == pasteCaption) {
                disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this, [this] { asEdit([this] { paste(QClipboard::Clipboard); }); });
            } else {
                // After the field's own answer to the entry.
                connect(action, &QAction::triggered, this, [this, before] { editDone(before); });
            }
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        event->accept();
        return true;
    }

    QLineEdit* field_;
    bool edited_ = false;
};

class OneLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            OneLineFieldSet(line);
        return editor;
    }
};

} // namespace

void OneLineFieldSet(QLineEdit* field)
{
    new OneLineEntry(field);
}

void OneLineFieldSet(QComboBox* field)
{
    if (QLineEdit* line = field->lineEdit())
        (new OneLineEntry(line))->Watch(field);
}

void OneLineColumnSet(QAbstractItemView* view, int column)
{
    view->setItemDelegateForColumn(column, new OneLineDelegate(view));
}

} // namespace vellumora
