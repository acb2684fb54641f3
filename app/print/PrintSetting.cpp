/*
 * A modal dialog that edits the report settings in RS: the paper style, margins, canvas spaces,
 * header and footer heights, frame flags, six header and footer slots each with a description and
 * a font, five extra texts and two date formats. ShowModal runs Form_Load, then exec, then
 * Form_Unload. Once the dialog is on screen, showEvent posts Form_Activate, which fills every
 * control from RS the first time only. Font choices are kept in the slot arrays, and the field
 * values stay in the controls, until cmdUpdate_Click validates them and writes everything back to
 * RS inside one RunCommand. TrayCancel tells the caller whether the dialog ended without storing.
 */
#include "app/print/PrintSetting.h"

#include "app/core/ApplicationGlobals.h"
#include "app/core/DebugLog.h"
#include "app/core/EditState.h"
#include "app/core/IniFile.h"
#include "app/core/ProgramLink.h"
#include "app/diagram/HistorySnapshots.h"
#include "app/diagram/TagTable.h"
#include "app/core/PrintRecords.h"
#include "app/core/Processing.h"
#include "app/core/Utilities.h"
#include "platform/vbrt/Format.h"
#include "platform/vbrt/Value.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vellumora {

namespace vbrt = platform::vbrt;

namespace {

// The upper bound of every length field, used by the validation, the arrow keys and the spin
// buttons alike.
constexpr double MaximumCentimetres = 3.0;

// What a length field holds as a number, or nothing when it holds none.
bool FieldNumber(const QLineEdit* field, double& value)
{
    // IsNumeric decides first, so an empty or non-numeric text returns false and leaves value as
    // the caller set it.
    const QString text = field->text();
    if (!vbrt::IsNumeric(text))
        return false;
    value = vbrt::CDbl(text);
    return true;
}

QString CentimetreText(double centimetres)
{
    // One decimal and at least one integer digit: 3 shows as 3.0.
    return vbrt::Format(centimetres, QStringLiteral("#0.0"));
}

} // namespace

QString PrintSetting::TwipsText(std::int32_t twips)
{
    // 14400 / 25.4 is the number of twips in a centimetre (1440 per inch), about 566.93; 567 twips
    // gives 1.00013, which shows as 1.0.
    return CentimetreText(twips * 25.4 / 14400.0);
}

std::int32_t PrintSetting::CentimetreTwips(double centimetres)
{
    // Floored, so 1.0 cm stores 566 twips, and that shows again as 0.9984, that is 1.0.
    return static_cast<std::int32_t>(std::floor(centimetres * 14400.0 / 25.4));
}

PrintSetting::PrintSetting(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    sstReportPageSetting = new QTabWidget(this);
    // The pages are created without a parent; addTab below gives the tab widget ownership of them.
    for (QWidget*& page : tabPages)
        page = new QWidget;
    const std::array<const char16_t*, 5> tabCaptions = {u"用紙", u"ｷｬﾝﾊﾞｽ", u"ﾍｯﾀﾞ", u"ﾌｯﾀ", u"ﾃｷｽﾄ"};
    for (std::size_t t = 0; t < tabPages.size(); ++t)
        sstReportPageSetting->addTab(tabPages[t], QString::fromUtf16(tabCaptions[t]));

    // createLengthFields must run before the page builders, because lengthRowAdd places the fields
    // and buttons it creates.
    createLengthFields();
    createPaperPage();
    createCanvasPage();
    createBandPages();
    createTextPage();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(sstReportPageSetting, 1);
    layout->addLayout(createButtons());
    // Only the current tab's page stays enabled; see TabEnable.
    connect(sstReportPageSetting, &QTabWidget::currentChanged, this, &PrintSetting::TabEnable);
}

