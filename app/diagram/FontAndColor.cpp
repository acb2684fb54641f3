/*
 * Reads and checks the ini file's colour table, font name and size lists and defaults; parses and
 * formats font and colour specs; and sends fonts and colours to canvas windows and the system
 * printer. A font spec is lines such as "fontsize:10.5" packed into a FontCode integer, and a
 * colour spec is a table name, a caption or an "r,g,b" triple packed into one integer. Font code 0
 * and colour -1 stand for the document's own font and colour, set by DocumentFontColorSet and
 * DefaultFontSetting and looked up only when a font or colour is applied. FontSelect and
 * ForeColorSet keep a state per canvas and the printer's CurrentFontColorState, and skip work
 * unless the value changed or DrawStateReset marked the state dirty. A printer font change
 * remeasures LO, whose limits decide how TextWidthGet and TextHeightGet split long text.
 */
#include "app/diagram/FontAndColor.h"

#include "app/core/CanvasSurface.h"
#include "app/core/ApplicationGlobals.h"
#include "app/core/EditState.h"
#include "app/core/IniFile.h"
#include "app/core/ProgramLink.h"
#include "app/core/RecordAccess.h"
#include "app/diagram/CanvasOrder.h"
#include "app/diagram/HistorySnapshots.h"
#include "app/diagram/PadDraw.h"
#include "app/core/Processing.h"
#include "app/core/Utilities.h"
#include "platform/printer/Printer.h"
#include "platform/vbrt/Error.h"
#include "platform/vbrt/Value.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vellumora {

namespace {

using platform::graphics::DrawingTarget;
namespace vbrt = platform::vbrt;

// The document-default marker: entry 0 of both font lists and the caption of colour entry 0;
// FontModifyChech turns it into code 0 and BoxColorModify uses it for a blank box colour.
const QString kStandard = QStringLiteral("標準");
// Separates the lines of a font spec and of measured text; TabToNewLine inserts it too.
const QString kCrLf = QStringLiteral("\r\n");
// Ini section of the colour table, the font lists and CanvasColorDefault; load errors name it.
const QString kSection = QStringLiteral("FontAndColor");

// The one text printed or measured in one piece never exceeds this many twips.
constexpr double kMeasureLimit = 245745.0;

// The bits of a FontCode.
constexpr std::int32_t kNameMask = 0xFFFF;
// Tenths take bits 16 to 25, so the style flags start at bit 26: bold alone is 1 * 1024 * 65536 =
// 2^26 in FontModifyChech's packing. Ten bits hold up to 1023 tenths, and accepted sizes stop at
// 250.
constexpr std::int32_t kTenthsMask = 0x3FF;
constexpr int kBoldBit = 26;
constexpr int kItalicBit = 27;
constexpr int kStrikethruBit = 28;
constexpr int kUnderlineBit = 29;

// Every malformed colour spec raises with this one source and message, whatever part was wrong.
[[noreturn]] void RaiseColor()
{
    vbrt::Raise(QStringLiteral("ColorModify"), QStringLiteral("ｶﾗｰｺｰﾄﾞ指定が不良です。"));
}

// Each font-spec error raises under this source with the message that belongs to the faulty key.
[[noreturn]] void RaiseFont(const QString& description)
{
    vbrt::Raise(QStringLiteral("FontModifyChech"), description);
}

// Full-width katakana (and their voiced forms) to half-width ones, built from the half-width block.
const QHash<char16_t, char16_t>& NarrowKana()
{
    // Built once. NFKC of each half-width character gives its full-width form, so the table maps
    // wide to narrow. The half-width voiced marks map from the combining marks U+3099 and U+309A,
    // which is why Narrow decomposes first.
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        for (char16_t h = 0xFF61; h <= 0xFF9F; ++h) {
            const QString wide = QString(QChar(h)).normalized(QString::NormalizationForm_KC);
            // Only one-character results become keys, so each key maps to exactly one half-width
            // character.
            if (wide.size() == 1)
                t.insert(wide[0].unicode(), h);
        }
        return t;
    }();
    return table;
}

