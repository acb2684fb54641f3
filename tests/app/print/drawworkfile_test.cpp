/*
 * Tests the writing of draw work files: comma-separated records for text, figures and frames, one
 * file per layout block, page files for header and footer items, and the file numbers shared by
 * DrawFileCreate, DrawRecordPut and DrawFileClose. Each test builds its data in the fixture's
 * globals (B, RW, RS) and reads the records back through Written or Lines, with 10 points measured
 * as 100 twips per byte and 250 twips per line. Failures are checked as raised errors: a write to
 * a folder that went raises at DrawFileClose, and a read raises at ImageFileDraw. Each names the
 * work folder when it is the run folder that went. A read cut off by a forced end is checked to
 * raise only once the end is under way.
 */
#include "print_render_support.h"

#include "platform/system/System.h"
#include "support/RaisedError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace printrender_test;

namespace {

// Uses PrintRenderTest's setup and teardown unchanged.
class DrawWorkFile : public PrintRenderTest {};

// Builds an InternalCode with only its text and position set.
InternalCode Text(const QString& text, Point xy = {})
{
    InternalCode code;
    code.text = text;
    code.xy = xy;
    return code;
}

// Lines use s and e, arcs use s and radius; fields left out default to zero.
FigureData Figure(std::int32_t kind, Point s, Point e = {}, std::int32_t radius = 0)
{
    FigureData f;
    f.kind = kind;
    f.s = s;
    f.e = e;
    f.radius = radius;
    return f;
}

TEST_F(DrawWorkFile, TextRecordsHoldOneDisplayedLineEach)
{
    // Fake measurer at 10 points: a byte is 100 twips wide, a line 250 high.
    struct Row {
        const char* why;
        QString text;
        // The expected records in order; an empty list means no record is written.
        QStringList lines;
    } rows[] = {
        {"an empty text writes nothing", QString(), {}},
        {"a wrapped line continues indented, half the text's height lower", QStringLiteral("ab\tcd"),
         {QStringLiteral("TEXT,500,600,10,20,ＭＳ ゴシック,0,0,10,0,0,0,200,250,ab"),
          QStringLiteral("TEXT,500,600,10,270,ＭＳ ゴシック,0,0,10,0,0,0,600,250,    cd")}},
        {"commas stay in the text, the last field", QStringLiteral("a,b"),
         {QStringLiteral("TEXT,500,600,10,20,ＭＳ ゴシック,0,0,10,0,0,0,300,250,a,b")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Worked example: "ab" is 2 bytes, so 200 wide and 250 high at y 20. The TAB breaks the
        // line, and "cd" continues as the 6 bytes "    cd", so 600 wide, at y 20 + 250 = 270.
        // Similarly, "a,b" is 3 bytes, so 300 wide.
        EXPECT_EQ(Written([&](std::int16_t f) { DrawRecordText(f, Point{500, 600}, Text(row.text, Point{10, 20})); }),
                  row.lines);
    }
}

TEST_F(DrawWorkFile, ACommaInAFontNameCannotShiftTheFieldsOfATextRecord)
{
    // Sets the printer's font to a name containing a comma and a size with a fraction, which every
    // later text record uses.
    platform::printer::SystemPrinter().SetFontName(QStringLiteral("Odd,Font"));
    platform::printer::SystemPrinter().SetFontSize(10.5f);
    const QStringList lines =
        Written([&](std::int16_t f) { DrawRecordText(f, Point{}, Text(QStringLiteral("x"))); });
    ASSERT_EQ(lines.size(), 1);
    const QStringList fields = lines[0].split(QLatin1Char(','));
    // Fifteen fields means the comma in the font name added no field. The name's comma is written
    // as a full-width comma.
    ASSERT_EQ(fields.size(), 15);
    EXPECT_EQ(fields[5], QStringLiteral("Odd，Font"));
    EXPECT_EQ(fields[8], QStringLiteral("10.5")) << "the size keeps its fraction";
    EXPECT_EQ(fields[14], QStringLiteral("x"));
    // Both spellings of the name must resolve to the same family, so writing the full-width comma
    // does not change the font used.
    EXPECT_EQ(platform::textmeasure::SubstituteFontFamily(fields[5]), platform::textmeasure::SubstituteFontFamily("Odd,Font"));
}

TEST_F(DrawWorkFile, FiguresAndFramesAreWrittenRelativeToTheirOrigin)
{
    struct Row {
        const char* why;
        std::function<void(std::int16_t)> write;
        QStringList lines;
    } rows[] = {
        {"a line keeps its start and becomes a run",
         [](std::int16_t f) { DrawRecordFigure(f, Point{500, 600}, Figure(FigureKind::Line, {10, 20}, {110, 20})); },
         {QStringLiteral("LINE,500,600,10,20,100,0,0,0,1")}},
        {"an arc writes its kind less one",
         [](std::int16_t f) { DrawRecordFigure(f, Point{1, 2}, Figure(FigureKind::RightHalf, {30, 40}, {}, 150)); },
         {QStringLiteral("CIRCLE,1,2,30,40,150,0,0,1,3")}},
        {"an empty figure writes nothing", [](std::int16_t f) { DrawRecordFigure(f, Point{}, FigureData{}); }, {}},
        {"a frame from its corners",
         [](std::int16_t f) { DrawRecordBox(f, Point{1200, 300}, Point{}, Point{2000, 600}); },
         {QStringLiteral("BOX,1200,300,0,0,2000,600,0,0,1")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Written hands each writer a file number and returns the records that file received.
        EXPECT_EQ(Written(row.write), row.lines);
    }
}

TEST_F(DrawWorkFile, ABlockFileHoldsItsMarksBoxesAndFramesAndNamesTheBlocksThatContinueIt)
{
    // Two blocks of 4000 x 3000. Boxes are chained through the Box argument that follows the size:
    // first, then note, then the box in next.
    const std::int16_t top = Block(4000, 3000);
    const std::int16_t next = Block(4000, 3000);
    const std::int16_t first = Box(top, QStringLiteral("one"), {100, 200}, {1000, 500});
    // The box's font code is parsed from its settings text. The first record of the top file shows
    // it as 1 and 12 in place of 0 and 10.
    B[0].BoxList[std::size_t(first)].fontCode = FontModifyChech(QStringLiteral("fontbold:on\r\nfontsize:12"));
    const std::int16_t note = Box(top, QStringLiteral("memo"), {100, 900}, {1000, 500}, first, 0, TagId::Note);
    Box(next, QStringLiteral("two"), {0, 600}, {1000, 500}, note);
    // A continuation mark on block next: its label at 50,20 and a 200-twip line, both relative to
    // the mark's own origin 300,0.
    ConnectorRecord mark;
    mark.label = Text(QStringLiteral("1"), Point{50, 20});
    mark.xy = Point{300, 0};
    mark.draw[0] = Figure(FigureKind::Line, {0, 0}, {200, 0});
    RW.BlockList[std::size_t(next)].connector.push_back(mark);

    // With -1, every block file is written and the top block is returned. Each block's file stays
    // open, so it is closed here before its lines are read.
    EXPECT_EQ(BlockDrawFileWrite(-1), top);
    EXPECT_EQ(RW.BlockList[std::size_t(top)].children, (std::vector<std::int16_t>{next}));
    for (const std::int16_t b : {top, next}) {
        // Flag 0x8 is set on each block that has been written.
        EXPECT_TRUE(RW.BlockList[std::size_t(b)].flags & 0x8);
        DrawFileClose(RW.BlockList[std::size_t(b)].fileNo);
    }
    EXPECT_TRUE(RW.BlockList[std::size_t(top)].fileName.endsWith(QStringLiteral(".draw.block.1.1.tmp")));

    const QStringList topLines = Lines(RW.BlockList[std::size_t(top)].fileName);
    ASSERT_EQ(topLines.size(), 4);
    EXPECT_TRUE(topLines[0].startsWith(QStringLiteral("TEXT,100,200,0,0,ＭＳ ゴシック,0,1,12,"))) << "the box's font";
    EXPECT_EQ(topLines[1], QStringLiteral("BOX,100,200,0,0,1000,500,0,0,1"));
    EXPECT_TRUE(topLines[2].endsWith(QStringLiteral(",memo")));
    EXPECT_EQ(topLines[3], QStringLiteral("BOX,100,900,0,0,1000,500,0,4,1")) << "a note is framed dash-dot-dot";

    // The continuation mark is written first, in the document's font, whatever the box before chose.
    const QStringList nextLines = Lines(RW.BlockList[std::size_t(next)].fileName);
    ASSERT_EQ(nextLines.size(), 4);
    // One label byte gives width 100, and the document font at size 10 is used even though the
    // first box chose bold at 12.
    EXPECT_EQ(nextLines[0], QStringLiteral("TEXT,300,0,50,20,ＭＳ ゴシック,0,0,10,0,0,0,100,250,1"));
    EXPECT_EQ(nextLines[1], QStringLiteral("LINE,300,0,0,0,200,0,0,0,1"));
    EXPECT_TRUE(nextLines[2].startsWith(QStringLiteral("TEXT,0,600,0,0,ＭＳ ゴシック,0,0,10,")));
}

TEST_F(DrawWorkFile, NoteFramesCanBeSwitchedOffAndBranchCasesGetTheirNotch)
{
    // With NoteNotFrame set, a note's text is written without the BOX record that follows it in
    // the block test.
    ApplicationGlobals.NoteNotFrame = true;
    const std::int16_t block = Block(4000, 3000);
    const std::int16_t note = Box(block, QStringLiteral("memo"), {0, 0}, {1000, 500}, 0, 0, TagId::Note);
    const std::int16_t branch = Box(block, QString(), {0, 600}, {500, 500}, note, 0, TagId::Branch);
    // The case line hanging from the branch box: it starts at (600,700), measures 300 x 400, and
    // has a notch depth of 100.
    SubRecord sub;
    sub.upper = branch;
    sub.xy[0] = Point{600, 700};
    sub.sizeP = Point{300, 400};
    sub.branchDepth = 100;
    sub.text = Text(QStringLiteral("yes"));
    // SubList already holds one entry, so push_back puts the case at index 1, which is where
    // subIndex and the check below look for it.
    B[0].SubList.push_back(sub);
    B[0].BoxList[std::size_t(branch)].subIndex = 1;

    BlockDrawFileWrite(-1);
    DrawFileClose(RW.BlockList[std::size_t(block)].fileNo);
    const QStringList lines = Lines(RW.BlockList[std::size_t(block)].fileName);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",memo"))) << "no frame after the note's text";
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("TEXT,600,700,0,0,")));
    // The notch: from the top right corner (300,0) and from the bottom right corner (300,400),
    // both lines run to (200,200), that is 100 in from the right and half of 400 down.
    EXPECT_EQ(lines[2], QStringLiteral("LINE,600,700,300,0,-100,200,0,0,1"));
    EXPECT_EQ(lines[3], QStringLiteral("LINE,600,700,300,400,-100,-200,0,0,1"));
    // The end point is the start (600,700) plus the height 400.
    EXPECT_EQ(B[0].SubList[1].xy[1], (Point{600, 1100})) << "the case line's end point";
}

