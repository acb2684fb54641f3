/*
 * Computes the x and y position of every box of a diagram chain on the work canvas, packing them
 * into page-sized blocks. Each box is dropped onto a skyline of what the block already holds and
 * checked against the report's width and height; a box that does not fit is shrunk, divided, or
 * starts a new block behind a connector mark. BlockMakeXYPosition runs a ChainPlacement for one
 * level, then keeps looping with continuation placements while page breaks cut the chain. For each
 * case line of a box, CaseLoop calls BlockMakeXYPosition one level deeper. When a child cannot
 * line up with its parent, it returns retry flags with a peak or a down shift, and the parent
 * restores a Snapshot and tries again. The levels share per-level YAdjustRecords in PR.yAdjust and
 * the globals RW, LO and RS.
 */
#include "app/print/BlockPlacement.h"

#include "app/diagram/BoxList.h"
#include "app/diagram/FontAndColor.h"
#include "app/diagram/HorizontalPass.h"
#include "app/diagram/TagTable.h"
#include "app/print/BlockSkyline.h"
#include "app/print/BoxFitting.h"
#include "app/print/PrintLayout.h"
#include "app/core/ApplicationGlobals.h"
#include "app/core/DebugLog.h"
#include "app/core/LayoutRecords.h"
#include "app/core/PrintRecords.h"
#include "app/core/RecordAccess.h"
#include "app/core/Utilities.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace vellumora {

// The three lines are joined with CR LF, as the message box receives them.
const QString BoxTooLargeMessage = QStringLiteral("大きすぎるBOXがあります。") + QStringLiteral("\r\n") +
                                   QStringLiteral("1ﾍﾟｰｼﾞに収まりません。") + QStringLiteral("\r\n") +
                                   QStringLiteral("対象のBOXを小さくして下さい。");

// When LayoutPlace gives a non-empty place, it is appended in parentheses on a line of its own, so
// the user can find the box.
void BoxTooLargeShow(std::int16_t box)
{
    const QString place = LayoutPlace(RW.canvas, box);
    ErrorMessageBox(place.isEmpty() ? BoxTooLargeMessage
                                    : BoxTooLargeMessage + QStringLiteral("\r\n(") + place + QLatin1Char(')'));
}

namespace {

// Index of the canvas that every accessor below reads and writes.
constexpr std::int16_t kWork = 0;
// A box is divided only when the part that stays holds at least this share of its height.
constexpr double kSuspendRatio = 0.02;
// Fewer text lines than this are never divided.
constexpr std::int16_t kDivideLines = 5;
// More retries than this in one call mean the placement goes round in circles.
constexpr int kRetryCap = 10000;
// Indices into RW.joint, the template marks that MarkMake copies: one mark leads a case line off
// to the right, the other continues a sequence downwards.
constexpr std::int16_t kMarkRight = 0;
constexpr std::int16_t kMarkDown = 1;

// Block flags given when a block is made.
namespace BlockFlag {
// Bits read by Entry to choose the entry mark: from above gives a down mark, from left gives one
// line, and double gives two parallel lines.
constexpr std::int16_t FromAbove = 0x1;
constexpr std::int16_t FromLeft = 0x2;
constexpr std::int16_t FromLeftDouble = 0x4;
// Entry copies these bits into entryFlags_ and then clears them in the block, so later calls into
// the same block take the plain path and do not lay the entry mark again.
constexpr std::int16_t Entry = FromAbove | FromLeft | FromLeftDouble;
// Set by RightMark when the case line has RightPage, and by End when the cut box has LowerPage.
constexpr std::int16_t OwnPage = 0x80;
} // namespace BlockFlag

// Rounds towards minus infinity, unlike integer division: Half(-3) is -2, not -1. Half(301) is
// 150.
std::int32_t Half(std::int64_t value) { return static_cast<std::int32_t>(std::floor(value / 2.0)); }

// Each accessor passes the entry function's name to the checked lookup, so a bad index is reported
// against the placement.
CanvasRecord& Work() { return CanvasAt(kWork, "BlockMakeXYPosition"); }
BoxRecord& Bx(std::int16_t n) { return BoxAt(Work(), n, "BlockMakeXYPosition"); }
SubRecord& Sx(std::int16_t n) { return SubAt(Work(), n, "BlockMakeXYPosition"); }
BlockRecord& Blk(std::int16_t n) { return ElementAt(RW.BlockList, n, "BlockMakeXYPosition"); }

// Grows PR.yAdjust with default records so that any non-negative level can be addressed. A
// negative level raises a subscript error instead.
YAdjustRecord& Level(std::int16_t level)
{
    if (level < 0)
        RaiseSubscript("BlockMakeXYPosition");
    if (PR.yAdjust.size() <= static_cast<std::size_t>(level))
        PR.yAdjust.resize(static_cast<std::size_t>(level) + 1, YAdjustRecord::Default);
    return PR.yAdjust[static_cast<std::size_t>(level)];
}

// The result is cast back because | and & on int16 values promote to int.
void SetFlag(std::int16_t& flags, std::int16_t bit) { flags = static_cast<std::int16_t>(flags | bit); }
void ClearFlag(std::int16_t& flags, std::int16_t bit) { flags = static_cast<std::int16_t>(flags & ~bit); }

// Indices below 1 mean "no box", so -1 returns false without a lookup.
bool IsChink(std::int16_t box) { return box >= 1 && Bx(box).tagType == TagId::Chink; }

// Writes only when debug class 8 is not skipped, which keeps the retry and divide traces cheap
// when logging is off.
void Trace(const char* label, const QString& text)
{
    if (!DebugClassSkip(8))
        DebugLogWrite(QString::fromUtf8(label), text, 0, 8);
}

// The counter lives in RW, so numbers run on across blocks and levels. SnapshotPut winds it back
// when a placement is retried, so a thrown-away mark does not use up a number.
std::int16_t NextConnectorNumber()
{
    RW.connectorCount = Short(std::int64_t(RW.connectorCount) + 1, "BlockMakeXYPosition");
    return RW.connectorCount;
}

// Copies the template mark of the given kind and stamps it with the number and the label made from
// it. The position is left for the caller to set.
ConnectorRecord MarkMake(std::int16_t kind, std::int16_t number)
{
    ConnectorRecord mark = RW.joint[static_cast<std::size_t>(kind)];
    mark.connectorNo = number;
    mark.label = ConnectorLabelMake(number);
    return mark;
}

// What the retries of one box or case line put back.
struct Snapshot {
    std::int16_t connectorCount = 0;
    std::size_t connectors = 0;
    std::size_t draws = 0;
    std::int16_t editBoxCount = 0;
    std::vector<std::int32_t> peakSet;
    std::int16_t subExecuteCount = 0;
};

// subExecuteCount is left at 0 here; CaseLoop fills it in, because only the case loop knows it.
Snapshot SnapshotTake(std::int16_t block)
{
    const BlockRecord& b = Blk(block);
    return {RW.connectorCount, b.connector.size(), b.draw.size(), b.editBoxCount, b.peakSet, 0};
}

// The connector and draw lists are cut back to their lengths at the snapshot; std::min means they
// are never grown. editBoxCount is not touched here, and BoxRetry puts it back itself.
void SnapshotPut(std::int16_t block, const Snapshot& snapshot)
{
    BlockRecord& b = Blk(block);
    RW.connectorCount = snapshot.connectorCount;
    b.connector.resize(std::min(b.connector.size(), snapshot.connectors));
    b.draw.resize(std::min(b.draw.size(), snapshot.draws));
    b.peakSet = snapshot.peakSet;
}

// One call of the placement: one chain on one level, in one block.
class ChainPlacement {
public:
    // Each field starts from the caller's arguments; Entry may replace xa_ and levelNo_ when first
    // is negative.
    ChainPlacement(std::int16_t first, std::int32_t xa, std::int16_t levelNo, std::int16_t block, std::int32_t downShift,
                   bool continuation)
        : first_(first), xa_(xa), levelNo_(levelNo), block_(block), downShift_(downShift), continuation_(continuation)
    {
    }

