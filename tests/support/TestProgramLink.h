/*
 * Declares a program link for tests that installs itself while it lives and removes the installed
 * link when destroyed. Each overridden step calls the test's function when one is set, otherwise
 * it forwards to the default link captured at construction. The zoom edit, canvas sequence, box
 * editor return, resume and close check, and debug class set steps have no settable function, so
 * they always act as with no program.
 */
#pragma once

// A program link for a test of one floor, installed while it lives: each step the test sets runs
// in place of the dialog or window above; a step it leaves unset acts as with no program
// installed (dialogs cancelled, nothing done).

#include "app/core/ProgramLink.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace testsupport {

class TestProgramLink final : public vellumora::ProgramLink {
public:
    std::function<void(vellumora::FontSettingTray& tray)> fontSetting;
    std::function<bool(const QString& caption, bool& sameText, QString& frameColor)> frameSetting;
    std::function<bool(const QString& caption, QString& canvasColor)> canvasColor;
    std::function<bool(QString& canvasName)> canvasName;
    std::function<QWidget*(const vellumora::BoxEditorTray& tray)> boxEditorShow;

    // none_ is bound in the initializer list, before the body installs this object, so it refers
    // to the default link and not to this one; otherwise every unset step would call back into
    // itself.
    TestProgramLink() : none_(NoProgram()) { vellumora::SetProgramLink(this); }
    ~TestProgramLink() override { vellumora::SetProgramLink(nullptr); }
    // A copy would not install itself, yet its destructor would still clear the installed link.
    TestProgramLink(const TestProgramLink&) = delete;
    TestProgramLink& operator=(const TestProgramLink&) = delete;

    void FontSettingShow(vellumora::FontSettingTray& tray) override
    {
        fontSetting ? fontSetting(tray) : none_.FontSettingShow(tray);
    }
    bool ZoomEditDialog(const QString& caption, QString& text, std::int32_t tagType, std::int32_t maxWidth,
                        std::int32_t maxHeight) override
    {
        // No settable step exists here, so the zoom edit dialog always behaves as with no program
        // installed.
        return none_.ZoomEditDialog(caption, text, tagType, maxWidth, maxHeight);
    }
    bool FrameSettingDialog(const QString& caption, bool& sameText, QString& frameColor) override
    {
        return frameSetting ? frameSetting(caption, sameText, frameColor)
                            : none_.FrameSettingDialog(caption, sameText, frameColor);
    }
    bool CanvasColorDialog(const QString& caption, QString& color) override
    {
        return canvasColor ? canvasColor(caption, color) : none_.CanvasColorDialog(caption, color);
    }
    bool CanvasNameDialog(QString& name) override
    {
        return canvasName ? canvasName(name) : none_.CanvasNameDialog(name);
    }
    bool CanvasSequenceDialog(const QString& caption) override { return none_.CanvasSequenceDialog(caption); }
    QWidget* BoxEditorShow(const vellumora::BoxEditorTray& tray) override
    {
        return boxEditorShow ? boxEditorShow(tray) : none_.BoxEditorShow(tray);
    }
    void BoxEditorReturn(const vellumora::BoxEditorTray& tray, bool cancel) override
    {
        none_.BoxEditorReturn(tray, cancel);
    }
    void BoxEditorResume(const vellumora::BoxEditorTray& tray, QWidget* editor) override
    {
        none_.BoxEditorResume(tray, editor);
    }
    bool BoxEditorCloseCheck(bool ask, std::int16_t canvas) override
    {
        return none_.BoxEditorCloseCheck(ask, canvas);
    }
    void DebugClassSetShow() override { none_.DebugClassSetShow(); }

private:
    // The default the accessor gives while nothing is installed.
    static vellumora::ProgramLink& NoProgram()
    {
        // Clearing first makes the accessor return the default even when another link is currently
        // installed.
        vellumora::SetProgramLink(nullptr);
        return vellumora::Program();
    }

    // Not owned: it refers to the default link the accessor hands out.
    vellumora::ProgramLink& none_;
};

} // namespace testsupport
