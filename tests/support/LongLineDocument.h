#pragma once

// A document of one routine "長い行" whose one box holds text lines of a given number of bytes:
// the input that shows whether painting and printing cost what can be seen or what a text holds.

#include "platform/codepage/CodePage.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// Writes the document to path, its box's text `lines` lines each exactly bytes long in Shift_JIS
// (words repeated: by default ASCII words and blanks; a character of two bytes fills an even
// count); returns whether it was written whole.
inline bool LongLineDocumentWrite(const QString& path, qsizetype bytes, qsizetype lines = 1,
                                  const QString& words = QStringLiteral("ABCDEFGHIJ abcdefghij 0123456789 "))
{
    std::vector<qsizetype> widths;
    for (const QChar c : words)
        widths.push_back(platform::codepage::ByteWidth(QString(c)));
    QString line;
    line.reserve(bytes);
    qsizetype filled = 0;
    for (qsizetype k = 0; filled + widths[k] <= bytes; k = (k + 1) % words.size()) {
        line += words.at(k);
        filled += widths[k];
    }
    QStringList text;
    for (qsizetype n = 0; n < lines; ++n)
        text << line;
    const QStringList document = {QStringLiteral("&&document"), QStringLiteral("&&routine"),
                                  QStringLiteral("&&name"),     QStringLiteral("長い行"),
                                  QStringLiteral("&&block"),    QStringLiteral("&&text"),
                                  text.join(QStringLiteral("\r\n")), QStringLiteral("&&end-routine"),
                                  QStringLiteral("&&end-document")};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytesOut = platform::codepage::ToShiftJis(document.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return file.write(bytesOut) == bytesOut.size();
}

} // namespace testsupport