    // Places the chain; an overflow of the placement's arithmetic names the box it came from.
    XYPositionState Run();

    // Set when a page break cut the chain: the rest goes on from nextFirst in nextBlock.
    bool continues = false;
    // Both stay -1 unless End sets continues.
    std::int16_t nextFirst = -1;
    std::int16_t nextBlock = -1;

private:
    // These look up the record anew on each call, so they follow the current boxIndex_ and
    // levelNo_.
    YAdjustRecord& L() { return Level(levelNo_); }
    BoxRecord& b() { return Bx(boxIndex_); }
    BlockRecord& block() { return Blk(block_); }

    XYPositionState Boxes();
    void Entry();
    void PlaceBox();
    void WidthCheck();
    void HeightCheck();
    void PageBreakAction();
    void Accept();
    void CaseLoop();
    void RightMark(std::int16_t s, std::int16_t& subBlockIndex);
    void BranchChecks(std::int16_t s);
    void BranchDivide();
    void LineRetry(const Snapshot& snapshot);
    void Complete();
    void LevelCheckAfterBox();
    void LevelCheckOnRetry();
    void BoxRetry(const Snapshot& snapshot);
    void Register();
    // True when the run's last box differs from its first in y or height. A run of one box gives
    // false, so no zero-length sequence line is drawn.
    bool RunHasMembers() const
    {
        return runTopXY_.yh != runLastXY_.yh || runTopSize_.yh != runLastSize_.yh;
    }
    void RunLineAppend();
    XYPositionState End();
    void TooLarge();
    void Progress(std::set<std::vector<std::int32_t>>& seen, std::vector<std::int32_t> key);

    // Arguments.
    std::int16_t first_;
    // X of the column the chain's boxes stand in; every box and the final down mark are placed on
    // it.
    std::int32_t xa_;
    std::int16_t levelNo_;
    std::int16_t block_;
    // Extra drop added to the skyline y. Boxes() clears it after the first box, so it moves only
    // the chain's first box and, through the skyline, everything below it.
    std::int32_t downShift_;
    // The rest of a chain cut by a page break: the call that began the chain restored all of it,
    // and only the box at the cut has been placed since.
    bool continuation_;

