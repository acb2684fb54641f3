// The search and replace dialog driven offscreen over the main window: searching, replacing one
// match and all of them, resetting, the histories, and where the dialog steps aside to.
#include "app/canvas/HistoryControl.h"
#include "app/diagram/CanvasSlide.h"
#include "app/diagram/SearchEngine.h"
#include "app/dialogs/SearchReplace.h"
#include "app/dialogs/ZoomScreen.h"
#include "baseform_support.h"
#include "platform/richtext/RichTextBox.h"
#include "support/HugeTextMeasurer.h"
#include "../diagram/search_fixture.h"
#include "../diagram/slide_steps.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <utility>

namespace search_test {
namespace {

using namespace baseform_test;

// The end-of-search message; tests compare the recorded prompts against it, so it must match the
// text the search shows character for character.
const QString SearchEnded = QStringLiteral("検索が終了しました。");

// Counts the paints a window receives.
struct PaintCounter : QObject {
    // Grows by one for each Paint event; the replace test reads it at the moment the message box
    // comes up to tell whether the canvas painted before the message.
    int paints = 0;
    // Always returns false, so every event, Paint included, still reaches the canvas it was
    // installed on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Each test starts from default search settings, with the main window shown and active and the
// two-canvas document opened through the main window's own open command; B then holds three
// entries, and the tests use entries 1 and 2 as the two canvases.
class SearchDialogTest : public BaseFormTest {
protected:
    void SetUp() override
    {
        BaseFormTest::SetUp();
        // Histories and conditions left by an earlier test would otherwise change what the lists
        // offer and where a search starts.
        ApplicationGlobals.SearchSettings = SearchSettingsRecord::Default;
        showActive();
        // The path is queued before the open command runs, because the command takes the file name
        // from the queue.
        cd::QueueFileName(WriteDocument(QDir(files_.path()).filePath(QStringLiteral("two.txt")), TwoCanvasLines()));
        form().Menu_FileOpen_Click();
        ASSERT_EQ(B.size(), 3u);
        // Kept so that refused, empty or undone replacements can be checked against the untouched
        // text.
        original_ = DocumentText();
    }
    void TearDown() override
    {
        // A dialog still open after a failing test is closed through its Cancel handler so that it
        // lets go of the main window before the base teardown runs.
        if (dialog_)
            dialog_->cmdCancel_Click();
        // Cancel only schedules the deletion; flushing the deferred deletes here destroys the
        // dialog, so that the next test's findChild cannot pick up the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BaseFormTest::TearDown();
    }

    // Opens the dialog as the main window's Search or Replace command does.
    SearchReplace& dialog(bool replace)
    {
        // Both menu handlers create the dialog as a child of the main window; the flag chooses the
        // mode it opens in.
        if (replace)
            form().Menu_EditReplace_Click();
        else
            form().Menu_EditSearch_Click();
        // findChild finds the dialog, and it does so reliably because each test flushes deferred
        // deletes after cancelling, so at most one dialog is alive at a time.
        dialog_ = form().findChild<SearchReplace*>();
        EXPECT_TRUE(dialog_);
        // Offscreen nothing activates the dialog by itself, and key clicks and focus checks need
        // it active, so it is activated by hand and waited for for up to 30 seconds.
        QApplication::setActiveWindow(dialog_);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_, 30000));
        return *dialog_;
    }

    // Types a text into one of the dialog's text lists.
    void type(QComboBox* list, const QString& text)
    {
        // The focus goes in first so that leaving the list later runs the dialog's focus-out
        // handling, which is what puts the text into the history.
        list->setFocus();
        // Clearing first makes the typed text replace whatever the history put there; typing an
        // empty string leaves the list empty.
        list->clearEditText();
        QTest::keyClicks(list->lineEdit(), text);
    }
    // Puts a text in as one paste: typing sends a character outside the basic plane in halves.
    void paste(QComboBox* list, const QString& text)
    {
        list->setFocus();
        // setEditText replaces the whole text at once, so no clearing is needed, and the text
        // skips the per-key input handling that turns line breaks and tabs into blanks.
        list->setEditText(text);
    }

    // Formats the current match as "canvas:box:sub first:length". For example, "1:2:-1 4:5" is
    // canvas 1, box 2, sub -1, with five characters starting at index 4, which is the "apple"
    // after "one " in "one apple". "0:0:0 0:0" means nothing is found.
    static QString Shown()
    {
        const SearchMatchRecord& m = Search.SearchCurrentMatch;
        return QStringLiteral("%1:%2:%3 %4:%5").arg(m.Canvas).arg(m.Box).arg(m.Sub).arg(m.FirstIndex).arg(m.Length);
    }

    // Where the dialog's frame is, and the screen's size, in twips.
    static QRect FrameTwips(const QWidget& w)
    {
        // The frame geometry includes the title bar, so this is the whole rectangle that must stay
        // clear of the found box.
        const QRect f = w.frameGeometry();
        return {Twips(f.x()), Twips(f.y()), Twips(f.width()), Twips(f.height())};
    }
    static QSize ScreenTwips(const QWidget& w)
    {
        const QSize s = w.screen()->geometry().size();
        return {Twips(s.width()), Twips(s.height())};
    }
    // FoundBoxRect holds left, top, width and height in twips; it is copied into a QRect so that
    // it can be compared and intersected.
    static QRect FoundTwips() { return {FoundBoxRect.Left, FoundBoxRect.Top, FoundBoxRect.Width, FoundBoxRect.Height}; }
    // Twips multiplies by TwipsPerPixel, and Pixels divides by it; the integer division in Pixels
    // drops any remainder, so the two round-trip exactly only for twip values that are multiples
    // of TwipsPerPixel.
    static int Twips(int pixels) { return pixels * platform::vbrt::TwipsPerPixel; }
    static QPoint Pixels(const QPoint& twips)
    {
        return {twips.x() / platform::vbrt::TwipsPerPixel, twips.y() / platform::vbrt::TwipsPerPixel};
    }

