// The program's entry point: start-up, the main window, shutdown.
#include "app/core/AccessKeys.h"
#include "app/core/TextFieldKeys.h"
#include "app/shell/AppMain.h"
#include "app/shell/BaseForm.h"
#include "app/shell/ProgramIcon.h"
#include "platform/msgbox/MsgBox.h"
#include "platform/system/System.h"

#include <QApplication>

#include <optional>

namespace {

// Which display the run looked for, as its environment names it.
void DisplayUnreachableSay()
{
    QStringList named;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name))
            named << QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name));
    const QString where = named.isEmpty() ? QStringLiteral("DISPLAY が設定されていません") : named.join(QStringLiteral(", "));
    platform::msgbox::StandardErrorWrite(QStringLiteral("Vellumora"),
                                         QStringLiteral("画面に接続できません。 (%1)").arg(where));
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int n = 0; n < argc; ++n)
        arguments << QString::fromLocal8Bit(argv[n]);
    // A print from the command line needs no display: without one it draws offscreen.
    const bool windowless = vellumora::CommandLineRead(arguments).option == QLatin1String("/P");
    std::optional<platform::system::WindowSystemStart> start(std::in_place, windowless, DisplayUnreachableSay);
    QApplication app(argc, argv);
    start.reset();
    // Qt's dialogs speak the program's language; its pictures are the desktop's and its own.
    platform::system::UseJapaneseToolkitTexts();
    platform::system::UseDesktopIconTheme();
    vellumora::TextFieldKeysUse();
    vellumora::AccessKeysUse();
    QApplication::setWindowIcon(vellumora::ProgramIcon());
    vellumora::SetMainWindowRunner(vellumora::BaseFormRun);
    return vellumora::Main();
}
