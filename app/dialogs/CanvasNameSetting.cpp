/*
 * A modal dialog to edit a canvas name in a one-line field, with a zoom button that opens a larger
 * editor on the same text. CanvasNameSettingShow seeds TrayCanvasName, runs the dialog and writes
 * the name back unless TrayCancel is set. Form_Load shows the name trimmed. cmdUpdate_Click trims
 * the entry, checks it against the limits only when it differs from the trimmed original, then
 * confirms. The event filter selects the whole name whenever the field is entered.
 */
#include "app/dialogs/CanvasNameSetting.h"

#include "app/core/MainWindowLink.h"
#include "app/core/Processing.h"
#include "app/diagram/TagTable.h"
#include "app/dialogs/OneLineField.h"
#include "app/dialogs/ZoomScreen.h"
#include "platform/vbrt/Value.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vellumora {

namespace {

// Both limits go to InputTextCheck and to ZoomTextEdit, so the field and the zoom editor are given
// one pair of bounds: 50 characters on one line.
constexpr std::int32_t NameMaxChars = 50;
constexpr std::int32_t NameMaxLines = 1;

} // namespace

CanvasNameSetting::CanvasNameSetting(QWidget* parent) : TrayDialog(parent)
{
    setObjectName(QStringLiteral("CanvasNameSetting"));
    setWindowTitle(QStringLiteral("ｷｬﾝﾊﾞｽ名称"));
    lblType = new QLabel(QStringLiteral("名称(&N)"), this);
    txtCanvasName = new QLineEdit(this);
    txtCanvasName->setObjectName(QStringLiteral("txtCanvasName"));
    OneLineFieldSet(txtCanvasName);
    lblType->setBuddy(txtCanvasName);
    // The dialog watches the field's events in eventFilter, to select its text when it is entered.
    txtCanvasName->installEventFilter(this);
    cmdZoom = new QPushButton(QStringLiteral("ｽﾞｰﾑ(&Z)"), this);
    cmdZoom->setObjectName(QStringLiteral("cmdZoom"));
    cmdZoom->setAutoDefault(false);
    UpdateCancelButtonsMake();
    auto* layout = new QGridLayout(this);
    layout->addWidget(lblType, 0, 0);
    layout->addWidget(txtCanvasName, 0, 1);
    layout->addWidget(cmdZoom, 0, 2);
    layout->addLayout(UpdateCancelBox(Qt::Horizontal), 1, 0, 1, 3);
    connect(cmdZoom, &QPushButton::clicked, this, [this] { EventBoundary([this] { cmdZoom_Click(); }); });
}

CanvasNameSetting::~CanvasNameSetting() = default;

void CanvasNameSetting::Form_Load()
{
    FormControlsClear(this, true);
    txtCanvasName->setText(platform::vbrt::Trim(TrayCanvasName));
    ModalWindowShow(windowTitle());
}

bool CanvasNameSetting::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCanvasName && FieldEntered(txtCanvasName, event))
        // After the focus change has settled: a click would otherwise place the cursor again.
        QTimer::singleShot(0, txtCanvasName, [edit = txtCanvasName] { edit->selectAll(); });
    // Selecting does not consume the event: the base filter still decides whether it goes through,
    // so the field keeps its normal focus and click handling.
    return TrayDialog::eventFilter(watched, event);
}

void CanvasNameSetting::cmdUpdate_Click()
{
    cmdUpdate->setFocus();
    ProcessingStart(this);
    // Both sides are trimmed before the comparison, so "  Plan  " left as it came compares equal
    // to "Plan" and skips the check, and is stored as "Plan".
    const QString name = platform::vbrt::Trim(txtCanvasName->text());
    // A name is checked only when the user changed it: one a document gave (on lines of its own,
    // say) stays as it was while it is left so.
    if (name != platform::vbrt::Trim(TrayCanvasName) && InputTextCheck(name, 0, NameMaxChars, NameMaxLines)) {
        ProcessingEnd(this, false, false);
        txtCanvasName->setFocus();
        return;
    }
    TrayCanvasName = name;
    Confirm();
}

void CanvasNameSetting::cmdZoom_Click()
{
    ProcessingStart(this);
    QString name = txtCanvasName->text();
    // The zoom editor works on the untrimmed text; its result is trimmed and written back only
    // when it reports acceptance, otherwise the field keeps what it had.
    if (ZoomTextEdit(this, windowTitle(), name, 0, NameMaxChars, NameMaxLines))
        txtCanvasName->setText(platform::vbrt::Trim(name));
    // Processing ends whether the zoom was accepted or not, so the dialog is ready for the next
    // action either way.
    ProcessingEnd(this, false, false);
}

void CanvasNameSetting::Form_Unload()
{
    TrayDialog::Form_Unload();
    ProcessingEnd(this, false, false);
}

// canvasName is in and out: it is replaced only when the dialog is accepted, and false is returned
// on cancel.
bool CanvasNameSettingShow(QString& canvasName)
{
    CanvasNameSetting dialog(MainWindow() ? MainWindow()->window() : nullptr);
    dialog.TrayCanvasName = canvasName;
    dialog.exec();
    if (dialog.TrayCancel)
        return false;
    canvasName = dialog.TrayCanvasName;
    return true;
}

} // namespace vellumora