    // The canvas windows from the back to the front.
    std::vector<std::string> stacking()
    {
        // StackingOrder lists the subwindows from the back to the front. Hidden ones are skipped
        // so that only the windows on screen count, and titles become std::string so gtest prints
        // them readably.
        std::vector<std::string> order;
        for (QMdiSubWindow* sub : form().workspace->subWindowList(QMdiArea::StackingOrder))
            if (sub->isVisible())
                order.push_back(sub->windowTitle().toStdString());
        return order;
    }

    slide_test::StepsByHand byHand_;
    // QPointer turns null once the dialog is deleted; tests check that after flushing the deferred
    // deletes.
    QPointer<SearchReplace> dialog_;
    QString original_;
};

TEST_F(SearchDialogTest, SearchesReplacesOneAndAllAsOneUndoStepThenResets)
{
    SearchReplace& d = dialog(false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("検索"));
    EXPECT_FALSE(d.cmbReplaceText->isEnabled());
    EXPECT_TRUE(form().SearchReplaceShow);

    type(d.cmbSearchText, QStringLiteral("apple"));
    // With whole-word matching on, "applet" and "pineapple" do not match.
    d.chkMatchWord->click();
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    // The first press finds "apple" in box 1 "Alpha apple" at index 6, just after "Alpha ".
    EXPECT_EQ(Shown(), "1:1:-1 6:5");
    // While a search runs, the main window's caption names the search text and the dialog's mode.
    EXPECT_TRUE(form().windowTitle().endsWith(QStringLiteral(" - apple [検索] 処理中"))) << form().windowTitle().toStdString();
    // Clicking the button takes the focus out of the list, and leaving the list is what adds its
    // text to the history.
    EXPECT_EQ(ApplicationGlobals.SearchSettings.SearchHistory, QStringList{"apple"}) << "the text left its list";
    // The found text is shown in a rich-text overlay on canvas 1.
    EXPECT_TRUE(B[1].form->rtxBox.Visible());
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    EXPECT_EQ(Shown(), "1:2:-1 4:5") << "unchanged conditions continue the search";

    // Replace is pressed while the dialog is still in search mode, so the match shown is not
    // touched.
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton); // the first press switches replace mode on
    EXPECT_TRUE(d.cmbReplaceText->isEnabled());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("置換"));
    EXPECT_EQ(Shown(), "1:2:-1 4:5");
    type(d.cmbReplaceText, QStringLiteral("plum"));
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
    // Replacing "apple" (5 letters) with "plum" (4 letters) at index 4 gives "one plum\r\ntwo
    // Apple". The next match, "Apple", is then at 4 + 4 + 2 + 4 = 14, counting "one ", "plum", CR
    // LF and "two ".
    EXPECT_EQ(Shown(), "1:2:-1 14:5") << "the next match is shown where the replacement moved it";
    EXPECT_EQ(B[1].BoxList[2].text.text, QStringLiteral("one plum\r\ntwo Apple"));
    EXPECT_TRUE(GetModifyFlag());

    // Replace All starts from where the search stands, so only the matches after the one shown are
    // replaced. "two Apple" stays because its case differs.
    QTest::mouseClick(d.cmdReplaceAll, Qt::LeftButton);
    // After Replace All, no search is left running.
    EXPECT_FALSE(SearchFound());
    EXPECT_EQ(DocumentText().toStdString(),
              "Alpha apple|one plum\r\ntwo Apple|each applet|kind|eat|pear redo|red plum|green|Beta|"
              "ａｐｐｌｅは林檎|pineapple plum")
        << "the match shown before is kept; every later one is replaced";
    EXPECT_TRUE(prompts().empty()) << "Replace All ends without a message";

    // Reset clears the text and the conditions but keeps the histories, and it switches replace
    // mode off again.
    QTest::mouseClick(d.cmdReset, Qt::LeftButton);
    EXPECT_EQ(d.cmbSearchText->currentText(), QString());
    EXPECT_FALSE(d.chkMatchWord->isChecked());
    EXPECT_FALSE(d.cmbReplaceText->isEnabled()) << "Reset returns to the mode the dialog opened in";
    EXPECT_EQ(ApplicationGlobals.SearchSettings.SearchHistory, QStringList{"apple"});

    d.cmdCancel_Click();
    // The flush lets the Cancel handler's deferred delete run; only then can dialog_ be checked
    // for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog_);
    EXPECT_FALSE(form().SearchReplaceShow);
    EXPECT_TRUE(FormEnabled(&form())) << "the main window takes the lead back";
}

TEST_F(SearchDialogTest, ReplaceAllIsOneUndoStep)
{
    SearchReplace& d = dialog(true);
    type(d.cmbSearchText, QStringLiteral("apple"));
    type(d.cmbReplaceText, QStringLiteral("plum"));
    QTest::mouseClick(d.cmdReplaceAll, Qt::LeftButton);
    ASSERT_NE(DocumentText(), original_);
    d.cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    form().Menu_EditUndo_Click();
    EXPECT_EQ(DocumentText().toStdString(), original_.toStdString());
    EXPECT_FALSE(HistoryCanUndo());
}

TEST_F(SearchDialogTest, ALineBreakPastedIntoATextIsABlankAndReplaceAllKeepsTheDocumentWhole)
{
    SearchReplace& d = dialog(true);
    // Unlike the paste helper, Ctrl+V goes through the clipboard and the list's line edit, so the
    // dialog's own input handling sees the line breaks.
    const auto pasteIn = [](QComboBox* list, const QString& text) {
        list->setFocus();
        list->clearEditText();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    };
    // CR LF becomes a single blank, not two; a tab is turned into a blank in the same way as the
    // line breaks.
    const std::pair<const char*, QString> pasted[] = {
        {"LF", QStringLiteral("a\nb")}, {"CR", QStringLiteral("a\rb")}, {"CR LF", QStringLiteral("a\r\nb")},
        {"TAB", QStringLiteral("a\tb")}};
    for (QComboBox* list : {d.cmbSearchText, d.cmbReplaceText}) {
        for (const auto& [why, text] : pasted) {
            SCOPED_TRACE(why);
            pasteIn(list, text);
            EXPECT_EQ(list->currentText(), QStringLiteral("a b"));
        }
    }

    type(d.cmbSearchText, QStringLiteral("apple"));
    // The replacement carries a line break that must become a blank; "red apple" therefore turns
    // into "red plum #1".
    pasteIn(d.cmbReplaceText, QStringLiteral("plum\n#1"));
    QTest::mouseClick(d.cmdReplaceAll, Qt::LeftButton);
    const QString replaced = DocumentText();
    EXPECT_TRUE(replaced.contains(QStringLiteral("red plum #1"))) << replaced.toStdString();
    d.cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Saving under a new name and opening that file again shows whether the replaced text kept the
    // document file readable as a whole.
    const QString saved = QDir(files_.path()).filePath(QStringLiteral("saved.txt"));
    cd::QueueFileName(saved);
    form().Menu_FileSaveNamed_Click();
    cd::QueueFileName(saved);
    form().Menu_FileOpen_Click();
    // gtest only builds the streamed message when the check fails, so front() is read only when
    // the list is not empty.
    EXPECT_TRUE(prompts().empty()) << prompts().front().toStdString();
    EXPECT_EQ(DocumentText().toStdString(), replaced.toStdString()) << "the saved document opens whole";
}