TEST_F(DrawWorkFile, HeaderAndFooterItemsArePlacedInTheirBandsAndTheCommonFileEndsWithTheFrames)
{
    RS.explain[2] = QStringLiteral("ﾍﾟｰｼﾞ番号/総ﾍﾟｰｼﾞ数");  // header right, per page
    RS.explain[1] = QStringLiteral("ﾃｷｽﾄ1");               // header centre, common
    RS.extraText[0] = QStringLiteral("title");
    // 9.6 points at 25 twips per point gives 240.
    RS.fontSize[2] = QStringLiteral("9.6");                // 240 twips high with the fake measurer
    RS.explain[4] = QStringLiteral("更新日付");            // a document never saved: nothing
    RS.updateDateFormat = QStringLiteral("yyyy/mm/dd");
    RS.frameShow = {true, false, true};
    RW.pageCount = 2;
    // The page files are indexed by page number, so two pages need room for index 2.
    RW.PageList.resize(3);
    PageFilesWrite();

    const QStringList common = Lines(RW.commonFileName);
    ASSERT_EQ(common.size(), 3);
    EXPECT_TRUE(common[0].endsWith(QStringLiteral(",title")));
    // The body frame starts at y 850 and is 13994 high, ending at 14844, where the footer frame
    // starts and runs 850 high.
    EXPECT_EQ(common[1], QStringLiteral("BOX,0,0,0,850,10772,13994,0,0,2")) << "the body frame";
    EXPECT_EQ(common[2], QStringLiteral("BOX,0,0,0,14844,10772,850,0,0,2")) << "then the footer frame";

    const QStringList page2 = Lines(RW.PageList[2].fileName);
    ASSERT_EQ(page2.size(), 1);
    const QStringList fields = page2[0].split(QLatin1Char(','));
    EXPECT_EQ(fields[14], QStringLiteral("2/2"));
    const int width = fields[12].toInt();
    EXPECT_EQ(fields[1].toInt(), 10772 - (width + 283)) << "half a centimetre inside the right edge";
    // (850 - 240) / 2 = 305 centres the 240-twip text in the band.
    EXPECT_EQ(fields[2], QStringLiteral("305")) << "centred in the 850-twip band";
    EXPECT_EQ(fields[13], QStringLiteral("240"));
}

