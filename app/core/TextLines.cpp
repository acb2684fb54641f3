/*
 * Builds line lists and one-line forms on LineBreakFind's rule.
 */
#include "app/core/TextLines.h"

namespace vellumora {

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    // The loop ends once start reaches the size, so a final break adds no empty line: "a\r\nb\n"
    // gives a, b, and empty text gives no lines.
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = 0;
        const qsizetype next = LineBreakFind(text, start, end);
        lines << text.mid(start, end - start);
        if (next < 0)
            break;
        start = next;
    }
    return lines;
}

QString LineBreaksReplace(const QString& text, const QString& separator)
{
    QString replaced = SplitLines(text).join(separator);
    // The lines leave out a break at the very end.
    if (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        replaced += separator;
    return replaced;
}

QString OneLineText(const QString& text)
{
    // Tabs go after the breaks: "a\tb\n" becomes "a b ".
    return LineBreaksReplace(text, QStringLiteral(" ")).replace(QLatin1Char('\t'), QLatin1Char(' '));
}

} // namespace vellumora