// What the program puts into a text list, the zoom's answer or an entry of a history, stays as it
// is; only what the user types or pastes in is made one line.
TEST_F(SearchDialogTest, ATextFromTheZoomOrAHistoryStaysAsItWasGiven)
{
    // The tabs stay in these texts because they come from the program, not from typing.
    const QString tabbed = QStringLiteral("red\tapple");
    const QString lastReplacement = QStringLiteral("plum\tpie");
    ApplicationGlobals.SearchSettings.ReplaceHistory = {lastReplacement};
    SearchReplace& d = dialog(true);
    // In replace mode the replacement list opens with the newest entry of its history.
    EXPECT_EQ(d.cmbReplaceText->currentText(), lastReplacement) << "replace mode opens with the last replacement";

    // Pressing the zoom button blocks in the zoom screen's own modal loop. The zero-delay call is
    // queued before that press, runs inside that loop, fills in the text and presses Update.
    QTimer::singleShot(0, [&tabbed] {
        auto* zoom = qobject_cast<ZoomScreen*>(QApplication::activeModalWidget());
        ASSERT_TRUE(zoom);
        zoom->txtZoomEditor->setPlainText(tabbed);
        zoom->cmdUpdate->click();
    });
    QTest::mouseClick(d.cmdZoom[0], Qt::LeftButton);
    EXPECT_EQ(d.cmbSearchText->currentText(), tabbed);
    // The zoom screen's closing leaves the dialog inactive offscreen, so it is activated again
    // before the focus moves.
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 30000));
    // Moving the focus into the list and then out of it produces the focus-out that records the
    // text.
    d.cmbSearchText->setFocus();
    d.cmdSearch->setFocus(); // leaving the list puts its text into the history
    EXPECT_EQ(ApplicationGlobals.SearchSettings.SearchHistory, QStringList{tabbed});
    EXPECT_EQ(d.cmbSearchText->currentText(), tabbed);

    // "pear" goes into the history in front of the tabbed text, so Down then steps back to the
    // tabbed entry, unchanged.
    type(d.cmbSearchText, QStringLiteral("pear"));
    d.cmdSearch->setFocus();
    d.cmbSearchText->setFocus();
    QTest::keyClick(d.cmbSearchText, Qt::Key_Down); // the entry below in the history
    EXPECT_EQ(d.cmbSearchText->currentText(), tabbed);
}

TEST_F(SearchDialogTest, NoMoreMatchesEndsTheSearchWithItsMessage)
{
    SearchReplace& d = dialog(false);
    type(d.cmbSearchText, QStringLiteral("pear"));
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    EXPECT_TRUE(SearchFound());
    // As on the desktop, the box takes the activation while it is open and hands it back to the
    // window it belongs to.
    mb::SetShownHandler([](const mb::Shown&) { QApplication::setActiveWindow(nullptr); });
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    EXPECT_FALSE(SearchFound());
    EXPECT_EQ(prompts(), std::vector<QString>{SearchEnded});
    // Bit 1 of the text flags of box 7, where "pear" was found, marks its text to be drawn again
    // once the overlay goes.
    EXPECT_EQ(B[1].BoxList[7].text.flags & 1, 1) << "the text of the last match is drawn again";
    ASSERT_EQ(mb::ShownBoxes().size(), 1u);
    EXPECT_EQ(mb::ShownBoxes().front().owner, &d) << "the message belongs to the dialog";
    // This hands the activation back to the box's owner, as closing the box on the desktop would.
    QApplication::setActiveWindow(mb::ShownBoxes().front().owner);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 30000));

    // The dialog takes the keys again: Esc closes it.
    ASSERT_TRUE(QApplication::focusWidget() && d.isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After Esc the dialog is either deleted or at least hidden.
    EXPECT_FALSE(dialog_ && dialog_->isVisible());
}

TEST_F(SearchDialogTest, AnUnusablePatternFindsNothingAndReplacesNothing)
{
    SearchReplace& d = dialog(true);
    // "(apple" opens a group it never closes. With pattern matching on, the search finds nothing
    // and ends with the usual message instead of an error.
    type(d.cmbSearchText, QStringLiteral("(apple"));
    d.chkPatternMatching->click();
    type(d.cmbReplaceText, QStringLiteral("x"));
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    EXPECT_EQ(prompts(), std::vector<QString>{SearchEnded});

    // Replace All with the same unusable pattern must leave the document, the modified flag and
    // the undo history as they were.
    QTest::mouseClick(d.cmdReplaceAll, Qt::LeftButton);
    EXPECT_EQ(DocumentText(), original_);
    EXPECT_FALSE(GetModifyFlag()) << "nothing replaced: the document is not modified";
    EXPECT_FALSE(HistoryCanUndo()) << "and no undo step was taken";
}

