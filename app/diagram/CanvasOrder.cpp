#include "app/diagram/CanvasOrder.h"

#include "app/core/ApplicationGlobals.h"
#include "app/core/CanvasSurface.h"
#include "app/core/MainWindowLink.h"
#include "app/core/Processing.h"
#include "app/core/RecordAccess.h"
#include "app/diagram/PadDraw.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace vellumora {

void CanvasOrderInitialize()
{
    CanvasActivateCount = 0;
    CanvasOrder.assign(1, {0, 0});
}

void CanvasOrderReset()
{
    CanvasActivateCount = 0;
    CanvasOrder.clear();
}

void CanvasActivateStamp(std::int16_t canvas)
{
    CanvasRecord& slot = CanvasAt(canvas, "CanvasActivateStamp");
    if (CanvasActivateCount == std::numeric_limits<std::int16_t>::max()) {
        // The counter would overflow: number the windowed canvases 1, 2, ... in stamp order
        // and go on from there, so the stacking order survives.
        std::vector<std::int16_t> windowed;
        for (std::size_t i = 1; i < B.size(); ++i)
            if (B[i].form)
                windowed.push_back(static_cast<std::int16_t>(i));
        std::stable_sort(windowed.begin(), windowed.end(), [](std::int16_t a, std::int16_t b) {
            return B[static_cast<std::size_t>(a)].header.activateStamp < B[static_cast<std::size_t>(b)].header.activateStamp;
        });
        CanvasActivateCount = 0;
        for (std::int16_t c : windowed)
            B[static_cast<std::size_t>(c)].header.activateStamp = ++CanvasActivateCount;
    }
    slot.header.activateStamp = ++CanvasActivateCount;
}

namespace {

// The child window in front when the order was saved: a redraw of every canvas leaves it there.
QPointer<QWidget>& FrontAtSave()
{
    static QPointer<QWidget> front;
    return front;
}

// The frame of a child window that is shown and not minimised, or none.
QMdiSubWindow* ShownFrame(QWidget* child)
{
    auto* sub = child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
    return sub && sub->mdiArea() && !sub->isHidden() && !sub->isMinimized() ? sub : nullptr;
}

} // namespace

void CanvasOrderSave()
{
    FrontAtSave() = MainWindow() ? MainWindow()->activeChild() : nullptr;
    const std::size_t rows = B.size();
    if (CanvasOrder.size() != rows)
        CanvasOrder.assign(rows, {0, 0});
    for (std::size_t i = 1; i < rows; ++i)
        CanvasOrder[i] = {static_cast<std::int16_t>(i), B[i].header.activateStamp};
}

void CanvasOrderRestore()
{
    const std::size_t n = CanvasOrder.empty() ? 0 : CanvasOrder.size() - 1;
    // The exchange sort keeps the old program's order among equal stamps.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i + 1; j <= n; ++j)
            if (CanvasOrder[j][1] < CanvasOrder[i][1])
                std::swap(CanvasOrder[i], CanvasOrder[j]);

    // The window the user works in stays in front, whatever its stamp: it is raised and stamped
    // last.
    QWidget* kept = std::exchange(FrontAtSave(), nullptr);
    QMdiSubWindow* keptFrame = ShownFrame(kept);
    auto* const keptCanvas = qobject_cast<CanvasSurface*>(kept);
    if (keptFrame && keptCanvas && n > 0) {
        const auto row = std::find_if(CanvasOrder.begin() + 1, CanvasOrder.end(), [&](const auto& r) {
            const auto c = static_cast<std::size_t>(r[0]);
            return r[0] >= 1 && c < B.size() && B[c].form == keptCanvas;
        });
        if (row != CanvasOrder.end())
            std::rotate(row, row + 1, CanvasOrder.begin() + static_cast<std::ptrdiff_t>(n) + 1);
    }

    CanvasActivateCount = 0;
    if (MainWindowLink* main = MainWindow())
        FormEnable(main->window(), true);
    std::vector<CanvasSurface*> stack;
    for (std::size_t row = 1; row <= n; ++row) {
        const std::int16_t c = CanvasOrder[row][0];
        // A slot dropped since the order was saved has nothing to restore.
        if (c < 1 || static_cast<std::size_t>(c) >= B.size())
            continue;
        CanvasSurface* form = B[static_cast<std::size_t>(c)].form.data();
        if (!form)
            continue;
        if (B[static_cast<std::size_t>(c)].header.windowState != 1 && form->Visible()) {
            FormEnable(form, true);
            stack.push_back(form);
        }
        CanvasActivateStamp(c);
    }
    if (keptFrame && !keptCanvas) {
        // A box editor in front stays there and keeps the activation and its keys.
        keptFrame->mdiArea()->setActiveSubWindow(keptFrame);
        for (CanvasSurface* form : stack)
            form->ZOrder();
        keptFrame->raise();
        return;
    }
    CanvasWindowsStack(stack);
}

void CanvasWindowsStack(const std::vector<CanvasSurface*>& bottomToTop)
{
    if (bottomToTop.empty())
        return;
    // The window on top takes the activation, or keys would go to a window the user cannot see;
    // it comes first, since an activation moves the window it leaves in the stack. The others
    // are only raised: each activation touches every window of the workspace.
    CanvasWindowActivate(bottomToTop.back());
    for (CanvasSurface* form : bottomToTop)
        form->ZOrder();
}

void CanvasWindowActivate(CanvasSurface* form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        form->ZOrder();
    form->setFocus();
    // Activating the window that is active already tells nobody: the status bar learns here
    // which window is in front.
    FocusCanvasShow(form->Caption());
}

void CanvasWindowFront(std::int16_t canvas)
{
    CanvasSurface* form = canvas >= 1 && static_cast<std::size_t>(canvas) < B.size()
                              ? B[static_cast<std::size_t>(canvas)].form.data()
                              : nullptr;
    if (!form || !form->Visible() || form->WindowState() == 1)
        return;
    // Keys given to a window that is not the active one only mark where they go when it is
    // activated again: the window of its own that holds them keeps them.
    CanvasWindowActivate(form);
    CanvasActivateStamp(canvas);
    // The canvas in front is the current one (最前面のｷｬﾝﾊﾞｽ) also before it takes the keys.
    ApplicationGlobals.CurrentCanvasIndex = canvas;
}

void CanvasesRefreshInOrder()
{
    CanvasOrderSave();
    PadDrawRefresh(-1);
    CanvasOrderRestore();
}

} // namespace vellumora
