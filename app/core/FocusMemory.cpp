#include "app/core/FocusMemory.h"

#include "app/core/MainWindowLink.h"
#include "app/core/Processing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QWindowStateChangeEvent>

#include <unordered_map>

namespace vellumora {

namespace {

// Where the keys were in one form. Only the controls the form keeps for good are held, and
// those through guarded pointers; of a cell, whose editor goes as the keys leave it, what is kept
// is where it is and what it held.
struct FocusPlace {
    // The control; for a cell being typed, the item view the cell belongs to.
    QPointer<QWidget> field;
    bool cell = false;
    int row = -1;
    int column = -1;
    QString text;
    int caret = 0;
    // The control Qt passed the keys on to while the form's controls were hidden (a child window
    // minimised): the form says the keys are there, but the user never put them there.
    QPointer<QWidget> passed;
};

// The form a control belongs to: the nearest widget around it tagged as a form (a canvas window,
// a box editor, the main window), else its window (a dialog). None in a window of its own that is
// no form (a drop-down list, a menu).
QWidget* FormOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (!FormTag(w).isEmpty())
            return w;
        if (w->isWindow())
            return w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ? nullptr : w;
    }
    return nullptr;
}

// A line edit an item view holds over one of its cells, and that cell: the editor the view opens
// for typing into the cell, also while it closes.
struct CellEditor {
    QLineEdit* editor = nullptr;
    QAbstractItemView* view = nullptr;
    QModelIndex index;
};

CellEditor CellEditorOf(QWidget* widget)
{
    auto* editor = qobject_cast<QLineEdit*>(widget);
    QWidget* viewport = editor ? editor->parentWidget() : nullptr;
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    if (!view || view->viewport() != viewport)
        return {};
    const QModelIndex index = view->indexAt(editor->geometry().center());
    if (!index.isValid())
        return {};
    return {editor, view, index};
}

// The cell being typed into: its line edit is the one the view holds over the cell now.
CellEditor CellTypedIn(QWidget* widget)
{
    const CellEditor cell = CellEditorOf(widget);
    if (!cell.editor || cell.view->indexWidget(cell.index) != cell.editor)
        return {};
    return cell;
}

bool InsideWorkspace(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QMdiArea*>(w))
            return true;
    return false;
}

// How the keys go back: to where the form itself still says they were (the program may have
// moved them while the window was not active, which no focus change tells), or, when the workspace
// has just put them on a control of its own choosing, to where they were before that.
enum class Back { FormFirst, MemoryFirst };

class FocusMemory : public QObject {
public:
    FocusMemory()
    {
        connect(qApp, &QApplication::focusChanged, this, &FocusMemory::focusChange);
        qApp->installEventFilter(this);
    }

    bool giveBack(QWidget* form, Back order);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChange(QWidget* old, QWidget* now);
    // Gives the keys back in the form once the events of this move are done, while they are still
    // on the control that holds them now and the user has not put them anywhere meanwhile.
    void giveBackLater(QWidget* form, QWidget* holding, Back order);
    // The window activated again gives the keys back in the form in front of it.
    void activatedBack(QWidget* window);
    // The menu bar left with no control to hand the keys back to (the cell it took them from
    // has closed) gives them back to the form it took them from.
    void menuBarLeft();
    // Opens the remembered cell again with its text and caret, unless its editor is still open.
    static bool cellBack(QAbstractItemView* view, const FocusPlace& place);

    std::unordered_map<const QWidget*, FocusPlace> places_;
    // Set while the keys are being given back: the focus that moves then is no window coming back.
    bool restoring_ = false;
    bool activationPending_ = false;
    // The widget that got the keys last and why: the focus-in comes just before its focus change.
    QPointer<QWidget> focusInWidget_;
    Qt::FocusReason focusInReason_ = Qt::OtherFocusReason;
    // Counts the user's own moves of the keys (a click on a control, Tab, an access key): the keys
    // given back later than one of them would overrule where the user put them.
    unsigned userMoves_ = 0;
    // The menu bar holding the keys it took (Alt, Alt and a menu's key, a menu left with Esc), and
    // the form it took them from.
    QPointer<QMenuBar> bar_;
    QPointer<QWidget> barFrom_;
};

FocusMemory* Memory()
{
    static QPointer<FocusMemory> memory;
    if (!memory && qApp) {
        memory = new FocusMemory;
        memory->setParent(qApp);
    }
    return memory;
}

