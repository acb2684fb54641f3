#include "app/dialogs/OneLineField.h"

#include "app/diagram/FileInterface.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QValidator>

namespace vellumora {

namespace {

// Sees the field's whole text after each change. An edit (typing, pasting, dropping) makes it one
// line: a line break or TAB in it becomes a blank, the cursor staying behind what came in. A text
// the program puts in (also a list's entry, or a cell's value as its editor opens) comes with the
// field's undo steps cleared, while every edit leaves one: that text is kept as it is, lines and
// all, until the user edits it.
class OneLineValidator : public QValidator {
public:
    explicit OneLineValidator(QLineEdit* field) : QValidator(field), field_(field) {}

    State validate(QString& input, int& pos) const override
    {
        if (!field_->isUndoAvailable())
            return Acceptable;
        const QString line = OneLineText(input);
        if (line != input) {
            pos = static_cast<int>(OneLineText(input.left(pos)).size());
            input = line;
        }
        return Acceptable;
    }

private:
    const QLineEdit* field_;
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
    field->setValidator(new OneLineValidator(field));
}

void OneLineFieldSet(QComboBox* field)
{
    if (QLineEdit* line = field->lineEdit())
        OneLineFieldSet(line);
}

void OneLineColumnSet(QAbstractItemView* view, int column)
{
    view->setItemDelegateForColumn(column, new OneLineDelegate(view));
}

} // namespace vellumora
