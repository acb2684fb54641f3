/*
 * Turns a document's settings into a CRLF-separated key:value text and reads them back.
 * SettingItems binds each key, in a fixed order, to a field of a DocumentSettings copy taken from
 * the globals and RS. Write mode formats every field. Read mode takes each key from the text, or
 * from the ini file's Default section when the text lacks it, and stores the copy into the globals
 * and applies the report settings only after every key has been read. DocumentSettingKeys lists
 * the same keys.
 */
#include "app/diagram/PadUtilities.h"

#include "app/core/ApplicationGlobals.h"
#include "app/core/IniFile.h"
#include "app/core/PrintRecords.h"
#include "app/core/Utilities.h"
#include "app/diagram/FileInterface.h"
#include "app/diagram/FontAndColor.h"
#include "app/diagram/ReportSetting.h"
#include "platform/vbrt/Error.h"
#include "platform/vbrt/Value.h"

#include <variant>
#include <vector>

namespace vellumora {

namespace {

namespace vbrt = platform::vbrt;

// The separator of the settings text's lines; inside one value, a TAB stands for a line break.
const QString kCrLf = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");
// The ini section that supplies every key the text lacks.
const QString kDefaultSection = QStringLiteral("Default");

// Every setting a document carries, read and written together so that a text with one bad value
// can be refused as a whole.
struct DocumentSettings {
    QString CanvasColorName;
    bool NoteNotShow = false;
    bool NoteNotFrame = false;
    bool FrameSameText = false;
    QString FrameColor;
    bool ReplaceJump = false;
    // A copy of RS; its fields that no key binds keep the values RS had.
    ReportSettingRecord rs;

    // Read mode starts from this snapshot and writes the result back only through Store, once
    // every key has been read.
    static DocumentSettings Current()
    {
        const ApplicationGlobalsRecord& g = ApplicationGlobals;
        return {g.CanvasColorName, g.NoteNotShow, g.NoteNotFrame, g.FrameSameText, g.FrameColor, g.ReplaceJump, RS};
    }