TEST_F(SearchDialogTest, ReplaceWithoutASearchAndABlankSearchTextAreRefused)
{
    SearchReplace& d = dialog(true);
    // In replace mode, Replace with a blank search text and Search with a blank search text each
    // bring the request for a search text. Replace with a text but no search run asks for a search
    // first. The three prompts come in that order.
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    EXPECT_EQ(d.focusWidget(), d.cmbSearchText) << "the focus waits in the field to fill in";
    type(d.cmbSearchText, QStringLiteral("apple"));
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("検索文字列を指定して下さい。"),
                                               QStringLiteral("検索文字列を指定して下さい。"),
                                               QStringLiteral("先に検索を行って下さい。")}));
    EXPECT_FALSE(GetModifyFlag());
}

TEST_F(SearchDialogTest, ChangingAConditionDrawsTheShownTextAgainAndStartsAfresh)
{
    SearchReplace& d = dialog(false);
    type(d.cmbSearchText, QStringLiteral("apple"));
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    // Two presses move on to the second match. Bit 1 is clear while that box's text is covered by
    // the overlay.
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    ASSERT_EQ(Shown(), "1:2:-1 4:5");
    ASSERT_EQ(B[1].BoxList[2].text.flags & 1, 0);

    // Changing the range alone is enough to drop the running search and start again from the first
    // canvas.
    d.optSearchRange[1]->click(); // only the range changes
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    EXPECT_EQ(Shown(), "1:1:-1 6:5") << "a new search from the first canvas";
    EXPECT_EQ(B[1].BoxList[2].text.flags & 1, 1) << "the text shown before is drawn again";
}

TEST_F(SearchDialogTest, SlidesAsideFromTheFoundBoxAndANextPressDuringTheSlideTurnsIt)
{
    // The routine box first, then the loop box below it and to its right.
    SearchReplace& d = dialog(false);
    // The pattern matches box 1 ("Alpha apple") first and box 3 ("each applet") next.
    const auto search = [&] {
        type(d.cmbSearchText, QStringLiteral("Alpha|each"));
        d.chkPatternMatching->setChecked(true);
        QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    };
    search();
    // This drives the slide step by step until the dialog stops, instead of waiting for its timer.
    slide_test::StepsUntilStill(&d);
    ASSERT_FALSE(SlideRunning(&d));
    const QRect first = FoundTwips();
    ASSERT_FALSE(first.isEmpty());

    // The same first box found again with the dialog lying over it.
    const auto overTheBoxAgain = [&] {
        // Reset drops the running search so that the next search finds the first box again. The
        // dialog is moved onto that box, and the expected target is worked out from the same
        // frame, box and screen the dialog will use.
        QTest::mouseClick(d.cmdReset, Qt::LeftButton);
        d.move(Pixels(first.topLeft()));
        const std::optional<QPoint> target = DialogPlaceTarget(FrameTwips(d), first, ScreenTwips(d));
        search();
        EXPECT_EQ(FoundTwips(), first);
        return target;
    };

    const std::optional<QPoint> aside = overTheBoxAgain();
    ASSERT_TRUE(aside);
    EXPECT_TRUE(SlideRunning(&d)) << "the dialog slides, it does not jump";
    // Right after the search the dialog has not reached the target yet; it only gets there through
    // the steps.
    EXPECT_NE(d.frameGeometry().topLeft(), Pixels(*aside));
    slide_test::StepsUntilStill(&d);
    ASSERT_FALSE(SlideRunning(&d));
    EXPECT_EQ(d.frameGeometry().topLeft(), Pixels(*aside));
    EXPECT_FALSE(FrameTwips(d).intersects(first));

    // Next pressed while the dialog is still on its way to beside the first box, where it would
    // cover the second: it turns to beside the second box.
    ASSERT_EQ(overTheBoxAgain(), aside);
    ASSERT_TRUE(SlideRunning(&d));
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    const QRect second = FoundTwips();
    ASSERT_NE(second, first);
    // The target of the slide that is running covers the second box, so the new target is worked
    // out from that target rectangle, not from where the dialog stands partway through the slide.
    const QRect heading(*aside, FrameTwips(d).size());
    ASSERT_TRUE(heading.intersects(second));
    const std::optional<QPoint> turned = DialogPlaceTarget(heading, second, ScreenTwips(d));
    ASSERT_TRUE(turned);
    slide_test::StepsUntilStill(&d);
    ASSERT_FALSE(SlideRunning(&d));
    EXPECT_EQ(d.frameGeometry().topLeft(), Pixels(*turned));
    EXPECT_FALSE(FrameTwips(d).intersects(second));
}

