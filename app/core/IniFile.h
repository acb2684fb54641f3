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

// The numbered lists of the ini file: the keys prefix1 to prefix<last> of the section.
struct IniListName {
    const char* section;
    const char* prefix;
    int last;
};
inline constexpr IniListName IniColors{"FontAndColor", "Color", 100};
inline constexpr IniListName IniFontNames{"FontAndColor", "FontName", 100};
inline constexpr IniListName IniFontSizes{"FontAndColor", "FontSize", 100};
inline constexpr IniListName IniPaperStyles{"ReportSize", "PaperStyle", 100};
inline constexpr IniListName IniDateTimeFormats{"DateTime", "DateTimeFormat", 100};
inline constexpr IniListName IniHelpEntries{"Help", "Help", 99};
inline constexpr IniListName IniSubKeys{"Initialize", "SubKey", 99};
inline constexpr IniListName IniListsOfTheProgram[] = {IniColors,          IniFontNames,   IniFontSizes, IniPaperStyles,
                                                       IniDateTimeFormats, IniHelpEntries, IniSubKeys};

// Start-up: raises an application error naming the ini file, or the include file, that cannot be
// read (a NUL byte or a line neither UTF-8 nor Shift_JIS, with its line; the file past the
// reader's limit; a main file missing or not to be read) and what is wrong with it; then, naming
// the file, the section and both keys, a numbered list with a value after its end, which would
// never be read: a document naming it would be refused, or the user would miss it unseen.
void IniFileCheck();

// One entry of a numbered list: key and value as the ini file gives it.
struct IniListEntry {
    QString key;
    QString value;
};
// The entries of a numbered list, from number 1 up to the first empty value, or missing key, which
// ends it (blanks or a TAB alone are empty too): an empty entry at a list's end stands for nothing.
std::vector<IniListEntry> IniList(const IniListName& list);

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

// A numbered list offered while the program runs: the values of its entries, trimmed. One a
// document could not hold is left out, and the user is told of it, naming the file, the section
// and the key, when the running command ends; the other entries stay on offer. (Start-up refuses
// such a value: only a file changed since meets this.)
QStringList IniDocumentList(const IniListName& list);

} // namespace vellumora
