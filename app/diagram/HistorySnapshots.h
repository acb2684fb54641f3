#pragma once

// The undo ring: 20 snapshots of the document kept in per-process work files. A snapshot holds the
// document header, the list of canvas slots ("ci") and the box trees of the canvases that the step
// and the step before it change (every open canvas for a step that changes them all). Taking a
// snapshot touches no window; restoring one (HistoryRestore) re-creates window state and lives with
// the canvas windows.

#include "app/core/Utilities.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vellumora {

struct HistoryRecord {
    QString caption;
    std::int32_t sequence = -1;        // -1 empty or discarded
    std::int16_t canvas = 0;           // -1 every canvas
    std::int16_t previousCanvas = 0;
    // The edit mode is no part of the document text: the step keeps it beside the snapshot.
    bool editMode = false;
    // The canvases whose box trees the snapshot holds, each in a file of its own.
    std::vector<std::int16_t> canvases;

    friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

inline constexpr int HistorySlots = 20;

struct HistoryState {
    HistoryRecord Empty;                              // the empty slot record
    std::array<HistoryRecord, HistorySlots> HistoryList{};
    std::int32_t HistoryIndex = -1;                   // newest snapshot before the current state
};
inline HistoryState History;

// Start routine and reset on a document change: sets up the empty slot record, then HistoryReset.
void HistoryClear();
// Empties every slot and deletes every snapshot file.
void HistoryReset();
// Takes the snapshot before a change: the document header, the canvas list and the canvas (every
// open canvas for -1, none for 0) together with the canvas of the step before.
void HistoryAdd(const QString& caption, std::int16_t canvas);
// The frame of an editing command, for the life of the scope: it marks the document modified and
// takes the snapshot of the step when it opens; the step enters the ring when the scope closes.
// An edit is whole or not at all: a scope left by an error (a text or font the chart cannot hold,
// a layout that fails half-way, records changed half-way) takes the edit back: the canvases the
// step names (every canvas for -1 and 0) and the document header as they were, their windows
// showing them whole (laid out again where an arrangement had begun), the modified flag and the
// ring as before, and what the edit left to be shown at the command's end dropped. The error goes
// on, for the command's boundary to show once. Box editors stay as they are: a session is a
// window, not part of the document. A step that cannot enter the ring takes the edit back too,
// its error left for the command's end.
class HistoryEditScope {
public:
    // A step with the caption for the canvas (-1 every canvas, 0 the document header only).
    // markModified false: a step that changes nothing a save writes (the edit mode).
    HistoryEditScope(const QString& caption, std::int16_t canvas, bool markModified = true);
    // An edit that takes no step of its own (an undo or redo, which moves through the ring).
    explicit HistoryEditScope(std::int16_t canvas);
    ~HistoryEditScope();
    HistoryEditScope(const HistoryEditScope&) = delete;
    HistoryEditScope& operator=(const HistoryEditScope&) = delete;

private:
    struct Kept;
    HistoryEditScope(const QString* caption, std::int16_t canvas, bool markModified);
    void TakeBack() noexcept;
    std::unique_ptr<Kept> kept_;
    int failures_;
};

// Runs an edit, its layout included, in a HistoryEditScope.
void HistoryEdit(const QString& caption, std::int16_t canvas, const std::function<void()>& edit);
bool HistoryCanUndo();
bool HistoryCanRedo();
// Whether every file of the snapshot of the sequence number is there: the run folder holding them
// may have been removed while the program runs.
bool HistorySnapshotWhole(std::int32_t sequence);
// Drops a step that can never be restored together with every step beyond it the way the user
// goes (undo: the older ones, redo: the newer ones): their files went with it, and a restore
// never skips a step. The steps the other way stay.
void HistoryStepsDrop(std::int32_t sequence, bool undo);
// The ring slot of a step's sequence number, and its record.
std::int16_t HistorySlotNumber(std::int32_t sequence);
HistoryRecord& HistorySlotOf(std::int32_t sequence);
// The snapshot file of a slot: part 0 the document header, "ci" the canvas list, n canvas n.
QString HistoryFileName(std::int16_t slot, const FilePart& part);
// The canvas list: one line per slot of B, "index TAB number TAB state TAB stamp TAB kindFlags".
void HistoryCanvasInfoWrite();
void HistoryCanvasInfoRead();

} // namespace vellumora