// Full-width letters, digits, signs, the ideographic blank and katakana become their half-width
// forms, so that "ｆｏｎｔｂｏｌｄ：ｏｎ" reads as "fontbold:on".
QString Narrow(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The full-width ASCII block maps by a fixed offset: U+FF46 becomes 0xFF46 - 0xFF01 + 0x21
        // = 0x66, 'f'.
        if (u >= 0xFF01 && u <= 0xFF5E) {
            out += QChar(char16_t(u - 0xFF01 + 0x21));
        } else if (u == 0x3000) {
            out += QLatin1Char(' ');
        } else if ((u >= 0x3001 && u <= 0x30FF) && u != 0x3099 && u != 0x309A) {
            const QString parts = QString(c).normalized(QString::NormalizationForm_D);
            QString narrowed;
            for (const QChar p : parts) {
                const auto it = NarrowKana().constFind(p.unicode());
                if (it == NarrowKana().constEnd()) {
                    // If one part has no half-width form, the whole character is kept as it was.
                    // So hiragana, which have no half-width forms, are never turned into half a
                    // pair.
                    narrowed.clear();
                    break;
                }
                narrowed += QChar(*it);
            }
            out += narrowed.isEmpty() ? QString(c) : narrowed;
        } else {
            out += c;
        }
    }
    return out;
}

// Both spec text and list names are put in this form before comparing, so "ＦＯＮＴＳＩＺＥ：１０" and
// "fontsize:10" match.
QString FontKeyForm(const QString& text)
{
    return vbrt::Trim(Narrow(text)).toLower();
}

// The window that draws a canvas, or null for the printer side and canvases without one.
DrawingTarget* WindowOf(std::int16_t canvas)
{
    // Canvas 0 and any index past the end give null, so calls for canvas 0 reach only the printer.
    if (canvas < 1 || std::size_t(canvas) >= B.size())
        return nullptr;
    CanvasSurface* form = B[std::size_t(canvas)].form.data();
    return form ? static_cast<DrawingTarget*>(form) : nullptr;
}

FontColorState* CanvasFontState(std::int16_t canvas)
{
    if (canvas < 1 || std::size_t(canvas) >= B.size())
        return nullptr;
    return &B[std::size_t(canvas)].fontColor;
}

// -1 stands for the document's text colour. A document colour that is itself the default draws black.
std::int32_t Resolve(std::int32_t color)
{
    // Colour -1 is resolved when it is applied, not when it is stored. With a document colour of
    // "r0,g0,b255" it gives 16711680. A document colour that itself resolves below zero gives 0.
    if (color != -1)
        return color;
    const std::int32_t document = ColorModify(ApplicationGlobals.DocumentColorName);
    return document < 0 ? 0 : document;
}

// Clearing fontDirty lets FontSelect skip this state until the code changes or DrawStateReset runs
// again.
void Decode(FontColorState& state, FontCode code)
{
    state.fontCode = code;
    state.nameIndex = FontNameIndex(code);
    state.sizeTenths = FontSizeIndex(code);
    state.bold = FontBoldFlag(code);
    state.italic = FontItalicFlag(code);
    state.strikethru = FontStrikethruFlag(code);
    state.underline = FontUnderlineFlag(code);
    state.fontDirty = false;
}

// Name index 0 and size 0 are looked up in the document settings here. A later document change
// reaches a target only when its code changes or its state is dirty.
void ApplyFont(DrawingTarget& target, const FontColorState& state)
{
    target.SetFontName(FontNameText(state.nameIndex));
    target.SetFontSize(static_cast<float>(FontSizeValue(state.sizeTenths)));
    target.SetFontBold(state.bold);
    target.SetFontItalic(state.italic);
    target.SetFontStrikethru(state.strikethru);
    target.SetFontUnderline(state.underline);
}

// The font-dependent members of LO follow the printer's font.
void LayoutConstantsMeasure()
{
    // Provisional limits that stay in place if a measurement below raises. The one-character "A"
    // is measured in one piece under any limit of at least 1.
    LO.maxTextColumns = 10;
    LO.maxTextLines = 10;
    // A font that measures nothing would divide by zero below; one twip keeps the limits finite.
    const std::int32_t w = std::max<std::int32_t>(1, TextWidthGet(QStringLiteral("A"), 0));
    const std::int32_t h = std::max<std::int32_t>(1, TextHeightGet(QStringLiteral("A"), 0, true));
    LO.charWidth = w;
    LO.charHeight = h;
    // Every gap below scales with the printer's "A". With h = 240: routineLineGap is 72, innerTop
    // is 120, branchTop is 60 and branchBottom is 240.
    LO.routineLineGap = vbrt::CLng(0.3 * h);
    LO.innerLeft = w;
    LO.innerRight = w;
    LO.innerTop = vbrt::CLng(0.5 * h);
    LO.innerBottom = vbrt::CLng(0.5 * h);
    LO.declareBarGap = vbrt::CLng(0.5 * w);
    LO.ioSideGap = vbrt::CLng(0.5 * w);
    LO.externalSideGap = vbrt::CLng(0.3 * h);
    LO.branchNotchDepth = w;
    LO.branchGap = w;
    LO.branchTop = vbrt::CLng(0.5 * LO.innerTop);
    LO.branchBottom = 2 * LO.innerBottom;
    LO.loopBarGap = vbrt::CLng(0.5 * w);
    LO.labelRadiusMargin = vbrt::CLng(0.3 * h);
    LO.jumpGap = vbrt::CLng(0.3 * w);
    LO.freeStyleHorizontal = vbrt::CLng(0.7 * w);
    LO.freeStyleVertical = vbrt::CLng(0.7 * h);
    LO.jointHorizontal = vbrt::CLng(0.5 * w);
    LO.jointVertical = vbrt::CLng(0.5 * h);
    // With w = 120: 245745 / 240 * 0.9 = 921.5, so 921 columns. A piece of that many characters,
    // even at twice the width of "A", stays under nine tenths of the limit.
    LO.maxTextColumns = static_cast<std::int32_t>(vbrt::Int(kMeasureLimit / (2.0 * w) * 0.9));
    // With h = 240: 245745 / 240 * 0.9 = 921.5, so text is split past 921 lines.
    LO.maxTextLines = static_cast<std::int32_t>(vbrt::Int(kMeasureLimit / h * 0.9));
}

