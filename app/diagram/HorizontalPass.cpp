/*
 * Gives every box of a canvas its size, its drawing figures and its horizontal place.
 * BoxTreeXPosition starts a walk along a chain of boxes linked by after. For each box,
 * BoxListXPosition clears the sizes and figures of the box and its subs, then calls its tag's
 * shape function, which sets sizeS, the text places and the figures in the box's own coordinates.
 * The walk then places each shown box, numbers it and widens the canvas extent, and recurses into
 * the chains hanging from its subs, one level deeper and further right. Chain ends are marked and
 * the canvas width is set as the walk goes.
 */
#include "app/diagram/HorizontalPass.h"

#include "app/core/CanvasSurface.h"
#include "app/core/CanvasSize.h"
#include "app/diagram/BoxListMake.h"
#include "app/diagram/BoxShapes.h"
#include "app/diagram/ShapeSupport.h"
#include "app/diagram/TagTable.h"

#include <algorithm>
#include <array>

namespace vellumora {

namespace {

using namespace layout;

// State shared by every level of one walk: the canvas and a single guard sized by the box list.
// The guard is stepped once per box visited in any chain, so its count covers the whole tree
// instead of restarting in each nested chain.
struct XRun {
    std::int16_t canvas;
    WalkGuard boxes;
};

// Lays out the chain that starts at box start, following after links until a negative index, with
// x as the left edge of its boxes and level as its nesting depth. It raises once level passes
// MaxNestingLevel, before touching the canvas.
void ChainXPosition(XRun& run, std::int16_t start, std::int32_t x, std::int16_t level)
{
    static const char* const kSource = "BoxTreeXPosition";
    if (level > MaxNestingLevel)
        RaiseTooDeep(kSource);
    CanvasRecord& c = CanvasAt(run.canvas, kSource);
    // maxLevel only grows during a walk; BoxTreeXPosition resets it to 0 when a whole canvas is
    // laid out.
    c.header.maxLevel = std::max(c.header.maxLevel, level);

    for (std::int16_t n = start; n >= 0;) {
        run.boxes.Step();
        // Sizes the box first: the placement below reads the sizeS and sizeE this sets, and a
        // note's shape decides here whether the note is shown.
        BoxListXPosition(run.canvas, n, level);
        BoxRecord& box = BoxAt(c, n, kSource);
        // A hidden box is still sized, but it gets no x and no number, does not widen the extent,
        // and the chains under its subs are not walked.
        if (box.flags & BoxFlag::Shown) {
            // A box whose place passes what a chart's widths hold is named; a box of a chain
            // below it names itself.
            try {
                box.xy.xw = x;
                // The right edge counts the wider of sizeE and sizeS plus one gap, summed in 64
                // bits so that Twips can refuse a result past 32 bits. Example: x 500, sizeS.xw
                // 1200, sizeE.xw 0 and gap 300 give 2000.
                const std::int64_t right =
                    static_cast<std::int64_t>(x) + std::max(box.sizeE.xw, box.sizeS.xw) + LO.horizontalGap;
                c.header.extentX = std::max(c.header.extentX, Twips(right, kSource));
                // Shown boxes are numbered 1, 2, 3 in walk order: a box comes before the boxes of
                // the chains under it, and those come before the box that follows it.
                c.header.boxCount = Short(c.header.boxCount + 1, kSource);
                box.no = c.header.boxCount;

                // Every sub of the box starts at the box's right edge. A sub whose shape left its
                // width at zero puts its chain one gap further right: with x 500, sizeS.xw 1200
                // and gap 300, the chain starts at 2000.
                const std::int32_t subX = Twips(static_cast<std::int64_t>(x) + box.sizeS.xw, kSource);
                WalkGuard subs(c.SubList.size(), kSource);
                for (std::int16_t s = box.subIndex; s >= 0;) {
                    subs.Step();
                    SubRecord& sub = SubAt(c, s, kSource);
                    sub.xy[0].xw = subX;
                    if (sub.boxIndex > 0) {
                        const std::int32_t chainX =
                            Twips(static_cast<std::int64_t>(subX) + sub.sizeS.xw + LO.horizontalGap, kSource);
                        // The nested chain is laid out completely, deeper levels included, before
                        // the next sub gets its x.
                        ChainXPosition(run, sub.boxIndex, chainX, Short(level + 1, kSource));
                    }
                    s = SubAt(c, s, kSource).after;
                }
            } catch (...) {
                LayoutErrorRethrow(run.canvas, n, run.canvas);
            }
        }

        BoxRecord& current = BoxAt(c, n, kSource);
        if (current.after < 0) {
            // The mark goes back over hidden boxes to the last shown one, which ends the list
            // for the vertical pass.
            WalkGuard back(c.BoxList.size(), kSource);
            // Example: in a chain A, B, C where only A is shown, C, B and A all get ChainEnd; if C
            // is shown, only C does. A chain made only of hidden boxes is marked all the way back,
            // since the loop then ends at a negative before.
            for (std::int16_t k = n; k >= 0;) {
                back.Step();
                BoxRecord& marked = BoxAt(c, k, kSource);
                marked.flags |= BoxFlag::ChainEnd;
                if (marked.flags & BoxFlag::Shown)
                    break;
                k = marked.before;
            }
        }
        n = current.after;
    }

    // Runs at the end of every chain, nested ones too. Because extentX only grows, the last run,
    // at the end of the outermost chain, holds the whole width. Example: extentX 3000 with
    // RightSpace 400 gives 3400, which is raised to the floor of 5000.
    c.header.width = std::max(Twips(static_cast<std::int64_t>(c.header.extentX) + CanvasSize.RightSpace, kSource), 5000);
}

// The frame of a jump: "goto" and the target text in a capsule. Breaks and continues that were
// turned into jumps to generated labels take it too.
void JumpShape(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    static const char* const kSource = "JumpXPosition";
    auto [c, box, t] = ShapeStart(canvas, n, level, kSource);
    box.text2 = TextInfoMake(QStringLiteral("goto"));
    TextSizeMeasure(box.text2, canvas);
    const std::int64_t t2w = box.text2.size.xw;
    const std::int64_t iL = LO.innerLeft, iR = LO.innerRight, iT = LO.innerTop, iB = LO.innerBottom;
    // R is the radius of the capsule's round ends: half the text height plus a margin. Example:
    // t.h 240 and a margin of 30 give R 150.
    const std::int64_t R = FloorDiv(t.h, 2) + LO.labelRadiusMargin;
    const std::int64_t j = LO.jumpGap;

    box.text2.xy = {Twips(iL, kSource), Twips(iT, kSource)};
    // The target text starts at the centre of the left end, after goto and one jump gap.
    box.text.xy = {Twips(iL + t2w + j + R, kSource), Twips(iT, kSource)};
    // Example: iL 60, t2w 300, j 90, R 150, t.w 600 and iR 60 give W 1410 unless MinWidth is
    // larger, with c1 600 and c2 1200. The target text then spans exactly from one end's centre to
    // the other.
    const std::int32_t W = Twips(std::max(iL + t2w + j + 2 * R + t.w + iR, MinWidth()), kSource);
    const std::int32_t H = Twips(t.h + iT + iB, kSource);
    box.sizeS = {W, H};
    // The capsule is centred on the text's middle line; its straight sides run at yc - R and yc +
    // R between the two end centres.
    const std::int32_t yc = Twips(FloorDiv(t.h, 2) + iT, kSource);
    const std::int32_t r = Twips(R, kSource);
    const std::int32_t c1 = Twips(iL + t2w + j + R, kSource);
    const std::int32_t c2 = Twips(W - iR - R, kSource);
    FiguresSet(box.draw, {ArcFigureMake(FigureKind::LeftHalf, c1, yc, r), ArcFigureMake(FigureKind::RightHalf, c2, yc, r),
                          LineFigureMake(c1, Twips(yc - R, kSource), c2, Twips(yc - R, kSource)),
                          LineFigureMake(c1, Twips(yc + R, kSource), c2, Twips(yc + R, kSource))});
}

// The square of a break or continue that is not a jump: its side follows the character height
// and the gap, not the text, which these kinds do not need.
std::int32_t ArrowSquare(std::int16_t canvas, BoxRecord& box, std::int16_t level)
{
    FontSelect(box.fontCode, canvas);
    box.levelNo = level;
    // Example: charHeight 240 and horizontalGap 300 give max(320, 400) = 400, each a floor of a
    // division by 3.
    const std::int64_t S = std::max(FloorDiv(4 * static_cast<std::int64_t>(LO.charHeight), 3),
                                    FloorDiv(4 * static_cast<std::int64_t>(LO.horizontalGap), 3));
    // The error source names BreakXPosition for continue boxes too.
    const std::int32_t side = Twips(S, "BreakXPosition");
    box.sizeS = {side, side};
    return side;
}

// Width and height of the plain framed text that most kinds share.
void PlainSize(BoxRecord& box, const TextSize& t, std::int64_t extraWidth, const char* source)
{
    // The width is the text plus both inner margins plus extraWidth, never below MinWidth(); the
    // height has no minimum. Example: t.w 600 with margins of 60 and no extraWidth gives 720.
    box.sizeS = {Twips(std::max(t.w + static_cast<std::int64_t>(LO.innerLeft) + LO.innerRight + extraWidth, MinWidth()), source),
                 Twips(static_cast<std::int64_t>(t.h) + LO.innerTop + LO.innerBottom, source)};
}

// Input cuts off the upper right corner, output the lower right one.
void CutCornerShape(std::int16_t canvas, std::int16_t n, std::int16_t level, bool upper, const char* source)
{
    auto [c, box, t] = ShapeStart(canvas, n, level, source);
    // The cut is k wide and k deep. k is no more than the inner margin on the cut side, and
    // PlainSize widens the box by k, so the diagonal stays clear of the text rectangle on both
    // axes.
    const std::int32_t k = std::min(LO.ioSideGap, upper ? LO.innerTop : LO.innerBottom);
    box.text.xy = {LO.innerLeft, LO.innerTop};
    PlainSize(box, t, k, source);
    const std::int32_t W = box.sizeS.xw, H = box.sizeS.yh;
    // Five lines: the top, bottom and left edges, the right edge shortened by k at the cut end,
    // and the diagonal joining the two shortened ends.
    if (upper)
        FiguresSet(box.draw, {LineFigureMake(0, 0, W - k, 0), LineFigureMake(0, H, W, H), LineFigureMake(0, 0, 0, H),
                              LineFigureMake(W, k, W, H), LineFigureMake(W - k, 0, W, k)});
    else
        FiguresSet(box.draw, {LineFigureMake(0, 0, W, 0), LineFigureMake(0, H, W - k, H), LineFigureMake(0, 0, 0, H),
                              LineFigureMake(W, 0, W, H - k), LineFigureMake(W - k, H, W, H - k)});
}

// Break and continue boxes: a jump's shape once a label has replaced the box, else an arrowhead,
// the two lines arrowhead makes for a square of side S.
template <typename Arrowhead>
void ArrowShape(std::int16_t canvas, std::int16_t n, std::int16_t level, const char* source, Arrowhead arrowhead)
{
    BoxRecord& box = BoxAt(CanvasAt(canvas, source), n, source);
    if (box.flags & BoxFlag::LabelReplaced) {
        JumpShape(canvas, n, level);
        return;
    }
    // ArrowSquare sets the box's square size; the lambda only turns its side into two lines in the
    // box's coordinates.
    const std::array<FigureData, 2> lines = arrowhead(ArrowSquare(canvas, box, level));
    FiguresSet(box.draw, {lines[0], lines[1]});
}

} // namespace

// Framed text with a ruled line g inside the top and bottom edges: the text moves down by g and
// the height grows by 2g, while the width ignores g. Example: iT 60, g 45, t.h 240 and iB 60 give
// H 450, with lines at 45 and 405.
void layout::RuledShape(std::int16_t canvas, std::int16_t n, std::int16_t level, const char* source)
{
    auto [c, box, t] = ShapeStart(canvas, n, level, source);
    const std::int64_t g = LO.externalSideGap;
    box.text.xy = {LO.innerLeft, Twips(LO.innerTop + g, source)};
    const std::int32_t W = Twips(std::max<std::int64_t>(static_cast<std::int64_t>(t.w) + LO.innerLeft + LO.innerRight, MinWidth()), source);
    const std::int32_t H = Twips(LO.innerTop + g + t.h + LO.innerBottom + g, source);
    box.sizeS = {W, H};
    FiguresSet(box.draw, {LineFigureMake(0, Twips(g, source), W, Twips(g, source)),
                          LineFigureMake(0, Twips(H - g, source), W, Twips(H - g, source))});
}

// A negative start lays out the whole canvas: the counters are reset, the window's auto-redraw is
// turned off, the draw state is reset, and the walk begins at the first box, LeftSpace from the
// left, at level 0. A start of 0 or more keeps the counters and takes x and level as given, adding
// to what an earlier walk counted.
void BoxTreeXPosition(std::int16_t canvas, std::int16_t start, std::int32_t x, std::int16_t level)
{
    static const char* const kSource = "BoxTreeXPosition";
    CanvasRecord& c = CanvasAt(canvas, kSource);
    if (start < 0) {
        c.header.maxLevel = 0;
        c.header.extentX = 0;
        c.header.boxCount = 0;
        if (CanvasSurface* form = c.form.data())
            form->SetAutoRedraw(false);
        DrawStateReset(canvas);
        start = c.header.firstBox;
        x = CanvasSize.LeftSpace;
        level = 0;
    }
    XRun run{canvas, WalkGuard(c.BoxList.size(), kSource)};
    ChainXPosition(run, start, x, level);
}

// Resets one box before its tag's shape function runs: sizes are zeroed and figures cut to one
// default entry, for the box and for each of its subs. A shape function that sets nothing, such as
// a chink's, leaves the box at zero size.
void BoxListXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    static const char* const kSource = "BoxListXPosition";
    CanvasRecord& c = CanvasAt(canvas, kSource);
    BoxRecord& box = BoxAt(c, n, kSource);
    box.sizeS = box.sizeE = box.sizeP = Point{};
    box.draw.assign(1, FigureData{});
    WalkGuard subs(c.SubList.size(), kSource);
    for (std::int16_t s = box.subIndex; s >= 0;) {
        subs.Step();
        SubRecord& sub = SubAt(c, s, kSource);
        sub.sizeS = sub.sizeP = Point{};
        sub.draw.assign(1, FigureData{});
        s = sub.after;
    }

