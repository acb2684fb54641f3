#pragma once

// The program's line rule, one for its files and its texts: where a line ends, and the forms a
// text takes from it when it is to stand on one line or in one cell. The tagged-text reader and
// writer split by it; a name the program shows in a caption or a status panel is made one line by
// it.

#include <QString>
#include <QStringList>

namespace vellumora {

// A line ends at CR LF, at CR alone or at LF alone, wherever it stands: the program writes CR
// LF, and a line added by a tool that writes LF (or by one that writes CR) must neither swallow
// the next line, often a tag line, nor leave it to be dropped by the next save. The one rule for
// the bytes of a file (CR and LF are never part of a Shift_JIS character), for its decoded text,
// and for the texts the writer splits into lines.
//
// The line that begins at `start` ends before `end`, and the result is where the next line
// begins; -1 when no line end follows, so the line runs to the end of what is there (and may not
// be whole yet).
template <typename Text>
qsizetype LineBreakFind(const Text& text, qsizetype start, qsizetype& end)
{
    const qsizetype size = text.size();
    for (end = start; end < size; ++end) {
        if (text.at(end) == '\r' || text.at(end) == '\n')
            break;
    }
    if (end == size)
        return -1;
    qsizetype next = end + 1;
    if (text.at(end) == '\r' && next < size && text.at(next) == '\n')
        ++next;
    return next;
}

// The lines of a text; a line break at its very end starts no further line.
QStringList SplitLines(const QString& text);

// The text with each line break replaced by separator (a break at the end too).
QString LineBreaksReplace(const QString& text, const QString& separator);
// The value of a one-line field: each line break one blank, and each TAB, which no one-line value
// of a document keeps (the reader makes it a blank, the settings text a line break), one blank.
// Also the form in which a text that may hold lines (a canvas name a document gave on two) is
// shown where one line stands: a caption, a status panel, a list row.
QString OneLineText(const QString& text);

} // namespace vellumora
