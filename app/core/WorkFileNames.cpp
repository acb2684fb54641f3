/*
 * Turns the name shapes of the header into regular expressions, paired with the program name, by
 * which a start tells a killed copy's leftovers.
 */
#include "app/core/WorkFileNames.h"

#include "platform/report/Report.h"

namespace vellumora {

platform::system::WorkFileShapes WorkFileShapesOf(const QString& program)
{
    // Escapes fixed names so that their dots match only dots.
    const auto literal = [](const QString& text) { return QRegularExpression::escape(text); };
    const QString part = QStringLiteral("[A-Za-z0-9_~%-]+");
    const QString padWork = QString(PadWorkPart) + WorkFileEnd;
    const QString printSpool = QString(PrintSpoolPart) + QLatin1Char('.') + PrintSpoolSubPart + WorkFileEnd;
    // ZipWriteNameEnd goes in unescaped, since it is already a pattern.
    return {
        program,
        QRegularExpression(QStringLiteral("(?:%1\\.)*%1%2|%3(?:%4)?")
                               .arg(part, literal(WorkFileEnd), literal(padWork + PadWorkArchiveEnd), ZipWriteNameEnd)),
        QRegularExpression(literal(padWork + PadWorkFolderEnd) + QLatin1Char('|') + literal(printSpool)),
        QRegularExpression(literal(PadMemberName) + QLatin1Char('|') + PrintSpoolFileShape + QLatin1Char('|') +
                           literal(platform::report::PrintSpoolFileName)),
    };
}

} // namespace vellumora
