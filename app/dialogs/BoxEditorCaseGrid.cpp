// The box editor's case grid: the rules on its cells, its panel, and the handlers of its cells.

#include "app/dialogs/BoxEditor.h"

#include "app/diagram/TagTable.h"

#include "app/core/Processing.h"

#include "app/dialogs/OneLineField.h"

#include "app/dialogs/ZoomScreen.h"

#include "platform/graphics/DrawingTarget.h"

#include "platform/grid/Grid.h"

#include "platform/vbrt/Value.h"

#include <QComboBox>
#include <QHBoxLayout>

#include <QHeaderView>

#include <QLabel>

#include <QPushButton>

#include <QVBoxLayout>

#include <algorithm>

namespace vellumora {

namespace {

using platform::grid::CellType;

using platform::grid::GridModel;

const QString OperationKeep = QStringLiteral("更新");

// The zoom buttons of the rows take the window's own background.
std::int32_t WindowBackColor(const QWidget* widget)
{
    // Converts the palette's Window colour into the colour form the grid cells take, so a row's
    // zoom button matches the window background.
    return platform::graphics::FromQColor(widget->palette().color(QPalette::Window));
}

} // namespace

void CaseGridSetup(GridModel& grid)
{
    // Grid columns are numbered from 1, as the CaseColumn constants are; the last three hold only
    // bookkeeping for the get file and are hidden.
    grid.SetMaxCols(7);
    grid.SetColumnType(CaseColumn::Zoom, CellType::Button, {QStringLiteral("ｽﾞｰﾑ")});
    // Rows are set to this list by index, not by text, so keep, delete, up and down must stay at
    // indexes 0 to 3 in that order.
    grid.SetColumnType(CaseColumn::Operation, CellType::DropDown,
                       {OperationKeep, QStringLiteral("削除"), QStringLiteral("上へ"), QStringLiteral("下へ")});
    for (int col : {CaseColumn::Number, CaseColumn::Deleted, CaseColumn::Added})
        grid.SetColumnHidden(col, true);
}

void CaseRowAdd(GridModel& grid, std::int32_t buttonColor)
{
    // Rows count from 1, so the new row is MaxRows()+1; with 3 rows it becomes row 4, and its
    // Number cell holds "4".
    const int row = grid.MaxRows() + 1;
    grid.SetMaxRows(row);
    grid.SetText(CaseColumn::Text, row, QString());
    grid.SetBackColor(CaseColumn::Zoom, row, buttonColor);
    grid.SetComboCurSel(CaseColumn::Operation, row, 0);
    grid.SetText(CaseColumn::Shown, row, QStringLiteral("追"));
    // A new case is named by its row index when it is added; a later move carries this number
    // along with the rest of the row.
    grid.SetText(CaseColumn::Number, row, QString::number(row));
    grid.SetText(CaseColumn::Deleted, row, QStringLiteral("0"));
    grid.SetText(CaseColumn::Added, row, QStringLiteral("1"));
}

void CaseRowSwap(GridModel& grid, int col, int rowA, int rowB)
{
    // An operation cell holds its state as a selected index, not as text, so it is exchanged
    // through ComboCurSel.
    if (col == CaseColumn::Operation) {
        const int a = grid.ComboCurSel(col, rowA);
        grid.SetComboCurSel(col, rowA, grid.ComboCurSel(col, rowB));
        grid.SetComboCurSel(col, rowB, a);
    } else {
        const QString a = grid.Text(col, rowA);
        grid.SetText(col, rowA, grid.Text(col, rowB));
        grid.SetText(col, rowB, a);
    }
}

int CaseRowOperation(GridModel& grid, int row)
{
    // current follows the row's contents: it stays put for keep and delete, and becomes the
    // neighbour after a move.
    int current = row;
    const int choice = grid.ComboCurSel(CaseColumn::Operation, row);
    auto move = [&](int other) {
        // Zoom is left out: its cells hold only the button and its per-row colour, which stay with
        // the position.
        for (int col : {CaseColumn::Text, CaseColumn::Operation, CaseColumn::Shown, CaseColumn::Number,
                        CaseColumn::Deleted, CaseColumn::Added})
            CaseRowSwap(grid, col, row, other);
        current = other;
    };
    switch (choice) {
    // Choice 0 clears the deletion mark and choice 1 sets it; the row stays current and its
    // drop-down is left as chosen.
    case 0:
        grid.SetText(CaseColumn::Deleted, row, QStringLiteral("0"));
        return current;
    case 1:
        grid.SetText(CaseColumn::Deleted, row, QStringLiteral("1"));
        return current;
    case 2:
        // Row 1 cannot move up and the last row cannot move down; then nothing is swapped, but the
        // drop-down is still reset from the row's Deleted mark, e.g. to 削除 if marked.
        if (row >= 2)
            move(row - 1);
        break;
    case 3:
        if (row < grid.MaxRows())
            move(row + 1);
        break;
    default:
        return current;
    }
    // The moved row's drop-down shows its mark again.
    grid.SetComboCurSel(CaseColumn::Operation, current,
                        grid.Text(CaseColumn::Deleted, current) == QLatin1String("1") ? 1 : 0);
    return current;
}

void CaseRecordsMake(const GridModel& grid, std::vector<PadInfoRecord>& records)
{
    // resize keeps element 0 and gives one slot per row, but at least one: an empty grid yields
    // size 2, three rows yield size 4.
    records.resize(static_cast<std::size_t>(std::max(grid.MaxRows(), 1)) + 1);
    auto caseRecord = [](PadInfoRecord& r) {
        r.tagId = TagId::Case;
        r.flags = TagTableGet(TagId::Case).flags;
    };
    // Slot 1 is first primed as a new empty case 1; when the grid has rows the loop overwrites it,
    // so this only survives for an empty grid.
    caseRecord(records[1]);
    records[1].text.clear();
    records[1].number = 1;
    records[1].name = QStringLiteral("insert");
    for (int i = 1; i <= grid.MaxRows(); ++i) {
        PadInfoRecord& r = records[static_cast<std::size_t>(i)];
        caseRecord(r);
        r.text = grid.Text(CaseColumn::Text, i);
        // The hidden Number text goes through CDbl and CInt and is then narrowed to 16 bits.
        r.number = static_cast<std::int16_t>(platform::vbrt::CInt(platform::vbrt::CDbl(grid.Text(CaseColumn::Number, i))));
        // Delete is tested first, so a row added in this editing and then marked for deletion is
        // written as "delete", not "insert".
        if (grid.Text(CaseColumn::Deleted, i) == QLatin1String("1"))
            r.name = QStringLiteral("delete");
        else if (grid.Text(CaseColumn::Added, i) == QLatin1String("1"))
            r.name = QStringLiteral("insert");
        else
            r.name = QStringLiteral("update");
    }
}

QLayout* BoxEditor::createCasePanel()
{
    auto* casePanel = new QVBoxLayout;
    lblCase = new QLabel(QStringLiteral("ｹｰｽ(&O)"));
    cmdInsert = new QPushButton(QStringLiteral("追加\n(&N)"));
    sprCase = new platform::grid::Grid;
    lblCase->setBuddy(sprCase);
    CaseGridSetup(sprCase->model());
    sprCase->SetReDraw(true);
    sprCase->SetChosenShownWithoutFocus(false);
    // Only the four visible columns get headers; the hidden bookkeeping columns get none.
    sprCase->SetColumnHeaders({QStringLiteral("ｹｰｽ"), QString(), QString(), QStringLiteral("No")});
    // The case text takes the width the other columns leave, so that the number stands in view.
    sprCase->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Header sections count from 0 while grid columns count from 1, hence Text - 1.
    sprCase->horizontalHeader()->setSectionResizeMode(CaseColumn::Text - 1, QHeaderView::Stretch);
    OneLineColumnSet(sprCase, CaseColumn::Text - 1);
    auto* caseHead = new QHBoxLayout;
    caseHead->addWidget(lblCase);
    caseHead->addWidget(cmdInsert);
    casePanel->addLayout(caseHead);
    casePanel->addWidget(sprCase);
    connect(cmdInsert, &QPushButton::clicked, this, [this] { cmdInsert_Click(); });
    connect(sprCase, &platform::grid::Grid::ButtonClicked, this, &BoxEditor::sprCase_ButtonClicked);
    connect(sprCase, &platform::grid::Grid::ComboSelChange, this, &BoxEditor::sprCase_ComboSelChange);
    connect(sprCase, &platform::grid::Grid::GotFocus, this, &BoxEditor::sprCase_GotFocus);
    connect(sprCase, &platform::grid::Grid::LeaveCell, this, &BoxEditor::sprCase_LeaveCell);
    connect(sprCase, &platform::grid::Grid::Advance, this, &BoxEditor::sprCase_Advance);
    return casePanel;
}

void BoxEditor::CaseGridLoad()
{
    GridModel& grid = sprCase->model();
    // Drawing is held off while the grid is rebuilt; clearing the text and the row count drops
    // everything from an earlier load.
    sprCase->SetReDraw(false);
    grid.ClearText();
    grid.SetMaxRows(0);
    // Element 0 of editRecords_ is the box itself and elements 1 onward are its cases, so grid row
    // i shows editRecords_[i]; loaded cases are marked as neither added nor deleted.
    for (std::size_t i = 1; i < editRecords_.size(); ++i) {
        const int row = static_cast<int>(i);
        const PadInfoRecord& c = editRecords_[i];
        grid.SetMaxRows(row);
        grid.SetText(CaseColumn::Text, row, c.text);
        grid.SetBackColor(CaseColumn::Zoom, row, WindowBackColor(this));
        grid.SetComboCurSel(CaseColumn::Operation, row, 0);
        grid.SetText(CaseColumn::Shown, row, QString::number(c.number));
        grid.SetText(CaseColumn::Number, row, QString::number(c.number));
        grid.SetText(CaseColumn::Deleted, row, QStringLiteral("0"));
        grid.SetText(CaseColumn::Added, row, QStringLiteral("0"));
    }
    sprCase->SetReDraw(true);
}

void BoxEditor::cmdInsert_Click()
{
    Command([this] {
        sprCase->SetReDraw(false);
        CaseRowAdd(sprCase->model(), WindowBackColor(this));
        sprCase->SetReDraw(true);
    });
    // Focus moves only after the command. sprCase_GotFocus then sees lastButtonName_ as
    // "cmdInsert", recorded when the button got focus, and starts on row 1's text.
    sprCase->setFocus(Qt::OtherFocusReason);
}

void BoxEditor::sprCase_ComboSelChange(int col, int row)
{
    if (col != CaseColumn::Operation)
        return;
    Command([this, row] {
        sprCase->SetReDraw(false);
        // The active cell is set on the changed row before the operation, then on the returned
        // row, so the cursor follows a moved case.
        sprCase->SetActiveCell(CaseColumn::Operation, row);
        const int current = CaseRowOperation(sprCase->model(), row);
        sprCase->SetReDraw(true);
        sprCase->SetActiveCell(CaseColumn::Operation, current);
    });
}

void BoxEditor::sprCase_ButtonClicked(int col, int row)
{
    if (col != CaseColumn::Zoom)
        return;
    Command([this, row] {
        GridModel& grid = sprCase->model();
        // A row marked for deletion opens no zoom window.
        if (grid.Text(CaseColumn::Deleted, row) != QLatin1String("0"))
            return;
        // zoomReturn_ tells sprCase_GotFocus that focus returning from the zoom window must leave
        // the active cell where it is.
        zoomReturn_ = true;
        QString text = grid.Text(CaseColumn::Text, row);
        const QString caption = Caption() + QLatin1Char(':') + cmbBoxType->currentText() + QLatin1Char('.')
                                + lblCase->text() + QLatin1Char(':') + grid.Text(CaseColumn::Shown, row);
        if (ZoomTextEdit(this, caption, text, TagId::Case))
            grid.SetText(CaseColumn::Text, row, text);
    });
}

void BoxEditor::sprCase_GotFocus()
{
    // When focus comes from cmdInsert, it starts at row 1's text. When it comes from cmdUpdate
    // (backwards), it starts at the last row's operation cell.
    if (!zoomReturn_) {
        if (lastButtonName_ == QLatin1String("cmdInsert"))
            sprCase->SetActiveCell(CaseColumn::Text, 1);
        else if (lastButtonName_ == QLatin1String("cmdUpdate"))
            sprCase->SetActiveCell(CaseColumn::Operation, sprCase->model().MaxRows());
    }
    zoomReturn_ = false;
    // Both marks are cleared, so later focus arriving by a click is not moved.
    lastButtonName_.clear();
}

void BoxEditor::sprCase_LeaveCell(int col, int row, int newCol, int newRow, bool byKeys)
{
    // The shown number takes no input: no key (Tab, an arrow, End, Ctrl+End) ever stops there,
    // and a click on it stays in its row. Going on past a row's end is the keys' rule alone.
    if (newCol != CaseColumn::Shown)
        return;
    const int rows = sprCase->model().MaxRows();
    // A key move from an operation cell onto the number in the same row goes on to the next row's
    // text, or to Update after the last row. Any other move onto the number lands on that row's
    // operation cell.
    if (byKeys && col == CaseColumn::Operation && newRow == row) {
        if (row < rows)
            sprCase->SetActiveCell(CaseColumn::Text, row + 1);
        else
            cmdUpdate->setFocus(Qt::TabFocusReason);
    } else {
        sprCase->SetActiveCell(CaseColumn::Operation, newRow);
    }
}

void BoxEditor::sprCase_Advance(bool forward)
{
    // Raised when moving past the grid's first or last cell: processing is ended, and focus leaves
    // forward to Update or backward to Insert.
    Guarded([this] { ProcessingEnd(this); });
    if (forward)
        cmdUpdate->setFocus(Qt::TabFocusReason);
    else
        cmdInsert->setFocus(Qt::BacktabFocusReason);
}

} // namespace vellumora
