#pragma once

// A document of one routine "長い行" whose one box holds text lines of a given number of bytes:
// the input that shows whether painting and printing cost what can be seen or what a text holds.

#include "platform/codepage/CodePage.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace testsupport {

// Writes the document to path, its box's text `lines` lines each exactly bytes long (ASCII words
// and blanks); returns whether it was written whole.
inline bool LongLineDocumentWrite(const QString& path, qsizetype bytes, qsizetype lines = 1)
{
    const QString words = QStringLiteral("ABCDEFGHIJ abcdefghij 0123456789 ");
    QString line;
    line.reserve(bytes);
    while (line.size() < bytes)
        line += words;
    line.truncate(bytes);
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