void PrintSetting::createLengthFields()
{
    // The field indices are laid out as follows: 0–3 are the paper margins, 4–7 the canvas spaces,
    // 8 the header height and 9 the footer height. The page builders, Form_Activate and
    // cmdUpdate_Click all use this layout.
    for (std::size_t i = 0; i < txtMarginSpace.size(); ++i) {
        txtMarginSpace[i] = new QLineEdit;
        // The dialog's eventFilter filters the keys, steps on the arrow keys and validates the
        // field when it is left.
        txtMarginSpace[i]->installEventFilter(this);
        for (int d = 0; d < 2; ++d) {
            auto* button = new QToolButton;
            button->setArrowType(d == 0 ? Qt::UpArrow : Qt::DownArrow);
            button->setAutoRepeat(true);
            // d 0 is the up button and d 1 the down button; auto-repeat steps again while a button
            // is held.
            updMarginSpace[i][std::size_t(d)] = button;
            connect(button, &QToolButton::clicked, this, [this, i, d] {
                // A click steps by 0.2 cm through updMarginSpace_Click, while the keyboard arrows
                // step by 0.1.
                RunCommand(this, [&] { updMarginSpace_Click(int(i), d == 0); });
            });
        }
    }
}

// One row per length: the label in column 0, the field in 1, the two stacked spin buttons in 2 and
// the unit in 3.
void PrintSetting::lengthRowAdd(QGridLayout* grid, int row, const QString& caption, std::size_t field)
{
    auto* label = new QLabel(caption);
    label->setBuddy(txtMarginSpace[field]);
    grid->addWidget(label, row, 0);
    grid->addWidget(txtMarginSpace[field], row, 1);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(updMarginSpace[field][0]);
    spin->addWidget(updMarginSpace[field][1]);
    grid->addLayout(spin, row, 2);
    grid->addWidget(new QLabel(QStringLiteral("cm")), row, 3);
}

void PrintSetting::createPaperPage()
{
    auto* paper = new QGridLayout(tabPages[0]);
    cmbPageStyle = new QComboBox;
    auto* lblPageStyle = new QLabel(QStringLiteral("用紙(&P)"));
    lblPageStyle->setBuddy(cmbPageStyle);
    paper->addWidget(lblPageStyle, 0, 0);
    paper->addWidget(cmbPageStyle, 0, 1, 1, 3);
    lengthRowAdd(paper, 1, QStringLiteral("左ﾏｰｼﾞﾝ(&L)"), 0);
    lengthRowAdd(paper, 2, QStringLiteral("右ﾏｰｼﾞﾝ(&R)"), 1);
    lengthRowAdd(paper, 3, QStringLiteral("上ﾏｰｼﾞﾝ(&T)"), 2);
    lengthRowAdd(paper, 4, QStringLiteral("下ﾏｰｼﾞﾝ(&B)"), 3);
}

void PrintSetting::createCanvasPage()
{
    auto* canvas = new QGridLayout(tabPages[1]);
    chkFrame[0] = new QCheckBox(QStringLiteral("枠表示(&M)"));
    canvas->addWidget(chkFrame[0], 0, 0, 1, 4);
    lengthRowAdd(canvas, 1, QStringLiteral("左余白(&L)"), 4);
    lengthRowAdd(canvas, 2, QStringLiteral("右余白(&R)"), 5);
    lengthRowAdd(canvas, 3, QStringLiteral("上余白(&T)"), 6);
    lengthRowAdd(canvas, 4, QStringLiteral("下余白(&B)"), 7);
}

void PrintSetting::createBandPages()
{
    const std::array<const char16_t*, 3> sides = {u"左側(&L)", u"中央(&C)", u"右側(&R)"};
    // Band 0 is the header on tab 2 and band 1 the footer on tab 3; each takes frame check 1 +
    // band and height field 8 + band.
    for (int band = 0; band < 2; ++band) {
        auto* grid = new QGridLayout(tabPages[std::size_t(2 + band)]);
        chkFrame[std::size_t(1 + band)] = new QCheckBox(QStringLiteral("枠表示(&M)"));
        grid->addWidget(chkFrame[std::size_t(1 + band)], 0, 0, 1, 4);
        lengthRowAdd(grid, 1, QStringLiteral("高さ(&H)"), std::size_t(8 + band));
        for (int side = 0; side < 3; ++side) {
            // Header slots are 0–2 and footer slots 3–5, in the order left, centre, right,
            // matching slotCaption; the footer centre is slot 1·3 + 1 = 4.
            const std::size_t slot = std::size_t(band * 3 + side);
            cmbExplain[slot] = new QComboBox;
            cmdExplainFont[slot] = new QPushButton(QStringLiteral("ﾌｫﾝﾄ(&F)"));
            auto* label = new QLabel(QString::fromUtf16(sides[std::size_t(side)]));
            label->setBuddy(cmbExplain[slot]);
            grid->addWidget(label, 2 + side, 0);
            grid->addWidget(cmbExplain[slot], 2 + side, 1, 1, 2);
            grid->addWidget(cmdExplainFont[slot], 2 + side, 3);
            connect(cmdExplainFont[slot], &QPushButton::clicked, this, [this, slot] { cmdExplainFont_Click(int(slot)); });
        }
    }
}

