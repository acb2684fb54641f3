#pragma once

// The stacking order of the canvas windows: each canvas carries the stamp of its last activation,
// and a full redraw keeps the windows in the order the stamps say.

#include <array>
#include <cstdint>
#include <vector>

namespace vellumora {

class CanvasSurface;

// The last activation stamp handed out.
inline std::int16_t CanvasActivateCount = 0;
// Rows 0..UBound(B): {canvas index, its activation stamp when saved}; row 0 unused.
inline std::vector<std::array<std::int16_t, 2>> CanvasOrder;

// Start routine: counter 0, the order table a single row {0, 0}.
void CanvasOrderInitialize();
// End routine: counter 0, the order table empty.
void CanvasOrderReset();

// The next stamp for the canvas.
void CanvasActivateStamp(std::int16_t canvas);
// Remembers every slot's stamp and the child window in front; CanvasOrderRestore brings the
// windows to the front in stamp order (the highest stamp on top), except that the window in
// front when the order was saved stays there, and renumbers the stamps 1, 2, ... in stacking
// order.
void CanvasOrderSave();
void CanvasOrderRestore();
// Brings a shown canvas window to the front as the active window, with the focus.
void CanvasWindowActivate(CanvasSurface* form);
// Brings the window of a canvas whose box is being shown (a match of a search) in front as the
// active child with the newest stamp, as a restored stacking order leaves it: the status bar, the
// menus, the tool bar and every command act on the window the user sees. The keys go into it
// within the main window; a window of its own that holds them (the search dialog, while open)
// keeps them and stays in front of it. A hidden or minimised window stays as it is.
void CanvasWindowFront(std::int16_t canvas);
// Stacks shown canvas windows in this order, the last on top and active, in one activation.
void CanvasWindowsStack(const std::vector<CanvasSurface*>& bottomToTop);
// Lays out and arranges every canvas again; the windows keep their stacking order.
void CanvasesRefreshInOrder();

} // namespace vellumora
