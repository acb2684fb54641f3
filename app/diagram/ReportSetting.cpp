#include "app/diagram/ReportSetting.h"

#include "app/core/ApplicationGlobals.h"
#include "app/core/IniFile.h"
#include "app/core/PrintRecords.h"
#include "app/core/RecordAccess.h"
#include "platform/printer/Printer.h"
#include "platform/vbrt/Error.h"
#include "platform/vbrt/Value.h"

#include <optional>


namespace vellumora {

namespace {

// Lengths are 32-bit; a result outside that range raises 6 (overflow) instead of wrapping.
std::int32_t Checked(std::int64_t value) { return Twips(value, "ReportAreaCalc"); }

bool PaperKnown(std::int16_t paperSize) { return !platform::printer::PaperSizeTwips(paperSize).isEmpty(); }

bool OrientationKnown(std::int16_t orientation)
{
    return orientation == platform::printer::Orientation::Portrait ||
           orientation == platform::printer::Orientation::Landscape;
}

// A code part of a [ReportSize] entry: a number in the 16-bit range, else nothing.
std::optional<std::int16_t> CodePart(const QString& part)
{
    if (!platform::vbrt::IsNumeric(part))
        return std::nullopt;
    const double value = platform::vbrt::CDbl(part);
    if (!(value > -32768.5 && value < 32767.5))
        return std::nullopt;
    return platform::vbrt::CInt(value);
}

// An entry of [ReportSize]: name, paper-size code and orientation code, separated by ":", blanks
// around each part ignored. A name alone, or a name and a size, leaves the rest as it was.
struct PaperStyleEntry {
    QString name;
    std::optional<std::int16_t> paperSize;    // none: the entry gives none
    std::optional<std::int16_t> orientation;  // none: the entry gives none
    QString fault;                            // what is wrong with the entry, to end a sentence; "" when nothing
};

PaperStyleEntry PaperStyleRead(const QString& value)
{
    QStringList parts = value.split(QLatin1Char(':'));
    for (QString& part : parts)
        part = platform::vbrt::Trim(part);
    PaperStyleEntry entry{parts.at(0), std::nullopt, std::nullopt, QString()};
    if (parts.size() > 1) {
        entry.paperSize = CodePart(parts.at(1));
        if (!entry.paperSize || !PaperKnown(*entry.paperSize))
            entry.fault = QStringLiteral("の用紙ｻｲｽﾞが正しくありません。");
    }
    if (parts.size() > 2 && entry.fault.isEmpty()) {
        entry.orientation = CodePart(parts.at(2));
        if (!entry.orientation || !OrientationKnown(*entry.orientation))
            entry.fault = QStringLiteral("の用紙方向が正しくありません。");
    }
    return entry;
}

} // namespace

void ReportDescriptionAdd(const QString& description, std::int16_t category1, std::int16_t category2, bool perPage)
{
    RS.descriptionList.push_back({description, category1, category2, perPage});
}

void ReportAreaCalc()
{
    if (RS.paperSize < 1 || RS.orientation < 1)
        return;
    if (!PaperKnown(RS.paperSize) || !OrientationKnown(RS.orientation))
        return;
    platform::printer::Printer& printer = platform::printer::SystemPrinter();
    printer.SetPaperSize(RS.paperSize);
    printer.SetOrientation(RS.orientation);
    RS.pageWidth = printer.Width();
    RS.printWidth = Checked(std::int64_t(RS.pageWidth) - (std::int64_t(RS.margin[0]) + RS.margin[1]));
    RS.reportWidth = Checked(std::int64_t(RS.printWidth) - (std::int64_t(RS.space[0]) + RS.space[1]));
    RS.pageHeight = printer.Height();
    RS.printHeight = Checked(std::int64_t(RS.pageHeight) - (std::int64_t(RS.margin[2]) + RS.margin[3] + 10));
    RS.reportHeight = Checked(std::int64_t(RS.printHeight) -
                              (std::int64_t(RS.headerHeight) + RS.footerHeight + RS.space[2] + RS.space[3]));
    printer.EndDoc();
}

void ReportIniCheck()
{
    const QString paper = QString::fromLatin1(IniPaperStyles.section);
    for (const IniListEntry& entry : IniList(IniPaperStyles)) {
        IniDocumentCheck(paper, entry.key, entry.value);
        if (const QString fault = PaperStyleRead(entry.value).fault; !fault.isEmpty())
            platform::vbrt::Raise(QStringLiteral("ReportIniCheck"), IniFaultText(paper, entry.key, entry.value, fault));
    }
    const QString dateTime = QString::fromLatin1(IniDateTimeFormats.section);
    for (const IniListEntry& entry : IniList(IniDateTimeFormats))
        IniDocumentCheck(dateTime, entry.key, entry.value);
}

void ReportSettingApply()
{
    for (const IniListEntry& entry : IniList(IniPaperStyles)) {
        const PaperStyleEntry style = PaperStyleRead(entry.value);
        if (style.name != RS.paperStyle)
            continue;
        // Start-up refused every entry at fault, once: one the file gained since keeps the paper
        // as it was, as an unlisted style does, and is not told again at each document read.
        if (style.fault.isEmpty()) {
            RS.paperSize = style.paperSize.value_or(RS.paperSize);
            RS.orientation = style.orientation.value_or(RS.orientation);
        }
        break;
    }

    RS.descriptionList.clear();
    ReportDescriptionAdd(QStringLiteral("ｷｬﾝﾊﾞｽ名"), 1, 1, true);
    ReportDescriptionAdd(QStringLiteral("ｷｬﾝﾊﾞｽ名+No"), 1, 2, true);
    ReportDescriptionAdd(QStringLiteral("ﾌｧｲﾙ名"), 1, 3, false);
    ReportDescriptionAdd(QStringLiteral("ﾌｧｲﾙ名(ﾊﾟｽ付)"), 1, 4, false);
    ReportDescriptionAdd(QStringLiteral("更新日付"), 2, 1, false);
    ReportDescriptionAdd(QStringLiteral("現在日付"), 2, 2, false);
    ReportDescriptionAdd(QStringLiteral("ﾃｷｽﾄ1"), 3, 1, false);
    ReportDescriptionAdd(QStringLiteral("ﾃｷｽﾄ2"), 3, 2, false);
    ReportDescriptionAdd(QStringLiteral("ﾃｷｽﾄ3"), 3, 3, false);
    ReportDescriptionAdd(QStringLiteral("ﾃｷｽﾄ4"), 3, 4, false);
    ReportDescriptionAdd(QStringLiteral("ﾃｷｽﾄ5"), 3, 5, false);
    ReportDescriptionAdd(QStringLiteral("ﾍﾟｰｼﾞ番号"), 4, 1, true);
    ReportDescriptionAdd(QStringLiteral("ﾍﾟｰｼﾞ番号/総ﾍﾟｰｼﾞ数"), 4, 2, true);

    ReportAreaCalc();
}

} // namespace vellumora