TEST_F(SearchDialogTest, ReplaceAllBringsTheLastMatchForwardInViewAndLeavesTheOtherWindowsInTheirOrder)
{
    // Three canvases; the last match lies far down the middle window of the stack, out of view.
    QStringList lines = {"&&document", "&&routine", "&&text", "first", "&&block", "&&text", "apple", "&&end-routine",
                         "&&routine",  "&&text",    "second"};
    // Sixty filler blocks push the second canvas's "apple" far below the visible part of its
    // window.
    for (int n = 0; n < 60; ++n)
        lines << "&&block" << "&&text" << QStringLiteral("step %1").arg(n);
    lines << "&&block" << "&&text" << "apple" << "&&end-routine" << "&&routine" << "&&text" << "third" << "&&block"
          << "&&text" << "pear" << "&&end-routine" << "&&end-document";
    cd::QueueFileName(WriteDocument(QDir(files_.path()).filePath(QStringLiteral("three.txt")), lines));
    form().Menu_FileOpen_Click();
    ASSERT_EQ(B.size(), 4u);
    CanvasSurface& last = *B[2].form;
    auto* frame = qobject_cast<QMdiSubWindow*>(last.parentWidget());
    ASSERT_TRUE(frame);
    std::int16_t box = -1;
    // Entry 0 is skipped; this keeps the index of the last box on canvas 2 whose text is "apple".
    for (std::size_t n = 1; n < B[2].BoxList.size(); ++n)
        if (B[2].BoxList[n].text.text == QStringLiteral("apple"))
            box = static_cast<std::int16_t>(n);
    ASSERT_GT(box, 0);
    // The box in the workspace, in pixels.
    const auto boxInWorkspace = [&] {
        const CanvasLabel& label = std::as_const(last.lblBox)[box];
        // The label's twips are divided by 15, taking 15 twips to a pixel, and its corner is
        // mapped into the workspace that holds the subwindows.
        const QPoint corner = last.mapTo(frame->parentWidget(), QPoint(label.Left, label.Top) / 15);
        return QRect(corner, QSize(label.Width, label.Height) / 15);
    };
    const QRect workspace = frame->parentWidget()->rect();
    ASSERT_FALSE(workspace.contains(boxInWorkspace())) << "the box must need a slide";

    // The expected order after Replace All: the last match's window moves to the front, and the
    // other two keep their order behind it.
    std::vector<std::string> order = stacking();
    ASSERT_EQ(order.size(), 3u);
    const std::string title = last.Caption().toStdString();
    ASSERT_NE(order.back(), title) << "the last match's window must not be in front already";
    std::erase(order, title);
    order.push_back(title);

    SearchReplace& d = dialog(true);
    type(d.cmbSearchText, QStringLiteral("apple"));
    type(d.cmbReplaceText, QStringLiteral("plum"));
    QTest::mouseClick(d.cmdReplaceAll, Qt::LeftButton);
    EXPECT_EQ(B[2].BoxList[static_cast<std::size_t>(box)].text.text, QStringLiteral("plum"));
    EXPECT_EQ(stacking(), order) << "the last match's window in front, the others as they were";
    EXPECT_EQ(form().ActiveForm(), &last) << "the window in front is the active one";
    slide_test::StepsUntilStill(frame);
    EXPECT_TRUE(workspace.contains(boxInWorkspace())) << "the last match's box is slid into view";
    const CanvasLabel& label = std::as_const(last.lblBox)[box];
    // The found rectangle has the label's width and 14/10 of its height; for example, a label 500
    // twips high gives 700.
    EXPECT_EQ(FoundTwips().size(), QSize(label.Width, label.Height * 14 / 10))
        << "the place the dialog steps aside from";
    // The main window stays disabled while the dialog is open, even though Replace All has
    // finished.
    EXPECT_FALSE(FormEnabled(&form())) << "the main window waits for the dialog to close";
    // The caption still shows the mode, but with no search text and the editing state, because
    // Replace All ended the search.
    EXPECT_TRUE(form().windowTitle().endsWith(QStringLiteral(" - [置換] 編集中")))
        << "the search it started has ended: " << form().windowTitle().toStdString();
}

TEST_F(SearchDialogTest, EveryWayToAMatchOnAnotherCanvasMakesItTheActiveOneAndTheKeysStayWhereTheUserWorks)
{
    // Canvas 1 in front; "pineapple" is written on canvas 2 only.
    const auto searchFor = [this](SearchReplace& d, const QString& text) {
        type(d.cmbSearchText, text);
        d.chkPatternMatching->setChecked(true);
    };
    struct Row {
        const char* why;
        bool dialogOpen;
        std::function<void()> show;
    };
    // There are five ways to reach "pineapple" on canvas 2. Each must make canvas 2 the active
    // canvas, give it the status panel and the menu bar, and set the canvas the next search starts
    // from.
    const Row rows[] = {
        {"次を検索", true,
         [&] {
             SearchReplace& d = dialog(false);
             searchFor(d, QStringLiteral("pineapple"));
             QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
         }},
        {"置換 of a match on canvas 1", true,
         [&] {
             SearchReplace& d = dialog(true);
             searchFor(d, QStringLiteral("Alpha|pineapple"));
             type(d.cmbReplaceText, QStringLiteral("plum"));
             QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
             // The first match, "Alpha", is on canvas 1, so canvas 1 is still active. Replace then
             // replaces it and moves on to canvas 2.
             ASSERT_EQ(form().ActiveForm(), B[1].form.data());
             QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
         }},
        {"全て置換", true,
         [&] {
             SearchReplace& d = dialog(true);
             searchFor(d, QStringLiteral("pineapple"));
             type(d.cmbReplaceText, QStringLiteral("plum"));
             QTest::mouseClick(d.cmdReplaceAll, Qt::LeftButton);
         }},
        // The main window takes no keys while the dialog is open: F3's command runs as its menu item
        // would run it.
        {"F3 with the dialog open", true,
         [&] {
             // With the dialog open, the main window is disabled and takes no keys, so the F3
             // command's handler is called directly.
             dialog(false);
             ApplicationGlobals.SearchSettings.SearchText = QStringLiteral("pineapple");
             form().Menu_EditSearchNext_Click();
         }},
        {"F3 with the dialog closed", false,
         [&] {
             ApplicationGlobals.SearchSettings.SearchText = QStringLiteral("pineapple");
             // With no dialog open, the F3 key reaches the main window itself.
             QTest::keyClick(&form(), Qt::Key_F3);
         }},
    };
    const auto keysIn = [](const QWidget* window) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == window || window->isAncestorOf(focus));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row opens the document again from a clean state, so canvas 1 is in front and no
        // search or modification carries over.
        SetModifyFlag(false);
        SearchReset();
        ApplicationGlobals.SearchSettings = SearchSettingsRecord::Default;
        cd::QueueFileName(WriteDocument(QDir(files_.path()).filePath(QStringLiteral("two.txt")), TwoCanvasLines()));
        form().Menu_FileOpen_Click();
        showActive();
        ASSERT_EQ(form().ActiveForm(), B[1].form.data());
        CanvasForm* const second = CanvasWindowOf(B[2]);

        row.show();
        EXPECT_EQ(form().ActiveForm(), second) << "the window in front is the active one";
        EXPECT_EQ(form().StatusPanelText(QStringLiteral("FocusCanvas")).toStdString(), second->Caption().toStdString());
        EXPECT_EQ(ApplicationGlobals.CurrentCanvasIndex, 2) << "最前面のｷｬﾝﾊﾞｽ of the next search";
        EXPECT_TRUE(form().menuBar()->actions().contains(second->Menus().Menu_Format->menuAction()))
            << "its menus on the bar: ｷｬﾝﾊﾞｽ名称 names it";
        if (row.dialogOpen) {
            EXPECT_EQ(QApplication::activeWindow(), dialog_.data()) << "the dialog stays in front of it";
            EXPECT_TRUE(keysIn(dialog_)) << "with the keys";
            dialog_->cmdCancel_Click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Offscreen, the main window does not get the activation back by itself when the
            // dialog closes.
            QApplication::setActiveWindow(&form());
        }
        // Once the dialog has gone, the keys are in the window in front (canvas 2, or canvas 1
        // when closing after a replacement laid out and arranged every window again).
        EXPECT_TRUE(QTest::qWaitFor([&] { return keysIn(form().ActiveForm()); }, 5000));
        if (!row.dialogOpen) {
            EXPECT_TRUE(keysIn(second));
        }
    }
}