// Whether the target measuring for this canvas draws bold.
bool TargetBold(std::int16_t canvas)
{
    // For canvas 0 or an unknown canvas, the printer state decides bold.
    const FontColorState* state = CanvasFontState(canvas);
    return state ? state->bold : CurrentFontColorState.bold;
}

double MeasureWidth(const QString& text, std::int16_t canvas)
{
    // A canvas with a window measures in the window's font; anything else measures on the printer.
    if (DrawingTarget* window = WindowOf(canvas))
        return window->TextWidth(text);
    return platform::printer::SystemPrinter().TextWidth(text);
}

double MeasureHeight(const QString& text, std::int16_t canvas)
{
    if (DrawingTarget* window = WindowOf(canvas))
        return window->TextHeight(text);
    return platform::printer::SystemPrinter().TextHeight(text);
}

std::int16_t ColorComponent(const QString& field, const QString& key, const QString& entry)
{
    // A component outside 0 to 255 would make a different colour than the one named.
    const QString value = vbrt::Trim(field);
    if (vbrt::IsNumeric(value)) {
        // Rounding comes before the range test, so "255.4" passes as 255 and "255.6" becomes 256
        // and is refused. Any non-number raises as well, with the section, key and whole entry in
        // the message.
        const double number = vbrt::RoundHalfEven(vbrt::CDbl(value));
        if (number >= 0 && number <= 255)
            return static_cast<std::int16_t>(number);
    }
    vbrt::Raise(QStringLiteral("FontAndColorLoad"), IniBadValueText(kSection, key, entry));
}

// An entry of the colour list is name:caption:red:green:blue. An entry cut short is a fault, not the
// list's end: it would end the list silently and leave every colour after it unknown to documents.
// The caption is what documents hold of the colour, so an entry needs one.
ColorTableRecord ColorEntry(const QString& key, const QString& value)
{
    IniDocumentCheck(kSection, key, value);
    const QStringList fields = value.split(QLatin1Char(':'));
    // Exactly five fields with a non-blank caption. For example "navy:Navy:0:0:128" gives colour
    // 65536 * 128 = 8388608.
    if (fields.size() != 5 || vbrt::Trim(fields[1]).isEmpty())
        vbrt::Raise(QStringLiteral("FontAndColorLoad"), IniBadValueText(kSection, key, value));
    ColorTableRecord entry;
    entry.name = vbrt::Trim(fields[0]);
    entry.caption = vbrt::Trim(fields[1]);
    entry.red = ColorComponent(fields[2], key, value);
    entry.green = ColorComponent(fields[3], key, value);
    entry.blue = ColorComponent(fields[4], key, value);
    // Red is the low byte, the same packing that ColorModify returns for a triple.
    entry.color = entry.red + 256 * entry.green + 65536 * entry.blue;
    return entry;
}

// A value of the ini file that documents may take in, checked as a document's reader would read
// it; raises as FontAndColorLoad does. A blank value passes: it stands for the default.
void IniFontColorCheck(const QString& section, const QString& key, const QString& value, IniValueKind kind)
{
    // Text values get only the document check. The other kinds are read by the parser a document
    // uses, against the colour table and font lists as loaded so far, so the callers must load
    // those first.
    IniDocumentCheck(section, key, value);
    if (kind == IniValueKind::Text || vbrt::Trim(value).isEmpty())
        return;
    // Read as a document's header and its boxes read them: a value that reader refuses would be
    // written into every new document, which then could not be opened again.
    try {
        switch (kind) {
        case IniValueKind::Color: ColorModify(value); break;
        case IniValueKind::FontName: FontModifyChech(QStringLiteral("fontname:") + value); break;
        case IniValueKind::FontSize: FontModifyChech(QStringLiteral("fontsize:") + value); break;
        case IniValueKind::Text: break;
        }
    } catch (const vbrt::Error&) {
        // Any parser error is raised again under this source, so the message names the ini
        // section, key and value instead of the spec parser's message.
        vbrt::Raise(QStringLiteral("IniFontColorCheck"), IniBadValueText(section, key, value));
    }
}

} // namespace

