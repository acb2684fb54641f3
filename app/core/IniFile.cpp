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

// The file of the include chain a key stands in, with a value or an empty one; "" when none has it.
QString IniValueOrigin(const QString& section, const QString& key)
{
    return CommonServices ? CommonServices->GetInitFileOrigin(section, key) : QString();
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

void IniFileCheck()
{
    if (!CommonServices)
        return;
    const QString fault = CommonServices->GetInitFileFault();
    if (!fault.isEmpty())
        platform::vbrt::Raise(QStringLiteral("IniFileCheck"), fault);
}

std::vector<IniListEntry> IniList(const QString& section, const QString& prefix, int last)
{
    std::vector<IniListEntry> entries;
    for (int i = 1; i <= last; ++i) {
        const QString key = prefix + QString::number(i);
        const QString value = IniValue(section, key);
        if (value.isEmpty() && IniValueOrigin(section, key).isEmpty())
            break;
        entries.push_back({key, value});
    }
    return entries;
}

QString IniFaultText(const QString& section, const QString& key, const QString& value, const QString& fault)
{
    // A key that no file has is named in the ini file beside the program.
    const QString origin = IniValueOrigin(section, key);
    const QString file = origin.isEmpty() ? IniFilePath() : origin;
    if (value.isEmpty() && origin.isEmpty())
        return QStringLiteral("設定ファイル %1 の [%2] に %3 がありません。").arg(file, section, key);
    if (value.isEmpty())
        return QStringLiteral("設定ファイル %1 の [%2] %3 の値が空です。").arg(file, section, key);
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
    for (const IniListEntry& entry : IniList(section, prefix, 100)) {
        const QString fault = entry.value.isEmpty() ? IniBadValueText(section, entry.key, entry.value)
                                                    : UnencodableText(section, entry.key, entry.value);
        if (fault.isEmpty())
            values << platform::vbrt::Trim(entry.value);
        else
            DeferredErrorAdd(fault);
    }
    return values;
}

} // namespace vellumora
