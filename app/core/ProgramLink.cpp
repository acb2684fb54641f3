/*
 * Keeps one pointer to the program's ProgramLink and hands it out through Program(). Until
 * SetProgramLink stores a non-null one, or after it stores null, calls go to a local default whose
 * dialogs report cancelled.
 */
#include "app/core/ProgramLink.h"

namespace vellumora {

namespace {

// Stands in while no program is installed (a test of one floor): nothing shows, nothing changes.
class NoProgram final : public ProgramLink {
public:
    // This step returns nothing, so the cancel is reported through the tray's TrayCancel flag.
    void FontSettingShow(FontSettingTray& tray) override { tray.TrayCancel = true; }
    bool ZoomEditDialog(const QString&, QString&, std::int32_t, std::int32_t, std::int32_t) override
    {
        return false;
    }
    bool FrameSettingDialog(const QString&, bool&, QString&) override { return false; }
    bool CanvasColorDialog(const QString&, QString&) override { return false; }
    bool CanvasNameDialog(QString&) override { return false; }
    bool CanvasSequenceDialog(const QString&) override { return false; }
    QWidget* BoxEditorShow(const BoxEditorTray&) override { return nullptr; }
    void BoxEditorReturn(const BoxEditorTray&, bool) override {}
    void BoxEditorResume(const BoxEditorTray&, QWidget*) override {}
    bool BoxEditorCloseCheck(bool, std::int16_t) override { return false; }
    void DebugClassSetShow() override {}
};

// Stored as given and never deleted here: the caller keeps the object alive while it stays
// installed.
ProgramLink* installed = nullptr;

} // namespace

void SetProgramLink(ProgramLink* link) { installed = link; }

ProgramLink& Program()
{
    // Built on first use, so a call before any install still gets an object.
    static NoProgram none;
    return installed ? *installed : none;
}

} // namespace vellumora
