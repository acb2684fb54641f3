/*
 * Tests how StatusPanels lays out its labelled panels as the bar narrows, and how lock-key panels
 * follow states fed in from outside. The fixture builds five panels of own width 60 with texts and
 * shows the bar. shownInOrder walks the keys in order, skips hidden labels, and checks that each
 * visible one lies inside the bar and to the right of the one before. The layout tests therefore
 * get both their geometry checks and their list of visible panels from it. Table-driven tests
 * resize the bar and compare which panels stay, which shrink or cut their text, and whether Text
 * still returns the full string.
 */
#include "platform/statusbar/StatusPanels.h"

#include <QLabel>

#include <gtest/gtest.h>

using platform::statusbar::StatusPanels;

namespace {

// The order matters: the layout tests expect panels to disappear from the end of this list first,
// and shownInOrder checks positions in this order.
const char* const kKeys[] = {"Date", "Time", "FocusCanvas", "EditMode", "FontAndSize"};

class StatusPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each panel gets own width 60 and a tooltip of "tip " plus its key; the first test reads
        // the Time tooltip back.
        for (const char* key : kKeys)
            panels.AddPanel(QString::fromLatin1(key), 60, QStringLiteral("tip ") + QString::fromLatin1(key));
        // Every panel has a text, the one long text widening its panel: no panel is empty.
        panels.SetText(QStringLiteral("Date"), QStringLiteral("12/12"));
        panels.SetText(QStringLiteral("Time"), QStringLiteral("13:46"));
        // Only this text needs more than 60 pixels, so the tests treat FocusCanvas as the one
        // widened panel.
        panels.SetText(QStringLiteral("FocusCanvas"), QStringLiteral("受注データ集計のメイン処理:1"));
        panels.SetText(QStringLiteral("EditMode"), QStringLiteral("編集ﾓｰﾄﾞ"));
        panels.SetText(QStringLiteral("FontAndSize"), QStringLiteral("黒"));
        // Showing is needed because QWidget::isVisible is true only when the widget and all its
        // ancestors are shown; without it, shownInOrder would find no panel.
        panels.show();
    }

    // The panels shown, left to right; each must lie inside the bar and right of the one before.
    std::vector<QLabel*> shownInOrder()
    {
        std::vector<QLabel*> shown;
        // Starting at -1 lets a first panel at x = 0 pass the strict greater-than check below.
        int right = -1;
        for (const char* key : kKeys) {
            QLabel* label = panels.Panel(QString::fromLatin1(key));
            if (!label->isVisible())
                continue;
            // The check is strict because QRect::right() is inclusive (left + width - 1), so a
            // panel that starts on the previous panel's last pixel overlaps it.
            EXPECT_GT(label->geometry().left(), right) << key << " overlaps the panel before it";
            EXPECT_GE(label->geometry().left(), 0) << key;
            // The bar's last pixel column is width() - 1, again because right() is inclusive.
            EXPECT_LE(label->geometry().right(), panels.width() - 1) << key;
            right = label->geometry().right();
            shown.push_back(label);
        }
        return shown;
    }

    StatusPanels panels;
};

TEST_F(StatusPanelsTest, WideEnoughEveryPanelHasItsWidthAndItsWholeText)
{
    // 100 pixels past the size hint leaves room for every panel at its natural width, provided
    // sizeHint counts the wide text.
    panels.resize(panels.sizeHint().width() + 100, 24);
    const std::vector<QLabel*> shown = shownInOrder();
    // The ASSERT stops the test here, since the checks below assume all five panels are shown.
    ASSERT_EQ(shown.size(), std::size(kKeys));
    // Even with spare room a short-text panel stays at exactly its own width, so the test expects
    // extra space not to be spread over the panels.
    EXPECT_EQ(panels.Panel(QStringLiteral("Date"))->width(), 60);
    EXPECT_GT(panels.Panel(QStringLiteral("FocusCanvas"))->width(), 60) << "a longer text widens its panel";
    EXPECT_EQ(panels.Panel(QStringLiteral("FocusCanvas"))->text(), QStringLiteral("受注データ集計のメイン処理:1"));
    EXPECT_EQ(panels.Panel(QStringLiteral("Time"))->toolTip(), QStringLiteral("tip Time"));
}

