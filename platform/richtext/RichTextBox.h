#pragma once

// The rich-text control: a text box laid over a window whose position and size are given in
// twips and whose selection carries its own colour and font. The program uses it to show a
// found text with the match highlighted. Its text is drawn as the canvas draws text, in stretches
// of a line, and a paint draws only the stretches it exposes: showing a line of a megabyte costs
// what can be seen of it, not what it holds.

#include "platform/graphics/DrawingTarget.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace platform::richtext {

class RichTextBox {
public:
    // The control lives on parent; it starts hidden, enabled, not locked and empty.
    explicit RichTextBox(QWidget* parent);
    ~RichTextBox();
    RichTextBox(const RichTextBox&) = delete;
    RichTextBox& operator=(const RichTextBox&) = delete;

    // Position and size in twips of the parent (15 twips to a pixel).
    std::int32_t Left() const { return left_; }
    std::int32_t Top() const { return top_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    void SetLeft(std::int32_t twips);
    void SetTop(std::int32_t twips);
    void SetWidth(std::int32_t twips);
    void SetHeight(std::int32_t twips);
    void Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // A locked box shows its text but the user cannot change it.
    bool Locked() const;
    void SetLocked(bool locked);
    // Colours are red + 256 x green + 65536 x blue.
    std::int32_t BackColor() const { return backColor_; }
    void SetBackColor(std::int32_t color);

    // The plain text, lines joined by CR LF; setting it drops every format and puts the selection
    // at 0, length 0. A line break given as CR LF, LF, CR or a paragraph separator is one break.
    QString Text() const;
    void SetText(const QString& text);

    // The selection, in UTF-16 characters of Text, where a line break counts as its CR and LF;
    // out-of-range values are cut to the text.
    std::int32_t SelStart() const;
    std::int32_t SelLength() const;
    void SetSelStart(std::int32_t start);
    void SetSelLength(std::int32_t length);
    // The selected text, line breaks as CR LF.
    QString SelText() const;

    // Formats applied to the selected characters (nothing without a selection); read back from the
    // first selected character, or the one at the caret.
    std::int32_t SelColor() const;
    void SetSelColor(std::int32_t color);
    QString SelFontName() const;
    void SetSelFontName(const QString& name);
    double SelFontSize() const;           // points
    void SetSelFontSize(double points);
    bool SelBold() const;
    void SetSelBold(bool on);
    bool SelItalic() const;
    void SetSelItalic(bool on);
    bool SelStrikeThru() const;
    void SetSelStrikeThru(bool on);
    bool SelUnderline() const;
    void SetSelUnderline(bool on);

    // Changes of text and format between BeginUpdate and EndUpdate are drawn once, at the next
    // paint after EndUpdate, instead of after each of them. Pairs nest.
    void BeginUpdate();
    void EndUpdate();

    // The widget, for tests and for stacking it over the parent's own drawing.
    QWidget* widget() const { return edit(); }

private:
    // What a stretch of characters is drawn in; a font name or size never given (empty, 0) is the
    // default font's.
    struct CharFormat {
        std::int32_t color = 0;
        textmeasure::FontSpec font;
        bool operator==(const CharFormat&) const = default;
    };
    // The format from a document position on, up to the next run.
    struct Run {
        qsizetype start = 0;
        CharFormat format;
    };
    class View;

    // The widget is made when first needed: a program window that holds a box it never shows
    // must not pay for it.
    QWidget* edit() const;
    void place();
    // Positions in the document count one for a line break; offsets in Text count its two.
    qsizetype DocumentPosition(std::int32_t offset) const;
    std::int32_t TextOffset(qsizetype position) const;
    qsizetype LineOf(qsizetype position) const;
    qsizetype CharacterCount() const;
    const CharFormat& FormatAt(qsizetype position) const;
    CharFormat selectionFormat() const;
    template <typename Change>
    void mergeIntoSelection(Change change);
    void changed();
    // The text drawn in twips, with (0, 0) at the widget's top-left corner.
    const graphics::RetainedDrawing& Drawing() const;

    QWidget* parent_;
    mutable QWidget* edit_ = nullptr;
    bool enabled_ = true;
    bool locked_ = false;
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool visible_ = false;
    std::int32_t backColor_ = 0xFFFFFF;
    int updating_ = 0;
    QStringList lines_{QString()};
    std::vector<qsizetype> lineStarts_{0}; // the document position of each line
    std::vector<Run> runs_{Run{}};
    qsizetype anchor_ = 0;
    qsizetype position_ = 0;
    mutable std::unique_ptr<graphics::RetainedDrawing> drawing_; // none until drawn after a change
};

} // namespace platform::richtext
