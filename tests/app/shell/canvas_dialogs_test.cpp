// The canvas dialogs driven offscreen: the order and the name applied by 更新, every other way
// out a cancel that changes nothing, and the checks that keep a dialog open.
#include "../canvas/edits_support.h"

#include "app/dialogs/CanvasColor.h"
#include "app/dialogs/CanvasNameSetting.h"
#include "app/dialogs/CanvasSequence.h"
#include "app/dialogs/FrameSetting.h"
#include "app/core/CanvasSurface.h"
#include "platform/grid/Grid.h"
#include "platform/msgbox/MsgBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace edits_test {
namespace {

namespace msgbox = platform::msgbox;

const QString kChart = QStringLiteral("&&routine R &&block A &&end-routine");

// The ways out of a dialog that are no confirmation.
const std::vector<std::pair<const char*, std::function<void(TrayDialog&, QPushButton*)>>> kCancels = {
    {"取消", [](TrayDialog&, QPushButton* cancel) { cancel->click(); }},
    {"close box", [](TrayDialog& d, QPushButton*) { d.close(); }},
    {"Esc", [](TrayDialog& d, QPushButton*) { QTest::keyClick(&d, Qt::Key_Escape); }},
    {"Ctrl+F4", [](TrayDialog& d, QPushButton*) { QTest::keyClick(&d, Qt::Key_F4, Qt::ControlModifier); }},
};

class CanvasDialogsTest : public EditsTest {
protected:
    // Runs a dialog; act runs once it is shown. A dialog act leaves open is cancelled and noted.
    bool run(TrayDialog& dialog, QPushButton* cancel, const std::function<void()>& act)
    {
        // Set only when act ends with the dialog still shown, which for the tests here means an
        // Update that was refused.
        bool leftOpen = false;
        // A zero-delay shot runs once the event loop inside exec is turning, so act sees the
        // dialog already shown; with the dialog as context the call is dropped if the dialog goes
        // first.
        QTimer::singleShot(0, &dialog, [&] {
            act();
            if (dialog.isVisible()) {
                leftOpen = true;
                // Cancelling here makes exec return, so a refused Update can never hang the test,
                // and the caller still learns it through leftOpen.
                cancel->click();
            }
        });
        // Blocks until the dialog is closed by act, by a cancel path, or by the click just above.
        dialog.exec();
        return leftOpen;
    }
};

// Each cancel path is tried after a move down, then one Update run moves canvas 1 to the end and
// must record exactly one history step.
TEST_F(CanvasDialogsTest, OrderIsStoredByUpdateAsOneStepAndEveryOtherWayOutKeepsIt)
{
    openCharts({kChart, kChart, kChart});
    // Reads the header numbers in B's order, so after canvas 1 moves to the end its number is 3
    // and the others step up: {3, 1, 2}.
    const auto numbers = [] { return QList<int>{B[1].header.number, B[2].header.number, B[3].header.number}; };
    ASSERT_EQ(numbers(), (QList<int>{1, 2, 3}));
    // Every cancel path follows the same move down and must leave the numbers and the history as
    // they were.
    for (const auto& [why, leave] : kCancels) {
        SCOPED_TRACE(why);
        CanvasSequence dialog;
        // The caption carries a mnemonic; the title check below expects it shown without the (&S).
        dialog.TrayCaption = QStringLiteral("ｷｬﾝﾊﾞｽ順序変更(&S)");
        run(dialog, dialog.cmdCancel, [&] {
            dialog.cmdDown->click();
            leave(dialog, dialog.cmdCancel);
        });
        EXPECT_TRUE(dialog.TrayCancel);
        EXPECT_EQ(numbers(), (QList<int>{1, 2, 3}));
        // -1 means no history step was recorded by any of the cancels.
        EXPECT_EQ(History.HistoryIndex, -1);
    }

    CanvasSequence dialog;
    dialog.TrayCaption = QStringLiteral("ｷｬﾝﾊﾞｽ順序変更(&S)");
    // Cleared so that the later check proves it was Update that marked the document modified.
    SetModifyFlag(false);
    QStringList rows;
    const bool leftOpen = run(dialog, dialog.cmdCancel, [&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ｷｬﾝﾊﾞｽ順序変更"));
        dialog.cmdUp->click();    // on the first row: nothing moves
        dialog.cmdDown->click();  // canvas 1 to the second row
        dialog.cmdDown->click();  // and on to the last
        dialog.cmdDown->click();  // on the last row: nothing moves
        // Column 2 lists the old numbers row by row, so the grid as it stands before Update gives
        // {"2", "3", "1"}.
        for (int r = 1; r <= dialog.sprCaption->model().MaxRows(); ++r)
            rows << dialog.sprCaption->model().Text(2, r);
        dialog.cmdUpdate->click();
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_FALSE(dialog.TrayCancel);
    EXPECT_EQ(rows, (QStringList{"2", "3", "1"}));
    EXPECT_EQ(numbers(), (QList<int>{3, 1, 2}));
    EXPECT_TRUE(GetModifyFlag());
    // One step, at index 1, recorded against canvas 0 rather than against any of the three
    // canvases moved.
    EXPECT_EQ(History.HistoryIndex, 1);
    EXPECT_EQ(History.HistoryList[1].canvas, 0);
}

TEST_F(CanvasDialogsTest, OrderListsOnlyOpenCanvasesAndMarksHiddenOnes)
{
    openCharts({kChart, kChart, kChart});
    // Closing canvas 2 and renumbering keeps it out of the list, while canvas 3, only hidden,
    // stays listed: two rows in all.
    CanvasStateSet(2, CanvasState::Closed);
    CanvasSequenceRenumber();
    B[3].form->SetVisible(false);
    CanvasSequence dialog;
    QStringList captions;
    int columnRight = 0, columnWidth = 0, visibleWidth = 0;
    run(dialog, dialog.cmdCancel, [&] {
        for (int r = 1; r <= dialog.sprCaption->model().MaxRows(); ++r)
            captions << dialog.sprCaption->model().Text(1, r);
        // The right edge of column 0 in viewport pixels; it must not run past the viewport's
        // width.
        columnRight = dialog.sprCaption->columnViewportPosition(0) + dialog.sprCaption->columnWidth(0);
        columnWidth = dialog.sprCaption->columnWidth(0);
        visibleWidth = dialog.sprCaption->viewport()->width();
    });
    ASSERT_EQ(captions.size(), 2);
    EXPECT_LE(columnRight, visibleWidth) << "the captions stand wholly in the grid";
    // One pixel short of the viewport's width is still taken as the full width.
    EXPECT_GE(columnWidth, visibleWidth - 1) << "and take its width";
    EXPECT_FALSE(captions[0].endsWith(QStringLiteral(":非表示")));
    EXPECT_TRUE(captions[1].endsWith(QStringLiteral(":非表示"))) << captions[1].toStdString();
}

TEST_F(CanvasDialogsTest, NameIsTrimmedAndLimitedToOneLineOfFiftyCharacters)
{
    // Set writes the text directly, Paste goes through the clipboard, Type sends key clicks, and
    // Leave presses Update on the name as it was given.
    enum class How { Set, Paste, Type, Leave };
    struct Row {
        const char* why;
        QString typed;
        bool accepted;
        QString result;
        How how = How::Set;
        // By default the name given has blanks around it, so every row also checks that the dialog
        // shows it trimmed.
        QString given = QStringLiteral(" old ");
        // Ctrl+Z pressed after the edit.
        int undos = 0;
    };
    // One character past the limit; it is refused when typed, yet kept when a document gives it
    // and it is left untouched.
    const QString fiftyOne(51, QLatin1Char('x'));
    const std::vector<Row> rows = {
        {"fifty characters", QString(50, QLatin1Char('x')), true, QString(50, QLatin1Char('x'))},
        {"blanks around are trimmed", QStringLiteral("  name  "), true, QStringLiteral("name")},
        {"an empty name passes", QString(), true, QString()},
        {"fifty-one characters are refused", fiftyOne, false, QStringLiteral("old")},
        {"a pasted LF is one blank", QStringLiteral("a\nb"), true, QStringLiteral("a b"), How::Paste},
        {"a pasted CR LF is one blank", QStringLiteral("a\r\nb\r\n"), true, QStringLiteral("a b"), How::Paste},
        {"a pasted CR and a TAB are blanks", QStringLiteral("a\rb\tc"), true, QStringLiteral("a b c"), How::Paste},
        {"a name on two lines, as a document may give it, left as it is, stays so", QString(), true,
         QStringLiteral("x\r\ny"), How::Leave, QStringLiteral("x\r\ny")},
        {"a name a document gave too long, left as it is, stays so", QString(), true, fiftyOne, How::Leave, fiftyOne},
        {"a key typed into a name on two lines makes it one", QStringLiteral("z"), true, QStringLiteral("x yz"),
         How::Type, QStringLiteral("x\r\ny")},
        {"Ctrl+Z takes back a paste of two lines", QStringLiteral("x\ny"), true, QStringLiteral("Main"), How::Paste,
         QStringLiteral("Main"), 1},
        {"Ctrl+Z takes back a key typed into a name on two lines, whole", QStringLiteral("z"), true,
         QStringLiteral("x\r\ny"), How::Type, QStringLiteral("x\r\ny"), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Cleared per row so each row counts only its own message boxes.
        msgbox::ShownBoxes().clear();
        CanvasNameSetting dialog;
        dialog.TrayCanvasName = row.given;
        QString shown;
        const bool leftOpen = run(dialog, dialog.cmdCancel, [&] {
            shown = dialog.txtCanvasName->text();
            switch (row.how) {
            case How::Set:
                dialog.txtCanvasName->setText(row.typed);
                break;
            case How::Paste:
                QGuiApplication::clipboard()->setText(row.typed);
                // A row with an undo keeps the given name, so Ctrl+Z has a state before the paste
                // to go back to; every other paste starts from an empty field.
                if (row.undos == 0)
                    dialog.txtCanvasName->clear();
                // The dialog opens with the whole name selected, so the cursor is moved to the
                // end, without selecting, first; otherwise the paste or the typed key would
                // replace the name.
                dialog.txtCanvasName->end(false);
                QTest::keyClick(dialog.txtCanvasName, Qt::Key_V, Qt::ControlModifier);
                break;
            case How::Type:
                dialog.txtCanvasName->end(false);
                // Typing "z" after "x\r\ny" is expected to give "x yz": the line break turns into
                // one blank once the text is edited.
                QTest::keyClicks(dialog.txtCanvasName, row.typed);
                break;
            case How::Leave:
                break;
            }
            for (int i = 0; i < row.undos; ++i)
                QTest::keyClick(dialog.txtCanvasName, Qt::Key_Z, Qt::ControlModifier);
            dialog.cmdUpdate->click();
        });
        // The field shows the given name trimmed, e.g. " old " as "old"; a two-line name has no
        // blanks around it and shows as given.
        EXPECT_EQ(shown, row.given.trimmed());
        EXPECT_EQ(leftOpen, !row.accepted);
        // A refusal shows exactly one message box; an accepted name shows none.
        EXPECT_EQ(msgbox::ShownBoxes().size(), row.accepted ? 0u : 1u);
        if (row.accepted) {
            // A refused row's result is never compared, because the dialog was cancelled.
            EXPECT_EQ(dialog.TrayCanvasName, row.result);
        }
    }
    // A name changed in the field and then left by any cancel path must give back the caller's
    // name untouched.
    for (const auto& [why, leave] : kCancels) {
        SCOPED_TRACE(why);
        CanvasNameSetting dialog;
        dialog.TrayCanvasName = QStringLiteral("old");
        run(dialog, dialog.cmdCancel, [&] {
            dialog.txtCanvasName->setText(QStringLiteral("new"));
            leave(dialog, dialog.cmdCancel);
        });
        EXPECT_TRUE(dialog.TrayCancel);
        EXPECT_EQ(dialog.TrayCanvasName, QStringLiteral("old"));
    }
}

// The dialog opens on the name, whole selected: a name typed at once replaces the old one.
TEST_F(CanvasDialogsTest, NameOpensSelectedSoThatANameTypedReplacesIt)
{
    CanvasNameSetting dialog;
    dialog.TrayCanvasName = QStringLiteral("Main");
    QString selected;
    const bool leftOpen = run(dialog, dialog.cmdCancel, [&] {
        // The selection comes only once the window is active, so the test waits for it instead of
        // reading it as soon as the dialog is shown.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.txtCanvasName->hasSelectedText(); }, 30000));
        selected = dialog.txtCanvasName->selectedText();
        // With the whole name selected, the typed text replaces it instead of being added to it.
        QTest::keyClicks(dialog.txtCanvasName, QStringLiteral("New"));
        dialog.cmdUpdate->click();
    });
    EXPECT_EQ(selected, QStringLiteral("Main"));
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(dialog.TrayCanvasName, QStringLiteral("New"));
}

TEST_F(CanvasDialogsTest, ColourDialogsKeepADocumentsOwnColourNeedOneForFramesOfTheirOwnAndCancelKeepsTheCallersValues)
{
    // Entry 2 of the colour table supplies the caption picked from the lists; the assertion below
    // stops the test if the table is too short or the caption is empty.
    const QString red = ApplicationGlobals.ColorTable.size() > 2 ? ApplicationGlobals.ColorTable[2].caption : QString();
    ASSERT_FALSE(red.isEmpty());
    // A document's own colour that the list lacks is shown, chosen and kept by an Update that
    // changes nothing; one that reads as no colour is needed only for frames of their own colour.
    const ColorTableRecord& listed = ApplicationGlobals.ColorTable[2];
    // The name must differ from the caption, so that the row using the name tests a value that no
    // list entry shows as its text.
    ASSERT_NE(listed.name, listed.caption);
    struct ColourRow {
        const char* why;
        bool sameText;
        QString color;
        QString shown;   // the list's text as the dialog comes up
        bool refused;
    };
    const std::vector<ColourRow> colourRows = {
        {"red, green and blue of frames of their own colour", false, QStringLiteral("r12,g34,b56"),
         QStringLiteral("r12,g34,b56"), false},
        {"red, green and blue kept while frames take the font colour", true, QStringLiteral("r12,g34,b56"),
         QStringLiteral("r12,g34,b56"), false},
        {"a colour's name where the list shows captions", false, listed.name, listed.name, false},
        {"no colour, frames in the font colour: nothing is asked", true, QStringLiteral("no such colour"), QString(),
         false},
        {"no colour, frames of their own colour: refused", false, QStringLiteral("no such colour"), QString(), true},
    };
    for (const ColourRow& row : colourRows) {
        SCOPED_TRACE(row.why);
        // Update pressed on the list as it comes up; a refusal leaves the dialog open.
        const auto update = [&](TrayDialog& dialog, const QComboBox* list) {
            msgbox::ShownBoxes().clear();
            EXPECT_EQ(run(dialog, dialog.cmdCancel, [&] {
                EXPECT_EQ(list->currentText(), row.shown);
                dialog.cmdUpdate->click();
            }), row.refused);
            EXPECT_EQ(Prompts(), row.refused ? QStringList{QStringLiteral("色の指定がありません。")} : QStringList{});
            // A refusal ends in the cancel that run clicks, so TrayCancel follows the refusal.
            EXPECT_EQ(dialog.TrayCancel, row.refused);
        };
        FrameSetting frame;
        frame.TrayFrameSameText = row.sameText;
        frame.TrayFrameColor = row.color;
        update(frame, frame.cmbColor);
        EXPECT_EQ(frame.TrayFrameSameText, row.sameText);
        EXPECT_EQ(frame.TrayFrameColor, row.color);
        // The canvas colour dialog has no same-text choice, so only the rows with frames of their
        // own colour apply to it, including the refusal of no colour.
        if (!row.sameText) {
            CanvasColor canvas;
            canvas.TrayCanvasColor = row.color;
            update(canvas, canvas.cmbColor);
            EXPECT_EQ(canvas.TrayCanvasColor, row.color);
        }
    }
    {
        SCOPED_TRACE("a chosen frame colour comes back");
        FrameSetting dialog;
        dialog.TrayFrameSameText = true;
        dialog.TrayFrameColor = QString();
        EXPECT_FALSE(run(dialog, dialog.cmdCancel, [&] {
            // The list is disabled while frames take the font colour; choosing option 1 enables
            // it.
            EXPECT_FALSE(dialog.cmbColor->isEnabled());
            dialog.optFrameSameText[1]->setChecked(true);
            EXPECT_TRUE(dialog.cmbColor->isEnabled());
            dialog.cmbColor->setCurrentIndex(dialog.cmbColor->findText(red));
            dialog.cmdUpdate->click();
        }));
        EXPECT_FALSE(dialog.TrayFrameSameText);
        EXPECT_EQ(dialog.TrayFrameColor, red);
    }
    // Each cancel path, taken after a colour was chosen, must give back the caller's values in
    // both colour dialogs.
    for (const auto& [why, leave] : kCancels) {
        SCOPED_TRACE(why);
        FrameSetting frame;
        frame.TrayFrameSameText = true;
        frame.TrayFrameColor = QString();
        run(frame, frame.cmdCancel, [&] {
            frame.optFrameSameText[1]->setChecked(true);
            frame.cmbColor->setCurrentIndex(frame.cmbColor->findText(red));
            leave(frame, frame.cmdCancel);
        });
        EXPECT_TRUE(frame.TrayCancel);
        EXPECT_TRUE(frame.TrayFrameSameText);
        EXPECT_EQ(frame.TrayFrameColor, QString());

        CanvasColor canvas;
        canvas.TrayCanvasColor = QStringLiteral("before");
        run(canvas, canvas.cmdCancel, [&] {
            canvas.cmbColor->setCurrentIndex(canvas.cmbColor->findText(red));
            leave(canvas, canvas.cmdCancel);
        });
        EXPECT_TRUE(canvas.TrayCancel);
        EXPECT_EQ(canvas.TrayCanvasColor, QStringLiteral("before"));
    }
    {
        SCOPED_TRACE("a chosen canvas colour comes back");
        // A canvas colour dialog opened with no value set still returns the colour picked from its
        // list.
        CanvasColor dialog;
        EXPECT_FALSE(run(dialog, dialog.cmdCancel, [&] {
            dialog.cmbColor->setCurrentIndex(dialog.cmbColor->findText(red));
            dialog.cmdUpdate->click();
        }));
        EXPECT_EQ(dialog.TrayCanvasColor, red);
    }
}

} // namespace
} // namespace edits_test