// The raw value is returned, blank included, so callers can put their own default in its place.
QString IniFontColorValue(const QString& section, const QString& key, IniValueKind kind)
{
    const QString value = IniValue(section, key);
    IniFontColorCheck(section, key, value, kind);
    return value;
}

void FontAndColorLoad()
{
    ApplicationGlobalsRecord& g = ApplicationGlobals;

    // Every value read here may end up in a document: one the document could not hold, or one that
    // is no colour, font or size where one is wanted, stops start-up, as the other defaults of the
    // ini file do.
    g.ColorTable.assign(1, ColorTableRecord{QString(), kStandard, 0, 0, 0, -1});
    for (const IniListEntry& entry : IniList(IniColors))
        g.ColorTable.push_back(ColorEntry(entry.key, entry.value));

    // An entry is checked as the list holds it, and a name once it is in the list, as a document
    // names it.
    const auto loadList = [](QStringList& list, const IniListName& names, IniValueKind kind) {
        // Index 0 of each list is the document default, which FontModifyChech turns into name
        // index 0 or size 0.
        list = QStringList{kStandard};
        for (const IniListEntry& entry : IniList(names)) {
            list.append(vbrt::Trim(entry.value));
            // The name is already in the list when it is checked, so a fontname check finds the
            // name itself. A size is checked for the 8 to 25 point range and one decimal place.
            IniFontColorCheck(kSection, entry.key, list.last(), kind);
        }
    };
    loadList(g.FontNameList, IniFontNames, IniValueKind::FontName);
    loadList(g.FontSizeList, IniFontSizes, IniValueKind::FontSize);

    // Without a first font name in the ini file the document font stays "標準", which draws in the
    // fallback font instead of failing.
    const QString firstFont = g.FontNameList.size() > 1 ? g.FontNameList[1] : g.FontNameList[0];
    const QString defaults = QStringLiteral("Default");
    // Checked after the lists are loaded, so the default name must be in FontNameList and the
    // default colour must be a table name, a caption or a triple.
    g.DefaultFontName = StringDefault(IniFontColorValue(defaults, QStringLiteral("FontName"), IniValueKind::FontName),
                                      firstFont);
    // Without a default size in the ini file, the document-default marker is stored; FontSizeValue
    // later reads it as 10 points.
    g.DefaultFontSize = StringDefault(IniFontColorValue(defaults, QStringLiteral("FontSize"), IniValueKind::FontSize),
                                      g.FontSizeList[0]);
    g.DefaultColor = StringDefault(IniFontColorValue(defaults, QStringLiteral("Color"), IniValueKind::Color),
                                   g.ColorTable[0].caption);

    // Empty arguments copy the defaults just read into the document settings.
    DocumentFontColorSet(QString(), QString());

    // The platform's default back colour, written as a caption if the table holds that value, or
    // as "r,g,b" text otherwise.
    g.CanvasColorName =
        StringDefault(IniFontColorValue(kSection, QStringLiteral("CanvasColorDefault"), IniValueKind::Color),
                      ColorName(platform::graphics::DefaultBackColor));

    // Each line names the default entry or turns a style off, so FontModifyChech gives code 0:
    // name index 0, size 0 and no flags.
    DefaultFontSet(QStringLiteral("fontname:標準\r\nfontsize:標準\r\nfontbold:off\r\nfontitalic:off\r\n"
                                  "fontstrikethru:off\r\nfontunderline:off"));
}

void FontAndColorClear()
{
    // After this, any fontname spec raises, FontNameText raises for any index above 0, and
    // ColorModify accepts only "r,g,b" triples.
    ApplicationGlobals.FontNameList.clear();
    ApplicationGlobals.FontSizeList.clear();
    ApplicationGlobals.ColorTable.clear();
}

