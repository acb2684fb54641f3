#include "app/core/IniFile.h"

#include "app/core/ApplicationGlobals.h"
#include "app/core/Processing.h"
#include "platform/codepage/CodePage.h"
#include "platform/vbrt/Error.h"
#include "platform/vbrt/Value.h"

#include <QDir>

namespace vellumora {

namespace {

// The ini file is UTF-8 and may give what a document, saved in Shift_JIS, cannot hold; taken in,
// such a value would fail every save and every undo step of the document that took it.
QString UnencodableText(const QString& section, const QString& key, const QString& value)
{
    if (platform::codepage::CanEncode(value))
        return {};
    return IniFaultText(section, key, value, QStringLiteral("に Shift_JIS で表せない文字があります。"));
}

// The ini file a key's value comes from: the include file where it stands there, else the ini
// file beside the program (also for a key that no file has).
QString IniValueFile(const QString& section, const QString& key)
{
    const QString origin = CommonServices ? CommonServices->GetInitFileOrigin(section, key) : QString();
    return origin.isEmpty() ? IniFilePath() : origin;
}

} // namespace

QString IniFilePath()
{
    if (!CommonServices)
        return {};
    return QDir(CommonServices->GetAppPath()).filePath(CommonServices->GetAppExeName() + QStringLiteral(".ini"));
}

QString IniValue(const QString& section, const QString& key)
{
    return CommonServices ? CommonServices->GetInitFile(section, key) : QString();
}

QString IniFaultText(const QString& section, const QString& key, const QString& value, const QString& fault)
{
    const QString file = IniValueFile(section, key);
    if (value.isEmpty())
        return QStringLiteral("設定ファイル %1 の [%2] に %3 がありません。").arg(file, section, key);
    return QStringLiteral("設定ファイル %1 の [%2] %3 の値 \"%4\" %5").arg(file, section, key, value, fault);
}

QString IniBadValueText(const QString& section, const QString& key, const QString& value)
{
    return IniFaultText(section, key, value, QStringLiteral("が正しくありません。"));
}

void IniDocumentCheck(const QString& section, const QString& key, const QString& value)
{
    const QString fault = UnencodableText(section, key, value);
    if (!fault.isEmpty())
        platform::vbrt::Raise(QStringLiteral("IniDocumentCheck"), fault);
}

QStringList IniDocumentList(const QString& section, const QString& prefix)
{
    QStringList values;
    for (int i = 1; i <= 100; ++i) {
        const QString key = prefix + QString::number(i);
        const QString value = IniValue(section, key);
        if (value.isEmpty())
            break;
        const QString fault = UnencodableText(section, key, value);
        if (fault.isEmpty())
            values << platform::vbrt::Trim(value);
        else
            DeferredErrorAdd(fault);
    }
    return values;
}

} // namespace vellumora