TEST_F(DrawWorkFile, DatesAreFormattedOnlyWhenThereIsADateAndAFormat)
{
    // A single m or d drops the leading zero, so 03 becomes 3 and 04 becomes 4.
    EXPECT_EQ(DateFormatText(QStringLiteral("2026/03/04 05:06:07"), QStringLiteral("yyyy年m月d日")),
              QStringLiteral("2026年3月4日"));
    EXPECT_EQ(DateFormatText(QString(), QStringLiteral("yyyy")), QString());
    // A format that is only blanks counts as no format, the same as an empty date.
    EXPECT_EQ(DateFormatText(QStringLiteral("2026/03/04 05:06:07"), QStringLiteral("  ")), QString());
}

// A run folder removed while the job writes (a temporary-folder cleaner, the user) is named as the
// work folder that went, as edits name it, not by a hidden work file's path; the next job's files
// find a new folder.
TEST_F(DrawWorkFile, AFileThatCannotBeWrittenRaisesAtItsClose)
{
    QString runFolder;
    struct Row {
        const char* why;
        // Called once per row: it gives the file's name and removes anything that must be gone
        // before the write.
        std::function<QString()> name; // the file's name, and what goes before it is written
        QString message;               // %1 the run folder; empty: the file error's own
    };
    const Row rows[] = {
        {"a folder that was never there", [&] { return path(QStringLiteral("missing/x.tmp")); }, {}},
        {"the run folder removed after the file was named",
         [&] {
             // A name inside the job's run folder. The folder is then removed before the file is
             // created.
             const QString name = TemporaryFileName(QStringLiteral("draw"), QStringLiteral("common"), 0, 0);
             runFolder = QFileInfo(name).path();
             EXPECT_TRUE(QDir(runFolder).removeRecursively());
             return name;
         },
         QStringLiteral("作業フォルダ %1 がなくなったため、作業ファイルを書き込めません。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Creating the file and putting a record both succeed; the failure only appears at the
        // close.
        const std::int16_t fileNo = DrawFileCreate(row.name());
        DrawRecordPut(fileNo, QStringLiteral("LINE"));
        try {
            DrawFileClose(fileNo);
            ADD_FAILURE() << "written";
        } catch (const platform::vbrt::Error& e) {
            EXPECT_EQ(e.number(), platform::vbrt::ErrorNumber::PathNotFound);
            if (row.message.isEmpty())
                EXPECT_FALSE(e.description().contains(QStringLiteral("作業フォルダ"))) << e.what();
            else
                EXPECT_EQ(e.description().toStdString(), QString(row.message).arg(runFolder).toStdString());
        }
        // The failed close has still freed the number, so a further put on it raises
        // BadFileNameOrNumber.
        EXPECT_RAISES(DrawRecordPut(fileNo, QStringLiteral("LINE")), platform::vbrt::ErrorNumber::BadFileNameOrNumber);
    }
    // Asked again after its folder was removed, TemporaryFileName gives a name whose file can be
    // created and closed.
    const QString again = TemporaryFileName(QStringLiteral("draw"), QStringLiteral("common"), 0, 0);
    DrawFileClose(DrawFileCreate(again));
    EXPECT_TRUE(QFileInfo::exists(again));
}

// The reading side, rendering pages from the work files, names a run folder that went as the
// writing side does; any other missing file is named by its path.
TEST_F(DrawWorkFile, AFileThatCannotBeReadNamesTheWorkFolderThatWent)
{
    QString runFolder;
    struct Row {
        const char* why;
        std::function<QString()> name; // the file's name, once it is no longer there
        QString message;               // %1 the run folder or the file
    };
    const Row rows[] = {
        {"a file that is no work file", [&] { return runFolder = path(QStringLiteral("missing/x.tmp")); },
         QStringLiteral("ファイルが見つかりません。 (%1)")},
        {"the run folder removed after the file was written",
         [&] {
             const QString name = TemporaryFileName(QStringLiteral("draw"), QStringLiteral("common"), 0, 0);
             DrawFileClose(DrawFileCreate(name));
             runFolder = QFileInfo(name).path();
             EXPECT_TRUE(QDir(runFolder).removeRecursively());
             return name;
         },
         QStringLiteral("作業フォルダ %1 がなくなったため、作業ファイルを読み込めません。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const QString name = row.name();
        // Each read begins a page first, as a render would.
        ImagePageStart(1);
        try {
            ImageFileDraw(name);
            ADD_FAILURE() << "read";
        } catch (const platform::vbrt::Error& e) {
            EXPECT_EQ(e.number(), platform::vbrt::ErrorNumber::FileNotFound);
            EXPECT_EQ(e.description().toStdString(), QString(row.message).arg(runFolder).toStdString());
        }
    }
}

// An end forced from outside while the window thread is busy drawing the pages removes the work
// files from under it. The failure that causes is no error of the user's: it is not raised while
// the end is under way (in the program the end comes first and nothing is said at all).
TEST_F(DrawWorkFile, AReadThatAForcedEndCutOffSaysNothingBeforeTheEnd)
{
    namespace sys = platform::system;
    using Clock = std::chrono::steady_clock;
    const QString name = TemporaryFileName(QStringLiteral("draw"), QStringLiteral("common"), 0, 0);
    DrawFileClose(DrawFileCreate(name));
    const QString runFolder = QFileInfo(name).path();
    std::atomic<bool> removed{false};
    std::atomic<bool> raised{false};
    std::atomic<int> ended{0};
    bool handled = false;
    // Both callbacks capture locals by reference, so they are cleared at the end before those
    // locals go.
    sys::SetProcessEnd([&](int signal) { ended = signal; });
    // The first callback is the request reaching the event loop. The second runs on the other
    // thread: it removes the run folder, then holds the end for up to one second or until the
    // reader has raised.
    sys::SetTerminationHandler([&](int) { handled = true; }, [&](int) {
        QDir(runFolder).removeRecursively();
        removed = true;
        // The end goes on once the reader has failed, or a moment after: a reader that says its
        // failure before the end is caught in the act.
        const auto until = Clock::now() + std::chrono::seconds(1);
        while (!raised && Clock::now() < until)
            std::this_thread::yield();
    });
    ::raise(SIGTERM);
    // The window thread stays busy, as in a long print: the end is taken up by the other thread.
    const auto until = Clock::now() + std::chrono::seconds(30);
    // Waits up to 30 seconds for the other thread to remove the folder before reading.
    while (!removed && Clock::now() < until)
        std::this_thread::yield();
    ASSERT_TRUE(removed);
    ImagePageStart(1);
    int endedAtTheFailure = 0;
    try {
        ImageFileDraw(name);
        ADD_FAILURE() << "read";
    } catch (const platform::vbrt::Error&) {
        // ended still being 0 here would mean the read raised before the end went on.
        endedAtTheFailure = ended;
    }
    // Releases the other thread if it is still waiting.
    raised = true;
    EXPECT_EQ(endedAtTheFailure, SIGTERM) << "the failure was raised while the end was under way";
    // The request reaches the event loop as well once the window thread returns to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return handled; }, 30000));
    sys::SetTerminationHandler({});
    sys::SetProcessEnd({});
}

TEST_F(DrawWorkFile, ANewFileTakesTheLowestFreeNumberAndEveryFileKeepsItsOwnLines)
{
    // "(none)" marks a file that could not be opened, so it can be told apart from a file that is
    // empty.
    const auto read = [](const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(none)");
    };
    const QString a = path(QStringLiteral("a.tmp")), b = path(QStringLiteral("b.tmp")),
                  c = path(QStringLiteral("c.tmp")), d = path(QStringLiteral("d.tmp"));
    const std::int16_t first = DrawFileCreate(a);
    const std::int16_t second = DrawFileCreate(b);
    const std::int16_t third = DrawFileCreate(c);
    // Numbers are given in rising order: first, first + 1, first + 2.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    DrawRecordPut(second, QStringLiteral("B"));
    DrawFileClose(second);
    // Closing second freed its number, so d takes it back; the next file created after that gets
    // first + 3.
    const std::int16_t again = DrawFileCreate(d);
    EXPECT_EQ(again, second) << "the number closed in between is taken again";
    EXPECT_EQ(DrawFileCreate(path(QStringLiteral("e.tmp"))), first + 3) << "then the next one above";
    DrawRecordPut(first, QStringLiteral("A"));
    DrawRecordPut(again, QStringLiteral("D"));
    DrawFileClose(again);
    DrawFileClose(first);
    DrawFileClose(third);
    DrawFileClose(first + 3);
    // Each record ends in CR LF, and every file holds only the records put to its own number. c
    // had none.
    EXPECT_EQ(read(a), QByteArray("A\r\n"));
    EXPECT_EQ(read(b), QByteArray("B\r\n"));
    EXPECT_EQ(read(c), QByteArray());
    EXPECT_EQ(read(d), QByteArray("D\r\n"));
    EXPECT_EQ(DrawFileCreate(a), first) << "with every file closed the numbers start again";
    // The file just opened again is left for DrawFilesAbandon to close.
    DrawFilesAbandon();
}

} // namespace
