/*
 * A modal dialog for a font name, size and colour, with bold, italic, strikethrough and underline
 * boxes shown only when TrayFontSettingMode is set. The constructor places each widget by hand
 * through Twips, row by row, and fixes the dialog's size to fit them. FontSettingTrayShow copies
 * the caller's FontSettingFields into the dialog and runs it. It always copies TrayCancel back,
 * and the fields only on acceptance. cmdUpdate_Click refuses blank lists and text
 * InputCharacterCheck rejects, then writes the fields, the four styles only in font-setting mode.
 */
#include "app/dialogs/FontSetting.h"

#include "app/core/MainWindowLink.h"
#include "app/core/Processing.h"
#include "app/core/Utilities.h"
#include "app/diagram/TagTable.h"
#include "platform/vbrt/Value.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace vellumora {

namespace {

// Sizes are in the units Twips takes. The rows start at Margin and each sits RowPitch below the
// last, so they stand at 240, 660 and 1080, and the check boxes at 1500.
constexpr int Margin = 240;
constexpr int LabelWidth = 1080;
constexpr int ComboWidth = 3000;
constexpr int RowHeight = 300;
constexpr int RowPitch = 420;
constexpr int ButtonWidth = 1080;
constexpr int ButtonHeight = 375;
constexpr int ButtonGap = 120;

// Where a check in the form comes from: blanks count as nothing chosen.
bool Blank(const QString& text)
{
    return platform::vbrt::Trim(text).isEmpty();
}

} // namespace

FontSetting::FontSetting(QWidget* parent) : TrayDialog(parent)
{
    setObjectName(QStringLiteral("FontSetting"));

    int y = Margin;
    // y is captured by reference and advanced on each call, so the three calls below lay the name,
    // size and colour rows one under another.
    const auto row = [&](QLabel*& label, QComboBox*& combo, const QString& name, const QString& caption) {
        label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("lbl") + name);
        label->setGeometry(Twips(Margin, y, LabelWidth, RowHeight));
        combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("cmb") + name);
        combo->setGeometry(Twips(Margin + LabelWidth, y, ComboWidth, RowHeight));
        label->setBuddy(combo);
        y += RowPitch;
    };
    row(lblFontName, cmbFontName, QStringLiteral("FontName"), QStringLiteral("ﾌｫﾝﾄ(&F)"));
    row(lblFontSize, cmbFontSize, QStringLiteral("FontSize"), QStringLiteral("ｻｲｽﾞ(&S)"));
    row(lblColor, cmbColor, QStringLiteral("Color"), QStringLiteral("文字色(&C)"));

    const auto check = [&](QCheckBox*& box, const QString& name, const QString& caption) {
        box = new QCheckBox(caption, this);
        box->setObjectName(name);
    };
    check(chkFontBold, QStringLiteral("chkFontBold"), QStringLiteral("太字(&B)"));
    check(chkFontItalic, QStringLiteral("chkFontItalic"), QStringLiteral("斜体(&I)"));
    check(chkFontStrikethru, QStringLiteral("chkFontStrikethru"), QStringLiteral("取消線(&R)"));
    check(chkFontUnderLine, QStringLiteral("chkFontUnderLine"), QStringLiteral("下線(&U)"));
    // A quarter of the row each, or the width the widest caption needs in the desktop's font,
    // the dialog growing to hold them.
    const QRect checkRow = Twips(Margin, y, (ComboWidth + LabelWidth) / 4, RowHeight);
    // The quarter is (3000 + 1080) / 4 = 1020 units before Twips. A wider size hint raises all
    // four boxes to that one width, so they stay evenly spaced.
    int checkWidth = checkRow.width();
    for (QCheckBox* box : {chkFontBold, chkFontItalic, chkFontStrikethru, chkFontUnderLine})
        checkWidth = std::max(checkWidth, box->sizeHint().width());
    int column = 0;
    for (QCheckBox* box : {chkFontBold, chkFontItalic, chkFontStrikethru, chkFontUnderLine})
        box->setGeometry(checkRow.x() + column++ * checkWidth, checkRow.y(), checkWidth, checkRow.height());
    // y becomes 1500 + 420 + 120 = 2040, the top of the button row.
    y += RowPitch + ButtonGap;

    // The designed size is 2 × 240 + 1080 + 3000 = 4560 units wide and 2040 + 375 + 240 = 2655
    // high.
    const QRect designed = Twips(0, 0, 2 * Margin + LabelWidth + ComboWidth, y + ButtonHeight + Margin);
    // The dialog grows wider only when the four check boxes, plus the left offset repeated on the
    // right, exceed the designed width.
    const int width = std::max(designed.width(), 2 * checkRow.x() + 4 * checkWidth);
    UpdateCancelButtonsMake();
    const QRect button = Twips(0, y, ButtonWidth, ButtonHeight);
    // Twips is reused here to turn Margin into an x and ButtonGap into a width, in the same units
    // as the final width.
    const int margin = Twips(Margin, 0, ButtonGap, 0).x();
    const int gap = Twips(Margin, 0, ButtonGap, 0).width();
    // The buttons are aligned to the right edge of the final width: Cancel one margin in, and
    // Update one gap to its left.
    cmdCancel->setGeometry(width - margin - button.width(), button.y(), button.width(), button.height());
    cmdUpdate->setGeometry(cmdCancel->x() - gap - button.width(), button.y(), button.width(), button.height());
    // The size is fixed, so this hand layout is never stretched.
    setFixedSize(width, designed.height());
}