void DocumentFontColorSet(const QString& font, const QString& color)
{
    ApplicationGlobalsRecord& g = ApplicationGlobals;
    // First the defaults: a font section without a name or a size takes them (code 0 is the
    // document's own), never what the document before named.
    g.DocumentFontName = g.DefaultFontName;
    g.DocumentFontSize = g.DefaultFontSize;
    g.DocumentColorName = g.DefaultColor;
    if (!font.isEmpty()) {
        // Only the name and size are taken from the spec; its style lines are parsed and dropped.
        // Because the defaults were copied first, name index 0 reads back the default name.
        const FontCode code = FontModifyChech(font);
        g.DocumentFontName = FontNameText(FontNameIndex(code));
        // Size 0 goes through FontSizeValue, so a default size that is not a number is stored as
        // "10".
        g.DocumentFontSize = FontSizeText(FontSizeValue(FontSizeIndex(code)));
    }
    if (!color.isEmpty())
        g.DocumentColorName = ColorName(ColorModify(color));
    FontAndSizeShow();
}

bool DefaultFontSetting(const QString& caption)
{
    ApplicationGlobalsRecord& g = ApplicationGlobals;
    FontSettingTray tray;
    tray.TrayFontSettingMode = false;
    tray.TrayFontName = g.DocumentFontName;
    tray.TrayFontSize = g.DocumentFontSize;
    tray.TrayColor = g.DocumentColorName;
    tray.TrayCaption = caption;
    // The dialog edits the tray in place; TrayCancel and the three values are read back from it.
    Program().FontSettingShow(tray);
    if (tray.TrayCancel)
        return false;
    const QString fontName = tray.TrayFontName;
    const QString fontSize = tray.TrayFontSize;
    const QString colorName = tray.TrayColor;
    // A cancelled or unchanged dialog returns false without adding a history entry.
    if (fontName == g.DocumentFontName && fontSize == g.DocumentFontSize && colorName == g.DocumentColorName)
        return false;
    // The snapshot holds the document settings as they were.
    HistoryEdit(caption, 0, [&] {
        g.DocumentFontName = fontName;
        g.DocumentFontSize = fontSize;
        g.DocumentColorName = colorName;
        // Text with code 0 and colour -1 follows the document settings, so every canvas is
        // redrawn.
        FontAndSizeShow();
        CanvasesRefreshInOrder();
    });
    return true;
}

std::int32_t ColorModify(const QString& spec)
{
    // A blank spec gives the printer's current foreground colour, which may be -1.
    if (vbrt::Trim(spec).isEmpty())
        return CurrentFontColorState.foreColor;

    const QString upper = spec.toUpper();
    // Names and captions are compared without case. With duplicates, the earliest entry wins, and
    // the default entry gives -1.
    for (const ColorTableRecord& entry : ApplicationGlobals.ColorTable) {
        if (upper == entry.name.toUpper() || upper == entry.caption.toUpper())
            return entry.color;
    }

    const QStringList parts = spec.split(QLatin1Char(','));
    if (parts.size() != 3)
        RaiseColor();
    double red = -1, green = -1, blue = -1;
    for (const QString& part : parts) {
        // Each part is a letter followed by a number, in any order: "b255,r0,g128" gives 0 + 256 *
        // 128 + 65536 * 255 = 16744448. Half-even rounding makes "r0.5" 0 and "r1.5" 2.
        const QString rest = part.mid(1);
        // A part whose number does not parse, or whose letter is not r, g or b, sets nothing. With
        // a repeated letter, the last one wins.
        if (part.isEmpty() || !vbrt::IsNumeric(rest))
            continue;
        const double value = vbrt::RoundHalfEven(vbrt::CDbl(rest));
        const QChar letter = part[0].toLower();
        if (letter == QLatin1Char('r'))
            red = value;
        else if (letter == QLatin1Char('g'))
            green = value;
        else if (letter == QLatin1Char('b'))
            blue = value;
    }
    const auto inRange = [](double v) { return v >= 0 && v <= 255; };
    // A component never set is still -1, so "r1,r2,g0" raises for the missing blue.
    if (!inRange(red) || !inRange(green) || !inRange(blue))
        RaiseColor();
    return static_cast<std::int32_t>(red) + 256 * static_cast<std::int32_t>(green)
        + 65536 * static_cast<std::int32_t>(blue);
}

QString ColorName(std::int32_t value)
{
    // A negative value, such as the -1 of the default entry, gives an empty name and not the
    // default caption.
    if (value < 0)
        return QString();
    for (const ColorTableRecord& entry : ApplicationGlobals.ColorTable) {
        if (entry.color == value)
            return entry.caption;
    }
    // Inverse of ColorModify's triple: 16744448 gives 16744448 % 256 = 0, (16744448 / 256) % 256 =
    // 128 and 16744448 / 65536 = 255, that is "r0,g128,b255".
    return QStringLiteral("r%1,g%2,b%3").arg(value % 256).arg((value / 256) % 256).arg(value / 65536);
}

