/*
 * Implements a rich-text box that keeps its text as lines, a document position for each line
 * start, runs of character formats and a selection held as anchor and caret positions. Text
 * offsets, where a line break counts two characters, are converted to document positions, where it
 * counts one, and back again. The widget is made only when first needed and is placed from the
 * twip fields. Each text or format change drops the cached drawing and asks for a repaint unless
 * BeginUpdate calls are still open. Drawing() then rebuilds the drawing line by line in stretches,
 * and the View renders it for the exposed rectangle.
 */
#include "platform/richtext/RichTextBox.h"

#include "platform/textmeasure/TextMeasure.h"
#include "platform/vbrt/Value.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace platform::richtext {

namespace {

using platform::graphics::TwipsPerPixel;

// Room between the box's edge and its text, as a text editor leaves it.
constexpr std::int32_t TextMargin = 4 * TwipsPerPixel;
// A line is cut into stretches at these multiples of characters from its start, as the canvas
// cuts it: a stretch the canvas measured is not measured again.
constexpr qsizetype Stretch = graphics::DrawingTarget::TextStretch;

// Twips are divided by TwipsPerPixel and rounded half to even: with 15 twips to a pixel, 1462
// twips give 97.47 and so 97 pixels.
int ToPixels(std::int32_t twips)
{
    return static_cast<int>(platform::vbrt::RoundHalfEven(static_cast<double>(twips) / TwipsPerPixel));
}

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

// The first of the runs (ordered by where they start) that starts after position.
template <typename Runs>
auto RunAfter(Runs& runs, qsizetype position)
{
    // The runs must be ordered by start; the comparator makes the search return the first run
    // whose start is greater than position.
    return std::upper_bound(runs.begin(), runs.end(), position, [](qsizetype p, const auto& run) { return p < run.start; });
}

} // namespace

// Paints the box's drawing where it is exposed, and keeps the clicks on it from the window below.
class RichTextBox::View : public QWidget {
public:
    View(QWidget* parent, const RichTextBox& box) : QWidget(parent), box_(box)
    {
        setObjectName(QStringLiteral("rtxBox"));
        // Qt does not erase the background before paintEvent, so each paint must cover what it
        // exposes.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // Drawing() rebuilds the cache if a change dropped it, and only the exposed rectangle is
        // rendered.
        box_.Drawing().Render(painter, event->rect());
    }
    // Accepting the press keeps it from going on to the parent widget.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    const RichTextBox& box_;
};

RichTextBox::RichTextBox(QWidget* parent) : parent_(parent) {}

RichTextBox::~RichTextBox() = default; // the parent owns the widget

QWidget* RichTextBox::edit() const
{
    if (edit_)
        return edit_;
    // The settings stored before the widget existed are applied to it here; raise puts it above
    // its siblings so it covers the parent's drawing.
    edit_ = new View(parent_, *this);
    edit_->setEnabled(enabled_);
    // A negative width or height becomes 0 pixels.
    edit_->setGeometry(ToPixels(left_), ToPixels(top_), std::max(0, ToPixels(width_)), std::max(0, ToPixels(height_)));
    edit_->setVisible(visible_);
    if (visible_)
        edit_->raise();
    return edit_;
}

void RichTextBox::place()
{
    // Without a widget there is nothing to move; edit() applies the stored geometry when it makes
    // one.
    if (edit_)
        edit_->setGeometry(ToPixels(left_), ToPixels(top_), std::max(0, ToPixels(width_)), std::max(0, ToPixels(height_)));
}

void RichTextBox::SetLeft(std::int32_t twips) { left_ = twips; place(); }
void RichTextBox::SetTop(std::int32_t twips) { top_ = twips; place(); }
void RichTextBox::SetWidth(std::int32_t twips) { width_ = twips; place(); }
void RichTextBox::SetHeight(std::int32_t twips) { height_ = twips; place(); }

void RichTextBox::Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    place();
}

// This goes through edit(), so reading it makes the widget; Qt also reports false while an
// ancestor is disabled.
bool RichTextBox::Enabled() const { return edit()->isEnabled(); }

void RichTextBox::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (edit_)
        edit_->setEnabled(enabled);
}

void RichTextBox::SetVisible(bool visible)
{
    // Kept apart from the widget's own flag, which is false while the parent is hidden.
    visible_ = visible;
    // Hiding a box whose widget was never made does not make it.
    if (!edit_ && !visible)
        return;
    edit()->setVisible(visible);
    if (visible)
        edit_->raise();
}

bool RichTextBox::Locked() const { return locked_; }

void RichTextBox::SetLocked(bool locked) { locked_ = locked; }

void RichTextBox::SetBackColor(std::int32_t color)
{
    backColor_ = color;
    changed();
}

QString RichTextBox::Text() const
{
    return lines_.join(QStringLiteral("\r\n"));
}

