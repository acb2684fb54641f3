// The grid control: its cells without a window, and the keyboard path, redraw suspension and
// events of the table that shows them.
#include "platform/grid/Grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::grid::CellType;
using platform::grid::Grid;
using platform::grid::GridModel;

namespace {

// Four columns: text, button, drop-down, text; a hidden fifth.
void FourColumns(GridModel& m, int rows)
{
    // Columns and rows count from 1: five columns, with 2 a button, 3 a drop-down and 5 hidden;
    // the rows are set after the types, and the new rows show the drop-down's first entry.
    m.SetMaxCols(5);
    m.SetColumnType(2, CellType::Button, {QStringLiteral("ｽﾞｰﾑ")});
    m.SetColumnType(3, CellType::DropDown, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    m.SetColumnHidden(5, true);
    m.SetMaxRows(rows);
}

TEST(GridModelTest, NewRowsAndClearingShowTheDropDownsFirstEntry)
{
    GridModel m;
    FourColumns(m, 2);
    // Arguments go column then row: new row 2 of the drop-down column shows its first entry, "a",
    // at index 0.
    EXPECT_EQ(m.Text(3, 2), QStringLiteral("a"));
    EXPECT_EQ(m.ComboCurSel(3, 2), 0);
    // Choosing index 2 sets the text to "c", and setting the text "b" chooses index 1, so text and
    // choice stay in step.
    m.SetComboCurSel(3, 1, 2);
    EXPECT_EQ(m.Text(3, 1), QStringLiteral("c"));
    m.SetText(3, 1, QStringLiteral("b"));
    EXPECT_EQ(m.ComboCurSel(3, 1), 1);
    m.SetText(1, 1, QStringLiteral("x"));
    // Clearing empties text cells, puts drop-downs back on their first entry and keeps the row
    // count.
    m.ClearText();
    EXPECT_EQ(m.Text(1, 1), QString());
    EXPECT_EQ(m.Text(3, 1), QStringLiteral("a"));
    EXPECT_EQ(m.MaxRows(), 2);
    // A row past MaxRows throws instead of growing the grid.
    EXPECT_THROW(m.Text(1, 3), std::out_of_range);
}

TEST(GridModelTest, KeyboardCellsSkipHiddenColumnsAndStopAtTheEnds)
{
    GridModel m;
    FourColumns(m, 2);
    struct Row {
        const char* why;
        bool forward;
        int col, row;
        bool moves;
        int toCol, toRow;
    };
    // Column 5 is hidden, so 4 is the last shown; at (4, 2) forward and (1, 1) backward NextCell
    // returns false and leaves the cell as it was.
    const Row rows[] = {
        {"next cell in the row", true, 1, 1, true, 2, 1},
        {"past the last shown column to the next row", true, 4, 1, true, 1, 2},
        {"past the last cell", true, 4, 2, false, 4, 2},
        {"back past a row's first cell", false, 1, 2, true, 4, 1},
        {"back past the first cell", false, 1, 1, false, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        int col = r.col, row = r.row;
        EXPECT_EQ(m.NextCell(r.forward, col, row), r.moves);
        EXPECT_EQ(col, r.toCol);
        EXPECT_EQ(row, r.toRow);
    }
}

TEST(GridModelTest, ActiveCellStaysInsideTheGrid)
{
    GridModel m;
    FourColumns(m, 0);
    // With no rows the active row is 0.
    EXPECT_EQ(m.ActiveRow(), 0);
    m.SetMaxRows(3);
    // An active cell outside the grid is clamped: column 9 to 5, the hidden column included, and
    // row 9 to 3.
    m.SetActiveCell(9, 9);
    EXPECT_EQ(m.ActiveCol(), 5);
    EXPECT_EQ(m.ActiveRow(), 3);
    // Fewer rows pull the active row in with them.
    m.SetMaxRows(1);
    EXPECT_EQ(m.ActiveRow(), 1);
}

class GridWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The grid and a line edit share one shown window, so focus can cross between them.
        window.resize(400, 300);
        grid = new Grid(&window);
        grid->resize(380, 200);
        other = new QLineEdit(&window);
        other->move(0, 250);
        FourColumns(grid->model(), 2);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    }

    QWidget window;
    Grid* grid = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(GridWindowTest, TabRaisesLeaveCellAndAdvancesAtTheEnd)
{
    QSignalSpy leave(grid, &Grid::LeaveCell);
    QSignalSpy advance(grid, &Grid::Advance);
    grid->setFocus();
    grid->SetActiveCell(3, 2);
    QTest::keyClick(grid, Qt::Key_Tab);
    ASSERT_EQ(leave.count(), 1);
    // LeaveCell gives old column, old row, new column, new row and whether keys moved the cell:
    // Tab from (3, 2) goes to (4, 2).
    EXPECT_EQ(leave[0], (QList<QVariant>{3, 2, 4, 2, true}));
    EXPECT_EQ(grid->model().ActiveCol(), 4);
    // At the last shown cell Tab cannot move and raises Advance instead.
    QTest::keyClick(grid, Qt::Key_Tab);
    ASSERT_EQ(advance.count(), 1);
    EXPECT_EQ(advance[0][0].toBool(), true);

    // A click leaves its cell too and says that the keys did not; an arrow says they did.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    EXPECT_EQ(leave.last(), (QList<QVariant>{4, 2, 1, 1, false}));
    // Sent to the widget that holds focus after the click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(leave.last(), (QList<QVariant>{1, 1, 1, 2, true}));

    // A handler that picks another cell has its way.
    QObject::connect(grid, &Grid::LeaveCell, grid, [this] { grid->SetActiveCell(1, 1); });
    grid->SetActiveCell(1, 2);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->model().ActiveCol(), 1);
    EXPECT_EQ(grid->model().ActiveRow(), 1);
}

TEST_F(GridWindowTest, RedrawSuspensionHoldsChangesBackUntilItEnds)
{
    // While redraw is off, model changes do not reach the table, which keeps its 2 rows.
    grid->SetReDraw(false);
    grid->model().SetMaxRows(3);
    grid->model().SetText(1, 3, QStringLiteral("new"));
    EXPECT_EQ(grid->rowCount(), 2);
    // Turning redraw on applies the held changes at once, the hidden column too: view column 4 is
    // model column 5.
    grid->SetReDraw(true);
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("new"));
    EXPECT_TRUE(grid->isColumnHidden(4));
    // With redraw on, a change shows at once.
    grid->model().SetText(1, 1, QStringLiteral("at once"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("at once"));
}

TEST_F(GridWindowTest, ButtonAndDropDownCellsReportTheirCell)
{
    QSignalSpy clicked(grid, &Grid::ButtonClicked);
    QSignalSpy chosen(grid, &Grid::ComboSelChange);
    // Column 2's cells hold push buttons captioned with the column's text.
    auto* button = qobject_cast<QPushButton*>(grid->CellWidget(2, 2));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("ｽﾞｰﾑ"));
    button->click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0], (QList<QVariant>{2, 2}));

    // An entry is chosen in the open list; Down on the closed drop-down moves to the next row.
    auto* combo = qobject_cast<QComboBox*>(grid->CellWidget(3, 1));
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    // Down on the closed drop-down moves the active row and leaves the choice alone, so no
    // ComboSelChange is raised.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(grid->model().ActiveRow(), 2);
    combo->setFocus();
    combo->showPopup();
    // In the open list Down then Return picks the second entry, index 1.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0], (QList<QVariant>{3, 1}));
    EXPECT_EQ(grid->model().ComboCurSel(3, 1), 1);
}

TEST_F(GridWindowTest, FocusInAndOutAreReportedOncePerCrossing)
{
    // Focus events need an active window, so the test waits for it before moving focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    other->setFocus();
    QSignalSpy in(grid, &Grid::GotFocus);
    QSignalSpy out(grid, &Grid::LostFocus);
    grid->setFocus();
    EXPECT_EQ(in.count(), 1);
    // Focus moving to a cell's own widget stays inside the grid, so neither event is raised.
    grid->CellWidget(3, 1)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(out.count(), 0);
    other->setFocus();
    EXPECT_EQ(out.count(), 1);

    // Switched off, the active cell is shown chosen only while the keys are in the grid.
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 1);
    grid->SetChosenShownWithoutFocus(false);
    EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
    grid->setFocus();
    const QModelIndexList chosen = grid->selectionModel()->selectedIndexes();
    ASSERT_EQ(chosen.size(), 1);
    // Selection indexes count from 0, the model's cells from 1.
    EXPECT_EQ(chosen[0].column() + 1, grid->model().ActiveCol());
    EXPECT_EQ(chosen[0].row() + 1, grid->model().ActiveRow());
}

} // namespace
