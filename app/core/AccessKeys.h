#pragma once

// The access keys of the program's buttons, the same in every window and dialog.

namespace vellumora {

// An access key clicks its button at once, before the next key is read: a key typed right after
// it reaches the window as the click left it, never the field the click is about to read. A check
// box or option button toggles at once likewise and takes the keys, as with a slower click.
// Installed once on the application; a second call changes nothing.
void AccessKeysUse();

} // namespace vellumora