void RichTextBox::SetText(const QString& text)
{
    lines_.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text.at(i)))
            continue;
        lines_ << text.mid(start, i - start);
        // A CR followed by LF is one break: the LF is skipped. For example, "a\r\nb\rc" gives the
        // lines "a", "b" and "c".
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines_ << text.mid(start);
    lineStarts_.clear();
    qsizetype position = 0;
    for (const QString& line : lines_) {
        lineStarts_.push_back(position);
        // Each break takes one document position, so those lines start at 0, 2 and 4.
        position += line.size() + 1;
    }
    // One default run from 0 replaces all formats, and the selection collapses to the start.
    runs_ = {Run{}};
    anchor_ = position_ = 0;
    changed();
}

qsizetype RichTextBox::CharacterCount() const
{
    // This counts a break after the last line too: for "a", "b", "c" it is 4 + 1 + 1 = 6.
    return lineStarts_.back() + lines_.back().size() + 1;
}

qsizetype RichTextBox::LineOf(qsizetype position) const
{
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return std::max<qsizetype>(0, (after - lineStarts_.begin()) - 1);
}

qsizetype RichTextBox::DocumentPosition(std::int32_t offset) const
{
    qsizetype textStart = 0; // offset of the current line in the text
    for (qsizetype line = 0; line < lines_.size(); ++line) {
        const qsizetype length = lines_.at(line).size();
        if (offset <= textStart + length || line + 1 == lines_.size())
            return lineStarts_[std::size_t(line)] + std::clamp<qsizetype>(offset - textStart, 0, length);
        textStart += length + 2;
    }
    return 0;
}

std::int32_t RichTextBox::TextOffset(qsizetype position) const
{
    return static_cast<std::int32_t>(position + LineOf(position)); // one more character per line break before it
}

std::int32_t RichTextBox::SelStart() const
{
    return TextOffset(std::min(anchor_, position_));
}

std::int32_t RichTextBox::SelLength() const
{
    return TextOffset(std::max(anchor_, position_)) - TextOffset(std::min(anchor_, position_));
}

void RichTextBox::SetSelStart(std::int32_t start)
{
    // Setting the start collapses the selection, as the old control did.
    anchor_ = position_ = DocumentPosition(std::max(start, 0));
}

void RichTextBox::SetSelLength(std::int32_t length)
{
    const qsizetype start = std::min(anchor_, position_);
    // The selection then runs forward from its lower end, whatever its direction was.
    anchor_ = start;
    position_ = DocumentPosition(TextOffset(start) + std::max(length, 0));
}

QString RichTextBox::SelText() const
{
    // The whole text is joined on each call, and the two offsets index into it.
    return Text().mid(SelStart(), SelLength());
}

const RichTextBox::CharFormat& RichTextBox::FormatAt(qsizetype position) const
{
    const auto after = RunAfter(runs_, position);
    // A position before the first run's start falls back to the first run; the first run always
    // starts at 0.
    return (after == runs_.begin() ? runs_.begin() : std::prev(after))->format;
}

RichTextBox::CharFormat RichTextBox::selectionFormat() const
{
    // The format of the first selected character, of the character at the caret when none is,
    // and of the one before it at the end of the text.
    const qsizetype start = std::min(anchor_, position_);
    // For "a", "b", "c", the count is 6 and the limit is position 4, the "c". For empty text the
    // limit is -1, which is raised to 0.
    return FormatAt(std::max<qsizetype>(0, std::min(start, CharacterCount() - 2)));
}

template <typename Change>
void RichTextBox::mergeIntoSelection(Change change)
{
    const qsizetype from = std::min(anchor_, position_);
    const qsizetype to = std::max(anchor_, position_);
    if (from == to)
        return;
    // Runs begin at both ends of the selection; the runs between them take the change.
    const auto split = [this](qsizetype at) {
        const auto after = RunAfter(runs_, at);
        // prev is valid because at >= 0 and the first run starts at 0. A boundary is inserted only
        // where no run starts yet, and it keeps the format of the run that held it.
        const auto holder = std::prev(after);
        if (holder->start != at)
            runs_.insert(after, Run{at, holder->format});
    };
    split(from);
    split(to);
    // Only runs starting inside [from, to) lie in the selection, since both ends now start a run.
    for (Run& run : runs_)
        if (run.start >= from && run.start < to)
            change(run.format);
    std::vector<Run> merged;
    // Neighbours with equal formats merge into the earlier one. For example, {0:A} with 2..5
    // coloured B becomes {0:A, 2:B, 5:A}, and colouring 2..5 back to A leaves {0:A}.
    for (const Run& run : runs_)
        if (merged.empty() || !(merged.back().format == run.format))
            merged.push_back(run);
    runs_ = std::move(merged);
    changed();
}

std::int32_t RichTextBox::SelColor() const { return selectionFormat().color; }

void RichTextBox::SetSelColor(std::int32_t color)
{
    mergeIntoSelection([color](CharFormat& format) { format.color = color; });
}

QString RichTextBox::SelFontName() const { return selectionFormat().font.name; }

