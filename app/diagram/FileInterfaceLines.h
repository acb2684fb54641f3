#pragma once

// The line rule of tagged text, one for the reader and the writer: where a line ends (the
// program's one rule for it), the form in which the reader takes a line, and the form in which the
// writer puts a line so that the reader takes it back as it was. Only the tagged-text files include
// this.

#include "app/core/TextLines.h"

#include <QString>
#include <QStringList>

namespace vellumora::padfile {

using vellumora::LineBreakFind;
using vellumora::SplitLines;

// Reading. A line is first tested for a comment as it stands; then its TABs become blanks
// (keepTabs: they stay) and the blanks at both ends go; a line that then begins with "&&" is a
// tag, an empty one is skipped, and any other has its head escape undone.
bool IsComment(const QString& raw);
QString Normalize(const QString& line, bool keepTabs);
QString Unescape(const QString& line);

// Writing. A line of a text as the writer puts it: its TABs as the blanks the reader would make of
// them (keepTabs: they stay), and a head that the reader would take for a comment, a tag or blanks
// to trim escaped. No written text line can start a comment or a tag.
QString ContentLineWrite(const QString& line, bool keepTabs);

// The settings text of the document header keeps its TABs: they stand for the line breaks of its
// values.
inline bool TabsKept(bool documentHeader, bool textSection)
{
    return documentHeader && textSection;
}

// The name on a tag line as the reader takes it from there: fields are cut at ":" and the name's
// blanks, and the TABs that became blanks, are removed. The writer writes it so; a line break,
// which would end the tag line, goes with them.
QString TagLineName(const QString& name);

} // namespace vellumora::padfile