std::int32_t BoxColorModify(const QString& spec)
{
    // A blank box colour becomes the default entry and so -1, following the document colour,
    // instead of the printer's current colour that ColorModify would return.
    return ColorModify(vbrt::Trim(spec).isEmpty() ? kStandard : spec);
}

QString BoxColorName(std::int32_t value)
{
    // Inverse of BoxColorModify: any negative value shows as the default caption rather than an
    // empty name.
    return value < 0 ? kStandard : ColorName(value);
}

void DefaultColorSet(const QString& spec)
{
    // Only the printer state's value changes; nothing is sent to the printer here. A blank spec
    // keeps the current value.
    CurrentFontColorState.foreColor = ColorModify(spec);
}

// Makes the next FontSelect and ForeColorSet apply their values again, even when they match what
// is stored.
void DrawStateReset(std::int16_t canvas)
{
    if (FontColorState* state = CanvasFontState(canvas)) {
        state->fontDirty = true;
        state->colorDirty = true;
    }
    CurrentFontColorState.fontDirty = true;
    CurrentFontColorState.colorDirty = true;
}

void ForeColorSet(std::int32_t color, std::int16_t canvas)
{
    // With FrameSameText, lines are drawn in the text colour, so the resolved draw colour is
    // updated together with it.
    const bool frameSameText = ApplicationGlobals.FrameSameText;
    if (FontColorState* state = CanvasFontState(canvas)) {
        if (state->foreColor != color || state->colorDirty) {
            state->foreColor = color;
            state->colorDirty = false;
            const std::int32_t resolved = Resolve(color);
            if (frameSameText)
                state->drawColor = resolved;
            if (DrawingTarget* window = WindowOf(canvas)) {
                // Fill and foreground are both set to the text colour.
                window->SetFillColor(resolved);
                window->SetForeColor(resolved);
            }
        }
    }
    FontColorState& printer = CurrentFontColorState;
    // The printer state is always handled, whichever canvas was passed. PrinterColorApply clears
    // its dirty flag.
    if (printer.foreColor != color || printer.colorDirty) {
        printer.foreColor = color;
        if (frameSameText)
            printer.drawColor = Resolve(color);
        PrinterColorApply();
    }
}

void DrawColorSet(std::int32_t color, std::int16_t canvas)
{
    const bool frameSameText = ApplicationGlobals.FrameSameText;
    // With FrameSameText, the argument is ignored and the stored text colour is used. The value
    // stored is resolved, so it is never -1.
    if (FontColorState* state = CanvasFontState(canvas))
        state->drawColor = Resolve(frameSameText ? state->foreColor : color);
    CurrentFontColorState.drawColor = Resolve(frameSameText ? CurrentFontColorState.foreColor : color);
}

void PrinterColorApply()
{
    // The document colour is looked up now; a later change reaches the printer only when this runs
    // again.
    const std::int32_t resolved = Resolve(CurrentFontColorState.foreColor);
    CurrentFontColorState.colorDirty = false;
    platform::printer::Printer& printer = platform::printer::SystemPrinter();
    printer.SetColorMode(2);
    printer.SetFillColor(resolved);
    printer.SetForeColor(resolved);
}

void DefaultFontSet(const QString& text)
{
    // A blank text keeps the printer's current code. Canvas 0 makes FontSelect update only the
    // printer.
    CurrentFontColorState.fontCode = FontModifyChech(text);
    FontSelect(CurrentFontColorState.fontCode, 0);
}