void RichTextBox::SetSelFontName(const QString& name)
{
    mergeIntoSelection([&name](CharFormat& format) { format.font.name = name; });
}

double RichTextBox::SelFontSize() const { return selectionFormat().font.size; }

void RichTextBox::SetSelFontSize(double points)
{
    mergeIntoSelection([points](CharFormat& format) { format.font.size = static_cast<float>(points); });
}

bool RichTextBox::SelBold() const { return selectionFormat().font.bold; }

void RichTextBox::SetSelBold(bool on)
{
    mergeIntoSelection([on](CharFormat& format) { format.font.bold = on; });
}

bool RichTextBox::SelItalic() const { return selectionFormat().font.italic; }

void RichTextBox::SetSelItalic(bool on)
{
    mergeIntoSelection([on](CharFormat& format) { format.font.italic = on; });
}

bool RichTextBox::SelStrikeThru() const { return selectionFormat().font.strikethru; }

void RichTextBox::SetSelStrikeThru(bool on)
{
    mergeIntoSelection([on](CharFormat& format) { format.font.strikethru = on; });
}

bool RichTextBox::SelUnderline() const { return selectionFormat().font.underline; }

void RichTextBox::SetSelUnderline(bool on)
{
    mergeIntoSelection([on](CharFormat& format) { format.font.underline = on; });
}

void RichTextBox::BeginUpdate()
{
    ++updating_;
}

void RichTextBox::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored; only the outermost one triggers
    // changed().
    if (updating_ > 0 && --updating_ == 0)
        changed();
}

void RichTextBox::changed()
{
    // The drawing is dropped even during an update; only the repaint request waits for the update
    // to end.
    drawing_.reset();
    if (edit_ && updating_ == 0)
        edit_->update();
}

const graphics::RetainedDrawing& RichTextBox::Drawing() const
{
    if (drawing_)
        return *drawing_;
    auto drawing = std::make_unique<graphics::RetainedDrawing>();
    drawing->SetBackColor(backColor_);
    const QFont standard = QApplication::font();
    // An empty name or a size of zero or less takes the application font's family or point size.
    const auto fontOf = [&standard](const CharFormat& format) {
        textmeasure::FontSpec font = format.font;
        if (font.name.isEmpty())
            font.name = standard.family();
        if (font.size <= 0)
            font.size = static_cast<float>(standard.pointSizeF());
        return font;
    };
    // Each line, top-anchored below the one before, as high as the highest font in it; each run of
    // one format in it in stretches that end where the canvas ends its own.
    double top = TextMargin;
    std::size_t run = 0;
    for (qsizetype line = 0; line < lines_.size(); ++line) {
        const QString& text = lines_.at(line);
        const qsizetype start = lineStarts_[std::size_t(line)];
        const qsizetype end = start + text.size();
        // Lines are visited in order, so the run index only moves forward.
        while (run + 1 < runs_.size() && runs_[run + 1].start <= start)
            ++run;
        double height = 0;
        // The line is as high as the tallest font among the runs from the one holding its start to
        // those starting before its end. An empty line takes its height from the run at its start.
        for (std::size_t r = run; r < runs_.size() && (r == run || runs_[r].start < std::max(end, start + 1)); ++r)
            height = std::max(height, textmeasure::MeasureTextHeight(fontOf(runs_[r].format), QString()));
        drawing->SetCurrentX(TextMargin);
        drawing->SetCurrentY(static_cast<std::int32_t>(std::lround(top)));
        for (qsizetype at = start; at < end;) {
            while (run + 1 < runs_.size() && runs_[run + 1].start <= at)
                ++run;
            const qsizetype runEnd = run + 1 < runs_.size() ? std::min(end, runs_[run + 1].start) : end;
            // The cut points are line start plus multiples of Stretch: from start + k·Stretch + j
            // the stretch ends at start + (k+1)·Stretch, or earlier at the run's end.
            qsizetype stretchEnd = std::min(runEnd, start + ((at - start) / Stretch + 1) * Stretch);
            // A character of two code units stays in one stretch.
            if (stretchEnd < runEnd && text.at(stretchEnd - start - 1).isHighSurrogate())
                ++stretchEnd;
            const CharFormat& format = runs_[run].format;
            const textmeasure::FontSpec font = fontOf(format);
            // The whole font and colour are set for each stretch, because the stretch before it
            // may belong to another run.
            drawing->SetFontName(font.name);
            drawing->SetFontSize(font.size);
            drawing->SetFontBold(font.bold);
            drawing->SetFontItalic(font.italic);
            drawing->SetFontStrikethru(font.strikethru);
            drawing->SetFontUnderline(font.underline);
            drawing->SetForeColor(format.color);
            drawing->PrintContinued(text.mid(at - start, stretchEnd - at));
            at = stretchEnd;
        }
        // Tops are kept as doubles and rounded only when set, so rounding does not add up over
        // many lines.
        top += height;
    }
    drawing_ = std::move(drawing);
    return *drawing_;
}

} // namespace platform::richtext