TEST_F(SearchDialogTest, TextsWithoutAShiftJisFormAreRefusedBeforeAnythingChanges)
{
    const QString searchRefused = QStringLiteral("検索文字列に Shift_JIS で表せない文字があります。");
    const QString replaceRefused = QStringLiteral("置換文字列に Shift_JIS で表せない文字があります。");
    struct Row {
        const char* why;
        QString search;
        QString replacement;
        QString message; // empty: accepted
    };
    const Row rows[] = {
        {"an emoji to replace with", QStringLiteral("apple"), QStringLiteral("pie \U0001F967"), replaceRefused},
        {"a letter outside the code page", QStringLiteral("apple"), QStringLiteral("\u00E9clair"), replaceRefused},
        {"an emoji to search for", QStringLiteral("apple\U0001F34E"), QStringLiteral("plum"), searchRefused},
        {"full-width Japanese", QStringLiteral("apple"), QStringLiteral("ｐｌｕｍ林檎ｶﾀｶﾅ"), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SearchReplace& d = dialog(true);
        // The texts are pasted, not typed: typing sends an emoji in halves.
        paste(d.cmbSearchText, row.search);
        paste(d.cmbReplaceText, row.replacement);
        // Boxes left over from earlier rows are forgotten, so each row sees only its own prompt.
        mb::ShownBoxes().clear();
        QTest::mouseClick(d.cmdReplaceAll, Qt::LeftButton);
        if (row.message.isEmpty()) {
            EXPECT_TRUE(prompts().empty());
            EXPECT_TRUE(DocumentText().contains(row.replacement));
            EXPECT_TRUE(HistoryCanUndo());
        } else {
            EXPECT_EQ(prompts(), std::vector<QString>{row.message});
            EXPECT_EQ(DocumentText(), original_);
            EXPECT_FALSE(GetModifyFlag());
            EXPECT_FALSE(HistoryCanUndo());
            EXPECT_FALSE(SearchFound()) << "no search was started";
            // The focus goes to the list whose text was refused.
            EXPECT_EQ(d.focusWidget(), row.message == searchRefused ? d.cmbSearchText : d.cmbReplaceText);
        }
        d.cmdCancel_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SearchDialogTest, ReplacingAShownMatchWithATextWithoutAShiftJisFormIsRefused)
{
    SearchReplace& d = dialog(true);
    type(d.cmbSearchText, QStringLiteral("apple"));
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    const QString shown = Shown();
    // An emoji replacement is refused before the shown match is touched, so the same match can
    // still be replaced with another text.
    paste(d.cmbReplaceText, QStringLiteral("\U0001F967"));
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("置換文字列に Shift_JIS で表せない文字があります。")});
    EXPECT_EQ(DocumentText(), original_);
    EXPECT_FALSE(GetModifyFlag());
    EXPECT_FALSE(HistoryCanUndo());
    EXPECT_EQ(Shown(), shown) << "the match stays on display for another replacement";
    EXPECT_EQ(d.focusWidget(), d.cmbReplaceText);
}

TEST_F(SearchDialogTest, AReplacementTheChartCannotHoldIsRefusedLeavingNoUndoStep)
{
    SearchReplace& d = dialog(true);
    type(d.cmbSearchText, QStringLiteral("apple"));
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    // Thirty characters of a hundred million twips each: wider than a chart's widths can hold.
    paste(d.cmbReplaceText, QStringLiteral("ABCDEFGHIJ abcdefghij 01234567"));
    testsupport::HugeTextMeasurer huge;
    huge.perCharacter = 1e8;
    huge.lineHeight = 250;
    // The huge measurer stays in use until the end of the test, when this object goes out of
    // scope.
    const testsupport::MeasuringWith measuring(huge);
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts().front().contains(QStringLiteral("の文字列の幅 ("))) << prompts().front().toStdString();
    EXPECT_EQ(DocumentText(), original_);
    EXPECT_FALSE(GetModifyFlag());
    EXPECT_FALSE(HistoryCanUndo());
}

TEST_F(SearchDialogTest, ClosingLaysOutAReplacementMadeBeforeReplaceModeWasSwitchedOnAgain)
{
    const std::int32_t width = B[1].BoxList[1].sizeP.xw;
    SearchReplace& d = dialog(false);
    // Replace mode is switched on before the search, so the first Replace press replaces at once.
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
    type(d.cmbSearchText, QStringLiteral("apple"));
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    ASSERT_EQ(Shown(), "1:1:-1 6:5");
    type(d.cmbReplaceText, QStringLiteral("apples and pears and plums"));
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
    ASSERT_EQ(B[1].BoxList[1].text.text, QStringLiteral("Alpha apples and pears and plums"));
    // Reset returns to search mode, and Replace switches replace mode on again. The test checks
    // that this switch alone does not lay out the earlier replacement.
    QTest::mouseClick(d.cmdReset, Qt::LeftButton);
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
    ASSERT_TRUE(d.cmbReplaceText->isEnabled());
    EXPECT_EQ(B[1].BoxList[1].sizeP.xw, width) << "a single replacement lays nothing out";

    d.cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only closing the dialog lays out the box, and it widens to fit the longer text.
    EXPECT_GT(B[1].BoxList[1].sizeP.xw, width) << "the box grew with its text";
}

