// Alt with a character in the program's text fields: an access key of the window still works, at
// once, and a key that is none types nothing, in every kind of text field.
#include "app/core/AccessKeys.h"
#include "app/core/TextFieldKeys.h"
#include "app/dialogs/ZoomScreen.h"
#include "platform/grid/Grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vellumora;

namespace {

// Records the keys a widget hears, as a window's own key handling does.
class KeysHeard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            heard.push_back({key->key(), key->modifiers(), key->text()});
        }
        return false;
    }
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    std::vector<Key> heard;
};

class TextFieldKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TextFieldKeysUse();
        AccessKeysUse();
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(QStringLiteral("名前(&N)"));
        layout->addWidget(label);
        for (QWidget* w : std::initializer_list<QWidget*>{line, plain, rich, list, spin, grid, go, bold})
            layout->addWidget(w);
        label->setBuddy(line);
        list->setEditable(true);
        spin->setMaximum(999);
        grid->model().SetMaxCols(1);
        grid->model().SetMaxRows(1);
        QObject::connect(go, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    }

    QDialog window;
    QLineEdit* line = new QLineEdit;
    QPlainTextEdit* plain = new QPlainTextEdit;
    QTextEdit* rich = new QTextEdit;
    QComboBox* list = new QComboBox;
    QSpinBox* spin = new QSpinBox;
    platform::grid::Grid* grid = new platform::grid::Grid;
    QPushButton* go = new QPushButton(QStringLiteral("実行(&G)"));
    QCheckBox* bold = new QCheckBox(QStringLiteral("太字(&B)"));
    int clicks = 0;
};

TEST_F(TextFieldKeysTest, AltWithACharacterThatIsNoAccessKeyTypesNothing)
{
    struct Field {
        const char* why;
        // Gives the field the focus; the widget the keys go to, and how its text is read.
        std::function<QWidget*()> enter;
        std::function<QString()> text;
    };
    const Field fields[] = {
        {"a line edit", [this] { return line; }, [this] { return line->text(); }},
        {"a plain text box", [this] { return plain; }, [this] { return plain->toPlainText(); }},
        {"a rich text box", [this] { return rich; }, [this] { return rich->toPlainText(); }},
        {"an editable list", [this] { return list; }, [this] { return list->currentText(); }},
        {"a spin box", [this] { spin->clear(); return spin; }, [this] { return spin->text(); }},
        {"a grid's cell being edited",
         [this]() -> QWidget* {
             grid->setFocus();
             grid->EditCell(1, 1);
             return QApplication::focusWidget();
         },
         [this] { return grid->model().Text(1, 1); }},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.why);
        QWidget* keys = field.enter();
        ASSERT_NE(keys, nullptr);
        keys->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([keys] { return keys->hasFocus(); }, 5000));
        KeysHeard heard;
        keys->installEventFilter(&heard);
        QTest::keyClicks(keys, QStringLiteral("12"));
        QTest::keyClick(keys, Qt::Key_V, Qt::AltModifier);
        QTest::keyClick(keys, Qt::Key_V, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(keys, Qt::Key_3, Qt::AltModifier);
        QTest::keyClick(keys, Qt::Key_4);
        keys->removeEventFilter(&heard);
        // A grid cell's text is its editor's once the editor is left.
        if (qobject_cast<QLineEdit*>(keys) && keys->parentWidget() == grid->viewport()) {
            QTest::keyClick(keys, Qt::Key_Return);
            const QModelIndex cell = grid->QTableWidget::model()->index(0, 0);
            ASSERT_TRUE(QTest::qWaitFor([this, &cell] { return !grid->indexWidget(cell); }, 5000));
        }
        EXPECT_EQ(field.text(), QStringLiteral("124"));
        // The field and its window still hear the key, without its character.
        const auto altV = std::find_if(heard.heard.begin(), heard.heard.end(), [](const KeysHeard::Key& k) {
            return k.key == Qt::Key_V && k.modifiers == Qt::AltModifier;
        });
        ASSERT_NE(altV, heard.heard.end());
        EXPECT_TRUE(altV->text.isEmpty());
    }
    EXPECT_EQ(clicks, 0);
}

TEST_F(TextFieldKeysTest, AccessKeysStillWorkFromATextField)
{
    plain->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return plain->hasFocus(); }, 5000));
    QString textClicked = QStringLiteral("not clicked");
    QObject::connect(go, &QPushButton::clicked, [this, &textClicked] { textClicked = plain->toPlainText(); });
    // A button's access key clicks it at once: a key typed right after it comes after the click.
    QTest::keyClick(plain, Qt::Key_G, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(textClicked, QString()) << "the click read the field before the letter came";
    EXPECT_EQ(plain->toPlainText(), QStringLiteral("q"));
    // A check box's toggles it at once and takes the keys; the next press toggles it back.
    QTest::keyClick(plain, Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(bold->isChecked());
    EXPECT_TRUE(bold->hasFocus());
    QTest::keyClick(bold, Qt::Key_B, Qt::AltModifier);
    EXPECT_FALSE(bold->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(line->hasFocus()) << "the label's access key leads to its field";
    EXPECT_EQ(plain->toPlainText(), QStringLiteral("q"));
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_EQ(clicks, 1);
}

// In the zoom, whose keys are ﾃｷｽﾄ(&T) and the buttons', Alt+V types no "v".
TEST(TextFieldKeysZoom, AltVTypesNothingInTheZoom)
{
    TextFieldKeysUse();
    ZoomScreen dialog;
    dialog.TrayEditText = QStringLiteral("ab");
    dialog.TrayMaxTextWidth = 50;
    dialog.TrayMaxTextHeight = 1;
    QString shown;
    QTimer::singleShot(0, &dialog, [&dialog, &shown] {
        QPlainTextEdit* text = dialog.txtZoomEditor;
        text->moveCursor(QTextCursor::End);
        QTest::keyClick(text, Qt::Key_V, Qt::AltModifier);
        QTest::keyClick(text, Qt::Key_C);
        shown = text->toPlainText();
        dialog.cmdCancel->click();
    });
    dialog.exec();
    EXPECT_EQ(shown, QStringLiteral("abc"));
}

} // namespace
