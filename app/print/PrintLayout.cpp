/*
 * Passes layout progress to hooks that a caller installs, prepares the shared print work record
 * RW, and lays out one canvas at a time in work slot 0. PrintLayoutInitialize resets RW and
 * estimates the page count from each canvas's size and the report area in RS. From that estimate
 * it sizes the page-number label and builds the two connector outlines around it.
 * PrintLayoutBlocks then runs once per canvas: it clears slot 0, copies the canvas there, prepares
 * its box list and places its blocks. The bool progress functions return what their hook returns,
 * or false when no hook is set.
 */
#include "app/print/PrintLayout.h"

#include "app/diagram/BoxList.h"
#include "app/diagram/FontAndColor.h"
#include "app/diagram/ListPreparation.h"
#include "app/print/BlockPlacement.h"
#include "app/print/BlockSkyline.h"
#include "app/print/BoxFitting.h"
#include "app/core/ApplicationGlobals.h"
#include "app/core/LayoutRecords.h"
#include "app/core/Processing.h"
#include "app/core/RecordAccess.h"
#include "app/core/TextLines.h"
#include "platform/system/System.h"
#include "platform/vbrt/Error.h"
#include "platform/vbrt/Format.h"

#include <algorithm>
#include <cmath>

namespace vellumora {

namespace {

// A single hooks record for the whole program, built on first use; PrintProgressSet replaces it
// and every forwarding function below reads it.
PrintProgressHooks& Hooks()
{
    static PrintProgressHooks hooks;
    return hooks;
}

// The page estimate only sizes the mark label; a 16-bit count is plenty.
constexpr std::int64_t kEstimateLimit = 32767;

// Floors before truncating, so a negative value goes down: -0.5 gives -1, not 0.
std::int64_t IntOf(double value) { return static_cast<std::int64_t>(std::floor(value)); }

} // namespace

const QString ReportAreaTooSmallMessage =
    QStringLiteral("印刷範囲がありません。") + QStringLiteral("\r\n") +
    QStringLiteral("用紙ｻｲｽﾞ、余白、ﾍｯﾀﾞｰとﾌｯﾀｰの高さを見直して下さい。");

void PrintProgressSet(PrintProgressHooks hooks) { Hooks() = std::move(hooks); }

void ProgressCaption(const QString& caption)
{
    if (Hooks().caption)
        Hooks().caption(caption);
}

bool BoxProgress(std::int16_t no) { return Hooks().box ? Hooks().box(no) : false; }

bool OtherBoxProgress(std::int16_t step) { return Hooks().step ? Hooks().step(step) : false; }

bool AfterProgress() { return Hooks().after ? Hooks().after() : false; }

bool ProgressYield() { return Hooks().yield ? Hooks().yield() : false; }

// Both report dimensions must be at least 1, because PrintLayoutInitialize divides by them.
bool ReportAreaUsable() { return RS.reportWidth >= 1 && RS.reportHeight >= 1; }

void PrintLayoutInitialize(const std::vector<std::int16_t>& canvasList)
{
    if (!ReportAreaUsable())
        platform::vbrt::Raise(QStringLiteral("PrintLayoutInitialize"), ReportAreaTooSmallMessage);
    RW = PrintWorkRecord::Default;

    std::int64_t estimate = 0;
    for (std::int16_t canvas : canvasList) {
        const CanvasHeader header = CanvasDataGet(canvas);
        // Adding one report width before flooring gives one column more than the whole widths that
        // fit: a width of 2500 on a report width of 1000 gives floor(3.5) = 3.
        const double columns = std::floor((double(header.width) + RS.reportWidth) / RS.reportWidth);
        const double rows = std::floor((double(header.height) + RS.reportHeight) / RS.reportHeight);
        // 1.3 held in single precision is a little less than 1.3, so 10 pages count 12, not 13.
        const float pages = static_cast<float>(std::min(columns * rows, double(kEstimateLimit)));
        // The running sum is capped after each canvas, so the estimate always fits the 16-bit
        // field it is cast to below.
        estimate = std::min<std::int64_t>(estimate + IntOf(double(pages) * double(1.3f)), kEstimateLimit);
    }
    RW.pageEstimate = static_cast<std::int16_t>(estimate);

    // The font is selected before the string of nines is measured, so the label size follows that
    // font.
    FontSelect(0, 0);
    // -floor(-x) is the ceiling of log10(estimate * 8): an estimate of 12 gives log10(96) ≈ 1.98,
    // so 2 digits; an estimate of 0 takes 1.
    const double digits = estimate >= 1 ? -std::floor(-(std::log(double(estimate) * 8) / std::log(10.0))) : 1;
    RW.labelDigits = static_cast<std::int16_t>(std::max(1.0, digits));
    const QString nines(RW.labelDigits, QLatin1Char('9'));
    RW.labelSize = {TextWidthGet(nines, 0), TextHeightGet(nines, 0, true)};

    const std::int32_t w = RW.labelSize.xw;
    const std::int32_t h = RW.labelSize.yh;
    const std::int32_t jH = LO.jointHorizontal;
    const std::int32_t jV = LO.jointVertical;

    // The right-pointing connector is a frame w + jH wide and h + 2·jV high, closed on the right
    // by a point a = floor(h2 / 2) further out. With h 10, jV 2, w 30 and jH 3 this gives h2 14, a
    // 7, the point at (40, 7) and sizeP 40 × 14.
    const std::int32_t h2 = h + 2 * jV;
    const std::int32_t a = static_cast<std::int32_t>(IntOf(h2 / 2.0));
    ConnectorRecord& right = RW.joint[0];
    right.draw[0] = LineFigureMake(0, 0, w + jH, 0);
    right.draw[1] = LineFigureMake(0, 0, 0, h2);
    right.draw[2] = LineFigureMake(0, h2, w + jH, h2);
    right.draw[3] = LineFigureMake(w + jH, 0, w + jH + a, a);
    right.draw[4] = LineFigureMake(w + jH, h2, w + jH + a, a);
    right.sizeP = {w + jH + a, h2};

    // The downward connector mirrors it: it is w + 2·jH wide, its sides run down to h + jV, and
    // they close in a point b = floor(w2 / 2) lower, at the horizontal middle.
    const std::int32_t w2 = w + 2 * jH;
    const std::int32_t b = static_cast<std::int32_t>(IntOf(w2 / 2.0));
    ConnectorRecord& down = RW.joint[1];
    down.draw[0] = LineFigureMake(0, 0, w2, 0);
    down.draw[1] = LineFigureMake(0, 0, 0, h + jV);
    down.draw[2] = LineFigureMake(w2, 0, w2, h + jV);
    down.draw[3] = LineFigureMake(0, h + jV, b, h + jV + b);
    down.draw[4] = LineFigureMake(w2, h + jV, b, h + jV + b);
    down.sizeP = {w2, h + jV + b};

    // The page list starts with exactly one default page.
    RW.PageList.assign(1, PageRecord{});

    const QString path = DocumentPathPart(CurrentDocument);
    // Without a document path or the common services, the file date stays empty.
    RW.fileDate = path.isEmpty() || !CommonServices ? QString() : CommonServices->GetFileDateTime(path);
    RW.printTime = platform::vbrt::FormatTimeStamp(platform::system::Now());
}

void PrintCanvasCopy(std::int16_t canvas)
{
    const CanvasRecord& source = CanvasAt(canvas, "PrintCanvasCopy");
    CanvasRecord& work = CanvasAt(0, "PrintCanvasCopy");
    work.header = source.header;
    ProgressCaption(OneLineText(source.header.name) + QLatin1Char(':') + QString::number(source.header.number));
    work.BoxList = source.BoxList;
    work.SubList = source.SubList;
    // The work copy has no editors: deleting one of its boxes must never close a real editor.
    for (BoxRecord& box : work.BoxList)
        EditorSessionsCopy(box, BoxRecord::Default);
    for (SubRecord& sub : work.SubList)
        EditorSessionsCopy(sub, SubRecord::Default);
    // One entry for each level from 0 to maxLevel, plus one more; a negative maxLevel counts as 0
    // and gives 2 entries.
    PR.yAdjust.assign(static_cast<std::size_t>(std::max<std::int32_t>(0, source.header.maxLevel) + 2),
                      YAdjustRecord::Default);
}

bool PrintLayoutBlocks(std::int16_t canvas)
{
    // Set first, because the wait screen's progress finds the canvas being laid out through
    // RW.canvas.
    RW.canvas = canvas;
    // Slot 0 is emptied before the copy overwrites it with this canvas.
    BoxListClear(0);
    PrintCanvasCopy(canvas);
    try {
        BoxListPrepare(0, -1, true);
    } catch (...) {
        // Any failure of the preparation goes to LayoutErrorRethrow with this canvas number.
        LayoutErrorRethrow(canvas);
    }
    // A line that no page can hold is refused before it is wrapped: wrapping it would cost its
    // length many times over, only to find that it fits nowhere.
    if (const std::int16_t box = PageOverflowBoxFind(); box >= 1) {
        BoxTooLargeShow(box);
        return true;
    }
    // first starts at -1 and is passed by reference to the placement; a set errFlag stops the job,
    // since true means stop.
    std::int16_t root = BlockListAdd(0);
    std::int16_t first = -1;
    if (BlockMakeXYPosition(first, 0, 0, root, 0).errFlag)
        return true;
    // After placement, step 1 past the boxes is reported; the hook's answer, true for a requested
    // cancel, becomes the result.
    return OtherBoxProgress(1);
}

void PrintWorkClear()
{
    // Leaves RW as it was before PrintLayoutInitialize, without pages, connectors or times.
    RW = PrintWorkRecord::Default;
}

} // namespace vellumora