TEST_F(SearchDialogTest, TheHistoryKeepsEachTextOnceNewestFirstAndAtMost51)
{
    QStringList history;
    // The history starts full, with 51 entries from t0 to t50.
    for (int i = 0; i < 51; ++i)
        history << QStringLiteral("t%1").arg(i);
    ApplicationGlobals.SearchSettings.SearchHistory = history;
    SearchReplace& d = dialog(false);
    type(d.cmbSearchText, QStringLiteral("t2"));
    d.cmdSearch->setFocus();
    const QStringList& now = ApplicationGlobals.SearchSettings.SearchHistory;
    EXPECT_EQ(now.size(), 51);
    // The text already in the history, "t2", moves to the front and is not added again, and the
    // other entries keep their order.
    EXPECT_EQ(now.mid(0, 4), (QStringList{"t2", "t0", "t1", "t3"}));
    type(d.cmbSearchText, QStringLiteral("new"));
    d.cmdSearch->setFocus();
    // A new text pushes out the oldest entry, "t50", so the count stays at 51 and "t49" becomes
    // the last.
    EXPECT_EQ(now.size(), 51);
    EXPECT_EQ(now.front(), QStringLiteral("new"));
    EXPECT_EQ(now.back(), QStringLiteral("t49"));
    EXPECT_EQ(d.cmbSearchText->count(), 51);
    EXPECT_EQ(d.cmbSearchText->currentText(), QStringLiteral("new"));
}

TEST_F(SearchDialogTest, SearchNextOfTheMainWindowGoesOnWithTheStoredConditions)
{
    // With no dialog open, Search Next uses the stored text and conditions.
    ApplicationGlobals.SearchSettings.SearchText = QStringLiteral("APPLE");
    ApplicationGlobals.SearchSettings.SearchLetterCase = true;
    form().Menu_EditSearchNext_Click();
    // Case-sensitive "APPLE" matches nothing, so the match is all zeros and the end message comes
    // up.
    EXPECT_EQ(Shown(), "0:0:0 0:0") << "no box says APPLE";
    EXPECT_EQ(prompts(), std::vector<QString>{SearchEnded});

    ApplicationGlobals.SearchSettings.SearchLetterCase = false;
    form().Menu_EditSearchNext_Click();
    // With case ignored, the same command finds "apple" in box 1 at index 6.
    EXPECT_EQ(Shown(), "1:1:-1 6:5");
    form().Menu_EditSearchNext_Click();
    EXPECT_EQ(Shown(), "1:2:-1 4:5") << "the running search goes on";
    // No dialog was opened, so the main window stays enabled.
    EXPECT_TRUE(FormEnabled(&form()));
}

TEST_F(SearchDialogTest, AnEmptiedTextStaysEmptyWhenItsListIsLeft)
{
    ApplicationGlobals.SearchSettings.SearchHistory = {QStringLiteral("apple")};
    ApplicationGlobals.SearchSettings.ReplaceHistory = {QStringLiteral("plum")};
    struct Row {
        const char* why;
        bool replaceList;
        std::vector<QString> prompts;
        QString document;
    };
    const Row rows[] = {
        {"an emptied search text asks for one", false, {QStringLiteral("検索文字列を指定して下さい。")}, original_},
        {"an emptied replacement deletes the matches", true, {},
         "Alpha apple|one apple\r\ntwo Apple|each applet|kind|eat| redo|red apple|green|Beta|ａｐｐｌｅは林檎|"
         "pineapple apple"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SearchReplace& d = dialog(true);
        QComboBox* list = row.replaceList ? d.cmbReplaceText : d.cmbSearchText;
        // For the replacement row, "pear" goes into the search list; typing into the replacement
        // list next takes the focus out of the search list, which records "pear" before the
        // histories are copied below.
        if (row.replaceList)
            type(d.cmbSearchText, QStringLiteral("pear"));
        // Index 0 is the newest history entry, which typing an empty string then clears.
        list->setCurrentIndex(0); // the last text used, then emptied
        type(list, QString());
        const QStringList searchHistory = ApplicationGlobals.SearchSettings.SearchHistory;
        const QStringList replaceHistory = ApplicationGlobals.SearchSettings.ReplaceHistory;
        mb::ShownBoxes().clear();

        QTest::mouseClick(row.replaceList ? d.cmdReplaceAll : d.cmdSearch, Qt::LeftButton);
        // Pressing the button must not fill the emptied list from its history. An empty search
        // text is refused, and an empty replacement deletes "pear", leaving " redo".
        EXPECT_EQ(list->currentText().toStdString(), "") << "the history does not fill the text in again";
        EXPECT_EQ(prompts(), row.prompts);
        EXPECT_EQ(DocumentText().toStdString(), row.document.toStdString());
        EXPECT_EQ(ApplicationGlobals.SearchSettings.SearchHistory, searchHistory);
        EXPECT_EQ(ApplicationGlobals.SearchSettings.ReplaceHistory, replaceHistory);
        d.cmdCancel_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SearchDialogTest, AFoundBoxShowsItsTextAgainWhenItsHighlightGoes)
{
    CanvasForm& canvas = *CanvasWindowOf(B[1]);
    // Inside the box's frame, clear of the selection frame around it.
    const auto pixels = [&canvas](std::int16_t box) {
        // Twips become pixels, and the rectangle shrinks by one pixel on each side so that the
        // selection frame drawn around a box does not count.
        const CanvasLabel& label = std::as_const(canvas.lblBox)[box];
        const int perPixel = platform::vbrt::TwipsPerPixel;
        return QRect(label.Left / perPixel, label.Top / perPixel, label.Width / perPixel, label.Height / perPixel)
            .adjusted(1, 1, -1, -1);
    };
    const std::int16_t found = 3; // each applet
    const std::int16_t other = 7; // pear redo
    ASSERT_EQ(B[1].BoxList[found].text.text, QStringLiteral("each applet"));
    // This is the box as it looks before any search, the picture each row must come back to.
    const QImage before = canvas.grab(pixels(found)).toImage();
    ASSERT_FALSE(before.isNull());

    struct Row {
        const char* why;
        std::function<void()> leave;
    };
    const Row rows[] = {
        {"Esc on the canvas", [&] { QTest::keyClick(&canvas, Qt::Key_Escape); }},
        {"a click on another box",
         [&] {
             QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, pixels(other).center());
             // The click selects the other box; the lock list turns non-empty once the selection
             // has been taken.
             ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas.LockPartsList().empty(); }, 30000));
         }},
        {"the next match, shown by the main window's Search Next", [&] {
             form().Menu_EditSearchNext_Click();
             // "ea" also occurs later, in "eat" and "pear", so Search Next moves the match off box
             // 3.
             ASSERT_NE(Shown().section(u' ', 0, 0), QStringLiteral("1:3:-1"));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SearchReplace& d = dialog(false);
        // Reset makes each row's search start again from the first box, so "ea" is found at index
        // 0 of "each applet".
        QTest::mouseClick(d.cmdReset, Qt::LeftButton);
        type(d.cmbSearchText, QStringLiteral("ea"));
        QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
        ASSERT_EQ(Shown(), "1:3:-1 0:2");
        d.cmdCancel_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(SearchFound()) << "the search outlives the dialog";
        // The desktop hands the activation back to the main window, whose canvas takes the focus
        // and repaints while the overlay still shows the found text.
        QApplication::setActiveWindow(&form());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form(), 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.hasFocus(); }, 30000));

        row.leave();
        // The refresh timer going idle shows that the canvas has finished repainting.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas.timRefresh->isActive(); }, 30000));
        const QImage after = canvas.grab(pixels(found)).toImage();
        int differing = 0;
        // The two grabs cover the same rectangle, so they are the same size; any differing pixel
        // means the box does not look as it did before the search.
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                differing += after.pixel(x, y) != before.pixel(x, y);
        EXPECT_EQ(differing, 0) << "pixels of the found box that differ from before the search";
    }
}

