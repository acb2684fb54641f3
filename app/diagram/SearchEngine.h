#pragma once

// The search over the box texts of the open canvases: one search at a time, held here. A match
// is shown in the canvas window's rich-text overlay laid over the box text, the match in blue
// and bold; the match shown last can be replaced.

#include "app/core/DiagramRecords.h"
#include "platform/regexp/RegExp.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace vellumora {

// One match, in the canvas window's twips.
struct SearchMatchRecord {
    Point BoxXY;                 // base position of the text
    Point TextXY;                // position of the text relative to BoxXY
    Point TextSize;
    std::int16_t LineCount = 0;
    std::int32_t FontCode = 0;
    QString Text;                // the whole text, lines joined by CR LF
    std::int32_t FirstIndex = 0; // offset of the match in Text, from 0
    std::int32_t Length = 0;
    std::int16_t Canvas = 0;
    std::int16_t Box = 0;        // -1 for a sub-line text
    std::int16_t Sub = 0;        // -1 for a box text
    std::int16_t Which = 0;      // 1 the first text, 2 the second
    // What the groups of the pattern held when the match was found; a replacement refers to
    // these, so lookaheads and empty matches replace what the search showed.
    QStringList SubMatches;

    friend bool operator==(const SearchMatchRecord&, const SearchMatchRecord&) = default;

    static const SearchMatchRecord Default;
};
inline const SearchMatchRecord SearchMatchRecord::Default{};

struct SearchCanvasEntry {
    std::int16_t CanvasIndex = 0;
    std::vector<std::int16_t> BoxIndexes;
};

// A text of the box being searched, as the search found it when it reached the box. Its matches
// are those of that text: a replacement made since puts its own text here, and moves the matches
// still to come, which are not looked for again in what it put in.
struct SearchTextRecord {
    Point BoxXY;                 // base position of the text
    InternalCode Code;
    std::int32_t FontCode = 0;
    std::int16_t Box = -1;       // -1 for a sub-line text
    std::int16_t Sub = -1;       // -1 for a box text
    std::int16_t Which = 1;
};

struct SearchState {
    std::shared_ptr<platform::regexp::RegExp> SearchRegExp;
    std::vector<SearchCanvasEntry> SearchCanvasList;
    std::int16_t SearchCanvasCursor = -1;
    std::int16_t SearchBoxCursor = -1;
    // The texts of the box at the cursors, and the one being matched; -1: the box is not reached.
    std::vector<SearchTextRecord> SearchTextList;
    int SearchTextCursor = -1;
    // The matches of that text still to show, found one at a time in the text as it was found.
    platform::regexp::MatchScan SearchTextScan;
    // How far the replacements made so far in that text move the matches still to show, and how
    // far they had moved the match shown last when it was shown.
    std::int32_t SearchTextShift = 0;
    std::int32_t SearchShownShift = 0;
    bool SearchBoxShown = false; // a match of the box at the cursors was shown: the box is selected
    bool SearchFoundFlag = false;
    SearchMatchRecord SearchCurrentMatch;
};
inline SearchState Search;

// Ends the search: no expression, empty lists, cursors -1, not found, no current match.
void SearchClear();
// Shutdown: SearchClear, then the lists' storage is released.
void SearchTerminate();
// SearchClear and an empty search-state panel.
void SearchReset();
bool SearchFound();
// The canvas of the running search's cursor; only while SearchFound.
std::int16_t SearchCurrentCanvas();
// Shows the text of the box of the current match again and parks the overlay; with clear, the
// search ends too.
void SearchHighlightHide(bool clear);
// Starts a search with the current settings over the canvases; true when a box to search exists.
bool SearchExecute();
// Shows the next match: its canvas in front as the active window and in view (CanvasSlideToBox),
// the box selected and the match highlighted; ends the search when no match is left. Off screen
// (onScreen false) the match becomes the match shown and its box is selected, but nothing on the
// screen moves: the canvas window is neither brought to the front nor slid, and the overlay is not
// laid. Replace All shows every match so and replaces it before anything is painted: bringing a
// window forward touches every window of the workspace, so a command that shows many matches
// brings the last one forward once, at its end (SearchShownBringForward).
void SearchNextShow(bool onScreen = true);
// Brings the canvas window of the match shown last off screen to the front as the active window
// and slides it until its box is in view, once; nothing when a match was shown on screen since, or
// none off screen. The search may have ended meanwhile, and the canvases been laid out again.
void SearchShownBringForward();
// Replaces the match shown last in its text; later matches of that text move with it. Nothing is
// laid out again: the canvas paints the new text where the old one stood. A new text the chart
// cannot hold raises the overflow, naming its canvas and box, and nothing changes.
void ReplaceCurrent();
// Replaces the match shown last and every later match of the search, as showing each in turn
// off screen and replacing it would, and ends the search. Each text is made once, from its matches
// as they were found, and measured once; each box with a match is shown off screen (selected) once,
// the last one left for SearchShownBringForward. A text the chart cannot hold raises the overflow as
// ReplaceCurrent does; that text and the rest stay as they were, and the search stays on its match.
void ReplaceToEnd();

} // namespace vellumora