void FocusMemory::focusChange(QWidget* old, QWidget* now)
{
    // A cell being left keeps what was typed and where the caret stood; its editor is about to go.
    if (const CellEditor left = CellEditorOf(old); left.editor) {
        const auto kept = places_.find(FormOf(left.view));
        if (kept != places_.end() && kept->second.cell && kept->second.field == left.view &&
            kept->second.row == left.index.row() && kept->second.column == left.index.column()) {
            kept->second.text = left.editor->text();
            kept->second.caret = left.editor->cursorPosition();
        }
    }
    if (old && old == bar_)
        bar_ = nullptr;
    if (!now)
        return;
    const Qt::FocusReason reason = now == focusInWidget_ ? focusInReason_ : Qt::OtherFocusReason;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(now)) {
        // A click on the title or the frame of a child window, or inside it where no control takes
        // the keys, gives the frame the keys: they go back to where they were in the window, as
        // they would in any window the user clicks. Left there, in the window already in front,
        // the next key would be lost.
        if (reason == Qt::MouseFocusReason && !restoring_ && sub->widget() && places_.count(sub->widget()))
            giveBackLater(sub->widget(), sub, Back::MemoryFirst);
        return;
    }
    if (auto* bar = qobject_cast<QMenuBar*>(now); bar && reason == Qt::MenuBarFocusReason) {
        bar_ = bar;
        barFrom_ = FormOf(old);
    }
    const bool placedByUser = FocusPlacedByUser(reason);
    if (placedByUser)
        ++userMoves_;
    QWidget* form = FormOf(now);
    if (!form)
        return;
    // A control that is hidden takes the keys only from another one being hidden with it.
    if (!now->isVisible()) {
        if (const auto kept = places_.find(form); kept != places_.end())
            kept->second.passed = now;
        return;
    }
    // A child window brought in front by a click on its title or frame has the keys on the frame,
    // and the workspace passes them on to a control of its choice (the first one, where the
    // control that had them is gone). Not where the keys were: once this change is done, they go
    // back there. A control the user clicks or tabs to from the frame is where the user puts them.
    auto* frame = qobject_cast<QMdiSubWindow*>(old);
    if (!restoring_ && !placedByUser && frame && frame->widget() == form && places_.count(form)) {
        giveBackLater(form, now, Back::MemoryFirst);
        return;
    }
    FocusPlace entered;
    if (const CellEditor cell = CellTypedIn(now); cell.editor) {
        entered = {cell.view, true, cell.index.row(), cell.index.column(), cell.editor->text(),
                   cell.editor->cursorPosition()};
    } else {
        entered.field = now;
    }
    if (!places_.count(form))
        connect(form, &QObject::destroyed, this, [this, form] { places_.erase(form); });
    places_[form] = entered;
}

void FocusMemory::giveBackLater(QWidget* form, QWidget* holding, Back order)
{
    QMetaObject::invokeMethod(
        this,
        [this, form = QPointer<QWidget>(form), holding = QPointer<QWidget>(holding), moves = userMoves_, order] {
            if (form && holding && QApplication::focusWidget() == holding && moves == userMoves_)
                giveBack(form, order);
        },
        Qt::QueuedConnection);
}

bool FocusMemory::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::FocusIn) {
        focusInWidget_ = static_cast<QWidget*>(watched);
        focusInReason_ = static_cast<QFocusEvent*>(event)->reason();
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && bar_ &&
               watched == bar_) {
        // The key may end the bar's keyboard mode: see where the keys are once it has.
        QMetaObject::invokeMethod(this, &FocusMemory::menuBarLeft, Qt::QueuedConnection);
    }
    if (restoring_)
        return false;
    if (event->type() == QEvent::WindowStateChange) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
        const bool minimized = sub && (sub->windowState() & Qt::WindowMinimized);
        if (sub && sub->widget() && !wasMinimized && minimized &&
            sub->widget()->isAncestorOf(QApplication::focusWidget())) {
            // A child window being minimised hides its controls next, and Qt passes the keys from
            // the one hidden to the next control of the window, hidden too: its controls would
            // take that for a move of the user's (a cell of a grid made active, a button
            // entered). The frame takes them first, as it holds them once minimised.
            sub->setFocus(Qt::OtherFocusReason);
        } else if (sub && sub->widget() && wasMinimized && !minimized) {
            // Restored, the frame shows its controls again once this change is done and keeps the
            // keys itself.
            giveBackLater(sub->widget(), sub, Back::FormFirst);
        }
        // A child window of the workspace coming in front by the keys or the window menu: this
        // comes before the workspace gives it the keys itself.
        if (sub && sub->widget() && !(change->oldState() & Qt::WindowActive) &&
            (sub->windowState() & Qt::WindowActive) && !(sub->windowState() & Qt::WindowMinimized)) {
            QWidget* focus = QApplication::focusWidget();
            // A click on one of its controls, or the program, gave it the keys already.
            if (!(focus && sub->isAncestorOf(focus)) && focus != sub)
                giveBack(sub->widget(), Back::FormFirst);
        }
    } else if (event->type() == QEvent::FocusIn &&
               static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason && !activationPending_) {
        // A window activated again: Qt gives the keys to the control the window still knows, which
        // for a cell is none or its grid. Once the activation is done, the form takes them back.
        activationPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, window = QPointer<QWidget>(static_cast<QWidget*>(watched)->window()), moves = userMoves_] {
                activationPending_ = false;
                // A click that activated the window on one of its controls put the keys there.
                if (window && window->isActiveWindow() && moves == userMoves_)
                    activatedBack(window);
            },
            Qt::QueuedConnection);
    }
    return false;
}