    void Store() const
    {
        ApplicationGlobalsRecord& g = ApplicationGlobals;
        g.CanvasColorName = CanvasColorName;
        g.NoteNotShow = NoteNotShow;
        g.NoteNotFrame = NoteNotFrame;
        g.FrameSameText = FrameSameText;
        g.FrameColor = FrameColor;
        g.ReplaceJump = ReplaceJump;
        RS = rs;
    }
};

using Target = std::variant<QString*, bool*, std::int32_t*>;

// One key with the field it reads and writes.
struct SettingItem {
    QString key;
    Target target;
    bool centimetreDefault; // the ini gives this length in centimetres
    IniValueKind kind = IniValueKind::Text; // what the ini default must be
};

// The keys in their fixed order, each bound to its field of s.
std::vector<SettingItem> SettingItems(DocumentSettings& s)
{
    static const char* const sides[] = {"Left", "Right", "Top", "Bottom"};
    static const char* const bands[] = {"Header", "Footer"};
    static const char* const positions[] = {"Left", "Center", "Right"};
    const QString printer = QStringLiteral("Printer");
    ReportSettingRecord& rs = s.rs;

    // The list holds 75 items: these 7, 4 margins, a frame, 4 spaces, 26 per band and 7 more.
    // Example keys built below are PrinterLeftMargin, PrinterHeaderCenterFontName and
    // PrinterText3.
    std::vector<SettingItem> items{
        {QStringLiteral("CanvasColor"), &s.CanvasColorName, false, IniValueKind::Color},
        {QStringLiteral("NoteNotShow"), &s.NoteNotShow, false},
        {QStringLiteral("NoteNotFrame"), &s.NoteNotFrame, false},
        {QStringLiteral("FrameSameText"), &s.FrameSameText, false},
        {QStringLiteral("FrameColor"), &s.FrameColor, false, IniValueKind::Color},
        {QStringLiteral("ReplaceJump"), &s.ReplaceJump, false},
        {printer + QStringLiteral("PaperStyle"), &rs.paperStyle, false},
    };
    for (int side = 0; side < 4; ++side)
        items.push_back({printer + QLatin1String(sides[side]) + QStringLiteral("Margin"), &rs.margin[side], true});
    // frameShow[0] is the page frame; the header and footer take 1 and 2.
    items.push_back({printer + QStringLiteral("Frame"), &rs.frameShow[0], false});
    for (int side = 0; side < 4; ++side)
        items.push_back({printer + QLatin1String(sides[side]) + QStringLiteral("Space"), &rs.space[side], true});
    for (int band = 0; band < 2; ++band) {
        const QString head = printer + QLatin1String(bands[band]);
        items.push_back({head + QStringLiteral("Frame"), &rs.frameShow[band + 1], false});
        items.push_back({head + QStringLiteral("Height"), band == 0 ? &rs.headerHeight : &rs.footerHeight, false});
        for (int position = 0; position < 3; ++position) {
            // Slots 0 to 2 are the header's left, centre and right, and 3 to 5 the footer's, so
            // the footer's right is slot 5.
            const int slot = 3 * band + position;
            const QString slotKey = head + QLatin1String(positions[position]);
            items.push_back({slotKey + QStringLiteral("Explain"), &rs.explain[slot], false});
            items.push_back({slotKey + QStringLiteral("FontName"), &rs.fontName[slot], false, IniValueKind::FontName});
            items.push_back({slotKey + QStringLiteral("FontSize"), &rs.fontSize[slot], false, IniValueKind::FontSize});
            items.push_back({slotKey + QStringLiteral("FontBold"), &rs.fontBold[slot], false});
            items.push_back({slotKey + QStringLiteral("FontItalic"), &rs.fontItalic[slot], false});
            items.push_back({slotKey + QStringLiteral("FontStrikethru"), &rs.fontStrikethru[slot], false});
            items.push_back({slotKey + QStringLiteral("FontUnderLine"), &rs.fontUnderLine[slot], false});
            items.push_back({slotKey + QStringLiteral("Color"), &rs.color[slot], false, IniValueKind::Color});
        }
    }
    for (int n = 0; n < 5; ++n)
        items.push_back({printer + QStringLiteral("Text") + QString::number(n + 1), &rs.extraText[n], false});
    items.push_back({printer + QStringLiteral("UpdateDateFormat"), &rs.updateDateFormat, false});
    items.push_back({printer + QStringLiteral("NowDateFormat"), &rs.nowDateFormat, false});
    // The items point into s, so they are usable only while s lives.
    return items;
}

// Example: the text a, TAB, b, CRLF, c is written as a b, TAB, c.
QString ValueText(const Target& target)
{
    // A value is one line of the settings text: its line breaks, every kind of them, go as TABs, and
    // a TAB of its own, which would come back as a line break, as a blank.
    if (auto* text = std::get_if<QString*>(&target))
        return LineBreaksReplace(QString(**text).replace(kTab, QStringLiteral(" ")), kTab);
    if (auto* flag = std::get_if<bool*>(&target))
        return **flag ? QStringLiteral("True") : QStringLiteral("False");
    return QString::number(*std::get<std::int32_t*>(target));
}

void SettingItemAppend(QString& text, const QString& key, const QString& value)
{
    // Items are joined by CRLF with none after the last; blanks are taken out of the key so that
    // it matches again through KeyForm.
    if (!text.isEmpty())
        text += kCrLf;
    text += QString(key).remove(QLatin1Char(' ')) + QLatin1Char(':') + value;
}

// Keys are compared without their blanks (inside ones too) and without regard to letter case.
QString KeyForm(const QString& key)
{
    return QString(key).remove(QLatin1Char(' ')).toLower();
}

// The value of the first line whose key matches, and that line's index; "" and -1 when none does.
QString ValueOf(const QStringList& lines, const QString& key, qsizetype& index)
{
    const QString wanted = KeyForm(key);
    for (index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
        if (line.isEmpty())
            continue;
        // The first colon splits the key from the value, so a value may hold colons of its own.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString lineKey = colon < 0 ? line : line.left(colon);
        if (KeyForm(lineKey) == wanted)
            return colon < 0 ? QString() : line.mid(colon + 1);
    }
    index = -1;
    return {};
}

// Keeps the error number of the conversion that failed; the message names the key and the value as
// written.
[[noreturn]] void RaiseBadValue(const SettingItem& item, const QString& value, std::int32_t number)
{
    throw vbrt::Error(number, QStringLiteral("DocumentSettingsText"),
                      QStringLiteral("文書の設定 %1 の値 \"%2\" が正しくありません。").arg(item.key, value));
}

// A truth word or a number may stand between blanks and TABs: editors put a TAB after the colon
// where the program writes nothing. Text values keep theirs, as line breaks.
bool BooleanOf(const SettingItem& item, const QString& value)
{
    // Example: a value of blank, TRUE, TAB reads as true, 2 as true and 0 as false, while yes
    // raises.
    const QString word = vbrt::TrimBlanksAndTabs(value).toLower();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    if (vbrt::IsNumeric(word))
        return vbrt::CDbl(word) != 0;
    RaiseBadValue(item, value, vbrt::ErrorNumber::TypeMismatch);
}

std::int32_t LongOf(const SettingItem& item, const QString& value)
{
    // Example: a value of blank, 1440, TAB reads as 1440; a number that CLng cannot take raises
    // with CLng's error number.
    const QString number = vbrt::TrimBlanksAndTabs(value);
    if (!vbrt::IsNumeric(number))
        RaiseBadValue(item, value, vbrt::ErrorNumber::TypeMismatch);
    try {
        return vbrt::CLng(vbrt::CDbl(number));
    } catch (const vbrt::Error& e) {
        RaiseBadValue(item, value, e.number());
    }
}

// A default the ini file lacks or gets wrong is the ini file's fault, not the document's: the
// message names the file and the key.
[[noreturn]] void RaiseBadDefault(const SettingItem& item, const QString& value, std::int32_t number)
{
    throw vbrt::Error(number, QStringLiteral("DocumentSettingsText"),
                      IniBadValueText(kDefaultSection, item.key, value));
}

// Text values turn each TAB back into CRLF, undoing ValueText. An empty value gives false or 0;
// only the ini path can pass one here, since an empty text value falls through to the ini.
void SettingItemValueSet(const SettingItem& item, const QString& value)
{
    if (auto* text = std::get_if<QString*>(&item.target))
        **text = QString(value).replace(kTab, kCrLf);
    else if (auto* flag = std::get_if<bool*>(&item.target))
        **flag = value.isEmpty() ? false : BooleanOf(item, value);
    else
        *std::get<std::int32_t*>(item.target) = value.isEmpty() ? 0 : LongOf(item, value);
}

void SettingItemRead(const QStringList& lines, const SettingItem& item, qsizetype* refusedLine)
{
    qsizetype index = -1;
    const QString value = ValueOf(lines, item.key, index);
    // A value in the text wins over the ini. Only a refused text value reports its line through
    // refusedLine; an ini default never does.
    if (!value.isEmpty()) {
        try {
            SettingItemValueSet(item, value);
        } catch (const vbrt::Error&) {
            if (refusedLine)
                *refusedLine = index;
            throw;
        }
        return;
    }
    const QString fromIni = IniFontColorValue(kDefaultSection, item.key, item.kind);
    try {
        // Only the ini gives centimetres; documents carry twips.
        if (item.centimetreDefault && !vbrt::IsNumeric(fromIni))
            RaiseBadValue(item, fromIni, vbrt::ErrorNumber::TypeMismatch);
        // A centimetre default is converted to twips first, and that twip count is then read as
        // the number.
        SettingItemValueSet(item, item.centimetreDefault
                                      ? QString::number(CentimeterToTwip(static_cast<float>(vbrt::CDbl(fromIni))))
                                      : fromIni);
    } catch (const vbrt::Error& e) {
        // Without CommonServices the error goes on unchanged; with them it is raised again, naming
        // the ini file and the key.
        if (!CommonServices)
            throw;
        RaiseBadDefault(item, fromIni, e.number());
    }
}

} // namespace

// Write mode ignores text and returns the current settings, one item per line in SettingItems
// order. Read mode splits text at CRLF only and reads every key. It stores and applies the
// settings only when no key raised, so a refused text leaves the globals and RS as they were, and
// it returns text unchanged.
QString DocumentSettingsText(bool writeMode, const QString& text, qsizetype* refusedLine)
{
    DocumentSettings settings = DocumentSettings::Current();
    const std::vector<SettingItem> items = SettingItems(settings);
    if (writeMode) {
        QString out;
        for (const SettingItem& item : items)
            SettingItemAppend(out, item.key, ValueText(item.target));
        return out;
    }
    const QStringList lines = text.split(kCrLf);
    for (const SettingItem& item : items)
        SettingItemRead(lines, item, refusedLine);
    settings.Store();
    ReportSettingApply();
    return text;
}

const QStringList& DocumentSettingKeys()
{
    // Built once from a scratch DocumentSettings whose fields only lend their addresses; the keys
    // come in SettingItems order.
    static const QStringList keys = [] {
        DocumentSettings scratch;
        QStringList out;
        for (const SettingItem& item : SettingItems(scratch))
            out << item.key;
        return out;
    }();
    return keys;
}

} // namespace vellumora
