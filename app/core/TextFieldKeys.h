#pragma once

// The keys of the program's text fields (one-line fields, text boxes, editable lists, a grid's
// cell being edited), the same in every window.

#include <QKeyEvent>

namespace vellumora {

// Alt with a character that no access key of the window takes types nothing: the key still
// reaches the field and its window without its character. Installed once on the application;
// a second call changes nothing.
void TextFieldKeysUse();

// The same key with another text: the characters a field takes from it.
QKeyEvent KeyWithText(const QKeyEvent& key, const QString& text);

} // namespace vellumora