void PrintSetting::createTextPage()
{
    auto* texts = new QGridLayout(tabPages[4]);
    for (int i = 0; i < 5; ++i) {
        lblText[std::size_t(i)] = new QLabel(QStringLiteral("ﾃｷｽﾄ%1(&%1)").arg(i + 1));
        txtText[std::size_t(i)] = new QPlainTextEdit;
        // Tab moves the focus out of the text instead of inserting a TAB.
        txtText[std::size_t(i)]->setTabChangesFocus(true);
        txtText[std::size_t(i)]->setFixedHeight(48);
        txtText[std::size_t(i)]->installEventFilter(this);
        lblText[std::size_t(i)]->setBuddy(txtText[std::size_t(i)]);
        cmdZoom[std::size_t(i)] = new QPushButton(QStringLiteral("ｽﾞｰﾑ(&Z)"));
        texts->addWidget(lblText[std::size_t(i)], i, 0);
        texts->addWidget(txtText[std::size_t(i)], i, 1);
        texts->addWidget(cmdZoom[std::size_t(i)], i, 2);
        connect(cmdZoom[std::size_t(i)], &QPushButton::clicked, this, [this, i] { cmdZoom_Click(i); });
    }
    // Index 0 is the update date format and index 1 the current date format, in rows 5 and 6.
    for (int i = 0; i < 2; ++i) {
        cmbDateFormat[std::size_t(i)] = new QComboBox;
        auto* label = new QLabel(i == 0 ? QStringLiteral("更新日時(&U)") : QStringLiteral("現在日時(&N)"));
        label->setBuddy(cmbDateFormat[std::size_t(i)]);
        texts->addWidget(label, 5 + i, 0);
        texts->addWidget(cmbDateFormat[std::size_t(i)], 5 + i, 1, 1, 2);
    }
}

QLayout* PrintSetting::createButtons()
{
    cmdUpdate = new QPushButton(QStringLiteral("更新"));
    cmdCancel = new QPushButton(QStringLiteral("取消"));
    // Enter runs 更新, except while one of the text boxes has the focus; eventFilter switches the
    // default off there.
    cmdUpdate->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    connect(cmdUpdate, &QPushButton::clicked, this, &PrintSetting::cmdUpdate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &PrintSetting::cmdCancel_Click);
    return buttons;
}

PrintSetting::~PrintSetting() = default;

void PrintSetting::ShowModal()
{
    // Form_Load resets the state that exec and Form_Activate rely on, so it must come first.
    Form_Load();
    exec();
    Form_Unload();
}

void PrintSetting::Form_Load()
{
    slotCaption = {QStringLiteral("ﾍｯﾀﾞ左側"), QStringLiteral("ﾍｯﾀﾞ中央"), QStringLiteral("ﾍｯﾀﾞ右側"),
                   QStringLiteral("ﾌｯﾀ左側"),  QStringLiteral("ﾌｯﾀ中央"),  QStringLiteral("ﾌｯﾀ右側")};
    // Makes the controls fill from RS only once per showing.
    firstActivation = true;
    // The list of date formats is read once per showing, by the first DateFormatComboSet.
    dateFormatsPending = true;
    FormControlsClear(this, true);
    // Form_Unload sets this back to true unless a button closed the dialog.
    TrayCancel = false;
    loaded_ = true;
    closed_ = false;
    const QString caption = MenuCaptionClean(TrayCaption);
    setWindowTitle(caption);
    ModalWindowShow(caption);
}