TEST_F(SearchDialogTest, TheReplacementIsOnTheCanvasBeforeTheSearchEndsWithItsMessage)
{
    SearchReplace& d = dialog(true);
    type(d.cmbSearchText, QStringLiteral("pear"));
    QTest::mouseClick(d.cmdSearch, Qt::LeftButton);
    // "pear" is the only match, at index 0 of box 7, so Replace replaces it and then finds nothing
    // more.
    ASSERT_EQ(Shown(), "1:7:-1 0:4");
    type(d.cmbReplaceText, QStringLiteral("plum"));

    // When the message comes up: the texts the canvas paints from, and whether it has painted
    // them on the screen.
    CanvasForm& canvas = *CanvasWindowOf(B[1]);
    PaintCounter painted;
    canvas.installEventFilter(&painted);
    QStringList drawn;
    int paintsBeforeMessage = 0;
    // At the moment the message comes up, the handler copies the texts in the canvas's draw
    // records and reads the paint count.
    mb::SetShownHandler([&](const mb::Shown&) {
        for (const platform::graphics::DrawRecord& record : canvas.Records())
            if (record.kind == platform::graphics::DrawRecord::Kind::Text)
                drawn << record.text;
        paintsBeforeMessage = painted.paints;
    });
    QTest::mouseClick(d.cmdReplace, Qt::LeftButton);
    // The handler and the filter are removed before the locals they capture go out of scope.
    mb::SetShownHandler({});
    canvas.removeEventFilter(&painted);
    EXPECT_EQ(prompts(), std::vector<QString>{SearchEnded});
    EXPECT_TRUE(drawn.contains(QStringLiteral("plum redo"))) << drawn.join(u'|').toStdString();
    EXPECT_FALSE(drawn.contains(QStringLiteral("pear redo")));
    EXPECT_GT(paintsBeforeMessage, 0) << "the canvas was painted before the message, not after it";
}

TEST_F(SearchDialogTest, ALateActivationOfTheClosedDialogClaimsNeitherCaptionNorPanel)
{
    SearchReplace& d = dialog(false);
    ASSERT_TRUE(form().windowTitle().contains(QStringLiteral("[検索]")));
    ASSERT_EQ(form().StatusPanelText(QStringLiteral("ModalWindow")), QStringLiteral("検索"));
    d.cmdCancel_Click();
    // Cancel only schedules the deletion, so a WindowActivate can still reach the closed dialog.
    ASSERT_TRUE(dialog_) << "deleted only when control returns to the event loop";

    QEvent activate(QEvent::WindowActivate);
    // The activation is sent straight to the dialog, as a late one from the window system would
    // arrive. It must not put the mode back into the caption or the status panel.
    QCoreApplication::sendEvent(dialog_, &activate);
    EXPECT_FALSE(form().windowTitle().contains(QStringLiteral("[検索]"))) << form().windowTitle().toStdString();
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("ModalWindow")), QString());
}

TEST(SearchDialogPlace, StepsAsideFromTheFoundBoxOnlyWhenNearIt)
{
    struct Row {
        const char* why;
        QRect dialog;
        QRect box;
        QSize screen;
        std::optional<QPoint> target;
    };
    // Row 2: the box starts 3000 twips left of the dialog's right edge, so the dialog goes to its
    // left: 8000 − 4000 (the dialog's width) − 360 = 3640, at an unchanged y. Row 3: there is room
    // neither beside the box nor above or below it, so the dialog goes to the left screen edge.
    const Row rows[] = {
        {"a box more than 360 twips away", {5000, 5000, 4000, 3000}, {12000, 6000, 1000, 500}, {20000, 15000}, std::nullopt},
        {"the nearest place beside the box", {5000, 5000, 4000, 3000}, {8000, 6000, 1000, 500}, {20000, 15000},
         QPoint(3640, 5000)},
        {"no room beside it: the nearest screen edge", {2000, 2000, 3000, 2000}, {3200, 1000, 4600, 6500},
         {10000, 8000}, QPoint(0, 2000)},
        {"no room at any edge: the corner away from it", {0, 0, 4000, 3000}, {500, 500, 5000, 4000}, {6000, 5000},
         QPoint(0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(DialogPlaceTarget(row.dialog, row.box, row.screen), row.target);
        // The same on a second screen to the right of the first.
        const QPoint second(30000, 0);
        // This overload takes the screen as a rectangle, so a screen whose origin is not (0, 0)
        // gives the same target shifted by that origin.
        const std::optional<QPoint> there =
            DialogPlaceTarget(row.dialog.translated(second), row.box.translated(second), QRect(second, row.screen));
        EXPECT_EQ(there, row.target ? std::optional<QPoint>(*row.target + second) : std::nullopt);
    }
}

} // namespace
} // namespace search_test
