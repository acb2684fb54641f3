#pragma once

// The grid control: cells of text, a column of buttons and a column of drop-down lists, hidden
// columns, an active cell, redraw suspension, and the events a form handles (focus gained and
// lost, advancing past the first or last cell, leaving a cell, a button clicked, a drop-down
// choice). Columns and rows count from 1. The cells live in GridModel, which works without a
// window; Grid shows a model in a table on the screen and drives the keyboard path.

#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::grid {

enum class CellType { Text, Button, DropDown };

class GridModel {
public:
    // A change of one cell (col, row), of a whole row (col 0), or of everything (0, 0).
    using ChangeHandler = std::function<void(int col, int row)>;

    int MaxCols() const { return static_cast<int>(columns_.size()); }
    void SetMaxCols(int count);
    int MaxRows() const { return static_cast<int>(rows_.size()); }
    // New rows come empty (drop-downs on their first entry); rows beyond the count are dropped.
    void SetMaxRows(int count);

    // A button column shows items[0] as the caption; a drop-down column offers the items.
    void SetColumnType(int col, CellType type, const QStringList& items = {});
    CellType ColumnType(int col) const;
    const QStringList& ColumnItems(int col) const;
    void SetColumnHidden(int col, bool hidden);
    bool ColumnHidden(int col) const;

    // A drop-down cell's text is its selected entry; setting the text selects the entry.
    QString Text(int col, int row) const;
    void SetText(int col, int row, const QString& text);
    // The selected entry of a drop-down cell, -1 for none.
    int ComboCurSel(int col, int row) const;
    void SetComboCurSel(int col, int row, int index);
    // Colour value: red + 256 x green + 65536 x blue; -1 the control's own colour.
    std::int32_t BackColor(int col, int row) const;
    void SetBackColor(int col, int row, std::int32_t color);
    // Every cell's text emptied (drop-downs back to their first entry); the rows stay.
    void ClearText();

    int ActiveCol() const { return activeCol_; }
    int ActiveRow() const { return activeRow_; }
    // Cells outside the grid are moved inside it; an empty grid has the active cell (0, 0).
    void SetActiveCell(int col, int row);

    // The cell the keyboard moves to from (col, row) over the shown columns, row after row;
    // false when the move would leave the grid.
    bool NextCell(bool forward, int& col, int& row) const;

    void SetChangeHandler(ChangeHandler handler) { changed_ = std::move(handler); }

private:
    struct Column {
        CellType type = CellType::Text;
        QStringList items;
        bool hidden = false;
    };
    struct Cell {
        QString text;
        int curSel = 0;
        std::int32_t backColor = -1;
    };
    Cell& cell(int col, int row);
    const Cell& cell(int col, int row) const;
    void notify(int col, int row) const;

    std::vector<Column> columns_;
    std::vector<std::vector<Cell>> rows_;
    int activeCol_ = 0;
    int activeRow_ = 0;
    ChangeHandler changed_;
};

class Grid : public QTableWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    GridModel& model() { return model_; }
    const GridModel& model() const { return model_; }

    // While off, changes of the model are not shown; switching it on shows everything.
    void SetReDraw(bool on);
    bool ReDraw() const { return redraw_; }
    // Makes a cell active (and current on the screen) without raising LeaveCell.
    void SetActiveCell(int col, int row);
    // Whether the active cell stays shown chosen while the keys are outside the grid (it does
    // unless switched off); switched off, the cell shown chosen is always the one with the keys.
    void SetChosenShownWithoutFocus(bool shown);
    // Moves as Tab (forward) or Shift+Tab would.
    void KeyboardMove(bool forward);
    // Makes a text cell active and opens it for editing, its text as it is: the caret stands where
    // it stood when the cell was last left while edited, at the end when the cell was not edited
    // or its text changed since. The next key goes on typing there.
    void EditCell(int col, int row);
    // The header captions of the columns.
    void SetColumnHeaders(const QStringList& captions);

    // The widget of a button or drop-down cell, for tests and focus handling.
    QWidget* CellWidget(int col, int row) const;

signals:
    void GotFocus();
    void LostFocus();
    void Advance(bool forward);
    // byKeys: the keys left the cell (Tab, an arrow, End...); else the mouse or a cell widget
    // taking the focus did. A rule of the keyboard path asks it, or a click sets it off too.
    void LeaveCell(int col, int row, int newCol, int newRow, bool byKeys);
    void ButtonClicked(int col, int row);
    void ComboSelChange(int col, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void showCell(int col, int row);
    void showAll();
    bool contains(const QWidget* widget) const;
    void focusChange(QWidget* old, QWidget* now);
    void currentChange(int row, int col, int oldRow, int oldCol);
    // Shows the active cell chosen while the keys are in the grid, and while they are not unless
    // switched off.
    void chosenShow();

    // Where the caret stood in the text cell whose editor gave its text last, and that text.
    struct Caret {
        int col = 0;
        int row = 0;
        int position = 0;
        QString text;
    };

    GridModel model_;
    Caret caret_;
    bool redraw_ = true;
    bool settingCurrent_ = false;
    bool hasFocus_ = false;
    bool chosenShownWithoutFocus_ = true;
    // Set while a key is handled: a cell left meanwhile is left by the keys.
    bool keysMoving_ = false;
    // How the cell widget that took the focus last got it.
    Qt::FocusReason cellFocusReason_ = Qt::OtherFocusReason;
    // Counts SetActiveCell, so that a move can tell whether a LeaveCell handler chose a cell.
    int activeSets_ = 0;
    QMetaObject::Connection focusConnection_;
};

} // namespace platform::grid