FontCode FontModifyChech(const QString& text)
{
    const QString trimmed = vbrt::Trim(text);
    // The default marker on its own, with no key, means code 0.
    if (trimmed.isEmpty())
        return CurrentFontColorState.fontCode;
    if (trimmed == kStandard)
        return 0;

    std::int32_t nameIndex = 0;
    std::int32_t tenths = 0;
    bool styles[4] = {false, false, false, false};
    static const QString styleKeys[4] = {QStringLiteral("fontbold"), QStringLiteral("fontitalic"),
                                         QStringLiteral("fontstrikethru"), QStringLiteral("fontunderline")};
    static const QString styleErrors[4] = {QStringLiteral("ﾌｫﾝﾄ太字指定が不良です。"), QStringLiteral("ﾌｫﾝﾄ斜体指定が不良です。"),
                                           QStringLiteral("ﾌｫﾝﾄ取消線指定が不良です。"), QStringLiteral("ﾌｫﾝﾄ下線指定が不良です。")};

    // Lines are split from the untrimmed text. Blank lines and unknown keys are skipped, and a
    // later line for the same key wins.
    for (const QString& line : text.split(kCrLf)) {
        const QStringList fields = FontKeyForm(line).split(QLatin1Char(':'));
        // A split always returns at least one field, so the key exists even for an empty line.
        const QString& key = fields[0];
        if (key == QLatin1String("fontname")) {
            const QString nameError = QStringLiteral("ﾌｫﾝﾄ名指定が不良です。");
            if (fields.size() != 2)
                RaiseFont(nameError);
            const QStringList& names = ApplicationGlobals.FontNameList;
            // Both sides are in key form and the first match wins; the default marker matches
            // index 0.
            const auto found = std::find_if(names.begin(), names.end(),
                                            [&](const QString& name) { return FontKeyForm(name) == fields[1]; });
            if (found == names.end())
                RaiseFont(nameError);
            nameIndex = static_cast<std::int32_t>(found - names.begin());
        } else if (key == QLatin1String("fontsize")) {
            const QString sizeError = QStringLiteral("ﾌｫﾝﾄｻｲｽﾞ指定が不良です。");
            if (fields.size() != 2)
                RaiseFont(sizeError);
            // The default marker means size 0, the document's size.
            if (fields[1] == kStandard) {
                tenths = 0;
                continue;
            }
            if (!vbrt::IsNumeric(fields[1]))
                RaiseFont(sizeError);
            const double points = vbrt::CDbl(fields[1]);
            const double times10 = points * 10.0;
            const double whole = vbrt::RoundHalfEven(times10);
            // One decimal place at most; the product carries the binary error of the decimal text.
            if (std::abs(times10 - whole) > 1e-9 || points < 8.0 || points > 25.0)
                RaiseFont(sizeError);
            tenths = static_cast<std::int32_t>(whole);
        } else {
            for (int s = 0; s < 4; ++s) {
                if (key != styleKeys[s])
                    continue;
                // A style key on its own, with no value, turns the style on.
                if (fields.size() == 1 || (fields.size() == 2 && fields[1] == QLatin1String("on")))
                    styles[s] = true;
                else if (fields.size() == 2 && fields[1] == QLatin1String("off"))
                    styles[s] = false;
                else
                    RaiseFont(styleErrors[s]);
            }
        }
    }

    // Bold is bit 0 and underline bit 3, matching kBoldBit to kUnderlineBit once shifted by 26.
    const std::int32_t flags = ((int(styles[3]) * 2 + int(styles[2])) * 2 + int(styles[1])) * 2 + int(styles[0]);
    // "fontsize:10.5" and "fontbold" with the name at index 2 give (1 * 1024 + 105) * 65536 + 2 =
    // 73990146.
    return (flags * 1024 + tenths) * 65536 + nameIndex;
}

QString FontModifyText(FontCode code)
{
    // Fields at 0 and styles that are off are left out. Code 0 therefore gives empty text, which
    // FontModifyChech reads as the printer's current code rather than 0.
    QStringList parts;
    if (FontNameIndex(code) > 0)
        parts << QStringLiteral("fontname:") + FontNameText(FontNameIndex(code));
    if (FontSizeIndex(code) > 0)
        parts << QStringLiteral("fontsize:") + QString::number(FontSizeIndex(code) / 10.0);
    if (FontBoldFlag(code))
        parts << QStringLiteral("fontbold:on");
    if (FontItalicFlag(code))
        parts << QStringLiteral("fontitalic:on");
    if (FontStrikethruFlag(code))
        parts << QStringLiteral("fontstrikethru:on");
    if (FontUnderlineFlag(code))
        parts << QStringLiteral("fontunderline:on");
    return parts.join(kCrLf);
}

void FontSelect(FontCode code, std::int16_t canvas)
{
    if (FontColorState* state = CanvasFontState(canvas)) {
        // Every call also sets the printer state, so LO always follows the last font selected.
        if (state->fontCode != code || state->fontDirty) {
            Decode(*state, code);
            if (DrawingTarget* window = WindowOf(canvas))
                ApplyFont(*window, *state);
        }
    }
    if (CurrentFontColorState.fontCode != code || CurrentFontColorState.fontDirty) {
        Decode(CurrentFontColorState, code);
        ApplyFont(platform::printer::SystemPrinter(), CurrentFontColorState);
        LayoutConstantsMeasure();
    }
}

std::int16_t FontNameIndex(FontCode code)
{
    return static_cast<std::int16_t>(code & kNameMask);
}

QString FontNameText(std::int16_t nameIndex)
{
    // Index 0 reads the document's name at call time, not the list's default marker.
    if (nameIndex == 0)
        return ApplicationGlobals.DocumentFontName;
    const QStringList& names = ApplicationGlobals.FontNameList;
    // Any other index outside the list raises SubscriptOutOfRange.
    if (nameIndex < 0 || nameIndex >= names.size())
        vbrt::RaiseNumber(vbrt::ErrorNumber::SubscriptOutOfRange, QStringLiteral("FontNameText"));
    return names[nameIndex];
}

