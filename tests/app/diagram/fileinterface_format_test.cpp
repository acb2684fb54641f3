// The tagged-text format: reading rules, record writer, box-list and document writers, and the
// sample documents read and written again byte for byte.

#include "fileinterface_support.h"

#include "app/diagram/PadUtilities.h"
#include "app/core/PrintRecords.h"
#include "support/RaisedError.h"
#include "support/TempFolder.h"

#include <QStringList>

#include <functional>

using namespace vellumora;
using namespace fileinterface_test;
namespace ErrorNumber = platform::vbrt::ErrorNumber;

namespace {

// Fixture for every test in this file: the TempFolder base gives each test its own folder, and the
// helpers pass text through Shift_JIS files so that the reader and writer see real on-disk bytes.
class Format : public testsupport::TempFolder {
protected:
    // Both calls run after every test, whether or not the test left an input or an output open, so
    // a failed expectation part way through never leaves a file open for the next test.
    void TearDown() override
    {
        PadFileClose();
        PadFileAbandon();
    }

    // Opens the text (UTF-8 here, Shift_JIS on disk) as the input.
    void Open(const QString& text)
    {
        // Each call overwrites in.txt, and the file holds the Shift_JIS bytes of the text, which
        // is what the reader decodes.
        const QString p = write(QStringLiteral("in.txt"), Sjis(text));
        PadFileOpen(p);
    }