void FocusMemory::activatedBack(QWidget* window)
{
    QWidget* form = window;
    if (FormTag(window).contains(QLatin1Char('B'))) {
        // The main window's own controls (its tool bar) keep the keys they had; else the child
        // window in front has them. The menu bar holds them only on their way back.
        QWidget* focus = QApplication::focusWidget();
        if (focus && FormOf(focus) == window && !InsideWorkspace(focus) && !qobject_cast<QMenuBar*>(focus))
            return;
        form = MainWindow() ? MainWindow()->activeChild() : nullptr;
    }
    if (form)
        giveBack(form, Back::FormFirst);
}

void FocusMemory::menuBarLeft()
{
    QMenuBar* bar = bar_;
    if (!bar || QApplication::focusWidget() != bar || bar->activeAction() || QApplication::activePopupWidget())
        return;
    bar_ = nullptr;
    QWidget* form = barFrom_ ? barFrom_.data() : (MainWindow() ? MainWindow()->activeChild() : nullptr);
    if (form && !FormTag(form).contains(QLatin1Char('B')))
        giveBack(form, Back::FormFirst);
}

bool FocusMemory::giveBack(QWidget* form, Back order)
{
    if (!form)
        return false;
    const auto usable = [form](QWidget* w) {
        return w && (w == form || form->isAncestorOf(w)) && w->isEnabled() && w->isVisibleTo(form) &&
               w->focusPolicy() != Qt::NoFocus;
    };
    const auto it = places_.find(form);
    const FocusPlace* place = it == places_.end() ? nullptr : &it->second;
    QWidget* current = form->focusWidget();
    if (order == Back::MemoryFirst || !usable(current) || (place && current == place->passed))
        current = nullptr;
    // A cell's editor that went leaves the form no control, or its grid.
    auto* view = place && place->cell ? qobject_cast<QAbstractItemView*>(place->field.data()) : nullptr;
    QWidget* field = place ? place->field.data() : nullptr;
    const bool restoring = restoring_;
    restoring_ = true;
    bool back = true;
    // Given as the program moves the keys, never as a window activated: the editor of a cell that
    // loses them for that reason gives them to its grid at once, taking them from the form.
    if (usable(view) && (!current || current == view || view->isAncestorOf(current)))
        back = cellBack(view, *place);
    else if (current || usable(field))
        (current ? current : field)->setFocus(Qt::OtherFocusReason);
    else
        back = false;
    restoring_ = restoring;
    return back;
}

bool FocusMemory::cellBack(QAbstractItemView* view, const FocusPlace& place)
{
    const QModelIndex index = view->model() ? view->model()->index(place.row, place.column) : QModelIndex();
    if (!index.isValid())
        return false;
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    if (!editor) {
        if (view->currentIndex() != index)
            view->setCurrentIndex(index);
        view->edit(index);
        editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
        if (!editor)
            return false;
        if (editor->text() != place.text)
            editor->setText(place.text);
        editor->setCursorPosition(place.caret);
    }
    editor->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace

void FocusMemoryStart()
{
    Memory();
}

bool FocusBack(QWidget* form)
{
    FocusMemory* memory = Memory();
    return memory && memory->giveBack(form, Back::FormFirst);
}

} // namespace vellumora
