// The search engine on a document of two canvases: which texts are found in which order, where
// the overlay highlights each match, replacing, and how a search ends.
#include "search_support.h"

#include "app/diagram/BoxList.h"
#include "app/diagram/TagTable.h"
#include "support/HugeTextMeasurer.h"
#include "support/ShellFakeServices.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/vbrt/Error.h"


namespace search_test {
namespace {

// "canvas:box:sub:which first:length" of one match.
QString Where(const SearchMatchRecord& m)
{
    // In the rows a Box of -1 marks a match in a case text, whose Sub and Which then tell which
    // text it is.
    return QStringLiteral("%1:%2:%3:%4 %5:%6").arg(m.Canvas).arg(m.Box).arg(m.Sub).arg(m.Which).arg(m.FirstIndex).arg(m.Length);
}

// The characters the overlay shows in blue and bold, as "first:length" in the box text's offsets
// (a line break counts as CR and LF); "none" when nothing is highlighted.
QString Highlighted(platform::richtext::RichTextBox& overlay)
{
    // The offsets are those of the overlay's own text, which is the box text with its CR LF pairs.
    const QString text = overlay.Text();
    int first = -1;
    int last = -1;
    for (int i = 0; i < text.size(); ++i) {
        // Line-break characters never start or end the range, though they are counted inside it.
        if (text.at(i) == u'\r' || text.at(i) == u'\n')
            continue;
        // Each character is selected alone, so SelColor and SelBold report that character only.
        overlay.SetSelStart(i);
        overlay.SetSelLength(1);
        if (overlay.SelColor() == 0xFF0000 && overlay.SelBold()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // The selection goes back to the start, so the probing leaves no selection in the overlay.
    overlay.SetSelStart(0);
    // The range runs from the first to the last highlighted character; first 15 and last 19 give
    // "15:5".
    return first < 0 ? QStringLiteral("none") : QStringLiteral("%1:%2").arg(first).arg(last - first + 1);
}

// The rows give only the leading fields; the rest keep these defaults.
struct Conditions {
    QString text;
    bool letterCase = false;
    bool matchWord = false;
    bool pattern = false;
    std::int32_t boxKind = 0;
    std::int16_t range = 0;
};

void Apply(const Conditions& conditions)
{
    // All conditions are written into the shared settings, so each row replaces everything the row
    // before left.
    SearchSettingsRecord& settings = ApplicationGlobals.SearchSettings;
    settings.SearchText = conditions.text;
    settings.SearchLetterCase = conditions.letterCase;
    settings.SearchMatchWord = conditions.matchWord;
    settings.SearchPatternMatching = conditions.pattern;
    settings.SearchBoxKind = conditions.boxKind;
    settings.SearchRange = conditions.range;
}

class SearchEngineTest : public SearchTest {
protected:
    // Every match the search shows, each with the range its overlay highlights.
    QStringList searchAll()
    {
        QStringList shown;
        // When SearchExecute reports false, no match is shown and the list stays empty.
        if (!SearchExecute())
            return shown;
        // The guard ends the loop after 100 shows if a search never reports that it ended.
        for (int guard = 0; guard < 100; ++guard) {
            SearchNextShow();
            if (!SearchFound())
                break;
            const SearchMatchRecord& m = Search.SearchCurrentMatch;
            // Each highlight is read from the overlay on the canvas of the match.
            shown << Where(m) + QStringLiteral(" hl ") + Highlighted(Form(m.Canvas).rtxBox);
        }
        return shown;
    }
};

TEST_F(SearchEngineTest, FindsTheMatchesOfEveryCandidateBoxInDisplayOrder)
{
    struct Row {
        const char* why;
        Conditions conditions;
        QStringList shown;
    };
    // "1:2:-1:1 15:5" is the second line of "one apple\r\ntwo Apple": 9 letters, then CR LF, then
    // "two ", together 15.
    const Row rows[] = {
        {"literal, any case: box texts and case texts, canvas by canvas",
         {"apple"},
         {"1:1:-1:1 6:5 hl 6:5", "1:2:-1:1 4:5 hl 4:5", "1:2:-1:1 15:5 hl 15:5", "1:3:-1:1 5:5 hl 5:5",
          "1:-1:3:1 4:5 hl 4:5", "2:3:-1:1 4:5 hl 4:5", "2:3:-1:1 10:5 hl 10:5"}},
        {"letter case kept; a match on the second line of a box", {"Apple", true}, {"1:2:-1:1 15:5 hl 15:5"}},
        {"whole words only", {"apple", false, true},
         {"1:1:-1:1 6:5 hl 6:5", "1:2:-1:1 4:5 hl 4:5", "1:2:-1:1 15:5 hl 15:5", "1:-1:3:1 4:5 hl 4:5",
          "2:3:-1:1 10:5 hl 10:5"}},
        {"a literal dot is no wildcard", {"e.a"}, {}},
        {"a pattern dot is", {"e.a", false, false, true},
         {"1:2:-1:1 2:3 hl 2:3", "2:1:-1:1 1:3 hl 1:3", "2:3:-1:1 8:3 hl 8:3"}},
        {"pattern with groups", {"(one|two) (a)pple", false, false, true}, {"1:2:-1:1 0:9 hl 0:9", "1:2:-1:1 11:9 hl 11:9"}},
        {"whole words around an alternation", {"red|green", false, true, true},
         {"1:-1:3:1 0:3 hl 0:3", "1:-1:3:2 0:5 hl 0:5"}},
        {"a lookahead leaves its text outside the match", {"appl(?=et)", false, false, true}, {"1:3:-1:1 5:4 hl 5:4"}},
        {"an empty match, one box kind only", {"^", false, false, true, TagId::Label}, {"1:7:-1:1 0:0 hl none"}},
        {"full-width letters in any case; kanji", {QStringLiteral("ＡＰＰＬＥは林"), false}, {"2:2:-1:1 0:7 hl 0:7"}},
        {"the front canvas only", {"apple", false, false, false, 0, 2}, {"2:3:-1:1 4:5 hl 4:5", "2:3:-1:1 10:5 hl 10:5"}},
        {"no match", {"plum"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Canvas 2 is made the front canvas before every row, which the row limited to the front
        // canvas relies on.
        ApplicationGlobals.CurrentCanvasIndex = 2;
        Apply(row.conditions);
        EXPECT_EQ(searchAll().join(QStringLiteral(", ")).toStdString(), row.shown.join(QStringLiteral(", ")).toStdString());
        // Once the list is complete, the search must report that it ended.
        EXPECT_FALSE(SearchFound());
    }
}

TEST_F(SearchEngineTest, AnUnusablePatternFindsNothingAndEndsTheSearch)
{
    Apply({"(apple", false, false, true});
    // SearchExecute succeeds here, so the bad pattern shows up only when a match is asked for.
    EXPECT_TRUE(SearchExecute()) << "the boxes to search are there";
    SearchNextShow();
    EXPECT_FALSE(SearchFound());
    // A search that found nothing leaves the default match record.
    EXPECT_EQ(Search.SearchCurrentMatch, SearchMatchRecord::Default);
}

TEST_F(SearchEngineTest, ShowingAMatchSelectsTheBoxOnceAndHidesItsTextUnderTheOverlay)
{
    Apply({"apple"});
    ASSERT_TRUE(SearchExecute());
    SearchNextShow(); // 1:1
    SearchNextShow(); // 1:2, first match
    const SearchMatchRecord first = Search.SearchCurrentMatch;
    ASSERT_EQ(first.Box, 2);
    // Bit 1 of the flags is set again on the box whose text the overlay showed before.
    EXPECT_EQ(Box(1, 1).text.flags & 1, 1) << "the text shown before is drawn again";
    EXPECT_EQ(Box(1, 2).text.flags & 1, 0) << "the overlay alone shows this text";
    platform::richtext::RichTextBox& overlay = Form(1).rtxBox;
    EXPECT_TRUE(overlay.Visible());
    EXPECT_TRUE(overlay.Locked());
    EXPECT_EQ(overlay.Text(), Box(1, 2).text.text);
    // The overlay sits 50 twips left of and above the text's place and is 200 twips wider and 350
    // taller than the text; a text 1000 wide gets an overlay 1200 wide.
    EXPECT_EQ((std::array{overlay.Left(), overlay.Top(), overlay.Width(), overlay.Height()}),
              (std::array{first.BoxXY.xw + first.TextXY.xw - 50, first.BoxXY.yh + first.TextXY.yh - 50,
                          first.TextSize.xw + 200, first.TextSize.yh + 100 * 2 + 150}));
    EXPECT_EQ(Form(1).LockPartsList(), (std::vector<LockPartsRecord>{{1, 1}, {1, 2}}))
        << "each found box is added to the selection";

    // PartsLock with no parts clears the selection, and SearchHighlightHide(false) then hides the
    // overlay while leaving the search found.
    Form(1).PartsLock(); // the user clears the selection: the highlight goes, the search stays
    SearchHighlightHide(false);
    EXPECT_FALSE(overlay.Visible());
    EXPECT_TRUE(SearchFound());
    SearchNextShow(); // the second match of the same box
    EXPECT_EQ(Where(Search.SearchCurrentMatch), "1:2:-1:1 15:5");
    EXPECT_TRUE(Form(1).LockPartsList().empty()) << "a box is selected at its first match only";
    EXPECT_TRUE(overlay.Visible());

    // The guard stops after 20 shows if the search never ends.
    for (int guard = 0; guard < 20 && SearchFound(); ++guard)
        SearchNextShow();
    EXPECT_FALSE(SearchFound());
    EXPECT_FALSE(Form(2).rtxBox.Visible()) << "the overlay of the last canvas is parked";
    EXPECT_EQ(Box(2, 3).text.flags & 1, 1) << "and the last text drawn again";
}

TEST_F(SearchEngineTest, ShowingAHiddenCanvasRedrawsItWithoutEndingTheSearch)
{
    // A fake main window is linked so the status panel text can be read.
    shell_test::FakeMainWindow main;
    SetMainWindowLink(&main);
    Form(2).SetVisible(false);
    // Only blocks are searched, so the matches are the two in box 1:2 and then the two in box 2:3.
    Apply({"apple", false, false, false, TagId::Block});
    ASSERT_TRUE(SearchExecute());
    SearchNextShow(); // 1:2 twice
    SearchNextShow();
    SearchNextShow(); // canvas 2, hidden until now
    EXPECT_EQ(Where(Search.SearchCurrentMatch), "2:3:-1:1 4:5");
    EXPECT_TRUE(Form(2).Visible());
    EXPECT_TRUE(Form(2).rtxBox.Visible());
    EXPECT_TRUE(SearchFound());
    // While the search runs, the panel shows the search text followed by the searching mark.
    EXPECT_EQ(main.panels.value("SearchState"), QStringLiteral("apple 検索中"));
    SearchNextShow();
    EXPECT_EQ(Where(Search.SearchCurrentMatch), "2:3:-1:1 10:5") << "the search goes on after it";

    PadDrawRefresh(-1); // any other redraw ends it
    EXPECT_FALSE(SearchFound());
    EXPECT_FALSE(Form(2).rtxBox.Visible());
    // Ending the search empties the panel again.
    EXPECT_EQ(main.panels.value("SearchState"), QString());
    // The link is cleared before the fake window on the stack is destroyed.
    SetMainWindowLink(nullptr);
}

TEST_F(SearchEngineTest, ReplacingLeavesEachTextAsTheShownMatchesSay)
{
    struct Row {
        const char* why;
        Conditions conditions;
        QString replacement;
        QString document;
    };
    // The text of the document as opened, for the row whose bad pattern must leave everything as
    // it was.
    const QString untouched = DocumentText();
    const Row rows[] = {
        {"literal, a longer text: the second match of a text moves with the first",
         {"apple", false, false, false, TagId::Block}, "orange",
         "Alpha apple|one orange\r\ntwo orange|each applet|kind|eat|pear redo|red apple|green|Beta|ａｐｐｌｅは林檎|"
         "pineorange orange"},
        {"$& in the replacement", {"pear"}, "[$&]",
         "Alpha apple|one apple\r\ntwo Apple|each applet|kind|eat|[pear] redo|red apple|green|Beta|ａｐｐｌｅは林檎|"
         "pineapple apple"},
        {"groups swapped", {"(\\w+) (\\w+)", false, false, true, TagId::Label}, "$2 $1",
         "Alpha apple|one apple\r\ntwo Apple|each applet|kind|eat|redo pear|red apple|green|Beta|ａｐｐｌｅは林檎|"
         "pineapple apple"},
        {"$` and $' stand for the text around the match within the match alone: nothing",
         {"e(a)r", false, false, true, TagId::Label}, "<$`|$1|$'>",
         "Alpha apple|one apple\r\ntwo Apple|each applet|kind|eat|p<|a|> redo|red apple|green|Beta|ａｐｐｌｅは林檎|"
         "pineapple apple"},
        {"a lookahead replaces what was shown", {"appl(?=et)", false, false, true}, "tabl",
         "Alpha apple|one apple\r\ntwo Apple|each tablet|kind|eat|pear redo|red apple|green|Beta|ａｐｐｌｅは林檎|"
         "pineapple apple"},
        {"a case text", {"green"}, "blue",
         "Alpha apple|one apple\r\ntwo Apple|each applet|kind|eat|pear redo|red apple|blue|Beta|ａｐｐｌｅは林檎|"
         "pineapple apple"},
        {"an empty match inserts", {"^", false, false, true, TagId::Label}, "* ",
         "Alpha apple|one apple\r\ntwo Apple|each applet|kind|eat|* pear redo|red apple|green|Beta|ａｐｐｌｅは林檎|"
         "pineapple apple"},
        {"\\B inside a word", {"p\\B", false, false, true, TagId::Label}, "P",
         "Alpha apple|one apple\r\ntwo Apple|each applet|kind|eat|Pear redo|red apple|green|Beta|ａｐｐｌｅは林檎|"
         "pineapple apple"},
        {"a routine left without text keeps one blank", {"Beta", true, true}, "",
         "Alpha apple|one apple\r\ntwo Apple|each applet|kind|eat|pear redo|red apple|green| |ａｐｐｌｅは林檎|"
         "pineapple apple"},
        {"an unusable pattern changes nothing", {"(apple", false, false, true}, "x", untouched},
        {"a match of half a line break leaves the other half a line break", {"\\n", false, false, true}, "+",
         "Alpha apple|one apple\r\n+two Apple|each applet|kind|eat|pear redo|red apple|green|Beta|ａｐｐｌｅは林檎|"
         "pineapple apple"},
        {"blanks left at the end of a line go, as a save would drop them", {"apple", true, true}, "",
         "Alpha|one\r\ntwo Apple|each applet|kind|eat|pear redo|red|green|Beta|ａｐｐｌｅは林檎|pineapple"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row reopens the two-canvas document, so no replacement carries over to the next
        // row.
        open(write(QStringLiteral("two.txt"), paddraw_test::DocumentBytes(TwoCanvasLines())));
        PadDrawRefresh(-1);
        Apply(row.conditions);
        ApplicationGlobals.SearchSettings.ReplaceText = row.replacement;
        SearchExecute();
        // Each shown match is replaced before the next is shown; the guard stops after 50.
        for (int guard = 0; guard < 50; ++guard) {
            SearchNextShow();
            if (!SearchFound())
                break;
            ReplaceCurrent();
        }
        EXPECT_EQ(DocumentText().toStdString(), row.document.toStdString());
    }
}

TEST_F(SearchEngineTest, AReplacedTextIsMeasuredAgainAndKeepsItsPlace)
{
    Apply({"pear"});
    // The replacement holds a line break, so the box gets a second line.
    ApplicationGlobals.SearchSettings.ReplaceText = QStringLiteral("pear\r\npear");
    const InternalCode before = Box(1, 7).text;
    ASSERT_TRUE(SearchExecute());
    SearchNextShow();
    ReplaceCurrent();
    const InternalCode& after = Box(1, 7).text;
    EXPECT_EQ(after.lineCount, 2);
    // Only the text's size changes; its place in the box stays.
    EXPECT_EQ(after.xy, before.xy);
    EXPECT_GT(after.size.yh, before.size.yh);
    EXPECT_EQ(after.flags & 1, 1);
}

TEST_F(SearchEngineTest, AReplacementWiderThanAWidthHoldsIsRefusedNamingItsBoxAndChangesNothing)
{
    Apply({"pear"});
    // Thirty characters of a hundred million twips each: three billion, past 2,147,483,647.
    ApplicationGlobals.SearchSettings.ReplaceText = QStringLiteral("ABCDEFGHIJ abcdefghij 01234567");
    // The first "pear" is shown before the huge measurer is installed, so only the replacement is
    // measured with it.
    ASSERT_TRUE(SearchExecute());
    SearchNextShow();
    const SearchMatchRecord shown = Search.SearchCurrentMatch;
    const InternalCode before = Box(shown.Canvas, shown.Box).text;
    testsupport::HugeTextMeasurer huge;
    huge.perCharacter = 1e8;
    huge.lineHeight = 250;
    // The huge measurer is used for every measuring until this object goes out of scope at the end
    // of the test.
    const testsupport::MeasuringWith measuring(huge);

    try {
        ReplaceCurrent();
        // Reached only when ReplaceCurrent did not throw.
        ADD_FAILURE() << "replaced";
    } catch (const platform::vbrt::Error& e) {
        EXPECT_EQ(e.number(), platform::vbrt::ErrorNumber::Overflow);
        // The message starts with the box's place in the layout, so the user can tell which box
        // was refused.
        EXPECT_TRUE(e.description().startsWith(LayoutPlace(shown.Canvas, shown.Box, shown.Canvas) +
                                               QStringLiteral("の文字列の幅 (")))
            << e.description().toStdString();
    }
    // The refused replacement leaves the box's text and its measured size as they were.
    EXPECT_EQ(Box(shown.Canvas, shown.Box).text.text, before.text);
    EXPECT_EQ(Box(shown.Canvas, shown.Box).text.size, before.size);
}

// A box of one long line, its text put in as it is, with the search on it alone; "first:length"
// of the first and last matches the search shows.
class LongLineTest : public SearchEngineTest {
protected:
    // The document holds one routine, "Long", with one block whose text is "x"; box 1:2 is that
    // block.
    void longLine(const QString& text)
    {
        open(write(QStringLiteral("long.txt"),
                   paddraw_test::DocumentBytes({"&&document", "&&routine", "&&text", "Long", "&&block", "&&text",
                                                "x", "&&end-routine", "&&end-document"})));
        PadDrawRefresh(-1);
        ApplicationGlobals.CurrentCanvasIndex = 1;
        // The long text is put straight into the box and measured, with no reading from a file.
        Box(1, 2).text = TextInfoMake(text);
        TextSizeMeasure(Box(1, 2).text, 1);
    }
    struct Shown {
        int count = 0;
        QStringList head;
        QStringList tail;
    };
    // Every match to the end, without the overlay; the search must end within limit shows.
    static Shown ShowAll(int limit)
    {
        Shown shown;
        // The loop ends when the search ends or after limit + 1 shows, so a search that never ends
        // shows up as a count above the expected one.
        for (SearchNextShow(false); SearchFound() && shown.count <= limit; SearchNextShow(false)) {
            const SearchMatchRecord& m = Search.SearchCurrentMatch;
            const QString at = QStringLiteral("%1:%2").arg(m.FirstIndex).arg(m.Length);
            // Only the first four matches are kept at the head.
            if (shown.head.size() < 4)
                shown.head << at;
            shown.tail << at;
            // The tail keeps only the last two matches.
            if (shown.tail.size() > 2)
                shown.tail.removeFirst();
            ++shown.count;
        }
        return shown;
    }
};

TEST_F(LongLineTest, EveryMatchIsShownOnceAndReplaceAllReplacesEachAsFound)
{
    const QString pair = QStringLiteral("\U0001F600");
    const std::int32_t block = TagId::Block; // the long line alone, not the routine's name
    struct Row {
        const char* why;
        Conditions conditions;
        QString text;
        int count;
        QString head;
        QString tail;
        QString replacement;
        QString replaced;
    };
    const Row rows[] = {
        {"overlapping candidates, more than a 16-bit count: each match starts where the one before ended",
         {"aa", false, false, false, block}, QString(66001, u'a'), 33000, "0:2 2:2 4:2 6:2", "65996:2 65998:2", "b",
         QString(33000, u'b') + u'a'},
        {"empty matches of a pattern, also right after a match and at the end", {"x*", false, false, true, block},
         QStringLiteral("axx").repeated(12000), 24001, "0:0 1:2 3:0 4:2", "35998:2 36000:0", "-",
         QStringLiteral("-a-").repeated(12000) + u'-'},
        {"letter case ignored", {"ab", false, false, false, block}, QStringLiteral("aBAb").repeated(9000), 18000, "0:2 2:2 4:2 6:2",
         "35996:2 35998:2", "x", QStringLiteral("xx").repeated(9000)},
        {"letter case kept", {"Ab", true, false, false, block}, QStringLiteral("aBAb").repeated(9000), 9000, "2:2 6:2 10:2 14:2",
         "35994:2 35998:2", "z", QStringLiteral("aBz").repeated(9000)},
        {"every $ form: groups, the match, a dollar; the texts around a match within the match alone",
         {"(a)(b)", false, false, true, block}, QStringLiteral("abc").repeated(12000), 12000, "0:2 3:2 6:2 9:2",
         "35994:2 35997:2", "$2$1[$&]$$<$`|$'>", QStringLiteral("ba[ab]$<|>c").repeated(12000)},
        {"surrogate pairs: an empty match steps over a pair whole", {"b*", false, false, true, block},
         (pair + u'b').repeated(12000), 24001, "0:0 2:1 3:0 5:1", "35999:1 36000:0", "-",
         (u'-' + pair + u'-').repeated(12000) + u'-'},
        {"surrogate pairs: a dot takes a pair whole", {".", false, false, true, block}, (pair + u'b').repeated(12000), 24000,
         "0:2 2:1 3:2 5:1", "35997:2 35999:1", "x", QString(24000, u'x')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        longLine(row.text);
        Apply(row.conditions);
        ASSERT_TRUE(SearchExecute());
        const Shown shown = ShowAll(row.count);
        EXPECT_EQ(shown.count, row.count);
        EXPECT_EQ(shown.head.join(u' ').toStdString(), row.head.toStdString());
        EXPECT_EQ(shown.tail.join(u' ').toStdString(), row.tail.toStdString());

        // The search runs again from the start; one match is shown, then ReplaceToEnd replaces
        // from it to the end.
        ApplicationGlobals.SearchSettings.ReplaceText = row.replacement;
        ASSERT_TRUE(SearchExecute());
        SearchNextShow(false);
        ReplaceToEnd();
        EXPECT_FALSE(SearchFound());
        EXPECT_TRUE(Box(1, 2).text.text == row.replaced) << "replaced: " << Box(1, 2).text.text.left(40).toStdString();
    }
}

TEST_F(LongLineTest, TheSearchGoesOnAfterAReplacementAndReplaceAllTakesTheRestFromTheMatchShown)
{
    longLine(QStringLiteral("ab").repeated(20000));
    Apply({"ab"});
    ApplicationGlobals.SearchSettings.ReplaceText = QStringLiteral("xyz");
    ASSERT_TRUE(SearchExecute());
    SearchNextShow();
    ReplaceCurrent();
    ReplaceCurrent(); // the match shown is replaced once however often it is asked
    SearchNextShow();
    // "ab" at 0 became "xyz", so the next match starts at 3, right after the inserted text.
    EXPECT_EQ(Where(Search.SearchCurrentMatch), "1:2:-1:1 3:2") << "right after the replacement";
    EXPECT_TRUE(Search.SearchCurrentMatch.Text.startsWith(QStringLiteral("xyzab")));
    SearchNextShow();
    EXPECT_EQ(Where(Search.SearchCurrentMatch), "1:2:-1:1 5:2");

    // Too wide for the chart: refused whole, and the matches after it are still there to show.
    const QString before = Box(1, 2).text.text;
    {
        testsupport::HugeTextMeasurer huge;
        // The text now holds 40001 characters; at 100000 twips each that is about four billion,
        // past 2,147,483,647.
        huge.perCharacter = 1e5;
        huge.lineHeight = 250;
        const testsupport::MeasuringWith measuring(huge);
        EXPECT_THROW(ReplaceToEnd(), platform::vbrt::Error);
    }
    EXPECT_TRUE(Box(1, 2).text.text == before);
    // The refused replacement leaves the search found, with the match at 5:2 still the one shown.
    EXPECT_TRUE(SearchFound());
    SearchNextShow();
    // The next show after the refusal moves on to 7:2.
    EXPECT_EQ(Where(Search.SearchCurrentMatch), "1:2:-1:1 7:2");

    ReplaceToEnd();
    EXPECT_FALSE(SearchFound());
    // The first "ab" was replaced, those at 3 and 5 were only shown, and ReplaceToEnd replaced the
    // 19997 from 7 on: 20000 in all.
    EXPECT_TRUE(Box(1, 2).text.text == QStringLiteral("xyzabab") + QStringLiteral("xyz").repeated(19997))
        << Box(1, 2).text.text.left(40).toStdString();
    EXPECT_EQ(Box(1, 2).text.flags & 1, 1) << "the replaced text is drawn again";
    EXPECT_FALSE(Form(1).rtxBox.Visible());
}

} // namespace
} // namespace search_test