FontSetting::~FontSetting() = default;

void FontSetting::Form_Load()
{
    FormControlsClear(this, true);
    // Box fonts may keep the document's own name, size or colour: the lists then begin with
    // "標準", which an empty current value selects. A value the lists lack (a box's colour as red,
    // green and blue, a document's size between the listed ones) stays as it is, so that a change of
    // one style alone keeps it.
    FontNameComboSet(cmbFontName, TrayFontSettingMode, TrayFontName);
    OwnValueShow(cmbFontName, TrayFontName);
    FontSizeComboSet(cmbFontSize, TrayFontSettingMode, TrayFontSize);
    OwnValueShow(cmbFontSize, TrayFontSize);
    ColorComboSet(cmbColor, TrayFontSettingMode, TrayColor);
    OwnValueShow(cmbColor, TrayColor);
    // Outside font-setting mode the style boxes are hidden and disabled. Their Tray values are
    // then neither shown nor, in cmdUpdate_Click, written.
    for (QCheckBox* box : {chkFontBold, chkFontItalic, chkFontStrikethru, chkFontUnderLine}) {
        box->setEnabled(TrayFontSettingMode);
        box->setVisible(TrayFontSettingMode);
    }
    if (TrayFontSettingMode) {
        chkFontBold->setChecked(TrayFontBold);
        chkFontItalic->setChecked(TrayFontItalic);
        chkFontStrikethru->setChecked(TrayFontStrikethru);
        chkFontUnderLine->setChecked(TrayFontUnderLine);
    }
    const QString caption = MenuCaptionClean(TrayCaption);
    setWindowTitle(caption);
    ModalWindowShow(caption);
}

void FontSetting::cmdUpdate_Click()
{
    cmdUpdate->setFocus();
    ProcessingStart(this);
    // refuse reports the message, ends processing and puts the focus on the list at fault. The
    // handlers below return its void result to stop at once.
    const auto refuse = [this](const QString& message, QComboBox* field) {
        ErrorMessageBox(message);
        ProcessingEnd(this, false, false);
        field->setFocus();
    };
    // The lists are checked in order of name, size and colour, and only the first blank one is
    // reported.
    if (Blank(cmbFontName->currentText()))
        return refuse(QStringLiteral("ﾌｫﾝﾄ名の指定がありません。"), cmbFontName);
    if (Blank(cmbFontSize->currentText()))
        return refuse(QStringLiteral("ﾌｫﾝﾄｻｲｽﾞの指定がありません。"), cmbFontSize);
    if (Blank(cmbColor->currentText()))
        return refuse(QStringLiteral("色の指定がありません。"), cmbColor);
    // The lists come from the ini file, which may offer what the document cannot hold.
    const std::pair<QLabel*, QComboBox*> lists[] = {{lblFontName, cmbFontName}, {lblFontSize, cmbFontSize}, {lblColor, cmbColor}};
    // The first list whose text is refused takes the focus, and the lists after it are not
    // checked.
    for (const auto& [label, field] : lists)
        if (InputCharacterCheck(field->currentText(), MenuCaptionClean(label->text()))) {
            ProcessingEnd(this, false, false);
            field->setFocus();
            return;
        }
    TrayFontName = cmbFontName->currentText();
    TrayFontSize = cmbFontSize->currentText();
    TrayColor = cmbColor->currentText();
    if (TrayFontSettingMode) {
        TrayFontBold = chkFontBold->isChecked();
        TrayFontItalic = chkFontItalic->isChecked();
        TrayFontStrikethru = chkFontStrikethru->isChecked();
        TrayFontUnderLine = chkFontUnderLine->isChecked();
    }
    Confirm();
}

void FontSettingTrayShow(FontSettingTray& tray)
{
    // In font-setting mode the dialog opens without a parent; otherwise it opens over the main
    // window when there is one.
    QWidget* parent = !tray.TrayFontSettingMode && MainWindow() ? MainWindow()->window() : nullptr;
    FontSetting dialog(parent);
    // Only the FontSettingFields part is assigned, by slicing. The rest of the dialog keeps what
    // its constructor set.
    static_cast<FontSettingFields&>(dialog) = tray;
    dialog.exec();
    // TrayCancel comes back even on cancel, so the caller can tell the outcome, while the other
    // fields stay as they were.
    tray.TrayCancel = dialog.TrayCancel;
    if (!dialog.TrayCancel)
        static_cast<FontSettingFields&>(tray) = dialog;
}

} // namespace vellumora