    // The innermost box names an overflow; the boxes around it pass the named one on.
    try {
        switch (box.tagType) {
        case TagId::Routine: RoutineXPosition(canvas, n, level); break;
        case TagId::Block: BlockXPosition(canvas, n, level); break;
        case TagId::Declare: DeclareXPosition(canvas, n, level); break;
        case TagId::Input: InputXPosition(canvas, n, level); break;
        case TagId::Output: OutputXPosition(canvas, n, level); break;
        case TagId::External: ExternalXPosition(canvas, n, level); break;
        case TagId::Branch: BranchXPosition(canvas, n, level); break;
        case TagId::Loop: LoopXPosition(canvas, n, level); break;
        case TagId::Label: LabelXPosition(canvas, n, level); break;
        case TagId::Break: BreakXPosition(canvas, n, level); break;
        case TagId::Continue: ContinueXPosition(canvas, n, level); break;
        case TagId::Jump: JumpXPosition(canvas, n, level); break;
        case TagId::Tree: TreeXPosition(canvas, n, level); break;
        case TagId::Note: NoteXPosition(canvas, n, level); break;
        case TagId::Chink: ChinkXPosition(canvas, n, level); break;
        case TagId::FreeStyle: FreeStyleXPosition(canvas, n, level); break;
        case TagId::Egg: EggXPosition(canvas, n, level); break;
        default: platform::vbrt::Raise(QString::fromLatin1(kSource), QStringLiteral("不当なﾀｸﾞが出現しています。"));
        }
    } catch (...) {
        LayoutErrorRethrow(canvas, n, canvas);
    }
}

void BlockXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    static const char* const kSource = "BlockXPosition";
    auto [c, box, t] = ShapeStart(canvas, n, level, kSource);
    box.text.xy = {LO.innerLeft, LO.innerTop};
    PlainSize(box, t, 0, kSource);
    // No figures: the block has a frame, which painting draws around its painted size.
}

void DeclareXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    static const char* const kSource = "DeclareXPosition";
    auto [c, box, t] = ShapeStart(canvas, n, level, kSource);
    // The bars stand d in from each side, the box widens by 2d, and the text starts d + innerLeft
    // in. Example: d 45, text 600 and margins of 60 give W 810, with bars at 45 and 765.
    const std::int64_t d = LO.declareBarGap;
    box.text.xy = {Twips(d + LO.innerLeft, kSource), LO.innerTop};
    PlainSize(box, t, 2 * d, kSource);
    const std::int32_t W = box.sizeS.xw, H = box.sizeS.yh;
    const std::int32_t right = Twips(W - d, kSource);
    FiguresSet(box.draw, {LineFigureMake(Twips(d, kSource), 0, Twips(d, kSource), H), LineFigureMake(right, 0, right, H)});
}

void InputXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    CutCornerShape(canvas, n, level, true, "InputXPosition");
}

void OutputXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    CutCornerShape(canvas, n, level, false, "OutputXPosition");
}

void ExternalXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    RuledShape(canvas, n, level, "ExternalXPosition");
}

void RoutineXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    static const char* const kSource = "RoutineXPosition";
    RuledShape(canvas, n, level, kSource);
    CanvasRecord& c = CanvasAt(canvas, kSource);
    BoxRecord& box = BoxAt(c, n, kSource);
    // The double line is drawn only when the first sub is at an index above 0 and holds a chain at
    // an index above 0; index 0 counts as none in both checks here.
    if (box.subIndex <= 0)
        return;
    SubRecord& sub = SubAt(c, box.subIndex, kSource);
    if (sub.boxIndex <= 0)
        return;
    // The body hangs from a double line.
    const std::int64_t H = box.sizeS.yh, r = LO.routineLineGap;
    // The two lines sit r apart around the box's middle height, in the sub's coordinates, from its
    // left edge one gap to the right. Because the routine leaves the sub's width at zero, that is
    // where ChainXPosition starts the body chain. Example: H 450 and r 60 give m 195 and k 255.
    const std::int32_t m = Twips(FloorDiv(H - r, 2), kSource);
    const std::int32_t k = Twips(FloorDiv(H + r, 2), kSource);
    FiguresSet(sub.draw, {LineFigureMake(0, m, LO.horizontalGap, m), LineFigureMake(0, k, LO.horizontalGap, k)});
}

void LabelXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    static const char* const kSource = "LabelXPosition";
    auto [c, box, t] = ShapeStart(canvas, n, level, kSource);
    // A rounded box whose end radius R is half the text height plus a margin; H is 2R, and the
    // text sits R in and the margin down. Example: t.h 240, margin 30 and t.w 600 give R 150, H
    // 300 and W 900 unless MinWidth is larger.
    const std::int32_t R = Twips(FloorDiv(t.h, 2) + LO.labelRadiusMargin, kSource);
    box.text.xy = {R, LO.labelRadiusMargin};
    const std::int32_t W = Twips(std::max(t.w + 2 * static_cast<std::int64_t>(R), MinWidth()), kSource);
    const std::int32_t H = Twips(2 * static_cast<std::int64_t>(R), kSource);
    box.sizeS = {W, H};
    FiguresSet(box.draw, {ArcFigureMake(FigureKind::LeftHalf, R, R, R), ArcFigureMake(FigureKind::RightHalf, W - R, R, R),
                          LineFigureMake(R, 0, W - R, 0), LineFigureMake(R, H, W - R, H)});
}

void BreakXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    // An arrowhead pointing left.
    ArrowShape(canvas, n, level, "BreakXPosition", [](std::int32_t S) {
        // The tip is at (0, S/2) with integer halving: S 400 gives lines from (400,0) and
        // (400,400) to (0,200).
        return std::array{LineFigureMake(S, 0, 0, S / 2), LineFigureMake(S, S, 0, S / 2)};
    });
}

void ContinueXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    // An arrowhead pointing down.
    ArrowShape(canvas, n, level, "ContinueXPosition", [](std::int32_t S) {
        // Example: S 400 gives lines from (0,0) and (400,0) down to (200,400).
        return std::array{LineFigureMake(0, 0, S / 2, S), LineFigureMake(S, 0, S / 2, S)};
    });
}

void JumpXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    JumpShape(canvas, n, level);
}

void NoteXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    static const char* const kSource = "NoteXPosition";
    auto [c, box, t] = ShapeStart(canvas, n, level, kSource);
    box.text.xy = {LO.innerLeft, LO.innerTop};
    // Shown is set again from the global option on every layout, so a change of NoteNotShow shows
    // at the next pass. A hidden note is still sized, but ChainXPosition gives it no place and no
    // number.
    if (ApplicationGlobals.NoteNotShow)
        box.flags = static_cast<std::int16_t>(box.flags & ~BoxFlag::Shown);
    else
        box.flags |= BoxFlag::Shown;
    PlainSize(box, t, 0, kSource);
    // The frame is a single line down the left edge.
    FiguresSet(box.draw, {LineFigureMake(0, 0, 0, box.sizeS.yh)});
}

void ChinkXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    // A chink takes no room; its text is measured all the same.
    ShapeStart(canvas, n, level, "ChinkXPosition");
}

void EggXPosition(std::int16_t canvas, std::int16_t n, std::int16_t level)
{
    static const char* const kSource = "EggXPosition";
    // Unlike the other shapes, this measures no text: only the font and level are set, and the
    // size is the two inner margins.
    BoxRecord& box = BoxAt(CanvasAt(canvas, kSource), n, kSource);
    FontSelect(box.fontCode, canvas);
    box.levelNo = level;
    box.sizeS = {LO.innerLeft, LO.innerTop};
}

} // namespace vellumora
