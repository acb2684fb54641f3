#pragma once

// Where the keys were in each window, and giving them back there when the window comes back. A
// window that comes back has the keys where it had them; left to itself, Qt's workspace gives a
// child window brought in front by the mouse its first control, and an item view closes the
// editor of a cell when the keys leave it, so neither the window nor the view can say afterwards.

class QWidget;

namespace vellumora {

// Starts keeping, for every form (a canvas window, a box editor, the main window, a dialog), the
// control of it that had the keys last and, for the cell of a grid being typed, the cell, its text
// and its caret; from then on every form that comes back, whatever brought it (a click on its
// title, its frame or inside it, Ctrl+Tab, Ctrl+F6, the window menu, its window activated again),
// gets the keys back there; so does one restored from minimised, the window in front whose title
// or frame is clicked, and the one the menu bar took them from when it is left with Esc. Where the
// user puts the keys (a click on a control, Tab, an access key) they stay: nothing given back
// afterwards overrules that. Safe to call more than once; the busy protocol calls it.
void FocusMemoryStart();

// Gives the keys back to where they were in the form: the control the form itself still knows,
// else the one remembered for it; a cell being typed opens again with its text and caret, so the
// next key goes on typing there. False when the form has no control that can take them.
bool FocusBack(QWidget* form);

} // namespace vellumora