    // What the writer calls produce, as text.
    template <typename Write>
    QString Written(Write&& writeCalls)
    {
        // The writer calls run between PadFileCreate and PadFileFinish, and the file is read only
        // after Finish, so the bytes returned are the finished file decoded from Shift_JIS.
        const QString p = path(QStringLiteral("out.txt"));
        PadFileCreate(p);
        writeCalls();
        PadFileFinish();
        return platform::codepage::FromShiftJis(read(p));
    }
};

// Each row is an input and the descriptions of every record it yields up to the end of input;
// Describe prints the tag id and then only the fields that differ from an empty record.
TEST_F(Format, ReaderRulesForLinesSectionsAndTagLines)
{
    struct Row {
        const char* why;
        const char* input;
        std::vector<std::string> records;
    };
    // Worked case for the fraction row: "&&case:2.5" gives number 2, because 2.5 rounds half to
    // even; 3.5 would give 4.
    const Row rows[] = {
        {"only comments and empty lines", "# a\r\n\r\n   \r\n#&&block\r\n", {}},
        {"a comment as the last line ends the input", "&&block\r\n&&text\r\nA\r\n#&&output", {"5 text=[A]"}},
        {"a # after blanks is content", "&&block\r\n  #x\r\n", {"5 text=[#x]"}},
        {"empty lines dropped, trailing blanks lost, a TAB becomes a blank",
         "&&block\r\n&&text\r\na  \r\n\r\nb\tc\r\n", {"5 text=[a|b c]"}},
        {"escapes only at the head, only once",
         "&&block\r\n&amp;&x\r\n&nbsp;y\r\n&shap;z\r\n&amp;amp;w\r\na&amp;b\r\n",
         {"5 text=[&&x| y|#z|&amp;w|a&amp;b]"}},
        {"text before any sub-tag is the text section", "&&block\r\nhello\r\n", {"5 text=[hello]"}},
        {"a section given twice keeps its last occurrence", "&&block\r\n&&text\r\na\r\n&&text\r\nb\r\n",
         {"5 text=[b]"}},
        {"lines after a flag are dropped", "&&loop\r\n&&before\r\nx\r\n&&text\r\nt\r\n", {"12 text=[t] before=1"}},
        {"after replaces before", "&&loop\r\n&&before\r\n&&after\r\n", {"12 after=1"}},
        {"page-break flags", "&&block\r\n&&lowerPage\r\n&&rightPage\r\n", {"5 lowerPage=1 rightPage=1"}},
        {"an extra section is dropped", "&&block\r\n&&extra: notes\r\nx\r\n&&text\r\nt\r\n", {"5 text=[t]"}},
        {"every section", "&&freeStyle\r\n&&color\r\n赤\r\n&&font\r\nfontbold:on\r\n&&name\r\nN\r\n&&style\r\n"
                          "leftline:on\r\n&&text\r\nT\r\n",
         {"22 text=[T] color=[赤] font=[fontbold:on] nameText=[N] style=[leftline:on]"}},
        {"case number and name", "&&case:3:update\r\n", {"24 number=3 name=[update]"}},
        {"blanks around number and name", "&&case: 4 : insert \r\n", {"24 number=4 name=[insert]"}},
        {"blanks inside the name are removed too", "&&case:4:in sert\r\n", {"24 number=4 name=[insert]"}},
        {"an empty number field yields no name", "&&case::update\r\n", {"24"}},
        {"a fraction rounds half to even", "&&case:2.5\r\n", {"24 number=2"}},
        {"end tags keep nothing but id and flags", "&&end-loop:5:x\r\n&&text\r\nx\r\n&&before\r\n", {"13"}},
        {"special tags keep nothing but id and flags", "&&chink\r\n&&text\r\nx\r\n", {"21"}},
        {"the obstinate section picks the chart kind",
         "&&routine\r\n&&obstinate\r\nObstinate2\r\n&&text\r\nR\r\n&&routine\r\n&&text\r\nS\r\n",
         {"3 flags=0xa0a1 text=[R] obstinate=[Obstinate2]", "3 text=[S]"}},
        {"a line ends at CR alone, and at LF alone among them", "&&block\r&&text\rA\nB\r", {"5 text=[A|B]"}},
        {"without any CR a line ends at LF", "#c\n&&block\n&&text\nA\n\nB\n&&output", {"5 text=[A|B]", "8"}},
        {"an LF-only text line before a tag line",
         "&&block\r\n&&text\r\nA\n&&output\r\n&&text\r\nB\r\n", {"5 text=[A]", "8 text=[B]"}},
        {"an LF-only comment line before the second canvas",
         "&&routine\r\n&&text\r\nR\r\n&&end-routine\r\n# added\n&&routine\r\n&&text\r\nS\r\n&&end-routine\r\n",
         {"3 text=[R]", "4", "3 text=[S]", "4"}},
        {"an LF file ending in one CR LF line", "&&block\n&&text\nA\n\n&&output\n&&text\nB\r\n",
         {"5 text=[A]", "8 text=[B]"}},
        {"the next tag line ends a record", "&&block\r\na\r\n&&output\r\nb\r\n&&end-routine",
         {"5 text=[a]", "8 text=[b]", "4"}},
        {"the header's settings text keeps its TABs, its other sections do not",
         "&&document\r\n&&font\r\nx\ty\r\n&&text\r\nPrinterText1:a\tb\t\r\nFrameColor:\t\r\n",
         {"1 text=[PrinterText1:a\tb\t|FrameColor:\t] font=[x y]"}},
        {"TABs of other records' texts become blanks", "&&block\r\n&&text\r\na\tb\r\n", {"5 text=[a b]"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Open replaces the previous row's input, so each row is read from its start with no
        // record left over.
        Open(QString::fromUtf8(row.input));
        EXPECT_EQ(Describe(ReadRecords()), row.records);
        // ReadRecords has already consumed everything, so this extra read shows that tag 0 keeps
        // coming back after the end instead of raising.
        EXPECT_EQ(GetPadInfo().tagId, 0) << "the end of the input repeats";
        PadFileClose();
    }
}

// Each row names how many records read cleanly before the read that must raise, and which error
// that read raises.
TEST_F(Format, ReaderRefusesWhatIsNoKnownTag)
{
    struct Row {
        const char* why;
        const char* input;
        int goodRecords;
        std::int32_t error;
    };
    // A mismatched letter case, as in "&&Text", is not a known sub-tag, so it ends the block
    // record; the next read then fails on it as an unknown tag.
    const Row rows[] = {
        {"a first line that is no tag", "hello\r\n&&text\r\nx\r\n", 0, ErrorNumber::Application},
        {"a sub-tag in another letter case ends the record", "&&block\r\n&&Text\r\nx\r\n", 1, ErrorNumber::Application},
        {"a blank before the colon belongs to the tag", "&&case :3\r\n", 0, ErrorNumber::Application},
        {"a number beyond 16 bits", "&&case:40000\r\n", 0, ErrorNumber::Overflow},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Open(QString::fromUtf8(row.input));
        // The good records come first, and each must carry a nonzero tag id, because 0 marks the
        // end of input.
        for (int i = 0; i < row.goodRecords; ++i)
            EXPECT_NE(GetPadInfo().tagId, 0);
        // The read after the good records must raise exactly the row's error number.
        EXPECT_RAISES(GetPadInfo(), row.error);
        PadFileClose();
    }
}

TEST_F(Format, PushBackReturnsTheLastRecordOnceAndSurvivesAFailedRead)
{
    // Input layout: block A, an unknown tag line, then output B; the unknown line sits between the
    // two good records.
    Open(QStringLiteral("&&block\r\nA\r\n&&bogus\r\n&&output\r\nB\r\n"));
    EXPECT_EQ(Describe(GetPadInfo()), "5 text=[A]");
    UngetPadInfo();
    // A second push-back in a row changes nothing: only the last record returned is held, so the
    // next read gives A once and not twice.
    UngetPadInfo();
    EXPECT_EQ(Describe(GetPadInfo()), "5 text=[A]");
    // This read meets "&&bogus" and raises, and the push-back below still returns A.
    EXPECT_RAISES(GetPadInfo(), ErrorNumber::Application);
    UngetPadInfo();
    EXPECT_EQ(Describe(GetPadInfo()), "5 text=[A]") << "a failed read keeps the record returned last";
    // After A is returned again, reading resumes past the unknown line and reaches B.
    EXPECT_EQ(Describe(GetPadInfo()), "8 text=[B]");
    // This push-back is left pending on purpose, so the Open below can show that a new input drops
    // it.
    UngetPadInfo();

    // Opening an input forgets a push-back left from the previous one.
    Open(QStringLiteral("&&input\r\nC\r\n"));
    EXPECT_EQ(Describe(GetPadInfo()), "7 text=[C]");
}

// PadLineRead and PadLineWrite bypass the record rules: no comments dropped, no TAB replaced, no
// blanks trimmed, no escapes.
TEST_F(Format, LinesReadUnchangedAndWrittenUnchanged)
{
    // The last line has no line break, and it must still be returned as a line.
    Open(QStringLiteral("#1\tx \r\n\r\n&&block"));
    QString line = QStringLiteral("junk");
    ASSERT_TRUE(PadLineRead(line));
    EXPECT_EQ(line, QStringLiteral("#1\tx "));
    ASSERT_TRUE(PadLineRead(line));
    // An empty line comes back as an empty string, where the record reader would skip it.
    EXPECT_EQ(line, QString());
    ASSERT_TRUE(PadLineRead(line));
    EXPECT_EQ(line, QStringLiteral("&&block"));
    line = QStringLiteral("junk");
    // At the end of input the call returns false and also clears the argument, so stale text in
    // the caller's variable is not left behind.
    EXPECT_FALSE(PadLineRead(line));
    EXPECT_EQ(line, QString());

    // Each written line gets CR LF appended, and leading blanks, "#" and TABs pass through with no
    // escaping.
    EXPECT_EQ(Written([] { PadLineWrite(QStringLiteral(" #a\t")); PadLineWrite(QString()); }),
              QStringLiteral(" #a\t\r\n\r\n"));
    // A line break inside a line would end it early: what follows would be read as a line of its own.
    PadFileCreate(path(QStringLiteral("broken.txt")));
    // The writer refuses a line that holds a line break and raises Application instead of writing
    // it.
    EXPECT_RAISES(PadLineWrite(QStringLiteral("1\n&&block")), ErrorNumber::Application);
    // Abandon drops the partly written output so the fixture's TearDown finds nothing open.
    PadFileAbandon();
}

// Builds a record of the given tag with UTF-8 text; every other field keeps whatever PadInfoMake
// sets.
PadInfoRecord Record(std::int32_t id, const char* text)
{
    return PadInfoMake(id, QString::fromUtf8(text));
}

TEST_F(Format, RecordWriterLayout)
{
    struct Row {
        const char* why;
        PadInfoRecord record;
        const char* lines; // joined by "|"
    };
    std::vector<Row> rows;
    rows.push_back({"a bare record", Record(TagId::Block, ""), "&&block"});
    rows.push_back({"texts escaped at the head, empty lines kept",
                    Record(TagId::Block, "a\r\n&x\r\n y\r\n#z\r\n\r\nb&c"), "&&block|&&text|a|&amp;x|&nbsp;y|&shap;z||b&c"});
    PadInfoRecord c = Record(TagId::Case, "C");
    c.number = 3;
    // The blanks in " up date " are all removed on the tag line, giving "&&case:3:update", and the
    // colour set below is not written for a case at all.
    c.name = QStringLiteral(" up date ");
    c.rightPage = true;
    c.color = QStringLiteral("赤");
    rows.push_back({"a case: number, name, page break, text; nothing else", c, "&&case:3:update|&&rightPage|&&text|C"});
    c = Record(TagId::Case, "");
    c.name = QStringLiteral("delete");
    // With no number the field between the colons stays empty, so the tag line is
    // "&&case::delete".
    rows.push_back({"a name without a number", c, "&&case::delete"});
    c = Record(TagId::Case, "");
    c.number = 2;
    rows.push_back({"a number without a name", c, "&&case:2"});
    PadInfoRecord loop = Record(TagId::Loop, "L");
    // Blanks at both ends are trimmed from these values, and the font keeps its inner line break
    // as two lines; the style is left out because only a free-style box writes one.
    loop.obstinate = QStringLiteral(" Obstinate1 ");
    loop.color = QStringLiteral(" 赤 ");
    loop.font = QStringLiteral(" fontsize:12\r\nfontbold:on ");
    loop.nameText = QStringLiteral(" N ");
    loop.before = true;
    loop.after = true;
    loop.lowerPage = true;
    loop.rightPage = true;
    loop.style = QStringLiteral("leftline:on");
    rows.push_back({"section order, trimmed ends, flags of a loop; no style but on a free-style box", loop,
                    "&&loop|&&obstinate|Obstinate1|&&color|赤|&&font|fontsize:12|fontbold:on|&&name|N|&&before|&&after"
                    "|&&lowerPage|&&rightPage|&&text|L"});
    PadInfoRecord block = Record(TagId::Block, "");
    block.before = true;
    block.rightPage = true;
    // A block writes neither the before flag nor the right-page flag, so only the bare tag line
    // appears.
    rows.push_back({"before and right page mean nothing on a block", block, "&&block"});
    PadInfoRecord free = Record(TagId::FreeStyle, "F");
    free.style = QStringLiteral("leftline:on\r\noverlap:vertical");
    free.lowerPage = true;
    // In a free-style box the page-break flag comes before the style section, and the style comes
    // before the text.
    rows.push_back({"a free-style box", free, "&&freeStyle|&&lowerPage|&&style|leftline:on|overlap:vertical|&&text|F"});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The expected file is the row's lines split at "|" and joined with CR LF, plus one final
        // CR LF.
        EXPECT_EQ(Written([&] { PadInfoWrite(row.record); }),
                  QString::fromUtf8(row.lines).split(QLatin1Char('|')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
}

// Records written and read back must describe the same, so all their fields and flags survive the
// trip.
TEST_F(Format, WrittenRecordsReadBackEqual)
{
    std::vector<PadInfoRecord> records;
    // The text holds a line starting with " #" and one starting with "&&", both of which must be
    // escaped to come back as text.
    PadInfoRecord r = Record(TagId::Routine, "R\r\n #x\r\n&&y");
    r.obstinate = QStringLiteral("Obstinate2");
    r.nameText = QStringLiteral("名前");
    r.rightPage = true;
    // The chart-kind bits are set to match the obstinate section, because the reader derives those
    // bits from that section and Describe compares the flags too.
    r.flags = (r.flags & ~TagAttribute::ObstinateMask) | TagAttribute::Obstinate2;
    records.push_back(r);
    PadInfoRecord c = Record(TagId::Case, "はい");
    c.number = 7;
    c.name = QStringLiteral("insert");
    c.rightPage = true;
    records.push_back(c);
    PadInfoRecord l = Record(TagId::Loop, "i < 10");
    // The loop carries no obstinate text, so its chart-kind bits are cleared to match the record
    // the reader gives back.
    l.flags &= ~TagAttribute::ObstinateMask;
    l.after = true;
    l.lowerPage = true;
    records.push_back(l);
    records.push_back(Record(TagId::EndLoop, ""));

    const QString p = path(QStringLiteral("records.txt"));
    PadFileCreate(p);
    for (const PadInfoRecord& record : records)
        PadInfoWrite(record);
    PadFileFinish();
    PadFileOpen(p);
    EXPECT_EQ(Describe(ReadRecords()), Describe(records));
    PadFileClose();

    // Texts a user may paste into any field. Each comes back as the document keeps a text: a
    // lone CR or LF is a line break as CR LF is, and a TAB is a blank (the reader makes every TAB
    // of a line one); the sections written trimmed lose a TAB at their ends as they lose blanks
    // there, and a tag line's name keeps no blanks and no line breaks.
    struct Text {
        const char* why;
        QString written;
        QString kept;
        QString trimmed;
        QString tagName;
    };
    // Columns: the text written, the form multi-line sections keep, the form trimmed sections
    // keep, and the form a tag-line name keeps; worked example "\t#x" gives " #x", "#x" and "#x".
    const Text texts[] = {
        {"CR alone", QStringLiteral("a\rb"), QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb"), QStringLiteral("ab")},
        {"LF alone", QStringLiteral("a\nb"), QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb"), QStringLiteral("ab")},
        {"CR LF", QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb"), QStringLiteral("ab")},
        {"a line break before \"#\"", QStringLiteral("a\n#b"), QStringLiteral("a\r\n#b"), QStringLiteral("a\r\n#b"),
         QStringLiteral("a#b")},
        {"a line break before \"&&\"", QStringLiteral("a\r&&end-document"), QStringLiteral("a\r\n&&end-document"),
         QStringLiteral("a\r\n&&end-document"), QStringLiteral("a&&end-document")},
        {"a leading \"#\"", QStringLiteral("#x"), QStringLiteral("#x"), QStringLiteral("#x"), QStringLiteral("#x")},
        {"a leading \"&&\"", QStringLiteral("&&end-routine"), QStringLiteral("&&end-routine"),
         QStringLiteral("&&end-routine"), QStringLiteral("&&end-routine")},
        {"a leading TAB and \"#\"", QStringLiteral("\t#x"), QStringLiteral(" #x"), QStringLiteral("#x"),
         QStringLiteral("#x")},
        {"a TAB and \"&&\" after a line break", QStringLiteral("a\n\t&&block"), QStringLiteral("a\r\n &&block"),
         QStringLiteral("a\r\n &&block"), QStringLiteral("a&&block")},
    };
    // Every kind of field the writer writes: the sections of a record, the name on its tag line,
    // and the settings text of the document header.
    struct Field {
        const char* why;
        // Writes the field's value inside a record or a header, followed by one plain block
        // record.
        std::function<void(const QString&)> write; // writes the field's records or header
        // Reads the whole file and returns the field's value from the first record.
        std::function<QString()> read;             // reads them back, the field's value
        // Selects which column of Text this field must match.
        const QString Text::*expected;
    };
    // The extra "next" block follows the field, so a value that leaked a tag line or swallowed a
    // line would change the record count of 2.
    auto recordField = [](std::int32_t tagId, QString PadInfoRecord::*member) {
        return std::make_pair(
            [tagId, member](const QString& text) {
                PadInfoRecord r = PadInfoMake(tagId, QStringLiteral("T"));
                if (tagId == TagId::Case)
                    r.number = 2;
                r.*member = text;
                PadInfoWrite(r);
                PadInfoWrite(PadInfoMake(TagId::Block, QStringLiteral("next")));
            },
            [member]() {
                const std::vector<PadInfoRecord> read = ReadRecords();
                EXPECT_EQ(read.size(), 2u) << "nothing cut, nothing added";
                // The guard avoids indexing an empty result; the size expectation above already
                // reports that failure.
                return read.empty() ? QString() : read.front().*member;
            });
    };
    // Writes the header alone through PadDocumentWrite(false, false), then a block, and reads the
    // setting back out of the header text.
    auto settingField = [](QString* setting) {
        return std::make_pair(
            [setting](const QString& text) {
                *setting = text;
                PadDocumentWrite(false, false);
                PadInfoWrite(PadInfoMake(TagId::Block, QStringLiteral("next")));
            },
            [setting]() {
                const std::vector<PadInfoRecord> read = ReadRecords();
                EXPECT_EQ(read.size(), 2u) << "nothing cut, nothing added";
                *setting = QStringLiteral("changed");
                if (!read.empty())
                    DocumentSettingsText(false, read.front().text);
                return *setting;
            });
    };
    std::vector<Field> fields;
    // Unpacks the writer and reader pair into a Field row, together with its column.
    auto add = [&fields](const char* why, auto writeRead, const QString Text::*expected) {
        fields.push_back({why, writeRead.first, writeRead.second, expected});
    };
    add("a box's text", recordField(TagId::Block, &PadInfoRecord::text), &Text::kept);
    add("a comment", recordField(TagId::Note, &PadInfoRecord::text), &Text::kept);
    add("a case text", recordField(TagId::Case, &PadInfoRecord::text), &Text::kept);
    add("a free-style box's style", recordField(TagId::FreeStyle, &PadInfoRecord::style), &Text::kept);
    // The canvas name, colour and font are written trimmed, so they use the trimmed column; the
    // texts and the style keep their ends.
    add("the canvas name", recordField(TagId::Routine, &PadInfoRecord::nameText), &Text::trimmed);
    add("a colour", recordField(TagId::Block, &PadInfoRecord::color), &Text::trimmed);
    add("a font", recordField(TagId::Block, &PadInfoRecord::font), &Text::trimmed);
    add("the name on a case's tag line", recordField(TagId::Case, &PadInfoRecord::name), &Text::tagName);
    // These two globals persist between tests and are cleared at the end of this test.
    add("a fixed text of the settings", settingField(&RS.extraText[0]), &Text::kept);
    add("the canvas colour of the settings", settingField(&ApplicationGlobals.CanvasColorName), &Text::kept);

    for (const Text& text : texts) {
        SCOPED_TRACE(text.why);
        // PadTextForm alone must already give the kept form, before any file is involved.
        EXPECT_EQ(PadTextForm(text.written), text.kept) << "the form a text enters a document in";
        for (const Field& field : fields) {
            SCOPED_TRACE(field.why);
            const QString first = path(QStringLiteral("first.txt"));
            PadFileCreate(first);
            field.write(text.written);
            PadFileFinish();
            PadFileOpen(first);
            // The value is read while the input is still open, and the input is closed before the
            // comparison.
            const QString read = field.read();
            PadFileClose();
            EXPECT_EQ(read, text.*field.expected);

            const QString second = path(QStringLiteral("second.txt"));
            PadFileCreate(second);
            // The value read back is written again, and its bytes must equal the first file's, so
            // the stored form is stable after one save.
            field.write(read);
            PadFileFinish();
            EXPECT_EQ(ReadBytes(second), ReadBytes(first)) << "a second write gives the same bytes";
        }
    }
    // Both globals return to empty so later tests do not read this test's values.
    RS.extraText[0].clear();
    ApplicationGlobals.CanvasColorName.clear();
}

TEST_F(Format, AWriterRefusesACharacterShiftJisCannotHold)
{
    // A file with known contents exists before the writer starts, so the check at the end can see
    // whether it was touched.
    const QString p = write(QStringLiteral("old.txt"), "old");
    PadFileCreate(p);
    PadInfoWrite(Record(TagId::Block, "ok"));
    // A character outside Shift_JIS makes the record write raise Application, even though an
    // earlier record in the same output was written without error.
    EXPECT_RAISES(PadInfoWrite(Record(TagId::Block, "smile \xF0\x9F\x98\x80")), ErrorNumber::Application);
    PadFileAbandon();
    // After the abandon the old bytes remain, so a refused write leaves the existing file as it
    // was.
    EXPECT_EQ(read(p), QByteArray("old"));
}

TEST_F(Format, SamplesReadAndWrittenAgainAreByteIdentical)
{
    for (const char* name : kSamples) {
        // Both the .txt and the .pad form of each sample are read, and both must write back to the
        // bytes of the .txt form.
        for (const char* extension : {".txt", ".pad"}) {
            const QString sample = SamplePath(QLatin1String(name) + QLatin1String(extension));
            SCOPED_TRACE(sample.toStdString());
            PadFileOpen(sample);
            const std::vector<PadInfoRecord> records = ReadRecords();
            PadFileClose();
            // Each sample must read as more than ten records, opening with the document header and
            // closing with its end record.
            ASSERT_GT(records.size(), 10u);
            EXPECT_EQ(records.front().tagId, TagId::Document);
            EXPECT_EQ(records.back().tagId, TagId::EndDocument);

            // The copy has the same name in both passes, so the .pad pass overwrites the .txt
            // pass's copy.
            const QString copy = path(QLatin1String(name) + QLatin1String(".txt"));
            PadFileCreate(copy);
            for (const PadInfoRecord& record : records)
                PadInfoWrite(record);
            PadFileFinish();
            EXPECT_EQ(read(copy), read(SamplePath(QLatin1String(name) + QLatin1String(".txt"))));
        }
    }
}

// Checks that the samples together use every tag and every flag or section the format has, so the
// byte-for-byte test covers them all.
TEST_F(Format, SamplesTogetherUseEveryKindOfRecord)
{
    // Indexed by tag id, with room up to TagId::Last.
    std::vector<bool> seen(TagId::Last + 1, false);
    bool before = false, after = false, lowerPage = false, rightPage = false, caseRightPage = false;
    bool color = false, font = false, multiLineSetting = false;
    std::vector<bool> chartKinds(3, false);
    for (const char* name : kSamples) {
        PadFileOpen(SamplePath(QLatin1String(name) + QLatin1String(".txt")));
        for (const PadInfoRecord& r : ReadRecords()) {
            seen[r.tagId] = true;
            before |= r.before;
            after |= r.after;
            lowerPage |= r.lowerPage;
            // A right-page flag on a case is tracked apart from the flag on other records, so the
            // samples must contain both.
            rightPage |= r.rightPage && r.tagId != TagId::Case;
            caseRightPage |= r.rightPage && r.tagId == TagId::Case;
            // Only records after the document header count, because the header has colour and font
            // sections of its own.
            color |= r.tagId > TagId::Document && !r.color.isEmpty();
            font |= r.tagId > TagId::Document && !r.font.isEmpty();
            // Only the header keeps TABs in its text, so this shows a sample whose settings text
            // keeps a TAB.
            multiLineSetting |= r.tagId == TagId::Document && r.text.contains(QLatin1Char('\t'));
            if (r.tagId == TagId::Routine)
                chartKinds[r.obstinate == QLatin1String("Obstinate2") ? 2 : 1] = true;
        }
        PadFileClose();
    }
    // Every tag id from Document through Case must appear in some sample, except Egg.
    for (std::int32_t id = TagId::Document; id <= TagId::Case; ++id) {
        if (id != TagId::Egg) {
            EXPECT_TRUE(seen[id]) << "no sample has a record of tag " << id;
        }
    }
    EXPECT_TRUE(before && after && lowerPage && rightPage && caseRightPage);
    EXPECT_TRUE(color && font && multiLineSetting);
    EXPECT_TRUE(chartKinds[1] && chartKinds[2]);
}

// A canvas built by hand: slot 0 of each list is the spare.
struct CanvasBuilder {
    // Index into B of the canvas that this builder fills.
    std::int16_t canvas;

    // Grows B when needed and resets slot n, so data left there by an earlier test cannot leak in.
    explicit CanvasBuilder(std::int16_t n, std::int32_t kindFlags, const char* name)
        : canvas(n)
    {
        if (B.size() <= static_cast<std::size_t>(n))
            B.resize(n + 1);
        B[n] = CanvasRecord{};
        B[n].header.kindFlags = kindFlags;
        B[n].header.name = QString::fromUtf8(name);
        B[n].header.number = n;
        B[n].header.state = CanvasState::Open;
        // Both lists start with the spare slot 0, so the first box or sub line gets index 1 and 0
        // never names a real entry.
        B[n].BoxList.resize(1);
        B[n].SubList.resize(1);
    }
    // Appends a box and links it after before; with no before it becomes the first box only if the
    // canvas has none, otherwise it stays unlinked until below() attaches it to a sub line.
    std::int16_t box(std::int32_t kind, const char* text, std::int16_t before = -1)
    {
        BoxRecord b;
        b.tagType = kind;
        b.text.text = QString::fromUtf8(text);
        // With colour code -1 no colour section is written, as the expected output for B1 shows.
        b.colorCode = -1;
        b.before = before;
        auto& list = B[canvas].BoxList;
        list.push_back(b);
        const auto n = static_cast<std::int16_t>(list.size() - 1);
        if (before > 0)
            list[before].after = n;
        else if (B[canvas].header.firstBox < 0)
            B[canvas].header.firstBox = n;
        return n;
    }
    // Appends a sub line to owner: the first one, with no previous, hangs from the owner's
    // subIndex, and each later one is chained after previous.
    std::int16_t sub(std::int16_t owner, std::int16_t number, const char* caseText = "", std::int16_t previous = -1)
    {
        SubRecord s;
        s.upper = owner;
        s.no = number;
        s.text.text = QString::fromUtf8(caseText);
        auto& list = B[canvas].SubList;
        list.push_back(s);
        const auto n = static_cast<std::int16_t>(list.size() - 1);
        if (previous > 0)
            list[previous].after = n;
        else
            B[canvas].BoxList[owner].subIndex = n;
        return n;
    }
    // Makes firstBox the head of the boxes inside the given sub line.
    void below(std::int16_t sub, std::int16_t firstBox) { B[canvas].SubList[sub].boxIndex = firstBox; }
};

TEST_F(Format, BoxListWriterWritesBoxesSubLinesCasesAndEndRecords)
{
    B.clear();
    B.resize(1);
    // The result is a routine whose body holds block, loop, branch and free-style box in that
    // chain, with an output box in the loop and a break box in the first case.
    CanvasBuilder c(1, TagAttribute::Obstinate1, "主処理");
    const auto routine = c.box(TagId::Routine, "R");
    const auto body = c.sub(routine, 1);
    // The routine is already the first box, so this block is reachable only through the routine's
    // sub line.
    const auto block = c.box(TagId::Block, "B1");
    c.below(body, block);
    B[1].BoxList[block].flags |= BoxFlag::LowerPage;
    B[1].BoxList[block].fontCode = 1 << 26; // bold
    const auto loop = c.box(TagId::Loop, "L", block);
    B[1].BoxList[loop].flags |= BoxFlag::TestBefore;
    // Worked colour: the lowest byte 0x00 is red 0, the next 0x14 is green 20, and the top 0x0A is
    // blue 10, giving "r0,g20,b10".
    B[1].BoxList[loop].colorCode = 0x0A1400; // r0,g20,b10
    const auto loopBody = c.sub(loop, 1);
    B[1].SubList[loopBody].flags |= SubFlag::RightPage;
    c.below(loopBody, c.box(TagId::Output, "O"));
    const auto branch = c.box(TagId::Branch, "分岐", loop);
    const auto case1 = c.sub(branch, 1, "a");
    c.below(case1, c.box(TagId::Break, ""));
    const auto case2 = c.sub(branch, 2, "b", case1);
    B[1].SubList[case2].flags |= SubFlag::RightPage;
    const auto free = c.box(TagId::FreeStyle, "F", branch);
    // The nine values map in order to the nine style lines expected below: 2 gives curve, 0 gives
    // off, 1 gives on, and the last 1 gives horizontal.
    B[1].BoxList[free].style = {2, 0, 0, 0, 1, 0, 0, 0, 1};

    struct Row {
        const char* why;
        std::int16_t start;
        bool withSubs, caseNumbers, followNext, withNames;
        const char* lines;
    };
    // A start of -1 writes the whole canvas, and withSubs controls whether the boxes inside sub
    // lines are written.
    const Row rows[] = {
        {"the whole canvas", -1, true, false, true, true,
         "&&routine|&&obstinate|Obstinate1|&&name|主処理|&&text|R"
         "|&&block|&&font|fontbold:on|&&lowerPage|&&text|B1"
         "|&&loop|&&color|r0,g20,b10|&&before|&&rightPage|&&text|L|&&output|&&text|O|&&end-loop"
         "|&&branch|&&text|分岐|&&case|&&text|a|&&break|&&case|&&rightPage|&&text|b|&&end-branch"
         "|&&freeStyle|&&style|leftuppercorner:curve|leftlowercorner:off|rightuppercorner:off|rightlowercorner:off"
         "|leftline:on|rightline:off|upperline:off|lowerline:off|overlap:horizontal|&&text|F"
         "|&&end-routine"},
        {"one branch without its lists, with case numbers", branch, false, true, true, false,
         "&&branch|&&text|分岐|&&case:1|&&text|a|&&case:2|&&rightPage|&&text|b"
         "|&&freeStyle|&&style|leftuppercorner:curve|leftlowercorner:off|rightuppercorner:off|rightlowercorner:off"
         "|leftline:on|rightline:off|upperline:off|lowerline:off|overlap:horizontal|&&text|F"},
        {"one loop alone, names not written", loop, true, false, false, false,
         "&&loop|&&color|r0,g20,b10|&&before|&&rightPage|&&text|L|&&output|&&text|O|&&end-loop"},
        {"the routine without names", routine, false, false, false, false, "&&routine|&&obstinate|Obstinate1|&&text|R"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The canvas index 1 and each row's options go straight to BoxListWrite, and its output is
        // compared line for line.
        EXPECT_EQ(Written([&] { BoxListWrite(1, row.start, row.withSubs, row.caseNumbers, row.followNext, row.withNames); }),
                  QString::fromUtf8(row.lines).split(QLatin1Char('|')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // B is emptied so later tests start with no canvases.
    B.clear();
}

TEST_F(Format, ACharacterTheFileCannotHoldIsReportedWhereItStands)
{
    B.clear();
    B.resize(1);
    CanvasBuilder c(1, TagAttribute::Obstinate1, "主処理");
    const auto routine = c.box(TagId::Routine, "R");
    const auto body = c.sub(routine, 1);
    const auto block = c.box(TagId::Block, "ok");
    c.below(body, block);
    const auto branch = c.box(TagId::Branch, "分岐", block);
    const auto case1 = c.sub(branch, 1, "a");
    const QString euro = QStringLiteral("€");
    // Each row writes a whole document to a file that is abandoned afterwards; the writer must
    // stop at the first unwritable character.
    const auto writeDocument = [this] {
        PadFileCreate(path(QStringLiteral("never.txt")));
        PadDocumentWrite(true, false);
    };
    struct Row {
        const char* why;
        std::function<void()> spoil;
        QString place;
    };
    // Each row puts "€", which Shift_JIS cannot hold, into one place, and the error text must name
    // that place and quote its value up to that line.
    const Row rows[] = {
        {"a fixed text of the print settings", [&] { RS.extraText[1] = QStringLiteral("社外秘") + euro; },
         QStringLiteral("文書の設定 PrinterText2 の値")},
        {"a default the ini file gave", [&] { ApplicationGlobals.FrameColor = euro; }, QStringLiteral("文書の設定 FrameColor の値")},
        {"the document's font", [&] { ApplicationGlobals.DocumentFontName = euro; }, QStringLiteral("文書のﾌｫﾝﾄ")},
        {"the document's text colour", [&] { ApplicationGlobals.DocumentColorName = euro; }, QStringLiteral("文書の文字色")},
        {"a box's text", [&] { B[1].BoxList[block].text.text = QStringLiteral("値") + euro; },
         QStringLiteral("'主処理'のｷｬﾝﾊﾞｽの処理Box「値€」")},
        {"a case's text", [&] { B[1].SubList[case1].text.text = euro + QStringLiteral("\r\nb"); },
         QStringLiteral("'主処理'のｷｬﾝﾊﾞｽの選択Box「分岐」のｹｰｽ「€」")},
        {"the canvas name", [&] { B[1].header.name = QStringLiteral("主") + euro; }, QStringLiteral("'主€'のｷｬﾝﾊﾞｽの名称")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The globals and canvases are saved and restored around each row, so only one place holds
        // a bad character at a time.
        const ReportSettingRecord rs = RS;
        const ApplicationGlobalsRecord globals = ApplicationGlobals;
        const std::vector<CanvasRecord> canvases = B;
        row.spoil();
        // The raised text is the place description followed by a fixed sentence.
        EXPECT_EQ(testsupport::RaisedText(writeDocument), row.place + QStringLiteral("に Shift_JIS で表せない文字があります。"));
        PadFileAbandon();
        RS = rs;
        ApplicationGlobals = globals;
        B = canvases;
    }
    B.clear();
}

TEST_F(Format, DocumentWriterFramesCanvasesWithoutRoutineAndFollowsDisplayOrder)
{
    B.clear();
    B.resize(1);
    // Canvas 1 gets display number 2 and canvas 2 display number 1, so canvas 2 is written first.
    CanvasBuilder first(1, TagAttribute::Obstinate2, "構成");
    first.box(TagId::Tree, "T");
    B[1].header.number = 2;
    CanvasBuilder second(2, TagAttribute::Obstinate1, "注釈");
    second.box(TagId::Note, "N");
    B[2].header.number = 1;
    CanvasBuilder closed(3, TagAttribute::Obstinate1, "閉");
    closed.box(TagId::Block, "X");
    // A closed canvas is left out of the document.
    B[3].header.state = CanvasState::Closed;
    CanvasBuilder twoKinds(4, TagAttribute::Obstinate1 | TagAttribute::Obstinate2, "二");
    twoKinds.box(TagId::Note, "M");
    ApplicationGlobals.DocumentColorName = QStringLiteral("黒");
    ApplicationGlobals.DocumentFontName = QStringLiteral("ＭＳ 明朝");
    ApplicationGlobals.DocumentFontSize = QStringLiteral("10.5");

    EXPECT_EQ(ObstinateNameGet(1), QStringLiteral("Obstinate2"));
    EXPECT_EQ(ObstinateNameGet(4), QString()) << "two chart kinds name none";

    // The settings text is taken from the current globals, so the expected header matches whatever
    // defaults they hold.
    const QString settings = DocumentSettingsText(true, QString());
    QStringList header{QStringLiteral("&&document"), QStringLiteral("&&color"), QStringLiteral("黒"),
                       QStringLiteral("&&font"), QStringLiteral("fontname:ＭＳ 明朝"), QStringLiteral("fontsize:10.5"),
                       QStringLiteral("&&text")};
    header << settings.split(QStringLiteral("\r\n"));
    // Canvases whose first box is no routine get a routine frame with their name added; the tree
    // also gets its end record, while the lone note gets none.
    const QStringList canvases{
        QStringLiteral("&&routine"), QStringLiteral("&&obstinate"), QStringLiteral("Obstinate1"), QStringLiteral("&&name"),
        QStringLiteral("注釈"), QStringLiteral("&&note"), QStringLiteral("&&text"), QStringLiteral("N"),
        QStringLiteral("&&end-routine"),
        QStringLiteral("&&routine"), QStringLiteral("&&obstinate"), QStringLiteral("Obstinate2"), QStringLiteral("&&name"),
        QStringLiteral("構成"), QStringLiteral("&&tree"), QStringLiteral("&&text"), QStringLiteral("T"),
        QStringLiteral("&&end-tree"), QStringLiteral("&&end-routine"),
        QStringLiteral("&&routine"), QStringLiteral("&&name"), QStringLiteral("二"), QStringLiteral("&&note"),
        QStringLiteral("&&text"), QStringLiteral("M"), QStringLiteral("&&end-routine"),
        QStringLiteral("&&end-document")};
    // Canvas 4 keeps its own display number 4; display numbers 1 and 2 come first.
    EXPECT_EQ(Written([] { PadDocumentWrite(true, false); }), (header + canvases).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // With false as the first argument only the header is written, with no canvases and no end
    // record.
    EXPECT_EQ(Written([] { PadDocumentWrite(false, false); }), header.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    B.clear();
    // With no canvases the document is the header followed directly by its end record.
    EXPECT_EQ(Written([] { PadDocumentWrite(true, false); }),
              (header + QStringList{QStringLiteral("&&end-document")}).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
        << "a document without canvases";
    // With B empty, asking for canvas 1's chart kind raises SubscriptOutOfRange.
    EXPECT_RAISES(ObstinateNameGet(1), ErrorNumber::SubscriptOutOfRange);
}

TEST_F(Format, MultiLineSettingsSurviveSaveAndReopen)
{
    ApplicationGlobals.FrameColor = QStringLiteral("紺");
    // The value has an empty middle line and a trailing line break, both of which must survive
    // even though the reader drops empty lines elsewhere.
    RS.extraText[0] = QStringLiteral("一行目\r\n\r\n三行目\r\n");
    RS.headerHeight = 600;
    B.clear();
    const QString p = path(QStringLiteral("settings.txt"));
    PadFileCreate(p);
    PadDocumentWrite(false, false);
    PadFileFinish();

    // All three values are changed before reopening, so the checks below pass only if
    // DocumentSettingsText(false, ...) restores them from the file.
    RS.extraText[0] = QStringLiteral("changed");
    RS.headerHeight = 1;
    ApplicationGlobals.FrameColor = QStringLiteral("赤");
    PadFileOpen(p);
    const PadInfoRecord header = GetPadInfo();
    ASSERT_EQ(header.tagId, TagId::Document);
    // Parsing the header text writes the settings back into RS and ApplicationGlobals.
    DocumentSettingsText(false, header.text);
    EXPECT_EQ(RS.extraText[0], QStringLiteral("一行目\r\n\r\n三行目\r\n"));
    EXPECT_EQ(RS.headerHeight, 600);
    EXPECT_EQ(ApplicationGlobals.FrameColor, QStringLiteral("紺"));
}

} // namespace
