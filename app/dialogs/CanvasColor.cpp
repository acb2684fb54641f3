/*
 * A modal dialog that lets the user pick the canvas colour from a list that cannot be edited, and
 * hands the choice back. CanvasColorShow copies the caller's caption and colour into the dialog's
 * Tray fields, runs it with exec, and copies TrayCanvasColor back only when TrayCancel is unset.
 * Form_Load builds the list and records whether a configured default heads it. cmdUpdate_Click
 * starts processing, checks the entry, stores it and calls Confirm; on a refusal it ends
 * processing itself, and Form_Unload ends it as the window closes.
 */
#include "app/dialogs/CanvasColor.h"

#include "app/core/ApplicationGlobals.h"
#include "app/core/MainWindowLink.h"
#include "app/core/Processing.h"
#include "app/core/Utilities.h"
#include "app/diagram/TagTable.h"
#include "platform/vbrt/Value.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vellumora {

namespace {

// The configured default canvas colour ([FontAndColor] CanvasColorDefault); empty when none.
QString CanvasColorDefault()
{
    // With no CommonServices the default reads as empty, so the list is built without a default
    // entry and the read is skipped.
    return CommonServices ? CommonServices->GetInitFile(QStringLiteral("FontAndColor"), QStringLiteral("CanvasColorDefault"))
                          : QString();
}

} // namespace

CanvasColor::CanvasColor(QWidget* parent) : TrayDialog(parent)
{
    setObjectName(QStringLiteral("CanvasColor"));
    lblColor = new QLabel(QStringLiteral("ｷｬﾝﾊﾞｽの色(&C)"), this);
    cmbColor = new QComboBox(this);
    cmbColor->setObjectName(QStringLiteral("cmbColor"));
    cmbColor->setEditable(false);
    lblColor->setBuddy(cmbColor);
    UpdateCancelButtonsMake();
    auto* layout = new QGridLayout(this);
    layout->addWidget(lblColor, 0, 0);
    layout->addWidget(cmbColor, 0, 1);
    layout->addLayout(UpdateCancelBox(Qt::Horizontal), 1, 0, 1, 2);
}

CanvasColor::~CanvasColor() = default;

void CanvasColor::Form_Load()
{
    FormControlsClear(this, true);
    // The flag records whether ColorComboSet was asked to list the default entry; cmdUpdate_Click
    // relies on it to read index 0 as that entry.
    defaultListed_ = !CanvasColorDefault().isEmpty();
    ColorComboSet(cmbColor, defaultListed_, TrayCanvasColor);
    OwnColorShow(cmbColor, TrayCanvasColor);
    setWindowTitle(MenuCaptionClean(TrayCaption));
    ModalWindowShow(windowTitle());
}

void CanvasColor::cmdUpdate_Click()
{
    cmdUpdate->setFocus();
    ProcessingStart(this);
    // Text of only spaces counts as no colour: the refusal ends processing and leaves the dialog
    // open, with TrayCanvasColor unchanged.
    if (platform::vbrt::Trim(cmbColor->currentText()).isEmpty()) {
        ErrorMessageBox(QStringLiteral("色の指定がありません。"), QString());
        ProcessingEnd(this, false, false);
        return;
    }
    // The list comes from the ini file, which may offer what the document cannot hold.
    if (InputCharacterCheck(cmbColor->currentText(), MenuCaptionClean(lblColor->text()))) {
        ProcessingEnd(this, false, false);
        cmbColor->setFocus();
        return;
    }
    // The default entry stands for the configured colour itself, not for its caption.
    if (defaultListed_ && cmbColor->currentIndex() == 0)
        TrayCanvasColor = CanvasColorDefault();
    else
        TrayCanvasColor = cmbColor->currentText();
    Confirm();
}

void CanvasColor::Form_Unload()
{
    TrayDialog::Form_Unload();
    ProcessingEnd(this, false, false);
}

bool CanvasColorShow(const QString& caption, QString& canvasColor)
{
    // The dialog lives on the stack for this one call; with no main window it opens without a
    // parent.
    CanvasColor dialog(MainWindow() ? MainWindow()->window() : nullptr);
    dialog.TrayCaption = caption;
    dialog.TrayCanvasColor = canvasColor;
    dialog.exec();
    // On cancel the caller's canvasColor is left as it was and false is returned.
    if (dialog.TrayCancel)
        return false;
    canvasColor = dialog.TrayCanvasColor;
    return true;
}

} // namespace vellumora
