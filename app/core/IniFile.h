#pragma once

// The program's ini file as the program reads it: values through the services library, and every
// fault of a value told one way, naming the file, the section, the key and the value.

#include <QString>
#include <QStringList>

#include <vector>

namespace vellumora {

// The ini file beside the program, as messages name it.
QString IniFilePath();

// The value of a key; "" without the services library.
QString IniValue(const QString& section, const QString& key);

// Start-up: raises an application error naming the ini file, or the include file, that cannot be
// read whole (a NUL byte, a value or the file past the reader's limit, a main file missing or
// not to be read) and what is wrong with it. A value read from such a file would be missing or
// cut, and a message about it would blame a key that is there.
void IniFileCheck();

// One entry of a numbered list: key and value ("" for an entry present but empty).
struct IniListEntry {
    QString key;
    QString value;
};
// The entries of the numbered list prefix1 to prefix<last>. Only a key the ini file lacks ends the
// list: an entry present but empty stays in it, for the caller to refuse or pass over, so that no
// entry after it is lost unseen.
std::vector<IniListEntry> IniList(const QString& section, const QString& prefix, int last);

// What the user is told of a key the ini file lacks (an empty value), of a key present with an
// empty value, or of a value at fault; the fault ends the sentence, as "が正しくありません。". The
// file named is the one the value comes from.
QString IniFaultText(const QString& section, const QString& key, const QString& value, const QString& fault);
// IniFaultText of a value that means nothing where it stands.
QString IniBadValueText(const QString& section, const QString& key, const QString& value);

// A value read at start-up that documents may take in: raises an application error naming the
// file, the section, the key and the value when a document, saved in Shift_JIS, could not hold
// it. Start-up ends on it; no document is open yet.
void IniDocumentCheck(const QString& section, const QString& key, const QString& value);

// A numbered list offered while the program runs: the values of the keys prefix1 to prefix100, up
// to the first missing one, trimmed. An empty value, or one a document could not hold, is left
// out, and the user is told of it, naming the file, the section and the key, when the running
// command ends; the other entries stay on offer.
QStringList IniDocumentList(const QString& section, const QString& prefix);

} // namespace vellumora