TEST_F(StatusPanelsTest, NarrowerTheWidenedPanelsGiveWayDownToTheirOwnWidthsThenPanelsHideFromTheRight)
{
    // Each row gives a bar width, how many panels must remain, and whether FocusCanvas must show a
    // cut text.
    struct Row {
        const char* why;
        int width;
        std::size_t shown;
        bool elided;
    };
    // full is read once, before any resize, as the width with every panel at its natural size.
    const int full = panels.sizeHint().width();
    // The test assumes a 2-pixel spacing between panels, so n panels at own width need n * (60 +
    // gap).
    const int gap = 2;
    // Worked: five panels at own width need 5 * 62 = 310, which leaves FocusCanvas exactly 60 and
    // its text cut. 2 * 62 + 30 = 154 fits two panels, and the spare 30 is short of a third
    // panel's 62, so only Date and Time stay. Width 0 hides all.
    const Row rows[] = {
        {"a little short: the widened panel narrows and cuts its text", full - 30, std::size(kKeys), true},
        {"no room beyond the panels' own widths", int(std::size(kKeys)) * (60 + gap), std::size(kKeys), true},
        {"room for two", 2 * (60 + gap) + 30, 2, false},
        {"no room at all", 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        panels.resize(row.width, 24);
        const std::vector<QLabel*> shown = shownInOrder();
        ASSERT_EQ(shown.size(), row.shown);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // The shown labels must be the first keys in order, so hiding always starts from the
            // rightmost panel; this relies on each label's objectName being its key.
            EXPECT_EQ(shown[i]->objectName(), QString::fromLatin1(kKeys[i])) << "hidden from the right";
            EXPECT_GE(shown[i]->width(), 60) << kKeys[i] << " narrower than its own width";
            if (shown[i]->objectName() != QLatin1String("FocusCanvas")) {
                // Only FocusCanvas may shrink below its natural width, and never below 60; every
                // other shown panel keeps exactly 60.
                EXPECT_EQ(shown[i]->width(), 60) << kKeys[i] << ": only the widened panel gives way";
            }
        }
        if (row.elided) {
            // U+2026 is the horizontal ellipsis that ends an elided text.
            EXPECT_TRUE(panels.Panel(QStringLiteral("FocusCanvas"))->text().endsWith(QChar(0x2026)));
        }
        // Text returns the stored full text while the label shows the cut one; widening again
        // depends on that copy.
        EXPECT_EQ(panels.Text(QStringLiteral("FocusCanvas")), QStringLiteral("受注データ集計のメイン処理:1"))
            << "the whole text is kept";
    }

    // Widening back to full must undo both hiding and cutting.
    panels.resize(full, 24);
    EXPECT_EQ(shownInOrder().size(), std::size(kKeys)) << "wide again, all come back";
    EXPECT_EQ(panels.Panel(QStringLiteral("FocusCanvas"))->text(), QStringLiteral("受注データ集計のメイン処理:1"));
}

// The main window's bar with a long canvas name: where the bar has room the texts show whole and
// the empty panels give up their widths for them; only where even without the empty panels there
// is no room are the texts cut.
TEST(StatusPanelsEmpty, EmptyPanelsGiveUpTheirWidthsBeforeATextIsCut)
{
    // own and gap mirror the first fixture's 60-pixel widths and 2-pixel spacing.
    const int own = 60;
    const int gap = 2;
    struct Panel {
        const char* key;
        QString text;
    };
    // Seven panels, three of them with empty text; emptyCount below must match those three rows.
    const Panel bar[] = {
        {"Date", QStringLiteral("2026/12/12")},
        {"FocusCanvas", QStringLiteral("受注データ集計処理の全体構成と流れ:1")},
        {"EditMode", QStringLiteral("印刷ﾓｰﾄﾞ")},
        {"ModalWindow", QString()},
        {"UnVisibleCanvas", QString()},
        {"SearchState", QString()},
        {"FontAndSize", QStringLiteral("ＭＳ ゴシック, 10, 黒")},
    };
    StatusPanels panels;
    for (const Panel& p : bar) {
        // The tooltip is empty because this test looks only at widths, visibility and texts.
        panels.AddPanel(QString::fromLatin1(p.key), own, QString());
        panels.SetText(QString::fromLatin1(p.key), p.text);
    }
    panels.show();
    const int emptyCount = 3;
    // all is the natural width with the empty panels at their own 60; subtracting their 3 * 62
    // gives texts, the room the text panels need.
    const int all = panels.sizeHint().width();
    // What the panels with a text need to show it whole.
    const int texts = all - emptyCount * (own + gap);

    enum class Empty { Own, Narrowed, Hidden };
    struct Row {
        const char* why;
        int width;
        bool whole;  // every text shows whole
        Empty empty; // what the empty panels keep
    };
    // Worked: all - 60 takes 20 from each of the three empty panels, which stay visible but
    // narrower than 60. At texts, each empty panel's 62 is gone entirely. At 4 * 62 the four text
    // panels fit only at their own widths, so their texts are cut.
    const Row rows[] = {
        {"room to spare", all + 40, true, Empty::Own},
        {"room for every panel at its width", all, true, Empty::Own},
        {"a little short: the empty panels narrow", all - 3 * 20, true, Empty::Narrowed},
        {"room for the texts only: the empty panels are gone", texts, true, Empty::Hidden},
        {"short of room for the texts: they are cut", texts - 30, false, Empty::Hidden},
        {"no room beyond the own widths: cut down to them", 4 * (own + gap), false, Empty::Hidden},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        panels.resize(row.width, 24);
        int right = -1;
        bool whole = true;
        for (const Panel& p : bar) {
            const QLabel* label = panels.Panel(QString::fromLatin1(p.key));
            EXPECT_EQ(panels.Text(QString::fromLatin1(p.key)), p.text) << p.key << ": the whole text is kept";
            if (p.text.isEmpty()) {
                switch (row.empty) {
                // A hidden empty panel counts as width 0 here, so hiding it where Own is expected
                // fails the check.
                case Empty::Own: EXPECT_EQ(label->isVisible() ? label->width() : 0, own) << p.key; break;
                case Empty::Narrowed:
                    EXPECT_TRUE(label->isVisible()) << p.key;
                    EXPECT_LT(label->width(), own) << p.key;
                    break;
                case Empty::Hidden: EXPECT_FALSE(label->isVisible()) << p.key; break;
                }
            } else if (label->isVisible()) {
                EXPECT_GE(label->width(), own) << p.key << " narrower than its own width";
                // whole stays true only while every visible text panel shows its full text.
                whole = whole && label->text() == p.text;
            } else {
                // A text panel that is hidden also counts as not whole.
                whole = false;
            }
            if (!label->isVisible())
                continue;
            EXPECT_GT(label->geometry().left(), right) << p.key << " overlaps the panel before it";
            EXPECT_LE(label->geometry().right(), panels.width() - 1) << p.key;
            right = label->geometry().right();
        }
        EXPECT_EQ(whole, row.whole);
    }
}

} // namespace

