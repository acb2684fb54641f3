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

QString ListKey(const IniListName& list, int number) { return QString::fromLatin1(list.prefix) + QString::number(number); }

bool EmptyEntry(const QString& value) { return platform::vbrt::TrimBlanksAndTabs(value).isEmpty(); }

// The list's end, where a value follows it: the end's key and the first key past it with a value.
QString ListGapText(const IniListName& list)
{
    const QString section = QString::fromLatin1(list.section);
    const int end = static_cast<int>(IniList(list).size()) + 1;
    const QString gap = ListKey(list, end);
    for (int n = end + 1; n <= list.last; ++n) {
        const QString unread = ListKey(list, n);
        if (EmptyEntry(IniValue(section, unread)))
            continue;
        // The file named is the one to mend: where the empty value stands, else where the
        // numbers jump.
        if (const QString origin = IniValueOrigin(section, gap); !origin.isEmpty())
            return QStringLiteral("設定ファイル %1 の [%2] %3 の値が空のため、%4 から後は読みません。")
                .arg(origin, section, gap, unread);
        return QStringLiteral("設定ファイル %1 の [%2] に %3 がないため、%4 から後は読みません。")
            .arg(IniValueOrigin(section, unread), section, gap, unread);
    }
    return {};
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
    for (const IniListName& list : IniListsOfTheProgram)
        if (const QString gap = ListGapText(list); !gap.isEmpty())
            platform::vbrt::Raise(QStringLiteral("IniFileCheck"), gap);
}

std::vector<IniListEntry> IniList(const IniListName& list)
{
    const QString section = QString::fromLatin1(list.section);
    std::vector<IniListEntry> entries;
    for (int i = 1; i <= list.last; ++i) {
        const QString key = ListKey(list, i);
        const QString value = IniValue(section, key);
        if (EmptyEntry(value))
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

QStringList IniDocumentList(const IniListName& list)
{
    const QString section = QString::fromLatin1(list.section);
    QStringList values;
    for (const IniListEntry& entry : IniList(list)) {
        if (const QString fault = UnencodableText(section, entry.key, entry.value); fault.isEmpty())
            values << platform::vbrt::Trim(entry.value);
        else
            DeferredErrorAdd(fault);
    }
    return values;
}

} // namespace vellumora
