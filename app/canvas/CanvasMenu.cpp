// The canvas window's menu commands: the Edit, Format, Show and Window menus as they open and
// their commands, and the commands of the box, vertical-line, horizontal-line and canvas popups.

#include "app/canvas/CanvasForm.h"

#include "app/canvas/BoxEditing.h"
#include "app/canvas/CopyAndPaste.h"
#include "app/canvas/HistoryControl.h"
#include "app/canvas/PageSetting.h"
#include "app/canvas/StructuralEdits.h"
#include "app/core/ApplicationGlobals.h"
#include "app/core/EditState.h"
#include "app/core/MainMenuLink.h"
#include "app/core/ProgramLink.h"
#include "app/core/Processing.h"
#include "app/diagram/CanvasPartsArrange.h"
#include "app/diagram/FontAndColor.h"
#include "app/diagram/PadDraw.h"
#include "app/diagram/SearchEngine.h"
#include "app/diagram/TagTable.h"

#include <QAction>
#include <QMenu>

#include <utility>

namespace vellumora {

// ---------------------------------------------------------------------------------------------
// The menus as they open

void CanvasForm::Menu_Edit_Click()
{
    // Undo and Redo follow the history, and the selection-dependent items all follow one
    // editEnables() result. Select All, Delete Canvas and New Page Reset are enabled whatever the
    // selection holds.
    RunCommand(this, [this] {
        CanvasTimersStop();
        MenuItems& m = Menus();
        m.Menu_EditUndo->setEnabled(HistoryCanUndo());
        m.Menu_EditRedo->setEnabled(HistoryCanRedo());
        if (LockPartsKind != 0)
            PartsLockMenuSet(0, -1);
        // Read only after the locked-parts menu state has been reset above, so the enables reflect
        // that reset.
        const EditEnables e = editEnables();
        m.Menu_EditCut->setEnabled(e.cut);
        m.Menu_EditCopy->setEnabled(e.copy);
        m.Menu_EditPaste->setEnabled(e.paste);
        m.Menu_EditCopyTask->setEnabled(e.copyTask);
        m.Menu_EditPasteTask->setEnabled(e.pasteTask);
        m.Menu_EditDelete->setEnabled(e.del);
        m.Menu_EditDeleteLump->setEnabled(e.deleteLump);
        m.Menu_EditEditor->setEnabled(e.editor);
        m.Menu_EditAdd->setEnabled(e.add);
        m.Menu_EditFontChange->setEnabled(e.fontChange);
        m.Menu_EditFontChangeLump->setEnabled(e.fontChangeLump);
        m.Menu_EditChink->setEnabled(e.chink);
        m.Menu_EditConnect->setEnabled(e.connect);
        m.Menu_EditNewPage->setEnabled(e.newPage);
        m.Menu_EditNewPage->setChecked(e.newPageChecked);
        m.Menu_EditALL->setEnabled(true);
        m.Menu_EditCanvasDelete->setEnabled(true);
        m.Menu_EditNewPageReset->setEnabled(true);
    });
}

// Refreshes every Edit item's enabled state through Menu_Edit_Click first, so a shortcut pressed
// without opening the menu is judged by the current selection, and fires the item only if that
// left it enabled. Nothing happens while the form is disabled.
void CanvasForm::EditShortcutRun(QAction* item)
{
    if (!FormEnabled(this))
        return;
    Menu_Edit_Click();
    if (item->isEnabled())
        item->trigger();
}

void CanvasForm::Menu_Format_Click()
{
    CanvasTimersStop();
    MenuItems& m = Menus();
    // The marks follow the settings, which another window or an undo may have changed.
    m.Menu_FormatNoteNotShow->setChecked(ApplicationGlobals.NoteNotShow);
    m.Menu_FormatNoteNotFrame->setChecked(ApplicationGlobals.NoteNotFrame);
    // The frame option is enabled only while notes are shown, since hiding notes leaves no note
    // frame to switch.
    m.Menu_FormatNoteNotFrame->setEnabled(!ApplicationGlobals.NoteNotShow);
    m.Menu_FormatReplaceJump->setChecked(ApplicationGlobals.ReplaceJump);
    m.Menu_FormatEditMode->setChecked(ApplicationGlobals.EditModeFlag);
}

void CanvasForm::Menu_Show_Click()
{
    CanvasTimersStop();
    // The bars are the main window's: another window's Show menu may have switched them.
    if (MainMenuLink* main = MainMenu()) {
        // Each mark is read from the main window's item of the same name. Without a main window
        // the marks keep their previous state.
        Menus().Menu_ShowToolBar->setChecked(main->MenuChecked(QStringLiteral("Menu_ShowToolBar")));
        Menus().Menu_ShowStatusBar->setChecked(main->MenuChecked(QStringLiteral("Menu_ShowStatusBar")));
    }
}

void CanvasForm::Menu_Window_Click()
{
    CanvasTimersStop();
    // Rebuilds the window list each time the menu opens, so it lists the windows open at that
    // moment.
    WindowListFill(Menus().Menu_Window, this);
}

// ---------------------------------------------------------------------------------------------
// The edit frame

bool CanvasForm::insertBefore() const
{
    // The target belongs to the last listed part.
    return lockPartsList_.empty() || lockPartsList_.back().partsKind != 3;
}

// The shared frame for undoable edits. A false guard ends the command before any history step is
// taken and leaves the selection alone. Otherwise the edit, plus a redraw when asked, runs as one
// history step. The selection is then cleared on both success and failure: all of it when clearAll
// is set, else through PartsLock(0, -1, 0, false).
void CanvasForm::editFrame(const QAction* item, std::int16_t snapshotCanvas, const std::function<bool()>& guard,
                           const std::function<void()>& edit, bool redraw, bool clearAll)
{
    RunCommand(this, [&] {
        if (guard && !guard())
            return;
        const auto selectionClear = [&] {
            if (clearAll)
                PartsLockClear();
            else
                PartsLock(0, -1, 0, false);
        };
        try {
            // The step is named by the item text before the first tab, so "&Cut\tCtrl+X" gives
            // "&Cut" without the shortcut.
            HistoryEdit(item->text().section(QLatin1Char('\t'), 0, 0), snapshotCanvas, [&] {
                edit();
                if (redraw)
                    PadDrawRefresh(CanvasIndex);
            });
        } catch (...) {
            // An edit taken back was laid out again, which took the selection's frames away.
            selectionClear();
            // Rethrown after the selection is cleared, so the caller still sees the failure.
            throw;
        }
        selectionClear();
    });
}

// ---------------------------------------------------------------------------------------------
// Cut, copy and paste

namespace {

// Copies the parts in list order, bracketed by the open and close calls of the chosen clipboard. A
// part of kind 4 goes in as a sub-line index with the box argument -1. Any other part goes in as a
// box index with the sub-line argument -1.
void CopyParts(std::int16_t canvas, const std::vector<LockPartsRecord>& parts, bool toTask)
{
    if (toTask)
        ClipboardTaskCopyOpen();
    else
        ClipboardCopyOpen();
    for (const LockPartsRecord& part : parts) {
        if (part.partsKind == 4)
            ClipboardCopyPart(canvas, -1, part.partsIndex);
        else
            ClipboardCopyPart(canvas, part.partsIndex, -1);
    }
    if (toTask)
        ClipboardTaskCopyClose();
    else
        ClipboardCopyClose();
}

// Whether a paste goes ahead and takes its undo step: the copy (the local one, or the one fetched
// from another instance) may go into the canvas and holds a box to insert.
bool PasteAllowed(std::int16_t canvas, bool fromTask)
{
    // The task copy is fetched and checked in one call. The local copy is only checked for whether
    // it fits this canvas.
    const bool fits = fromTask ? ClipboardTaskPasteFetch(canvas) : ClipboardObstinateCheck(canvas);
    return fits && ClipboardPasteHoldsBox(fromTask);
}

// Whether the parts may be deleted: no box editor open where the delete reaches, and the user
// said Yes. Sub-line parts stand for the chains below them.
bool DeleteAllowed(std::int16_t canvas, const std::vector<LockPartsRecord>& parts, bool subLines, bool lump)
{
    // Any part with an open editor in reach ends the check before the question is asked. With
    // subLines set, each index is passed as the sub-line and the box argument is -1.
    for (const LockPartsRecord& part : parts) {
        const std::int16_t box = subLines ? std::int16_t(-1) : part.partsIndex;
        const std::int16_t sub = subLines ? part.partsIndex : std::int16_t(-1);
        if (BoxEditingCheck(canvas, box, sub, lump))
            return false;
    }
    // The delete goes ahead only when BoxDeleteConfirm returns false.
    return !BoxDeleteConfirm(lump);
}

} // namespace

void CanvasForm::Menu_BoxCut_Click()
{
    // A copy taken before the edit, so the loop works on the parts selected when the command began
    // even if lockPartsList_ changes while the edit runs.
    const std::vector<LockPartsRecord> parts = lockPartsList_;
    // No guard. Cut redraws and clears the whole selection afterwards.
    editFrame(Menus().Menu_BoxCut, CanvasIndex, {}, [&] {
        // Every part is in the copy before the first leaves its chain.
        CopyParts(CanvasIndex, parts, false);
        for (const LockPartsRecord& part : parts)
            BoxUnlink(CanvasIndex, part.partsIndex);
    }, true, true);
}

// The same as box cut for horizontal-line parts, each taken out with SubUnlink.
void CanvasForm::Menu_HLineCut_Click()
{
    const std::vector<LockPartsRecord> parts = lockPartsList_;
    editFrame(Menus().Menu_HLineCut, CanvasIndex, {}, [&] {
        CopyParts(CanvasIndex, parts, false);
        for (const LockPartsRecord& part : parts)
            SubUnlink(CanvasIndex, part.partsIndex);
    }, true, true);
}

// Copying changes no canvas, so no history step is taken. The selection is still cleared
// afterwards.
void CanvasForm::copyCommand(bool toTask)
{
    RunCommand(this, [this, toTask] {
        CopyParts(CanvasIndex, lockPartsList_, toTask);
        PartsLock(0, -1, 0, false);
    });
}

void CanvasForm::Menu_BoxCopy_Click()
{
    copyCommand(false);
}

void CanvasForm::Menu_BoxCopyTask_Click()
{
    copyCommand(true);
}

// The box copy serves here too, because CopyParts tells sub-line parts from boxes by each part's
// own kind.
void CanvasForm::Menu_HLineCopy_Click()
{
    Menu_BoxCopy_Click();
}

void CanvasForm::Menu_HLineCopyTask_Click()
{
    Menu_BoxCopyTask_Click();
}

// Target and side are read before the frame runs, since the frame clears the selection they come
// from. The copy goes onto a vertical line as a box target, before it unless the last listed part
// is of kind 3. An empty list also gives before.
void CanvasForm::Menu_VLinePaste_Click()
{
    const std::int16_t target = LockPartsTarget;
    const bool before = insertBefore();
    editFrame(Menus().Menu_VLinePaste, CanvasIndex, [this] { return PasteAllowed(CanvasIndex, false); },
              [&] { ClipboardPaste(CanvasIndex, target, -1, before, false); }, true, false);
}

// As the local paste, but the copy is fetched from another instance through the task clipboard.
void CanvasForm::Menu_VLinePasteTask_Click()
{
    const std::int16_t target = LockPartsTarget;
    const bool before = insertBefore();
    editFrame(Menus().Menu_VLinePasteTask, CanvasIndex, [this] { return PasteAllowed(CanvasIndex, true); },
              [&] { ClipboardPaste(CanvasIndex, target, -1, before, true); }, true, false);
}

// A horizontal-line paste passes the target as the sub-line argument, with box -1 and before
// false.
void CanvasForm::Menu_HLinePaste_Click()
{
    const std::int16_t target = LockPartsTarget;
    editFrame(Menus().Menu_HLinePaste, CanvasIndex, [this] { return PasteAllowed(CanvasIndex, false); },
              [&] { ClipboardPaste(CanvasIndex, -1, target, false, false); }, true, false);
}

// As the horizontal-line paste above, but from the task clipboard.
void CanvasForm::Menu_HLinePasteTask_Click()
{
    const std::int16_t target = LockPartsTarget;
    editFrame(Menus().Menu_HLinePasteTask, CanvasIndex, [this] { return PasteAllowed(CanvasIndex, true); },
              [&] { ClipboardPaste(CanvasIndex, -1, target, false, true); }, true, false);
}

// ---------------------------------------------------------------------------------------------
// Delete

void CanvasForm::Menu_BoxDelete_Click()
{
    // Each box is removed on its own by BoxDeleteSingle, once DeleteAllowed has passed.
    const std::vector<LockPartsRecord> parts = lockPartsList_;
    editFrame(Menus().Menu_BoxDelete, CanvasIndex, [&] { return DeleteAllowed(CanvasIndex, parts, false, false); }, [&] {
        for (const LockPartsRecord& part : parts)
            BoxDeleteSingle(CanvasIndex, part.partsIndex);
    }, true, true);
}

// The lump delete unlinks each box with BoxUnlink, as Cut does, but copies nothing first.
void CanvasForm::Menu_BoxDeleteLump_Click()
{
    const std::vector<LockPartsRecord> parts = lockPartsList_;
    editFrame(Menus().Menu_BoxDeleteLump, CanvasIndex, [&] { return DeleteAllowed(CanvasIndex, parts, false, true); }, [&] {
        for (const LockPartsRecord& part : parts)
            BoxUnlink(CanvasIndex, part.partsIndex);
    }, true, true);
}

// Sub-line parts, so DeleteAllowed checks each one as a sub-line reaching its chain.
void CanvasForm::Menu_HLineDeleteLump_Click()
{
    const std::vector<LockPartsRecord> parts = lockPartsList_;
    editFrame(Menus().Menu_HLineDeleteLump, CanvasIndex, [&] { return DeleteAllowed(CanvasIndex, parts, true, true); }, [&] {
        for (const LockPartsRecord& part : parts)
            SubUnlink(CanvasIndex, part.partsIndex);
    }, true, true);
}

// ---------------------------------------------------------------------------------------------
// Fonts

void CanvasForm::Menu_BoxFontChange_Click()
{
    // Acts only on a box selection that holds at least one part.
    if (LockPartsKind != 1 || lockPartsList_.empty())
        return;
    // The tool bar's request holds for this command only, whichever way it ends.
    const bool fromToolBar = std::exchange(FontSettingMenuSkip, false);
    const std::vector<LockPartsRecord> parts = lockPartsList_;
    // The dialog is opened for the first box only, and the command goes on when it returns false.
    // A tool-bar request skips the dialog. The result is then applied to every selected box with
    // the lump flag false.
    editFrame(Menus().Menu_BoxFontChange, CanvasIndex, [&] {
        return fromToolBar ||
               !BoxFontDialog(CanvasIndex, parts.front().partsIndex, -1, Menus().Menu_BoxFontChange->text());
    }, [&] {
        for (const LockPartsRecord& part : parts)
            BoxFontApply(CanvasIndex, part.partsIndex, -1, false);
    }, true, false);
}

// No kind check here: Menu_EditFontChangeLump picks this or the horizontal-line version by kind.
void CanvasForm::Menu_BoxFontChangeLump_Click()
{
    // An empty selection returns before the dialog, since the dialog needs a first part.
    const std::vector<LockPartsRecord> parts = lockPartsList_;
    if (parts.empty())
        return;
    editFrame(Menus().Menu_BoxFontChangeLump, CanvasIndex, [&] {
        return !BoxFontDialog(CanvasIndex, parts.front().partsIndex, -1, Menus().Menu_BoxFontChangeLump->text());
    }, [&] {
        for (const LockPartsRecord& part : parts)
            BoxFontApply(CanvasIndex, part.partsIndex, -1, true);
    }, true, false);
}

// The sub-line counterpart: each index is passed as the sub-line argument, with box -1.
void CanvasForm::Menu_HLineFontChangeLump_Click()
{
    const std::vector<LockPartsRecord> parts = lockPartsList_;
    if (parts.empty())
        return;
    editFrame(Menus().Menu_HLineFontChangeLump, CanvasIndex, [&] {
        return !BoxFontDialog(CanvasIndex, -1, parts.front().partsIndex, Menus().Menu_HLineFontChangeLump->text());
    }, [&] {
        for (const LockPartsRecord& part : parts)
            BoxFontApply(CanvasIndex, -1, part.partsIndex, true);
    }, true, false);
}

// ---------------------------------------------------------------------------------------------
// Vertical and horizontal lines

void CanvasForm::Menu_VLineChink_Click()
{
    const std::int16_t target = LockPartsTarget;
    // Works on the single target line and redraws afterwards, keeping the rest of the selection.
    editFrame(Menus().Menu_VLineChink, CanvasIndex, {}, [&] { VLineChink(CanvasIndex, target); }, true, false);
}

void CanvasForm::Menu_VLineConnect_Click()
{
    const std::int16_t target = LockPartsTarget;
    // Like Chink, on the single target line, with a redraw and no full clear.
    editFrame(Menus().Menu_VLineConnect, CanvasIndex, {}, [&] { VLineConnect(CanvasIndex, target); }, true, false);
}

void CanvasForm::Menu_VLineNewPage_Click()
{
    // A page break sits on a line into a box, never on the line at a chain's end.
    if (LockPartsKind != 2)
        return;
    const std::int16_t target = LockPartsTarget;
    // No full redraw: only the target line's page-break mark is shown again. std::as_const makes
    // the label lookup use the const operator[].
    editFrame(Menus().Menu_VLineNewPage, CanvasIndex, {}, [&] {
        NewPageToggle(CanvasIndex, target, -1);
        PageBreakMarkShow(CanvasIndex, std::as_const(lblLine)[target], target, -1);
    }, false, false);
}

void CanvasForm::Menu_HLineNewPage_Click()
{
    // No kind check here: Menu_EditNewPage sends only kind 4 to this command.
    const std::int16_t target = LockPartsTarget;
    editFrame(Menus().Menu_HLineNewPage, CanvasIndex, {}, [&] {
        NewPageToggle(CanvasIndex, -1, target);
        PageBreakMarkShow(CanvasIndex, std::as_const(lblSubLine2)[target], -1, target);
    }, false, false);
}

void CanvasForm::Menu_EditNewPageReset_Click()
{
    // The only edit in this file that passes -1 rather than a canvas index as the snapshot canvas.
    editFrame(Menus().Menu_EditNewPageReset, -1, {}, [] { NewPageResetAll(); }, false, false);
}

// ---------------------------------------------------------------------------------------------
// Box-editor sessions: the editor's update takes the undo step

void CanvasForm::Menu_BoxEditor_Click()
{
    // Only a single selected box opens an editor: a line's index is no box's.
    if (LockPartsKind != 1 || !LockPartsEditorEnabled || LockPartsTarget < 1)
        return;
    // No edit frame here: the history step comes from the editor's update, not from this command.
    RunCommand(this, [this] {
        BoxEditModify(CanvasIndex, LockPartsTarget);
        PartsLock(0, -1, 0, false);
    });
}

void CanvasForm::Menu_VLineAdd_Click()
{
    // The box editor opens before or after the target line, by the same rule paste uses.
    RunCommand(this, [this] {
        if (insertBefore())
            BoxEditBefore(CanvasIndex, LockPartsTarget);
        else
            BoxEditAfter(CanvasIndex, LockPartsTarget);
        PartsLock(0, -1, 0, false);
    });
}

void CanvasForm::Menu_HLineAdd_Click()
{
    RunCommand(this, [this] {
        // Opens the editor for a new box on the target horizontal line, then clears the selection.
        subLineAdd(LockPartsTarget);
        PartsLock(0, -1, 0, false);
    });
}

// ---------------------------------------------------------------------------------------------
// Whole-canvas and document commands

void CanvasForm::Menu_EditALL_Click()
{
    // Clears the selection first, then locks box by box from index 1 through UBound. Unloaded
    // slots are skipped, and slot 0 is never visited.
    RunCommand(this, [this] {
        PartsLock(0, -1, 0, false);
        const CanvasLabelArray& boxes = lblBox;
        for (int i = 1; i <= boxes.UBound(); ++i) {
            if (!boxes.IsLoaded(i))
                continue;
            const BoxRecord& box = boxRecord(i);
            // The mark an empty canvas shows where its routine starts is no box of the chart.
            if ((box.flags & BoxFlag::Shown) && !(box.flags & BoxFlag::Temporary) && box.tagType != TagId::Egg)
                PartsLock(1, i, 1, false);
        }
        // The menu state is set once after all boxes are locked, not per box.
        PartsLockMenuSet(0, -1);
    });
}

void CanvasForm::historyStep(bool undo)
{
    // The search highlight is hidden even when HistoryStepHeld stops the step. The selection is
    // cleared before the restore, since the restored layout may not hold the selected parts.
    RunCommand(this, [this, undo] {
        SearchHighlightHide(true);
        if (HistoryStepHeld(undo))
            return;
        PartsLock(0, -1, 0, false);
        HistoryRestore(undo);
        // A restored step may bring back or take away canvases: every caption shows its number.
        CanvasCaptionRefresh();
    });
}

void CanvasForm::Menu_EditUndo_Click()
{
    historyStep(true);
}

void CanvasForm::Menu_EditRedo_Click()
{
    historyStep(false);
}

void CanvasForm::Menu_EditCanvasDelete_Click()
{
    // Stops when BoxEditorCloseCheck reports an editor that blocks. Captions are refreshed outside
    // the history step, because renumbering changes other canvases' numbers.
    RunCommand(this, [this] {
        SearchHighlightHide(true);
        if (BoxEditorCloseCheck(false, CanvasIndex))
            return;
        HistoryEdit(Menus().Menu_EditCanvasDelete->text(), CanvasIndex, [this] {
            // Closed, not freed: the slot and its boxes stay for the undo.
            CanvasStateSet(CanvasIndex, CanvasState::Closed);
            CanvasSequenceRenumber();
            PadDrawRefresh(CanvasIndex);
        });
        CanvasCaptionRefresh();
    });
}

// ---------------------------------------------------------------------------------------------
// The Edit items that hand over to the popup command of the selected kind

void CanvasForm::Menu_EditCut_Click()
{
    // The enables are recomputed, so a disabled command stays refused even when reached some other
    // way. Kind 1 goes to the box command and kind 4 to the horizontal-line command. Any other
    // kind does nothing.
    if (!editEnables().cut)
        return;
    if (LockPartsKind == 1)
        Menu_BoxCut_Click();
    else if (LockPartsKind == 4)
        Menu_HLineCut_Click();
}

void CanvasForm::Menu_EditCopy_Click()
{
    if (!editEnables().copy)
        return;
    if (LockPartsKind == 1)
        Menu_BoxCopy_Click();
    else if (LockPartsKind == 4)
        Menu_HLineCopy_Click();
}

void CanvasForm::Menu_EditPaste_Click()
{
    if (!editEnables().paste)
        return;
    // Paste targets are lines: kinds 2 and 3 go to the vertical-line paste, kind 4 to the
    // horizontal one.
    if (LockPartsKind == 2 || LockPartsKind == 3)
        Menu_VLinePaste_Click();
    else if (LockPartsKind == 4)
        Menu_HLinePaste_Click();
}

void CanvasForm::Menu_EditCopyTask_Click()
{
    if (!editEnables().copyTask)
        return;
    if (LockPartsKind == 1)
        Menu_BoxCopyTask_Click();
    else if (LockPartsKind == 4)
        Menu_HLineCopyTask_Click();
}

void CanvasForm::Menu_EditPasteTask_Click()
{
    if (!editEnables().pasteTask)
        return;
    if (LockPartsKind == 2 || LockPartsKind == 3)
        Menu_VLinePasteTask_Click();
    else if (LockPartsKind == 4)
        Menu_HLinePasteTask_Click();
}

// Single delete has only a box form, so there is no kind dispatch.
void CanvasForm::Menu_EditDelete_Click()
{
    if (editEnables().del)
        Menu_BoxDelete_Click();
}

void CanvasForm::Menu_EditDeleteLump_Click()
{
    if (!editEnables().deleteLump)
        return;
    if (LockPartsKind == 1)
        Menu_BoxDeleteLump_Click();
    else if (LockPartsKind == 4)
        Menu_HLineDeleteLump_Click();
}

void CanvasForm::Menu_EditEditor_Click()
{
    // No enables check here: Menu_BoxEditor_Click checks the selection itself.
    Menu_BoxEditor_Click();
}

void CanvasForm::Menu_EditAdd_Click()
{
    if (!editEnables().add)
        return;
    if (LockPartsKind == 2 || LockPartsKind == 3)
        Menu_VLineAdd_Click();
    else if (LockPartsKind == 4)
        Menu_HLineAdd_Click();
}

void CanvasForm::Menu_EditFontChange_Click()
{
    if (editEnables().fontChange)
        Menu_BoxFontChange_Click();
}

void CanvasForm::Menu_EditFontChangeLump_Click()
{
    if (!editEnables().fontChangeLump)
        return;
    if (LockPartsKind == 1)
        Menu_BoxFontChangeLump_Click();
    else if (LockPartsKind == 4)
        Menu_HLineFontChangeLump_Click();
}

void CanvasForm::Menu_EditChink_Click()
{
    if (editEnables().chink)
        Menu_VLineChink_Click();
}

void CanvasForm::Menu_EditConnect_Click()
{
    if (editEnables().connect)
        Menu_VLineConnect_Click();
}

void CanvasForm::Menu_EditNewPage_Click()
{
    if (!editEnables().newPage)
        return;
    // Kind 2 goes to the vertical-line command and kind 4 to the horizontal one. Kind 3 never
    // reaches a page-break command.
    if (LockPartsKind == 2)
        Menu_VLineNewPage_Click();
    else if (LockPartsKind == 4)
        Menu_HLineNewPage_Click();
}

// ---------------------------------------------------------------------------------------------
// Format

void CanvasForm::formatToggle(QAction* item, bool& setting, bool markModified)
{
    // editMode is passed on to RunCommand. The toggle runs inside a HistoryEditScope on canvas 0,
    // and markModified decides whether it marks the document changed.
    const bool editMode = item == Menus().Menu_FormatEditMode;
    RunCommand(
        this,
        [&] {
            const HistoryEditScope step(item->text(), 0, markModified);
            setting = !setting;
            item->setChecked(setting);
            // Recomputed after every toggle, because flipping NoteNotShow changes whether the
            // frame item may be used.
            Menus().Menu_FormatNoteNotFrame->setEnabled(!ApplicationGlobals.NoteNotShow);
            CanvasesRefreshInOrder();
            if (editMode)
                EditModeShow();
        },
        editMode);
}

void CanvasForm::Menu_FormatNoteNotShow_Click()
{
    formatToggle(Menus().Menu_FormatNoteNotShow, ApplicationGlobals.NoteNotShow, true);
}

void CanvasForm::Menu_FormatNoteNotFrame_Click()
{
    formatToggle(Menus().Menu_FormatNoteNotFrame, ApplicationGlobals.NoteNotFrame, true);
}

void CanvasForm::Menu_FormatReplaceJump_Click()
{
    formatToggle(Menus().Menu_FormatReplaceJump, ApplicationGlobals.ReplaceJump, true);
}

void CanvasForm::Menu_FormatEditMode_Click()
{
    // The edit mode is no part of the document: switching it changes nothing to save.
    formatToggle(Menus().Menu_FormatEditMode, ApplicationGlobals.EditModeFlag, false);
}

// One history step on canvas 0 that applies the change and redraws every canvas in order.
void CanvasForm::formatApply(const QAction* item, const std::function<void()>& apply)
{
    HistoryEdit(item->text(), 0, [&] {
        apply();
        CanvasesRefreshInOrder();
    });
}

void CanvasForm::Menu_FormatFrameColor_Click()
{
    RunCommand(this, [this] {
        // The dialog edits copies. The globals change only inside the history step, and only when
        // the dialog returns true.
        bool sameText = ApplicationGlobals.FrameSameText;
        QString color = ApplicationGlobals.FrameColor;
        if (!Program().FrameSettingDialog(Menus().Menu_FormatFrameColor->text(), sameText, color))
            return;
        formatApply(Menus().Menu_FormatFrameColor, [&] {
            ApplicationGlobals.FrameSameText = sameText;
            ApplicationGlobals.FrameColor = color;
        });
    });
}

void CanvasForm::Menu_FormatCanvasColor_Click()
{
    RunCommand(this, [this] {
        QString color = ApplicationGlobals.CanvasColorName;
        if (!Program().CanvasColorDialog(Menus().Menu_FormatCanvasColor->text(), color))
            return;
        formatApply(Menus().Menu_FormatCanvasColor, [&] { ApplicationGlobals.CanvasColorName = color; });
    });
}

void CanvasForm::Menu_FormatCanvasName_Click()
{
    RunCommand(this, [this] {
        // The name is entered into a local copy. The caption is set inside the history step, and
        // the focus display follows it outside the step.
        QString name = CanvasDataGet(CanvasIndex).name;
        if (!Program().CanvasNameDialog(name))
            return;
        HistoryEdit(Menus().Menu_FormatCanvasName->text(), CanvasIndex,
                    [&] { SetCaption(CanvasCaptionMake(CanvasIndex, name)); });
        FocusCanvasShow(Caption());
    });
}

void CanvasForm::Menu_FormatCanvasSequence_Click()
{
    RunCommand(this, [this] {
        // The dialog stores the order and takes the undo step itself.
        if (!Program().CanvasSequenceDialog(Menus().Menu_FormatCanvasSequence->text()))
            return;
        CanvasCaptionRefresh();
        FocusCanvasShow(Caption());
    });
}

void CanvasForm::Menu_FormatFont_Click()
{
    // The whole default-font command runs inside RunCommand and takes the item text as its title.
    RunCommand(this, [this] { DefaultFontSetting(Menus().Menu_FormatFont->text()); });
}

// ---------------------------------------------------------------------------------------------
// The canvas popup

void CanvasForm::Menu_CanvasMinimized_Click()
{
    // State 1 is also the state Menu_ShowReFresh_Click restores from.
    SetWindowState(1);
}

void CanvasForm::Menu_CanvasNonIndication_Click()
{
    close();
}

void CanvasForm::Menu_CanvasReFresh_Click()
{
    // Waits for the canvas to be idle, then clears it with auto-redraw on before painting is let
    // through again.
    CanvasBusyWait(CanvasIndex);
    SetAutoRedraw(true);
    Cls();
    PaintEventRelease(true);
}

// ---------------------------------------------------------------------------------------------
// Show and Window

void CanvasForm::Menu_ShowMinimized_Click()
{
    Menu_CanvasMinimized_Click();
}

void CanvasForm::Menu_ShowNonIndication_Click()
{
    Menu_CanvasNonIndication_Click();
}

// In state 1 this command restores state 0 instead of repainting.
void CanvasForm::Menu_ShowReFresh_Click()
{
    if (WindowState() == 1)
        SetWindowState(0);
    else
        Menu_CanvasReFresh_Click();
}

// Runs the main window's item by name, so "Menu_ShowToolBar" runs "Menu_ShowToolBar_Click" with
// -1, then copies that item's mark onto this one. Without a main window nothing changes.
void CanvasForm::barToggle(QAction* item, const QString& mainItem)
{
    if (MainMenuLink* main = MainMenu()) {
        main->MenuRun(mainItem + QStringLiteral("_Click"), -1);
        item->setChecked(main->MenuChecked(mainItem));
    }
}

void CanvasForm::Menu_ShowToolBar_Click()
{
    barToggle(Menus().Menu_ShowToolBar, QStringLiteral("Menu_ShowToolBar"));
}

void CanvasForm::Menu_ShowStatusBar_Click()
{
    barToggle(Menus().Menu_ShowStatusBar, QStringLiteral("Menu_ShowStatusBar"));
}

namespace {

// Hands the arrangement code to the main window. The callers below pass 0 through 3, and with no
// main window the call does nothing.
void Arrange(int arrangement)
{
    if (MainMenuLink* main = MainMenu())
        main->FormArrange(arrangement);
}

} // namespace

void CanvasForm::Menu_WindowTileHorizontal_Click()
{
    Arrange(1);
}

void CanvasForm::Menu_WindowTileVertical_Click()
{
    Arrange(2);
}

void CanvasForm::Menu_WindowCascade_Click()
{
    Arrange(0);
}

void CanvasForm::Menu_WindowArrangeIcons_Click()
{
    Arrange(3);
}

} // namespace vellumora