namespace {

TEST(LockKeyPanels, ShowTheStatesTheWindowSystemTellsAndAreDimmedWhereItTellsNone)
{
    namespace sb = platform::statusbar;
    // told is what the window system reports; nullopt means it reports nothing, and every lock
    // panel is then expected to be dimmed.
    struct Row {
        const char* why;
        std::optional<sb::LockKeyStates> told;
        bool caps, num, kana;
    };
    const Row rows[] = {
        {"nothing told, as offscreen", std::nullopt, false, false, false},
        {"Caps Lock on", sb::LockKeyStates{true, false, false}, true, false, false},
        {"Num Lock and Kana on", sb::LockKeyStates{false, true, true}, false, true, true},
        {"all off", sb::LockKeyStates{}, false, false, false},
        {"Caps Lock on again", sb::LockKeyStates{true, false, false}, true, false, false},
        {"told no more", std::nullopt, false, false, false},
    };
    StatusPanels panels;
    panels.AddPanel(QStringLiteral("Date"), 60, QStringLiteral("日付"));
    panels.AddLockPanel(QStringLiteral("Caps"), 60, QStringLiteral("Caps Lock ｷｰ"), QStringLiteral("CAPS"),
                        sb::LockKey::Caps);
    panels.AddLockPanel(QStringLiteral("Num"), 60, QStringLiteral("Num Lock ｷｰ"), QStringLiteral("NUM"),
                        sb::LockKey::Num);
    panels.AddLockPanel(QStringLiteral("Kana"), 60, QStringLiteral("ｶﾅ ｷｰ"), QStringLiteral("ｶﾅ"), sb::LockKey::Kana);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // FeedLockKeyStates is a free function that reaches every live StatusPanels, so enabled
        // states change without any call on panels.
        sb::FeedLockKeyStates(row.told);
        EXPECT_EQ(panels.Panel(QStringLiteral("Caps"))->isEnabled(), row.caps);
        EXPECT_EQ(panels.Panel(QStringLiteral("Num"))->isEnabled(), row.num);
        EXPECT_EQ(panels.Panel(QStringLiteral("Kana"))->isEnabled(), row.kana);
        // Date is not a lock panel, so it stays enabled whatever is fed.
        EXPECT_TRUE(panels.Panel(QStringLiteral("Date"))->isEnabled()) << "other panels are left alone";
        // Dimming is done through the enabled flag; the panel's text is never cleared.
        EXPECT_EQ(panels.Text(QStringLiteral("Kana")), QStringLiteral("ｶﾅ")) << "the text stays, bright or dimmed";
    }

    // A bar made while the states are known shows them from the start.
    sb::FeedLockKeyStates(sb::LockKeyStates{false, true, false});
    {
        // A lock panel added after a state was fed takes that state at once.
        StatusPanels later;
        later.AddLockPanel(QStringLiteral("Num"), 60, QString(), QStringLiteral("NUM"), sb::LockKey::Num);
        EXPECT_TRUE(later.Panel(QStringLiteral("Num"))->isEnabled());
    }
    // A bar that is gone is told nothing more.
    sb::FeedLockKeyStates(sb::LockKeyStates{true, true, true});
    // These feeds come after later is destroyed and must not reach it; the final nullopt leaves no
    // known state behind for other tests.
    sb::FeedLockKeyStates(std::nullopt);
}

} // namespace