std::int16_t FontSizeIndex(FontCode code)
{
    return static_cast<std::int16_t>((code >> 16) & kTenthsMask);
}

double FontSizeValue(std::int16_t tenths)
{
    if (tenths != 0)
        return tenths / 10.0;
    // A document size that is no number ("標準" when the ini file names no default size) draws at
    // the old platform's default size rather than failing in the middle of a paint.
    const QString& size = ApplicationGlobals.DocumentFontSize;
    return vbrt::IsNumeric(size) ? vbrt::CDbl(size) : 10.0;
}

QString FontSizeText(double points)
{
    // Rounds to one decimal place and drops a ".0": 10.5 gives "10.5" and 10 gives "10".
    const double tenths = vbrt::RoundHalfEven(points * 10.0);
    return QString::number(tenths / 10.0, 'f', std::fmod(tenths, 10.0) == 0 ? 0 : 1);
}

// Each flag is one bit above the 10-bit size field; codes from FontModifyChech set nothing above
// bit 29.
bool FontBoldFlag(FontCode code)
{
    return (code >> kBoldBit) & 1;
}

bool FontItalicFlag(FontCode code)
{
    return (code >> kItalicBit) & 1;
}

bool FontStrikethruFlag(FontCode code)
{
    return (code >> kStrikethruBit) & 1;
}

bool FontUnderlineFlag(FontCode code)
{
    return (code >> kUnderlineBit) & 1;
}

std::int32_t TextWidthGet(const QString& text, std::int16_t canvas)
{
    // Tabs are turned into line breaks before measuring, so "a\tb" is measured as two lines.
    const QString s = TabToNewLine(text);
    const std::int32_t columns = LO.maxTextColumns;
    // Before the first printer font there is no limit yet: measure in one piece.
    if (columns >= 1 && s.size() > columns) {
        // One line is cut into pieces of at most columns characters: 2000 characters with 921
        // columns gives 921, 921 and 158. Several lines give the widest, each measured again and
        // cut if it is still too long.
        const QStringList lines = s.split(kCrLf);
        // The pieces of one long line are added wide: their sum may pass what a width can hold.
        std::int64_t result = 0;
        if (lines.size() == 1) {
            for (qsizetype at = 0; at < s.size(); at += columns)
                result += TextWidthGet(s.mid(at, columns), canvas);
        } else {
            for (const QString& line : lines)
                result = std::max<std::int64_t>(result, TextWidthGet(line, canvas));
        }
        return TextTwips(double(result), "TextWidthGet", QStringLiteral("幅"));
    }
    double width = vbrt::RoundHalfEven(MeasureWidth(s, canvas));
    // Bold text takes a tenth more room than the platform reports.
    if (TargetBold(canvas))
        width = vbrt::Int(width * 22.0 / 20.0);
    return TextTwips(width, "TextWidthGet", QStringLiteral("幅"));
}

std::int32_t TextHeightGet(const QString& text, std::int16_t canvas, bool split)
{
    const QString s = TabToNewLine(text);
    // Only callers that pass split get this. Line breaks added by tabs count towards the lines.
    if (split && LO.maxTextLines >= 1 && s.count(kCrLf) + 1 > LO.maxTextLines) {
        const QStringList lines = s.split(kCrLf);
        // Groups of 90% of the limit: with 921 lines allowed, 2000 lines are measured as 828, 828
        // and 344, and their heights are added.
        const qsizetype group = std::max<qsizetype>(1, qsizetype(vbrt::Int(0.9 * LO.maxTextLines)));
        std::int64_t result = 0;
        for (qsizetype at = 0; at < lines.size(); at += group)
            result += TextHeightGet(lines.mid(at, group).join(kCrLf), canvas, false);
        return TextTwips(double(result), "TextHeightGet", QStringLiteral("高さ"));
    }
    return TextTwips(vbrt::RoundHalfEven(MeasureHeight(s, canvas)), "TextHeightGet", QStringLiteral("高さ"));
}

QString TabToNewLine(const QString& text)
{
    QString s = text;
    // Each tab becomes a line break and a four-space indent.
    s.replace(QLatin1Char('\t'), QStringLiteral("\r\n    "));
    return s;
}

void PrinterDocEnd()
{
    // Ends the system printer's document; the font and colour states here are left as they are.
    platform::printer::SystemPrinter().EndDoc();
}

} // namespace vellumora