void PrintSetting::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Posted with no delay, so Form_Activate runs from the event loop after the dialog is shown,
    // inside Guarded.
    QTimer::singleShot(0, this, [this] { Guarded([this] { Form_Activate(); }); });
}

void PrintSetting::Form_Activate()
{
    // Later activations only end the processing state and leave the controls as the user left
    // them.
    if (!firstActivation) {
        ProcessingEnd(this);
        return;
    }
    firstActivation = false;

    cmbPageStyle->clear();
    for (const QString& entry : IniDocumentList(IniPaperStyles)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        // Entries read "name:size:orientation"; entries with fewer parts or non-numeric numbers
        // are skipped.
        if (parts.size() < 3 || !vbrt::IsNumeric(parts[1]) || !vbrt::IsNumeric(parts[2]))
            continue;
        const std::int32_t size = static_cast<std::int32_t>(vbrt::CDbl(parts[1]));
        const std::int32_t orientation = static_cast<std::int32_t>(vbrt::CDbl(parts[2]));
        // Size and orientation are packed as size * 10 + orientation, so size 9 with orientation 2
        // stores 92; the packing holds only while the orientation is 0–9.
        cmbPageStyle->addItem(vbrt::Trim(parts[0]), size * 10 + orientation);
        // If several entries match, the last one stays selected.
        if (size == RS.paperSize && orientation == RS.orientation)
            cmbPageStyle->setCurrentIndex(cmbPageStyle->count() - 1);
    }
    // With no match, no entry is selected, and 更新 then leaves the paper unchanged.
    if (cmbPageStyle->count() > 0 && cmbPageStyle->currentIndex() < 0)
        cmbPageStyle->setCurrentIndex(-1);

    for (std::size_t i = 0; i < 4; ++i) {
        // RS holds lengths in twips; the fields show centimetres.
        txtMarginSpace[i]->setText(TwipsText(RS.margin[i]));
        txtMarginSpace[4 + i]->setText(TwipsText(RS.space[i]));
    }
    txtMarginSpace[8]->setText(TwipsText(RS.headerHeight));
    txtMarginSpace[9]->setText(TwipsText(RS.footerHeight));
    for (std::size_t f = 0; f < 3; ++f)
        chkFrame[f]->setChecked(RS.frameShow[f]);
    for (std::size_t slot = 0; slot < 6; ++slot) {
        ExplainComboSet(cmbExplain[slot], RS.explain[slot]);
        // Copied into the slot arrays so that the font dialog edits a local copy until 更新.
        slotFontName[slot] = RS.fontName[slot];
        slotFontSize[slot] = RS.fontSize[slot];
        slotFontBold[slot] = RS.fontBold[slot];
        slotFontItalic[slot] = RS.fontItalic[slot];
        slotFontStrikethru[slot] = RS.fontStrikethru[slot];
        slotFontUnderLine[slot] = RS.fontUnderLine[slot];
        slotColor[slot] = RS.color[slot];
    }
    for (std::size_t i = 0; i < 5; ++i)
        txtText[i]->setPlainText(QString(RS.extraText[i]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    DateFormatComboSet(cmbDateFormat[0], RS.updateDateFormat);
    DateFormatComboSet(cmbDateFormat[1], RS.nowDateFormat);

    ProcessingEnd(this);
    cmbPageStyle->setFocus();
    sstReportPageSetting->setCurrentIndex(0);
    // Enables the first page, since changing the index to a tab that is already current need not
    // emit currentChanged.
    TabEnable(0);
}

void PrintSetting::ExplainComboSet(QComboBox* combo, const QString& description)
{
    combo->clear();
    // A blank first item stands for no description, and an empty description selects it.
    combo->addItem(QString());
    for (const ReportDescription& item : RS.descriptionList)
        combo->addItem(item.description);
    const QString wanted = vbrt::Trim(description);
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == wanted) {
            found = i;
            break;
        }
    // A description not in the list leaves no item selected, and 更新 then stores an empty
    // description.
    combo->setCurrentIndex(found);
}

void PrintSetting::DateFormatComboSet(QComboBox* combo, const QString& format)
{
    if (dateFormatsPending) {
        dateFormatsPending = false;
        dateFormatList = IniDocumentList(IniDateTimeFormats);
    }
    // Every format is shown as the same sample moment, so the entries can be told apart.
    const QDateTime sample(QDate(2004, 4, 3), QTime(7, 4, 9));
    combo->clear();
    // The first format is the default, so an unknown stored format selects entry 0; an empty list
    // selects nothing.
    int selected = dateFormatList.isEmpty() ? -1 : 0;
    const QString wanted = vbrt::Trim(format);
    for (int i = 0; i < dateFormatList.size(); ++i) {
        combo->addItem(vbrt::Format(sample, dateFormatList[i]));
        if (dateFormatList[i] == wanted)
            selected = i;
    }
    combo->setCurrentIndex(selected);
}

void PrintSetting::TabEnable(int tab)
{
    for (std::size_t t = 0; t < tabPages.size(); ++t)
        tabPages[t]->setEnabled(int(t) == tab);
}

bool PrintSetting::txtMarginSpace_Validate(int index)
{
    QLineEdit* field = txtMarginSpace[std::size_t(index)];
    // An empty field passes untouched; 更新 then keeps the stored value.
    if (field->text().isEmpty())
        return true;
    double value = 0;
    QString message;
    if (!FieldNumber(field, value))
        message = QStringLiteral("数値ではありません。");
    else if (value > MaximumCentimetres)
        message = QStringLiteral("数値が大きすぎます。");
    else if (value < 0)
        message = QStringLiteral("数値が小さすぎます。");
    // A rejected field gets the message, the focus and a full selection, and the check returns
    // false.
    if (!message.isEmpty()) {
        ErrorMessageBox(message, {});
        field->setFocus();
        field->selectAll();
        return false;
    }
    // A good value is rewritten with one decimal.
    field->setText(CentimetreText(value));
    return true;
}

void PrintSetting::txtMarginSpace_Step(int index, bool up)
{
    QLineEdit* field = txtMarginSpace[std::size_t(index)];
    double value = 0;
    // Text that is not a number steps from 0.
    if (!FieldNumber(field, value))
        value = 0;
    // Clamped to 0–3 cm: 2.95 up gives 3.0, and 0.05 down gives 0.0.
    value = std::clamp(value + (up ? 0.1 : -0.1), 0.0, MaximumCentimetres);
    field->setText(CentimetreText(value));
}

void PrintSetting::updMarginSpace_Click(int index, bool up)
{
    QLineEdit* field = txtMarginSpace[std::size_t(index)];
    double value = 0;
    if (!FieldNumber(field, value))
        value = 0;
    // The same bounds as the arrow keys, but with a step of 0.2.
    value = up ? std::min(value + 0.2, MaximumCentimetres) : std::max(value - 0.2, 0.0);
    field->setText(CentimetreText(value));
}

void PrintSetting::cmdZoom_Click(int index)
{
    RunCommand(this, [&] {
        // The zoom editor works with CR LF line breaks, the plain editor with LF, so the text is
        // converted both ways.
        QString text = txtText[std::size_t(index)]->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        const QString caption = windowTitle() + QLatin1Char(':') + lblText[std::size_t(index)]->text();
        if (Program().ZoomEditDialog(caption, text, 0, 50, 5))
            txtText[std::size_t(index)]->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
}

void PrintSetting::cmdExplainFont_Click(int index)
{
    RunCommand(this, [&] {
        const std::size_t slot = std::size_t(index);
        // The slot's font goes through the tray and comes back only if the font dialog was not
        // cancelled.
        FontSettingTray tray;
        tray.TrayFontSettingMode = true;
        tray.TrayFontName = slotFontName[slot];
        tray.TrayFontSize = slotFontSize[slot];
        tray.TrayFontBold = slotFontBold[slot];
        tray.TrayFontItalic = slotFontItalic[slot];
        tray.TrayFontStrikethru = slotFontStrikethru[slot];
        tray.TrayFontUnderLine = slotFontUnderLine[slot];
        tray.TrayColor = slotColor[slot];
        tray.TrayCaption = windowTitle() + QLatin1Char(':') + cmdExplainFont[slot]->text() + QLatin1Char(':') +
                           slotCaption[slot];
        Program().FontSettingShow(tray);
        // Restores this dialog's caption as the modal window after the nested dialog.
        ModalWindowShow(windowTitle());
        if (tray.TrayCancel)
            return;
        slotFontName[slot] = tray.TrayFontName;
        slotFontSize[slot] = tray.TrayFontSize;
        slotFontBold[slot] = tray.TrayFontBold;
        slotFontItalic[slot] = tray.TrayFontItalic;
        slotFontStrikethru[slot] = tray.TrayFontStrikethru;
        slotFontUnderLine[slot] = tray.TrayFontUnderLine;
        slotColor[slot] = tray.TrayColor;
    });
}

void PrintSetting::cmdUpdate_Click()
{
    // A length field that fails its check keeps the focus and nothing is stored.
    for (int i = 0; i < int(txtMarginSpace.size()); ++i)
        if (!txtMarginSpace_Validate(i)) {
            // Switches to the tab page that holds the failing field.
            sstReportPageSetting->setCurrentWidget(txtMarginSpace[std::size_t(i)]->parentWidget());
            txtMarginSpace[std::size_t(i)]->setFocus();
            return;
        }
    // A text the document cannot hold is refused here, naming its field: stored, it would make
    // every later save and edit fail.
    for (std::size_t i = 0; i < txtText.size(); ++i)
        if (InputCharacterCheck(txtText[i]->toPlainText(), MenuCaptionClean(lblText[i]->text()))) {
            sstReportPageSetting->setCurrentWidget(txtText[i]->parentWidget());
            txtText[i]->setFocus();
            return;
        }
    // Moves the focus to 更新 before storing.
    cmdUpdate->setFocus();
    // Everything below is stored as one command; if RunCommand returns false, the dialog stays
    // open.
    const bool updated = RunCommand(this, [&] {
        // The document is marked modified and a history entry is added before RS changes.
        SetModifyFlag(true);
        HistoryAdd(TrayCaption, 0);

        // No paper style chosen keeps the paper as it was.
        if (cmbPageStyle->currentIndex() >= 0) {
            const std::int32_t data = cmbPageStyle->currentData().toInt();
            RS.paperStyle = cmbPageStyle->currentText();
            // Unpacks the combo data: 92 gives size 9 and orientation 2.
            RS.paperSize = static_cast<std::int16_t>(data / 10);
            RS.orientation = static_cast<std::int16_t>(data % 10);
        }
        // An emptied field keeps its value.
        auto length = [this](std::size_t field, std::int32_t& target) {
            double value = 0;
            if (FieldNumber(txtMarginSpace[field], value))
                target = CentimetreTwips(value);
        };
        for (std::size_t i = 0; i < 4; ++i) {
            length(i, RS.margin[i]);
            length(4 + i, RS.space[i]);
        }
        length(8, RS.headerHeight);
        length(9, RS.footerHeight);
        for (std::size_t f = 0; f < 3; ++f)
            RS.frameShow[f] = chkFrame[f]->isChecked();
        for (std::size_t slot = 0; slot < 6; ++slot) {
            // With no item selected, the slot stores an empty description.
            RS.explain[slot] = cmbExplain[slot]->currentIndex() >= 0 ? cmbExplain[slot]->currentText() : QString();
            RS.fontName[slot] = slotFontName[slot];
            RS.fontSize[slot] = slotFontSize[slot];
            RS.fontBold[slot] = slotFontBold[slot];
            RS.fontItalic[slot] = slotFontItalic[slot];
            RS.fontStrikethru[slot] = slotFontStrikethru[slot];
            RS.fontUnderLine[slot] = slotFontUnderLine[slot];
            RS.color[slot] = slotColor[slot];
        }
        // A TAB is taken as the blank the document keeps of it: the settings text writes the line
        // breaks of a value as TABs.
        for (std::size_t i = 0; i < 5; ++i)
            RS.extraText[i] = txtText[i]->toPlainText().replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // No date format chosen keeps the format as it was.
        if (const int i = cmbDateFormat[0]->currentIndex(); i >= 0 && i < dateFormatList.size())
            RS.updateDateFormat = dateFormatList[i];
        if (const int i = cmbDateFormat[1]->currentIndex(); i >= 0 && i < dateFormatList.size())
            RS.nowDateFormat = dateFormatList[i];
    });
    if (!updated)
        return;
    // Set before accept so that Form_Unload leaves TrayCancel false.
    closed_ = true;
    TrayCancel = false;
    accept();
}

void PrintSetting::cmdCancel_Click()
{
    cmdCancel->setFocus();
    // Tells the caller that nothing was stored.
    TrayCancel = true;
    closed_ = true;
    QDialog::reject();
}

void PrintSetting::reject()
{
    // The close box, Esc and Ctrl+F4 cancel like 取消.
    cmdCancel_Click();
}

void PrintSetting::Form_Unload()
{
    // Makes a second unload do nothing.
    if (!loaded_)
        return;
    loaded_ = false;
    if (!closed_)
        TrayCancel = true;
    // Dropped here; Form_Load resets dateFormatsPending, so the next showing reads the list again.
    dateFormatList.clear();
    Guarded([] { ModalWindowShow(QString()); });
}

void PrintSetting::keyPressEvent(QKeyEvent* event)
{
    // Keys that DialogKeyTaken handles do not reach the default dialog handling.
    if (!DialogKeyTaken(event, this))
        QDialog::keyPressEvent(event);
}

bool PrintSetting::eventFilter(QObject* watched, QEvent* event)
{
    for (std::size_t i = 0; i < txtMarginSpace.size(); ++i) {
        if (watched != txtMarginSpace[i])
            continue;
        if (event->type() == QEvent::FocusIn) {
            // The selection is deferred to after the focus event, so that it applies once the
            // field has the focus.
            if (FieldEntered(txtMarginSpace[i], event))
                QTimer::singleShot(0, txtMarginSpace[i], &QLineEdit::selectAll);
        } else if (FieldLeft(event)) {
            // The check of the field being left; 更新 checks every field itself and 取消 checks none.
            QWidget* next = QApplication::focusWidget();
            if (!txtMarginSpace[i]->text().isEmpty() && isVisible() && !closed_ && next != cmdUpdate && next != cmdCancel)
                QTimer::singleShot(0, this, [this, i] { Guarded([&] { txtMarginSpace_Validate(int(i)); }); });
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            // Up and Down without Shift, Ctrl or Alt step the field by 0.1 and are consumed.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && mods == Qt::NoModifier) {
                txtMarginSpace_Step(int(i), key->key() == Qt::Key_Up);
                return true;
            }
            // Only digits, the point and the editing keys reach the field.
            const QString text = key->text();
            // Printable keys other than digits and '.' are swallowed, so a '-' cannot be typed;
            // keys without printable text, such as Backspace, pass.
            if (!text.isEmpty() && text.at(0).isPrint() && !(text.at(0).isDigit() || text == QLatin1String(".")))
                return true;
        }
        // A margin field has been matched, so the text boxes need not be checked.
        return QDialog::eventFilter(watched, event);
    }
    for (std::size_t i = 0; i < txtText.size(); ++i) {
        if (watched != txtText[i])
            continue;
        if (event->type() == QEvent::FocusIn) {
            if (FieldEntered(txtText[i], event))
                QTimer::singleShot(0, txtText[i], &QPlainTextEdit::selectAll);
            // While a text box has the focus, Enter is not taken by 更新; the default comes back
            // when the focus leaves.
            cmdUpdate->setDefault(false);
        } else if (event->type() == QEvent::FocusOut) {
            cmdUpdate->setDefault(true);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vellumora
