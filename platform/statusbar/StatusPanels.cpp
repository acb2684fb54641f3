#include "platform/statusbar/StatusPanels.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::statusbar {

namespace {

constexpr int kGap = 2;       // pixels between two panels
constexpr int kPadding = 8;   // frame and margins of a panel around its text

// The entry of the panel with that key; null for an unknown key.
template <typename Entries>
auto EntryOf(Entries& entries, const QString& key) -> decltype(&*entries.begin())
{
    for (auto& e : entries)
        if (e.key == key)
            return &e;
    return nullptr;
}

// The room the first count panels take: each shown panel its width and a gap; a panel of no
// width is hidden and takes none.
int Total(const std::vector<int>& widths, std::size_t count)
{
    int total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += widths[i] > 0 ? widths[i] + kGap : 0;
    return total;
}

// Narrows the panels of one group by excess pixels in all, each in proportion to what it can give
// above its least width; a group that cannot give enough narrows to its least widths.
void Narrow(std::vector<int>& widths, const std::vector<int>& least, const std::vector<bool>& inGroup, int excess)
{
    if (excess <= 0)
        return;
    std::int64_t canGive = 0;
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (inGroup[i])
            canGive += widths[i] - least[i];
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (!inGroup[i])
            continue;
        const std::int64_t room = widths[i] - least[i];
        // Rounded up, so that the gives together are never short of the excess.
        const std::int64_t give = excess >= canGive ? room : (room * excess + canGive - 1) / canGive;
        widths[i] -= static_cast<int>(give);
    }
}

} // namespace

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent)
{
    // The window may be made narrower than all panels together: they give way themselves.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusPanels::AddPanel(const QString& key, int widthPixels, const QString& toolTip)
{
    auto* label = new QLabel(this);
    label->setObjectName(key);
    label->setToolTip(toolTip);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    entries_.push_back({key, widthPixels, QString(), label, std::nullopt});
    updateGeometry();
    arrange();
}

void StatusPanels::AddLockPanel(const QString& key, int widthPixels, const QString& toolTip, const QString& text,
                                LockKey lock)
{
    AddPanel(key, widthPixels, toolTip);
    entries_.back().lock = lock;
    SetText(key, text);
    if (!watchingLockKeys_) {
        watchingLockKeys_ = true;
        LockKeysWatch(this, [this] { lockPanelsShow(); });
    }
    lockPanelsShow();
}

void StatusPanels::lockPanelsShow()
{
    const std::optional<LockKeyStates> states = LockKeyStatesNow();
    for (const Entry& e : entries_) {
        if (!e.lock)
            continue;
        bool on = false;
        if (states) {
            switch (*e.lock) {
            case LockKey::Caps: on = states->caps; break;
            case LockKey::Num: on = states->num; break;
            case LockKey::Kana: on = states->kana; break;
            }
        }
        e.label->setEnabled(on);
    }
}

QString StatusPanels::Text(const QString& key) const
{
    const Entry* e = EntryOf(entries_, key);
    return e ? e->text : QString();
}

void StatusPanels::SetText(const QString& key, const QString& text)
{
    Entry* e = EntryOf(entries_, key);
    if (!e || e->text == text)
        return;
    e->text = text;
    updateGeometry();
    arrange();
}

QLabel* StatusPanels::Panel(const QString& key) const
{
    const Entry* e = EntryOf(entries_, key);
    return e ? e->label : nullptr;
}

int StatusPanels::preferredWidth(const Entry& entry) const
{
    // Measured to the fraction of a pixel and rounded up: a width rounded down is one the eliding
    // finds too narrow for the text it was measured for.
    const qreal text = QFontMetricsF(entry.label->font()).horizontalAdvance(entry.text);
    return std::max(entry.width, int(std::ceil(text)) + kPadding);
}

QSize StatusPanels::sizeHint() const
{
    int width = 0;
    for (const Entry& e : entries_)
        width += preferredWidth(e) + kGap;
    return QSize(width, fontMetrics().height() + kPadding);
}

QSize StatusPanels::minimumSizeHint() const
{
    return QSize(0, fontMetrics().height() + kPadding);
}

void StatusPanels::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool StatusPanels::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        arrange();
    return QWidget::event(event);
}

void StatusPanels::arrange()
{
    const int available = width();
    // While there is room every panel has its preferred width. An empty panel has nothing to show
    // and gives up all of its width; a panel with a text keeps at least its own width.
    std::vector<int> preferred;
    std::vector<int> least;
    std::vector<bool> empty;
    for (const Entry& e : entries_) {
        preferred.push_back(preferredWidth(e));
        empty.push_back(e.text.isEmpty());
        least.push_back(empty.back() ? 0 : e.width);
    }

    // Hide from the right until what the rest needs at least fits.
    std::size_t shown = entries_.size();
    while (shown > 0 && Total(least, shown) > available)
        --shown;

    // Empty panels give way first, then the widened ones narrow down to their own widths.
    std::vector<int> widths(preferred.begin(), preferred.begin() + static_cast<std::ptrdiff_t>(shown));
    empty.resize(shown);
    Narrow(widths, least, empty, Total(widths, shown) - available);
    for (std::size_t i = 0; i < shown; ++i)
        if (empty[i] && widths[i] < kPadding)
            widths[i] = 0;
    std::vector<bool> withText = empty;
    withText.flip();
    Narrow(widths, least, withText, Total(widths, shown) - available);

    // Laid out from the right edge, the last panel rightmost, like a status bar's own panels.
    int x = available - std::min(available, Total(widths, shown));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (i >= shown || widths[i] == 0) {
            e.label->hide();
            continue;
        }
        e.label->setGeometry(x, 0, widths[i], height());
        const int room = std::max(0, widths[i] - kPadding);
        e.label->setText(e.label->fontMetrics().elidedText(e.text, Qt::ElideRight, room));
        e.label->show();
        x += widths[i] + kGap;
    }
}

} // namespace platform::statusbar
