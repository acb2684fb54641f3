#pragma once

// The program's ini file as the program reads it: values through the services library, and every
// fault of a value told one way, naming the file, the section, the key and the value.

#include <QString>
#include <QStringList>

namespace vellumora {

// The ini file beside the program, as messages name it.
QString IniFilePath();

// The value of a key; "" without the services library.
QString IniValue(const QString& section, const QString& key);

// What the user is told of a key the ini file lacks (an empty value) or of a value at fault; the
// fault ends the sentence, as "が正しくありません。". The file named is the one the value comes from.
QString IniFaultText(const QString& section, const QString& key, const QString& value, const QString& fault);
// IniFaultText of a value that means nothing where it stands.
QString IniBadValueText(const QString& section, const QString& key, const QString& value);

// A value read at start-up that documents may take in: raises an application error naming the
// file, the section, the key and the value when a document, saved in Shift_JIS, could not hold
// it. Start-up ends on it; no document is open yet.
void IniDocumentCheck(const QString& section, const QString& key, const QString& value);

// A numbered list offered while the program runs: the values of the keys prefix1 to prefix100, up
// to the first empty one, trimmed. A value a document could not hold is left out, and the user is
// told of it, naming the file, the section and the key, when the running command ends; the other
// entries stay on offer.
QStringList IniDocumentList(const QString& section, const QString& prefix);

} // namespace vellumora