    // What this call hands back to its caller: an error, or a retry request with its peak and down
    // shift.
    XYPositionState result_;
    // The state returned by the last child call, or the peak set by RightMark, which the next
    // retry consumes.
    XYPositionState state_;
    std::int16_t boxIndex_ = -1;
    std::int16_t subIndex_ = -1;
    std::int16_t subIndexLast_ = -1;
    std::int16_t subExecuteCount_ = 0;
    // Cleared when the current box must be placed again; subLoopFlag_ is cleared when only the
    // current case line must be.
    bool boxLoopFlag_ = true;
    bool subLoopFlag_ = true;
    bool pageBreakFlag_ = false;
    bool boxDivideFlag_ = false;
    // Set by BranchChecks when a later case of a branch box does not fit, so the box is divided at
    // that case instead of being retried.
    bool subDivide_ = false;
    bool exitFlag_ = false;
    // Passed to SkylineGetY as the lowest y for the box. It only grows across retries of one box
    // and is cleared when the box is accepted.
    std::int32_t boxYPeakAdjust_ = 0;
    std::int32_t subYPeakAdjust_ = 0;
    std::int32_t subYDownShiftAdjust_ = 0;
    std::int32_t saveDownShift_ = 0;
    // Height of the box's text that still fits above the page bottom, set by HeightCheck for
    // BoxTextDivide.
    std::int32_t fitHeight_ = 0;
    Point savedSubXY_;
    // Position of the level's first placed box, or of the entry mark's exit point. The level
    // checks and End measure against it.
    Point topXY_;
    // Ends of the vertical sequence line drawn through the level's boxes; a chink ends one run and
    // starts the next.
    Point runTopXY_, runTopSize_, runLastXY_, runLastSize_;
    bool runPending_ = false;
    // The last box placed before the first chink, used by End to centre the chain on the parent's
    // line.
    Point continuedBottomXY_, continuedBottomSize_;
    bool chinkMet_ = false;
    // Cleared once a box with case lines is registered; LevelCheckOnRetry then stops shifting.
    bool onlySimpleBoxs_ = true;
    std::int16_t lastBoxIndex_ = -1;
    std::int16_t entryFlags_ = 0;
    // The box as its placement began, for the continuation of a divided branch box.
    std::int16_t startAfter_ = -1;
    std::int32_t startColor_ = 0;
    std::int32_t startFont_ = 0;
    std::int16_t startFlags_ = 0;
    // Retry states already tried for the current box and case line, and retries so far.
    std::set<std::vector<std::int32_t>> boxTried_;
    std::set<std::vector<std::int32_t>> lineTried_;
    int retries_ = 0;
};

// Three ways in: a negative first places the whole canvas from its first box at level 0; a block
// with entry bits starts a new page part behind its mark; otherwise the chain continues inside a
// block already in use, as a child of a case line.
void ChainPlacement::Entry()
{
    result_ = XYPositionState::Default;
    saveDownShift_ = downShift_;
    L() = YAdjustRecord::Default;
    L().boxFirst = true;
    // Half the down mark's width, so a column starts under the mark's centre.
    const std::int32_t downMarkHalf = Half(RW.joint[kMarkDown].sizeP.xw);

    if (first_ < 0) {
        DrawStateReset(0);
        boxIndex_ = Work().header.firstBox;
        levelNo_ = 0;
        // A routine box as the first box starts at x 0; any other starts half a mark in.
        xa_ = boxIndex_ >= 1 && b().tagType == TagId::Routine ? 0 : downMarkHalf;
        topXY_ = {xa_, 0};
        block().baseLevel = 0;
    } else if (block().flags & BlockFlag::Entry) {
        boxIndex_ = first_;
        block().baseLevel = levelNo_;
        // A block without a connector number gets no mark, only the usual indent.
        if (block().connectorNo < 1) {
            xa_ = downMarkHalf;
            topXY_ = {0, 0};
        } else {
            const std::int16_t flags = block().flags;
            ConnectorRecord mark = MarkMake(flags & BlockFlag::FromAbove ? kMarkDown : kMarkRight, block().connectorNo);
            mark.xy = {0, 0};
            const std::int32_t w = mark.sizeP.xw;
            const std::int32_t h = mark.sizeP.yh;
            const std::int32_t gap = LO.horizontalGap;
            Point start;
            // From above, the chain starts at the bottom centre of the mark. From left, one line
            // of the horizontal gap leads off the mark's right edge at its middle.
            if (flags & BlockFlag::FromAbove) {
                start = {Half(w), h};
            } else if (flags & BlockFlag::FromLeft) {
                mark.draw[5] = LineFigureMake(w, Half(h), w + gap, Half(h));
                start = {w + gap, Half(h)};
            } else {
                // Two lines routineLineGap apart, centred on the mark's middle. With h 300 and
                // routineLineGap 60, h1 is 120 and h2 is 180.
                const std::int32_t h1 = Half(std::int64_t(h) - LO.routineLineGap);
                const std::int32_t h2 = Half(std::int64_t(LO.routineLineGap) + h);
                mark.draw[5] = LineFigureMake(w, h1, w + gap, h1);
                mark.draw[6] = LineFigureMake(w, h2, w + gap, h2);
                start = {w + gap, h1};
            }
            xa_ = start.xw;
            topXY_ = start;
            // The mark is the level's first element, so the first box does not take topXY_.
            // runPending_ then starts false, and the sequence line starts at the mark's exit
            // point.
            L().boxFirst = false;
            // The list is replaced, not appended to, so the block holds this mark as its only
            // connector from here on.
            block().connector.assign(1, mark);
            SkylineRegister(block_, mark.xy, mark.sizeP, true);
        }
    } else {
        boxIndex_ = first_;
        topXY_ = {0, 0};
    }
    entryFlags_ = block().flags;
    ClearFlag(block().flags, BlockFlag::Entry);

    // A fresh call hands its whole chain to BoxDivideRestore; a continuation hands only its first
    // box.
    if (continuation_) {
        if (boxIndex_ >= 1)
            BoxDivideRestoreBox(boxIndex_);
    } else {
        BoxDivideRestore(boxIndex_, -1);
    }

    runTopXY_ = topXY_;
    runTopSize_ = {};
    // Without a mark, the run's top is taken from the first non-chink box registered.
    runPending_ = L().boxFirst;
}

// Y is the skyline's height over the wider of the box's two sizes at xa_, plus the down shift. The
// first box of a level also sets topXY_.
void ChainPlacement::PlaceBox()
{
    BoxListXPosition(kWork, boxIndex_, levelNo_);
    b().xy.xw = xa_;
    const std::int32_t w = std::max(b().sizeS.xw, b().sizeE.xw);
    b().xy.yh = Twips(std::int64_t(SkylineGetY(block_, xa_, w, boxYPeakAdjust_)) + downShift_, "BlockMakeXYPosition");
    if (L().boxFirst)
        topXY_ = b().xy;
}

// A box with case lines needs room on its right for a right mark and a gap. With xa 1000, width
// 3000 and reportWidth 3500, right is 4000 and want is 2500.
void ChainPlacement::WidthCheck()
{
    const std::int64_t w = std::max(b().sizeS.xw, b().sizeE.xw);
    std::int64_t right = xa_ + w;
    if (b().tagAttr & TagAttribute::SubLevel)
        right += std::int64_t(RW.joint[kMarkRight].sizeP.xw) + LO.horizontalGap;
    if (right <= RS.reportWidth)
        return;
    const std::int64_t want = w - (right - RS.reportWidth);
    // A shrink is tried only when the width left is at least two gaps. BoxShrinkWidth returning
    // false means it shrank, so the box is placed again, since its height may have changed. Any
    // other outcome marks the box for the next page.
    if (want >= 2 * std::int64_t(LO.horizontalGap)) {
        if (!BoxShrinkWidth(boxIndex_, static_cast<std::int32_t>(want), block().baseLevel == levelNo_)) {
            PlaceBox();
            return;
        }
        Trace("XYPosition.divide②", QStringLiteral("箱縮小不可により縦改頁"));
    } else {
        Trace("XYPosition.divide①", QStringLiteral("箱縮小候補幅<(水平刻み*2)により縦改頁"));
    }
    SetFlag(b().flags, BoxFlag::PageMark1);
    pageBreakFlag_ = true;
}

// The bottom must leave room for a down mark and a vertical gap below the box.
void ChainPlacement::HeightCheck()
{
    const std::int64_t fullH = std::max(b().sizeS.yh, b().sizeE.yh);
    std::int64_t h = fullH;
    // For a branch box, the height is the larger of its own text and the first two cases. With no
    // cases, c1 is the inner margins alone and c2 is 0.
    if (b().tagType == TagId::Branch) {
        // A branch box only needs its first two cases on the page; later ones may be split off.
        const std::int64_t inner = std::int64_t(LO.branchTop) + LO.branchBottom;
        std::int64_t c1 = inner;
        std::int64_t c2 = 0;
        const std::int16_t s1 = b().subIndex;
        if (s1 >= 1) {
            c1 = Sx(s1).text.size.yh + inner;
            const std::int16_t s2 = Sx(s1).after;
            c2 = s2 >= 1 ? Sx(s2).text.size.yh + inner : inner;
        }
        h = std::max<std::int64_t>(std::int64_t(b().text.size.yh) + LO.innerTop + LO.innerBottom, c1 + c2);
    }
    const std::int64_t requiredBottom =
        std::int64_t(b().xy.yh) + h + RW.joint[kMarkDown].sizeP.yh + LO.verticalGap;
    if (requiredBottom <= RS.reportHeight)
        return;
    // A dividable box of five or more lines is divided when the part that fits is at least 2% of
    // its full height. With fullH 1000 and an overflow of 700, fitHeight_ is 300 and 300 is at
    // least 20, so the box is divided. With an overflow of 990, 10 is less than 20, so the box
    // breaks to the next page.
    if ((b().tagAttr & TagAttribute::CanDivide) && b().text.lineCount >= kDivideLines) {
        fitHeight_ = static_cast<std::int32_t>(fullH - (requiredBottom - RS.reportHeight));
        if (std::floor(fullH * kSuspendRatio) <= fitHeight_) {
            Trace("XYPosition.divide④", QStringLiteral("箱分割"));
            boxDivideFlag_ = true;
            return;
        }
        Trace("XYPosition.divide③", QStringLiteral("5") + QStringLiteral("行以上縦分割可能分割不可により縦改頁"));
    } else {
        Trace("XYPosition.divide⑤", QStringLiteral("5") + QStringLiteral("行未満分割不可により縦改頁"));
    }
    SetFlag(b().flags, BoxFlag::PageMark1);
    pageBreakFlag_ = true;
}

// When the box is the first on a case line, has an upper case, and the block was not entered from
// the left, the parent's case line is marked for a right page and the parent is asked to retry
// that line. Otherwise the break is left to End, which starts a new block from this box.
void ChainPlacement::PageBreakAction()
{
    if (b().before < 0 && b().upper >= 1 && !(entryFlags_ & (BlockFlag::FromLeft | BlockFlag::FromLeftDouble))) {
        Trace("XYPosition.retry①", QStringLiteral("ライン先頭で上から進入の場合にSUBに右新頁付加して再トライ"));
        SetFlag(Sx(b().upper).flags, SubFlag::PageMark80);
        result_.subReLoopFlag = true;
        exitFlag_ = true;
    }
}

// Counts the box into the block and resets the level record so the case loop starts at the box's
// right edge.
void ChainPlacement::Accept()
{
    block().editBoxCount = Short(std::int64_t(block().editBoxCount) + 1, "BlockMakeXYPosition");
    YAdjustRecord& l = L();
    l.boxXY = b().xy;
    l.boxSize = PointMax(b().sizeS, b().sizeE);
    l.subXY = {0, 0};
    l.subFirst = true;
    l.subSize = {0, 0};
    l.subIndex = b().subIndex;
    l.subCount = b().subCount;
    subIndex_ = b().subIndex;
    subIndexLast_ = -1;
    subExecuteCount_ = 0;
    subYPeakAdjust_ = 0;
    subYDownShiftAdjust_ = 0;
    lineTried_.clear();
}

// Gives the case line its own block, entered from the left (double lines for a routine), and
// places the mark at the line's end point.
void ChainPlacement::RightMark(std::int16_t s, std::int16_t& subBlockIndex)
{
    const std::int16_t number = NextConnectorNumber();
    Sx(s).connectorNo = number;
    std::int16_t flags = b().tagType == TagId::Routine ? BlockFlag::FromLeftDouble : BlockFlag::FromLeft;
    if (Sx(s).flags & SubFlag::RightPage)
        SetFlag(flags, BlockFlag::OwnPage);
    const std::int16_t added = BlockListAdd(flags);
    Blk(added).connectorNo = number;

    ConnectorRecord mark = MarkMake(kMarkRight, number);
    const Point connect = L().connectXY;
    mark.xy.xw = connect.xw;
    mark.xy.yh = SkylineGetY(block_, mark.xy.xw, mark.sizeP.xw, 0);
    // When the skyline allows, the mark is raised so the line meets its middle, but never above
    // the skyline. With mark height 200 and the line at 1000: skyline 900 gives 900, skyline 950
    // gives 950.
    if (mark.xy.yh <= connect.yh) {
        // The line meets the mark's middle where the skyline allows.
        mark.xy.yh = std::max(mark.xy.yh, connect.yh - Half(mark.sizeP.yh));
    } else {
        // The mark would sit below the line, so a peak is set that lowers the box (first case) or
        // the line (later case) on the parent's retry.
        const std::int32_t lineY = Sx(s).draw.empty() ? 0 : Sx(s).draw[0].e.yh;
        state_.yPeak = Half(mark.sizeP.yh) + mark.xy.yh - lineY;
        const bool box = L().subFirst;
        Trace("XYPosition.retry②", QStringLiteral("右接続配置位置が接続線より下になる場合に") +
                                        (box ? QStringLiteral("左箱") : QStringLiteral("左線")) +
                                        QStringLiteral("を下げて再トライ"));
        if (box)
            boxLoopFlag_ = false;
        else
            subLoopFlag_ = false;
    }
    block().connector.push_back(mark);
    // A mark that forces a retry is not put on the skyline; SnapshotPut drops it from the
    // connector list.
    if (subLoopFlag_ && boxLoopFlag_)
        SkylineRegister(block_, mark.xy, mark.sizeP, true);
    subBlockIndex = added;
}

// limit is the page bottom less the room for a down mark.
void ChainPlacement::BranchChecks(std::int16_t s)
{
    const std::int64_t limit =
        std::int64_t(RS.reportHeight) - (std::int64_t(LO.verticalGap) + RW.joint[kMarkDown].sizeP.yh);
    const YAdjustRecord& l = L();
    // A shown case that runs past the limit sends the whole box to the next page when it is the
    // first case. A later case makes the box divide at that case instead.
    if (Sx(s).flags & SubFlag::CaseTextShown) {
        if (std::int64_t(l.subXY.yh) + l.subSize.yh <= limit)
            return;
        const bool firstCase = l.subFirst;
        Trace("XYPosition.retry③", QStringLiteral("分岐箱の分岐が頁に収まらない場合に") +
                                        (firstCase ? QStringLiteral("次頁") : QStringLiteral("分割")) +
                                        QStringLiteral("で再トライ"));
        if (firstCase) {
            SetFlag(b().flags, BoxFlag::PageMark1);
            boxLoopFlag_ = false;
        } else {
            subLoopFlag_ = false;
            subDivide_ = true;
        }
        return;
    }
    // Otherwise only the case's top is checked, against the previous case. The first time, the
    // previous case gets PageMark200, the longer spare line used in CaseLoop; the second time, the
    // flag is cleared and the box goes to the next page.
    if (l.subXY.yh <= limit || subIndexLast_ < 1)
        return;
    SubRecord& previous = Sx(subIndexLast_);
    const bool spareTried = previous.flags & SubFlag::PageMark200;
    Trace("XYPosition.retry④", QStringLiteral("分岐箱の最終分岐が頁に収まらない場合に") +
                                    (spareTried ? QStringLiteral("次頁") : QStringLiteral("余裕枝")) +
                                    QStringLiteral("で再トライ"));
    if (spareTried) {
        ClearFlag(previous.flags, SubFlag::PageMark200);
        SetFlag(b().flags, BoxFlag::PageMark1);
    } else {
        SetFlag(previous.flags, SubFlag::PageMark200);
    }
    boxLoopFlag_ = false;
}

// The owner keeps the cases placed before the failing one, since subExecuteCount_ already counts
// it. With 5 cases failing at the third, the owner keeps 2 and the continuation takes 3.
void ChainPlacement::BranchDivide()
{
    Trace("XYPosition.divide⑥", QStringLiteral("分岐箱分割"));
    const std::int16_t owner = boxIndex_;
    const std::int16_t added =
        DivisionBoxAdd(PadInfoMake(TagId::Branch, QStringLiteral("前ﾍﾟｰｼﾞより続く")), owner, Bx(owner).upper);
    // The continuation takes the owner's place in the chain, with the after, colour, font and
    // flags the owner had when its placement began. PageMark2 makes Register send the continuation
    // to the next page.
    Bx(owner).after = added;
    Bx(owner).subCount = Short(std::int64_t(subExecuteCount_) - 1, "BlockMakeXYPosition");
    SetFlag(Bx(owner).flags, BoxFlag::PageMark2);
    if (subIndexLast_ >= 1)
        Sx(subIndexLast_).after = -1;

    BoxRecord& continuation = Bx(added);
    continuation.subIndex = subIndex_;
    continuation.subCount = Short(std::int64_t(L().subCount) - (subExecuteCount_ - 1), "BlockMakeXYPosition");
    continuation.after = startAfter_;
    continuation.colorCode = startColor_;
    continuation.fontCode = startFont_;
    continuation.flags = startFlags_;
    continuation.levelNo = levelNo_;

    SetFlag(Sx(subIndex_).flags, SubFlag::PageMark100);
    Sx(subIndex_).before = -1;
    std::size_t steps = 0;
    // The steps count bounds the walk by the sub list's size, so a cyclic after link cannot loop
    // for ever.
    for (std::int16_t s = subIndex_; s >= 1 && steps++ < Work().SubList.size(); s = Sx(s).after)
        Sx(s).upper = added;
    // The owner is retried with its shortened case list.
    boxLoopFlag_ = false;
    state_ = XYPositionState::Default;
}

// Puts the case line back to its state before the attempt. The peak only grows, while the down
// shift is the child's latest. The tried-state key stops a line from cycling through the same
// flags and adjustments.
void ChainPlacement::LineRetry(const Snapshot& snapshot)
{
    Trace("XYPosition.subRetry", QString::number(subIndex_));
    L().subXY = savedSubXY_;
    SnapshotPut(block_, snapshot);
    subExecuteCount_ = snapshot.subExecuteCount;
    Sx(subIndex_).connectorNo = 0;
    subYPeakAdjust_ = std::max(subYPeakAdjust_, state_.yPeak);
    subYDownShiftAdjust_ = state_.yDownShift;
    state_ = XYPositionState::Default;
    Progress(lineTried_, {subIndex_, Sx(subIndex_).flags, subYPeakAdjust_, subYDownShiftAdjust_});
}

// Each case is placed below the previous one. A case with a child chain gets a line and a
// recursive placement one level deeper, and the child's flags decide between accepting the case,
// retrying the line, retrying the box, or stopping.
void ChainPlacement::CaseLoop()
{
    while (subIndex_ >= 1) {
        Snapshot snapshot = SnapshotTake(block_);
        snapshot.subExecuteCount = subExecuteCount_;
        subLoopFlag_ = true;
        subDivide_ = false;
        subExecuteCount_ = Short(std::int64_t(subExecuteCount_) + 1, "BlockMakeXYPosition");

        const std::int16_t s = subIndex_;
        if (L().subFirst) {
            // The first case starts at the box's right edge (box x plus its start width) and at
            // the box's top.
            L().subXY = {Twips(std::int64_t(L().boxXY.xw) + b().sizeS.xw, "BlockMakeXYPosition"), L().boxXY.yh};
        } else {
            savedSubXY_ = L().subXY;
            // A later case goes below the previous case by that case's start height, and also
            // below the skyline at its x.
            L().subXY.yh = Twips(std::int64_t(L().subXY.yh) + Sx(subIndexLast_).sizeS.yh, "BlockMakeXYPosition");
        }
        L().subSize = Sx(s).sizeS;
        std::int16_t subBlockIndex = block_;

        if (Sx(s).boxIndex >= 1) {
            if (!L().subFirst)
                L().subXY.yh = std::max(SkylineGetY(block_, L().subXY.xw, 0, subYPeakAdjust_), L().subXY.yh);
            const bool rightPage = Sx(s).flags & (SubFlag::RightPage | SubFlag::PageMark80);
            const std::int32_t gap = LO.horizontalGap;
            // Line length: a right-page line is one gap; a spare line passes a right mark and half
            // a down mark; any other is at least a gap or three quarters of a down mark. With gap
            // 60 and mark width 400, that is 300.
            for (FigureData& figure : Sx(s).draw) {
                std::int64_t length;
                if (rightPage)
                    length = gap;
                else if (Sx(s).flags & SubFlag::PageMark200)
                    length = 2 * std::int64_t(gap) + RW.joint[kMarkRight].sizeP.xw + Half(RW.joint[kMarkDown].sizeP.xw);
                else
                    length = std::max<std::int64_t>(gap, static_cast<std::int64_t>(
                                                             std::floor(3.0 * RW.joint[kMarkDown].sizeP.xw / 4.0)));
                figure.e.xw = Twips(figure.s.xw + length, "BlockMakeXYPosition");
            }
            const Point end = Sx(s).draw.empty() ? Point{} : Sx(s).draw[0].e;
            // The absolute end of the case's first line, where the child chain's column starts.
            L().connectXY = PointAdd(L().subXY, end);

            if (rightPage) {
                RightMark(s, subBlockIndex);
            } else {
                Sx(s).connectorNo = 0;
            }
            if (subLoopFlag_ && boxLoopFlag_)
                BranchChecks(s);
            if (subLoopFlag_ && boxLoopFlag_) {
                std::int16_t childFirst = Sx(s).boxIndex;
                std::int16_t childBlock = subBlockIndex;
                // The child may place its own boxes in the right mark's block or in this one.
                state_ = BlockMakeXYPosition(childFirst, L().connectXY.xw, static_cast<std::int16_t>(levelNo_ + 1),
                                             childBlock, subYDownShiftAdjust_);
                if (state_.errFlag) {
                    result_.errFlag = true;
                    exitFlag_ = true;
                } else if (state_.boxReLoopFlag) {
                    boxLoopFlag_ = false;
                } else if (state_.subReLoopFlag) {
                    subLoopFlag_ = false;
                } else {
                    state_ = XYPositionState::Default;
                }
            }
        }

        if (!exitFlag_ && boxLoopFlag_) {
            if (subLoopFlag_) {
                // Accepts the case: the previous case's placed height becomes the distance from
                // its top to this case's top.
                Sx(s).xy[0] = L().subXY;
                if (subIndexLast_ >= 1) {
                    SubRecord& last = Sx(subIndexLast_);
                    last.sizeP = {last.sizeS.xw, L().subXY.yh - savedSubXY_.yh};
                }
                Sx(s).blockIndex = subBlockIndex;
                subIndexLast_ = s;
                subIndex_ = Sx(s).after;
                L().subFirst = false;
                state_ = XYPositionState::Default;
                subYPeakAdjust_ = 0;
                subYDownShiftAdjust_ = 0;
                lineTried_.clear();
            } else if (subDivide_) {
                BranchDivide();
            } else {
                LineRetry(snapshot);
            }
        }
        // A box retry or an exit ends the case loop at once; a line retry goes round again with
        // the same subIndex_.
        if (exitFlag_ || !boxLoopFlag_)
            break;
    }
}

// The box is at least as tall as its shown cases together, and any surplus is added to the last
// shown case. With a box of 1000 and cases of 300 and 400, the height is 1000 and the last case
// gets 300 more.
void ChainPlacement::Complete()
{
    YAdjustRecord& l = L();
    if (subIndexLast_ >= 1) {
        std::int64_t sum = 0;
        std::int16_t counted = -1;
        std::size_t steps = 0;
        for (std::int16_t s = b().subIndex; s >= 1 && steps++ < Work().SubList.size(); s = Sx(s).after) {
            if (Sx(s).flags & SubFlag::CaseTextShown) {
                sum += Sx(s).sizeP.yh;
                counted = s;
            }
        }
        const std::int32_t height = Twips(std::max<std::int64_t>(l.boxSize.yh, sum), "BlockMakeXYPosition");
        if (sum < height && counted >= 1)
            Sx(counted).sizeP.yh = Twips(Sx(counted).sizeP.yh + (height - sum), "BlockMakeXYPosition");
        l.boxSize.yh = height;
    }
    b().xy = l.boxXY;
    b().sizeP = l.boxSize;
    // A branch box is drawn with top, bottom and left lines over its final size.
    if (b().tagType == TagId::Branch) {
        const std::int32_t w = b().sizeP.xw;
        const std::int32_t h = b().sizeP.yh;
        b().draw = {LineFigureMake(0, 0, w, 0), LineFigureMake(0, h, w, h), LineFigureMake(0, 0, 0, h)};
    }
}

// When the first box of a nested level ends up below its parent's line, the parent is asked to
// retry with the box or the line lowered to this box's top.
void ChainPlacement::LevelCheckAfterBox()
{
    if (!(block().baseLevel < levelNo_ && L().boxFirst))
        return;
    const YAdjustRecord& parent = Level(static_cast<std::int16_t>(levelNo_ - 1));
    if (parent.connectXY.yh >= L().boxXY.yh)
        return;
    Trace("XYPosition.retry⑤", QStringLiteral("左箱が右箱より上に配置、") +
                                    (parent.subFirst ? QStringLiteral("左箱下げ") : QStringLiteral("左線下げ")) +
                                    QStringLiteral("て再トライ"));
    if (parent.subFirst)
        result_.boxReLoopFlag = true;
    else
        result_.subReLoopFlag = true;
    result_.yPeak = L().boxXY.yh;
    exitFlag_ = true;
}

// On a box retry with a peak, in a nested level holding only simple boxes, whose top is above the
// parent's case top: the parent is asked to lower itself when its case top is above the peak, and
// otherwise to shift this chain down.
void ChainPlacement::LevelCheckOnRetry()
{
    const std::int32_t m = std::max(boxYPeakAdjust_, state_.yPeak);
    if (!(m >= 1 && block().baseLevel < levelNo_ && onlySimpleBoxs_))
        return;
    const YAdjustRecord& parent = Level(static_cast<std::int16_t>(levelNo_ - 1));
    if (!(topXY_.yh < parent.subXY.yh))
        return;
    QString how;
    if (parent.subXY.yh < m) {
        if (parent.subFirst) {
            result_.boxReLoopFlag = true;
            how = QStringLiteral("左箱下げ");
        } else {
            result_.subReLoopFlag = true;
            how = QStringLiteral("左線下げ");
        }
        result_.yPeak = m;
    } else {
        result_.subReLoopFlag = true;
        // The shift is the smaller of the two distances from topXY_, plus the shift this call was
        // given.
        result_.yDownShift = Twips(std::int64_t(std::min(parent.subXY.yh - topXY_.yh, m - topXY_.yh)) + saveDownShift_,
                                   "BlockMakeXYPosition");
        how = QStringLiteral("右箱下げ");
    }
    Trace("XYPosition.retry⑥",
          QStringLiteral("左箱が右箱より下に配置、かつ右箱に下げ指定ありかつ単純並び、") + how + QStringLiteral("で再トライ"));
    exitFlag_ = true;
}

// Winds the block back, restores every case line of the box, and keeps the largest peak so far.
// The box's flags, the peak and all its case flags form the key for detecting repeats.
void ChainPlacement::BoxRetry(const Snapshot& snapshot)
{
    Trace("XYPosition.boxRetry", QString::number(boxIndex_));
    SnapshotPut(block_, snapshot);
    block().editBoxCount = snapshot.editBoxCount;
    // One walk from the first line covers every line of the box.
    BoxDivideRestore(-1, b().subIndex);
    boxYPeakAdjust_ = std::max(boxYPeakAdjust_, state_.yPeak);
    state_ = XYPositionState::Default;
    lineTried_.clear();
    std::vector<std::int32_t> key{boxIndex_, b().flags, boxYPeakAdjust_};
    std::size_t steps = 0;
    for (std::int16_t s = b().subIndex; s >= 1 && steps++ < Work().SubList.size(); s = Sx(s).after)
        key.push_back(Sx(s).flags);
    Progress(boxTried_, std::move(key));
}

// A retry that comes back to a state already tried would go round for ever: the box cannot be
// placed, as when it is too large for a page.
void ChainPlacement::Progress(std::set<std::vector<std::int32_t>>& seen, std::vector<std::int32_t> key)
{
    // Both tried-state sets share one retry count, so a long run of distinct states also ends as
    // too large.
    if (++retries_ > kRetryCap || !seen.insert(std::move(key)).second)
        TooLarge();
}

void ChainPlacement::TooLarge()
{
    BoxTooLargeShow(boxIndex_);
    result_.errFlag = true;
    exitFlag_ = true;
}

// The vertical gap is kept unless the box has NoVerticalGap and its after is not negative.
void ChainPlacement::Register()
{
    const bool withGap = !((b().tagAttr & TagAttribute::NoVerticalGap) && b().after >= 0);
    SkylineRegister(block_, b().xy, b().sizeP, withGap);
    if (!IsChink(boxIndex_)) {
        runLastXY_ = b().xy;
        runLastSize_ = b().sizeP;
        if (runPending_) {
            runTopXY_ = b().xy;
            runTopSize_ = b().sizeP;
            runPending_ = false;
        }
        if (!chinkMet_) {
            continuedBottomXY_ = b().xy;
            continuedBottomSize_ = b().sizeP;
        }
    } else {
        chinkMet_ = true;
        // The run so far ends at the chink; its line is drawn now and not again at the end.
        if (!runPending_ && RunHasMembers())
            RunLineAppend();
        runPending_ = true;
    }
    b().blockIndex = block_;
    // A box divided by BranchDivide sends its continuation to the next page.
    if ((b().flags & BoxFlag::PageMark2) && b().after >= 1)
        SetFlag(Bx(b().after).flags, BoxFlag::PageMark1);
    if (b().subIndex >= 1)
        onlySimpleBoxs_ = false;
    lastBoxIndex_ = boxIndex_;
}

// Draws from the middle of the run's first box to the middle of its last.
void ChainPlacement::RunLineAppend()
{
    block().draw.push_back(LineFigureMake(runTopXY_.xw, runTopXY_.yh + Half(runTopSize_.yh), runLastXY_.xw,
                                          runLastXY_.yh + Half(runLastSize_.yh)));
}

XYPositionState ChainPlacement::Run()
{
    try {
        return Boxes();
    } catch (...) {
        // Any exception is passed to LayoutErrorRethrow with the canvas and the current box.
        LayoutErrorRethrow(RW.canvas, boxIndex_);
    }
}

XYPositionState ChainPlacement::Boxes()
{
    Entry();
    while (boxIndex_ >= 1) {
        // BoxProgress returning true stops the chain with an error.
        if (BoxProgress(b().no)) {
            result_.errFlag = true;
            exitFlag_ = true;
            break;
        }
        // Taken before any change to the box, for BoxRetry.
        const Snapshot snapshot = SnapshotTake(block_);
        pageBreakFlag_ = false;
        boxDivideFlag_ = false;
        boxLoopFlag_ = true;
        startAfter_ = b().after;
        startColor_ = b().colorCode;
        startFont_ = b().fontCode;
        startFlags_ = b().flags;

        // A forced page break applies only when the block already holds a box; a box first in its
        // block is placed anyway, so no block stays empty.
        if ((b().flags & (BoxFlag::LowerPage | BoxFlag::PageMark1)) && block().editBoxCount >= 1) {
            pageBreakFlag_ = true;
        } else {
            // A width of -1 is passed before placing.
            BoxShrinkWidth(boxIndex_, -1, false);
            PlaceBox();
            WidthCheck();
            if (!pageBreakFlag_)
                HeightCheck();
            // BoxTextDivide returning true means the text could not be divided, so the box breaks
            // to the next page.
            if (!pageBreakFlag_ && boxDivideFlag_ && BoxTextDivide(boxIndex_, fitHeight_)) {
                Trace("XYPosition.AdjustTextHeight.After", QStringLiteral("縦分割不可により縦改行"));
                SetFlag(b().flags, BoxFlag::PageMark1);
                pageBreakFlag_ = true;
            }
        }
        if (pageBreakFlag_) {
            PageBreakAction();
            break;
        }

        Accept();
        CaseLoop();
        if (exitFlag_)
            break;
        if (boxLoopFlag_) {
            Complete();
            LevelCheckAfterBox();
            if (!exitFlag_ && L().boxFirst) {
                topXY_ = b().xy;
                L().boxFirst = false;
            }
        } else {
            LevelCheckOnRetry();
        }
        if (exitFlag_)
            break;
        if (boxLoopFlag_) {
            Register();
            boxIndex_ = b().after;
            // The down shift and the peak apply only to the box they were set for.
            downShift_ = 0;
            state_ = XYPositionState::Default;
            boxYPeakAdjust_ = 0;
            boxTried_.clear();
        } else {
            BoxRetry(snapshot);
            if (exitFlag_)
                break;
        }
    }
    return End();
}

// A block left with no box means even one box does not fit a page.
XYPositionState ChainPlacement::End()
{
    if (exitFlag_)
        return result_;
    if (block().editBoxCount == 0) {
        TooLarge();
        return result_;
    }
    // The chain is centred on the parent's line: for one case, on the span from topXY_ to the
    // bottom of the last box before a chink; for several, on that box's middle. With top 1000 and
    // a bottom box at 1600 of height 400, the target is 1500. With the parent line at 1700, d is
    // 200, and if that exceeds yAdjustAllow, the parent retries with a shift of 200 plus the saved
    // shift.
    if (block().baseLevel < levelNo_) {
        const YAdjustRecord& parent = Level(static_cast<std::int16_t>(levelNo_ - 1));
        std::int64_t target = -1;
        if (parent.subCount == 1)
            target = topXY_.yh + Half(std::int64_t(continuedBottomXY_.yh) + continuedBottomSize_.yh - topXY_.yh);
        else if (parent.subCount >= 2)
            target = continuedBottomXY_.yh + Half(continuedBottomSize_.yh);
        const std::int64_t d = parent.connectXY.yh - target;
        if (target >= 1 && d > LO.yAdjustAllow) {
            Trace("XYPosition.retry⑦", QStringLiteral("左箱に対し右箱が上に配置。右箱を下げて再トライ"));
            result_.yDownShift = Twips(d + saveDownShift_, "BlockMakeXYPosition");
            result_.subReLoopFlag = true;
            return result_;
        }
    }
    // A box left over after a page break starts a new block entered from above, and a down mark on
    // the column marks where the chain goes on.
    if (boxIndex_ >= 1) {
        std::int16_t flags = BlockFlag::FromAbove;
        if (b().flags & BoxFlag::LowerPage)
            SetFlag(flags, BlockFlag::OwnPage);
        const std::int16_t added = BlockListAdd(flags);
        // Across a chink there is no sequence line to continue, so no mark is made.
        if (!IsChink(lastBoxIndex_) && !IsChink(boxIndex_))
            Blk(added).connectorNo = NextConnectorNumber();
        if (Blk(added).connectorNo >= 1) {
            ConnectorRecord mark = MarkMake(kMarkDown, Blk(added).connectorNo);
            mark.xy.xw = xa_ - Half(mark.sizeP.xw);
            // A branch box checks only its first two cases against the page bottom, so the rest
            // of it may reach lower than the room kept for this mark: the mark stays on the page.
            mark.xy.yh = std::max(0, std::min(SkylineGetY(block_, mark.xy.xw, mark.sizeP.xw, 0),
                                               RS.reportHeight - mark.sizeP.yh));
            SkylineRegister(block_, mark.xy, mark.sizeP, true);
            block().connector.push_back(mark);
            // The sequence line now ends at the mark's top.
            runLastXY_ = {xa_, mark.xy.yh};
            runLastSize_ = {0, 0};
        }
        continues = true;
        nextFirst = boxIndex_;
        nextBlock = added;
    }
    // Draws the last run unless a chink already drew it.
    if (!runPending_ && RunHasMembers())
        RunLineAppend();
    return result_;
}

} // namespace

// Logs its arguments under debug class 6, then places the chain. Only the first part's result
// carries retry flags back to the caller; each continuation contributes only its error flag.
XYPositionState BlockMakeXYPosition(std::int16_t& first, std::int32_t xa, std::int16_t levelNo,
                                    std::int16_t& blockIndex, std::int32_t downShift)
{
    if (!DebugClassSkip(6))
        DebugLogWrite(QStringLiteral("XYPosition.entry"),
                      QStringLiteral("%1,%2,%3,%4,%5").arg(first).arg(xa).arg(levelNo).arg(blockIndex).arg(downShift),
                      0, 6);
    // A chain cut by a page break goes on in a new block on the same level; the rest is placed by
    // the same loop, not by a deeper call, so a chain of any length needs no deeper stack.
    ChainPlacement call(first, xa, levelNo, blockIndex, downShift, false);
    XYPositionState result = call.Run();
    while (call.continues && !result.errFlag) {
        // A continuation starts at x 0 with no shift and with empty tried-state sets.
        call = ChainPlacement(call.nextFirst, 0, levelNo, call.nextBlock, 0, true);
        result = XYPositionState{call.Run().errFlag, false, false, 0, 0};
    }
    return result;
}

} // namespace vellumora
