/*
 * Tests the report layer from several sides. It checks z-order in ControlList, how Run shifts
 * detail controls by the margins, what PaintPage draws (rasterised at 96 dpi and searched for
 * non-white ink), and PDF export. It also checks the failure paths of PDF writing and printing,
 * which are driven through seams in the file and print-system layers, and the preview dialog's
 * paging, zoom and size. The ReportOutput fixture works in a temporary folder, and its TearDown
 * puts every seam back to its default, so a recorder, fault or answer set by one test never
 * reaches the next. TwoPageBook builds the usual input by running two one-page reports and
 * collecting their pages into one book.
 */
#include "platform/report/Report.h"

#include "platform/filesystem/FileReplace.h"
#include "platform/printer/PrintSystem.h"
#include "platform/vbrt/Error.h"
#include "support/PdfTools.h"
#include "support/RaisedError.h"
#include "support/SilentPrintSystem.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <cstdlib>
#include <functional>

using namespace platform::report;
namespace E = platform::vbrt::ErrorNumber;

namespace {

// Names come out in the list's own order, which is the order the controls are painted in.
QStringList Names(const ControlList& list)
{
    QStringList names;
    for (const Control& c : list.Items())
        names << c.name;
    return names;
}

// An A4 report with 1 cm margins whose pages each hold one framed text.
Report TwoPageBook()
{
    // Each page is laid out by its own Report and Run, and only the first page of each is appended
    // to the book. The book itself is never run.
    Report book;
    book.title = QStringLiteral("sample.pad");
    for (const char* text : {"first page text", "second page text"}) {
        Report page;
        page.setup.margin = {567, 567, 567, 567};
        // A4 is 11906 x 16838 twips. Minus two 567-twip margins, that leaves a print width of
        // 10772 and a detail height of 16838 - 1134 - 10 = 15694 twips.
        page.printWidth = 11906 - 2 * 567;
        page.detailHeight = 16838 - 2 * 567 - 10;
        Control& field = page.detail.Add(ControlKind::Field, QStringLiteral("Object1"));
        field.left = 1000;
        field.top = 1000;
        field.width = 4000;
        field.height = 300;
        field.text = QString::fromLatin1(text);
        field.font = {QStringLiteral("ＭＳ ゴシック"), 10.5f};
        field.canGrow = false;
        Control& line = page.detail.Add(ControlKind::Line, QStringLiteral("Object2"));
        line.x1 = 900;
        line.y1 = 900;
        line.x2 = 5100;
        line.y2 = 900;
        page.Run();
        book.Pages().push_back(page.Pages().front());
    }
    return book;
}

// A page painted at 96 dpi (15 twips a pixel) on white.
QImage Raster(const Page& page)
{
    // With 15 twips a pixel, A4 becomes 793 x 1122 pixels, since integer division drops the
    // remainder.
    const QSize paper = PaperTwips(page.setup);
    QImage image(paper.width() / 15, paper.height() / 15, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The scale lets PaintPage work in twips while the image stays in pixels.
    painter.scale(1.0 / 15.0, 1.0 / 15.0);
    PaintPage(painter, page);
    return image;
}

// QRect's right() and bottom() are inclusive, so the loops cover every pixel of the rectangle. Any
// pixel that is not pure white counts as ink.
bool InkIn(const QImage& image, const QRect& pixels)
{
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

class ReportOutput : public testsupport::TempFolder {
protected:
    // Each seam is reset to its default whether or not the test set it, so a test that fails
    // halfway does not leave a fault active for the tests after it.
    void TearDown() override
    {
        SetDeliveryRecorder(nullptr);
        SetPrintToFile(QString());
        SetDefaultPrinterLookup(nullptr);
        platform::printer::SetQueueAnswer({});
        platform::printer::SetSubmissionAnswer({});
        platform::filesystem::SetAtomicOpenFault({});
        platform::filesystem::SetAtomicWriteFault({});
    }

    // The preview's page view once the preview shows all of the book's pages; null when it has no
    // page view or the pages never came.
    static QPrintPreviewWidget* PreviewShown(QDialog& dialog, int pages)
    {
        dialog.show();
        auto* view = dialog.findChild<QPrintPreviewWidget*>();
        if (!view || !QTest::qWaitFor([&] { return view->pageCount() == pages; }, 30000))
            return nullptr;
        return view;
    }
};

// A second argument of 1 moves a control to the front of the list, and 0 moves it to the back. A
// name that is not in the list changes nothing.
TEST(ReportControls, ZOrderMovesAControlToTheFrontOrTheBack)
{
    ControlList list;
    for (const char* name : {"a", "b", "c"})
        list.Add(ControlKind::Line, QString::fromLatin1(name));
    list.ZOrder(QStringLiteral("b"), 1);
    EXPECT_EQ(Names(list), (QStringList{"b", "a", "c"}));
    list.ZOrder(QStringLiteral("b"), 0);
    EXPECT_EQ(Names(list), (QStringList{"a", "c", "b"}));
    list.ZOrder(QStringLiteral("absent"), 1);
    EXPECT_EQ(Names(list), (QStringList{"a", "c", "b"}));
}

// The controls come out shifted by the first margin value (100) across and the third (300) down.
// The clip is that same corner with the print width and detail height.
TEST(ReportControls, RunPlacesTheDetailInsideTheMargins)
{
    Report report;
    report.setup.margin = {100, 200, 300, 400};
    report.printWidth = 5000;
    report.detailHeight = 6000;
    Control& line = report.detail.Add(ControlKind::Line, QStringLiteral("l"));
    line.x1 = 10;
    line.y1 = 20;
    Control& field = report.detail.Add(ControlKind::Field, QStringLiteral("f"));
    field.left = 30;
    field.top = 40;
    report.Run();
    ASSERT_EQ(report.Pages().size(), 1u);
    const Page& page = report.Pages().front();
    EXPECT_EQ(page.clip, QRect(100, 300, 5000, 6000));
    EXPECT_EQ(page.controls[0].x1, 110);
    EXPECT_EQ(page.controls[0].y1, 320);
    EXPECT_EQ(page.controls[1].left, 130);
    EXPECT_EQ(page.controls[1].top, 340);
    EXPECT_EQ(PaperTwips(page.setup), QSize(11906, 16838)) << "A4 portrait";
}

// Margins of 1500 twips are 100 pixels at 96 dpi, so the detail starts at pixel (100, 100).
TEST(ReportPainting, ControlsShowTheirColourWeightStyleAndStayInsideTheMargins)
{
    Report report;
    report.setup.margin = {1500, 1500, 1500, 1500};
    report.printWidth = 3000;
    report.detailHeight = 3000;
    const auto line = [&](double y, std::int32_t color, std::int16_t style, double weight) {
        Control& c = report.detail.Add(ControlKind::Line, QString::number(y));
        c.x1 = 0;
        c.x2 = 3000;
        c.y1 = c.y2 = y;
        c.lineColor = color;
        c.lineStyle = style;
        c.lineWeight = weight;
    };
    // The line sits at 307.5 + 1500 = 1807.5 twips, which is pixel row 120.5, so a one-pixel pen
    // lands on row 120. Column 200 (3000 twips) lies inside the line's span of 1500 to 4500.
    line(307.5, 255, LineStyle::Solid, 1);        // red (r + 256g + 65536b), one pixel row
    // This line would sit at 2400 twips, which is row 160. The rows checked below are 155 to 164.
    line(900, 0, LineStyle::Transparent, 3);      // no pen
    // The line is at 3000 twips, which is row 200. A weight of 4 must cover four pixel rows, and
    // those are counted between rows 190 and 209.
    line(1500, 65536 * 255, LineStyle::Solid, 4); // blue, 60 twips = 4 pixels
    Control& outside = report.detail.Add(ControlKind::Line, QStringLiteral("outside"));
    // Shifted by the 1500-twip margin, this line falls at x = 100 twips, about pixel 6, which is
    // left of the clip. Only clipping keeps pixels 0 to 98 white.
    outside.x1 = -1400;
    outside.x2 = -1400;
    outside.y2 = 3000;
    report.Run();
    const QImage image = Raster(report.Pages().front());

    EXPECT_EQ(QColor(image.pixel(200, 120)), QColor(Qt::red));
    EXPECT_FALSE(InkIn(image, QRect(110, 155, 180, 10))) << "a transparent line leaves no ink";
    EXPECT_EQ(QColor(image.pixel(200, 200)), QColor(Qt::blue));
    int blueRows = 0;
    for (int y = 190; y < 210; ++y)
        blueRows += QColor(image.pixel(200, y)) == QColor(Qt::blue);
    EXPECT_EQ(blueRows, 4) << "a weight of 4 is four pixels at 96 dpi";
    EXPECT_FALSE(InkIn(image, QRect(0, 0, 99, image.height()))) << "nothing is drawn outside the margins";
}

// With 15 twips a pixel, the checks below read the mask's span of 1500 to 3000 twips as pixels 100
// to 199, and the line behind at 3150 twips as row 210.
TEST(ReportPainting, AFieldThatCannotGrowShowsItsTextInsideItAndAnOpaqueOneCoversWhatLiesBehind)
{
    Report report;
    report.printWidth = 11906;
    report.detailHeight = 16828;
    Control& behind = report.detail.Add(ControlKind::Line, QStringLiteral("behind"));
    behind.x1 = 0;
    behind.x2 = 3000;
    behind.y1 = behind.y2 = 3150;
    behind.lineWeight = 2;
    // The mask is added after the line, so it is painted over it, and backStyle 1 makes it fill
    // its area.
    Control& mask = report.detail.Add(ControlKind::Field, QStringLiteral("mask"));
    mask.left = 1500;
    mask.top = 3000;
    mask.width = 1500;
    mask.height = 300;
    mask.backStyle = 1;
    Control& text = report.detail.Add(ControlKind::Field, QStringLiteral("text"));
    text.left = 0;
    text.top = 0;
    text.width = 1500;
    text.height = 300;
    // Twenty full-width letters at 12 points are far wider than the field's 1500 twips (100
    // pixels). Any ink beyond pixel 100 would show that the text was not cut at the field's edge.
    text.text = QStringLiteral("ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ");
    text.font = {QStringLiteral("ＭＳ ゴシック"), 12.0f};
    text.canGrow = false;
    report.Run();
    const QImage image = Raster(report.Pages().front());
    EXPECT_TRUE(InkIn(image, QRect(0, 0, 100, 20)));
    EXPECT_FALSE(InkIn(image, QRect(101, 0, 300, 40))) << "the text is cut at the field's right edge";
    EXPECT_TRUE(InkIn(image, QRect(0, 205, 99, 12)));
    EXPECT_FALSE(InkIn(image, QRect(100, 205, 99, 12))) << "the opaque field covers the line behind it";
}

// 595 x 842 points is A4 (11906 / 20 and 16838 / 20, rounded). pdftotext-style output separates
// the pages with a form feed, which is why the text is split on it.
TEST_F(ReportOutput, APdfHoldsEveryPageOnA4WithItsTextsAndTitle)
{
    const Report book = TwoPageBook();
    const QString file = path(QStringLiteral("out.pdf"));
    ExportPdf(book, file);
    const testsupport::PdfInfo info = testsupport::PdfInfoRead(file);
    EXPECT_EQ(info.pages, 2);
    EXPECT_TRUE(info.pageSize.startsWith(QStringLiteral("595 x 842 pts"))) << info.pageSize.toStdString();
    EXPECT_EQ(info.title, QStringLiteral("sample.pad"));
    const QStringList pages = testsupport::PdfText(file).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("first page text")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("second page text")));
}

// A PDF that cannot be written whole raises the file layer's error, and the name stays as it was:
// no file cut short under it, an old file whole, nothing left beside it. Faults come through the
// file layer's seams, so they strike whoever runs the test.
TEST_F(ReportOutput, APdfThatCannotBeWrittenWholeRaisesAndLeavesTheNameAsItWas)
{
    const Report book = TwoPageBook();
    ExportPdf(book, path(QStringLiteral("whole.pdf")));
    const qint64 whole = QFileInfo(path(QStringLiteral("whole.pdf"))).size();
    ASSERT_GT(whole, 1000);

    // Rows marked FirstPage must raise before the first page counts as painted. Rows marked
    // AnyStep may raise at any later Paint or at Finish.
    enum Step { FirstPage, AnyStep };
    struct Row {
        const char* why;
        const char* name;
        QByteArray old;       // the file under the name before, if any
        bool folderInTheWay;  // a folder under the name instead
        int openError;        // refused opening of the file beside the target
        qint64 failFrom;      // every write reaching past this many bytes fails (-1: none)
        int writeError;
        std::int32_t raised;
        Step step;            // where the stream raises
    };
    // `whole / 2` makes every write that reaches past half the size of a good PDF fail, so the
    // failure comes partway through the output.
    const Row rows[] = {
        {"a missing folder", "missing/out.pdf", {}, false, 0, -1, 0, E::PathNotFound, FirstPage},
        {"a folder in the way", "out.pdf", {}, true, 0, -1, 0, E::PermissionDenied, FirstPage},
        {"a folder the user may not write", "out.pdf", "old pdf", false, EACCES, -1, 0, E::PermissionDenied, FirstPage},
        {"no space halfway, an old file", "out.pdf", "old pdf", false, 0, whole / 2, ENOSPC, E::DiskFull, AnyStep},
        {"no space halfway, no old file", "out.pdf", {}, false, 0, whole / 2, ENOSPC, E::DiskFull, AnyStep},
        {"a failing device at the first page", "out.pdf", "old pdf", false, 0, 0, EIO, E::IoError, FirstPage},
    };
    int rowNumber = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row gets its own folder, so the before-and-after listings see only that row's
        // files.
        const QString folder = path(QStringLiteral("row%1").arg(++rowNumber));
        const QString target = folder + QLatin1Char('/') + QLatin1String(row.name);
        // For folderInTheWay, the directory is made at the target path itself, so the name is
        // taken by a folder.
        ASSERT_TRUE(QDir().mkpath(row.folderInTheWay ? target : folder));
        if (!row.old.isEmpty()) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(row.old);
        }
        // Hidden entries are listed too, so a temporary file left beside the target would still
        // change the listing.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        platform::filesystem::SetAtomicOpenFault([&](const QString&) { return row.openError; });
        int failedWrites = 0;
        // The seam is given the bytes already written and the size of this write, and returns 0 or
        // an errno. For example, if whole is 4000 the limit is 2000, and a 200-byte write at 1900
        // reaches 2100, so it fails with ENOSPC.
        platform::filesystem::SetAtomicWriteFault([&](qint64 written, qint64 size) {
            if (row.failFrom < 0 || written + size <= row.failFrom)
                return 0;
            ++failedWrites;
            return row.writeError;
        });

        int pagesPainted = 0;
        std::int32_t raised = 0;
        QString text;
        try {
            // The stream is driven page by page, rather than through ExportPdf, so that
            // pagesPainted shows how far it got before raising.
            const std::unique_ptr<PageStream> stream = PdfStream(target, book.title);
            for (const Page& page : book.Pages()) {
                stream->Paint(page);
                ++pagesPainted;
            }
            stream->Finish();
        } catch (const platform::vbrt::Error& e) {
            raised = e.number();
            text = e.description();
        }
        // The seams are cleared before the checks because their lambdas capture this row and
        // failedWrites, which go out of scope at the end of the iteration.
        platform::filesystem::SetAtomicOpenFault({});
        platform::filesystem::SetAtomicWriteFault({});

        EXPECT_EQ(raised, row.raised) << text.toStdString();
        // A folder that may not be written is named itself; every other failure names the file.
        EXPECT_TRUE(text.contains(row.openError == EACCES ? folder + QLatin1Char(')') : target)) << text.toStdString();
        if (row.step == FirstPage) {
            EXPECT_EQ(pagesPainted, 0) << "the first page raises";
        }
        EXPECT_LE(failedWrites, 1) << "nothing is written after a failed write";
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
            << "nothing new under the name or beside it";
        if (!row.old.isEmpty()) {
            EXPECT_EQ(read(target), row.old);
        }
    }
    // A refused write is named as the file layer names it.
    platform::filesystem::SetAtomicOpenFault([](const QString&) { return EACCES; });
    // path() with no argument is the temporary folder itself, and the expected text names it in
    // parentheses after the message.
    EXPECT_EQ(testsupport::RaisedText([&] { ExportPdf(book, path(QStringLiteral("refused.pdf"))); }),
              QStringLiteral("フォルダに書き込みできません。 (%1)").arg(path()));
}

// A PDF that may not replace another user's file says the next step of PDF output, another name
// in its own file dialog, not the document's 名前を付けて保存. The program is told it writes for
// another user and the owner seam refuses the change of owner, whoever runs the test.
TEST_F(ReportOutput, AnotherUsersFileNamesTheNextStepOfPdfOutput)
{
    const QString theirs = write("theirs.pdf", "their pdf");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(theirs).constData(), &st), 0);
    // Reporting the current user as the file's uid + 1 makes the file look like another user's,
    // whatever uid runs the test.
    platform::filesystem::SetOwnUserFault(st.st_uid + 1);
    // EPERM from the owner seam means the replaced file cannot be given back to its owner, so the
    // export must refuse instead.
    platform::filesystem::SetOwnerChangeFault([](const QString&) { return EPERM; });
    const QString text = testsupport::RaisedText([&] { ExportPdf(TwoPageBook(), theirs); });
    // The seams are cleared before the checks so that a failing check cannot leave them set.
    // TearDown does not reset these two.
    platform::filesystem::SetOwnerChangeFault({});
    platform::filesystem::SetOwnUserFault(std::nullopt);
    EXPECT_TRUE(text.startsWith(QStringLiteral("ユーザー "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("のファイルには、持ち主を変えずに上書きすることはできません。"
                                             "「PDF出力」のファイルの選択で別の名前を指定してください。 (%1)")
                                  .arg(theirs)))
        << text.toStdString();
    // The refused export leaves the other user's file as it was.
    EXPECT_EQ(read(theirs), "their pdf");
}

TEST_F(ReportOutput, PrintingToAFileGivesTheSamePagesAsThePdf)
{
    const Report book = TwoPageBook();
    ExportPdf(book, path(QStringLiteral("export.pdf")));
    // SetPrintToFile sends Print's output to a PDF, so the printed pages can be compared with the
    // exported ones, field by field and text by text.
    SetPrintToFile(path(QStringLiteral("printed.pdf")));
    Print(book);
    const testsupport::PdfInfo printed = testsupport::PdfInfoRead(path(QStringLiteral("printed.pdf")));
    const testsupport::PdfInfo exported = testsupport::PdfInfoRead(path(QStringLiteral("export.pdf")));
    EXPECT_EQ(printed.pages, exported.pages);
    EXPECT_EQ(printed.pageSize, exported.pageSize);
    EXPECT_EQ(testsupport::PdfText(path(QStringLiteral("printed.pdf"))),
              testsupport::PdfText(path(QStringLiteral("export.pdf"))));
}

TEST_F(ReportOutput, WithoutAPrinterPrintingRaisesAndWritesNothing)
{
    // An empty default printer name stands for having no printer at all.
    SetDefaultPrinterLookup([] { return QString(); });
    const QString home = QDir::currentPath();
    const QStringList before = QDir(home).entryList(QDir::Files);
    try {
        Print(TwoPageBook());
        ADD_FAILURE() << "printing without a printer was accepted";
    } catch (const platform::vbrt::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("ﾌﾟﾘﾝﾀｰがｲﾝｽﾄｰﾙされていません。"));
    }
    // Both the working folder and the temporary folder are checked, so no partial output is left
    // in either.
    EXPECT_EQ(QDir(home).entryList(QDir::Files), before);
    EXPECT_EQ(QDir(path()).entryList(QDir::Files), QStringList());
}

// A print is made only when the print system took the job: whatever else it answers, at the
// queue check before any page or at the hand-over after the last, is raised in its own words,
// and the job's file is gone either way.
TEST_F(ReportOutput, APrintIsMadeOnlyWhenThePrintSystemTookTheJob)
{
    using platform::printer::PrintAnswer;
    using platform::printer::QueueAnswer;
    // The spool folder is passed to Print, which must remove it, along with the job's file,
    // whether or not the print succeeds.
    const QString spool = path(QStringLiteral("spool"));
    struct Row {
        const char* why;
        QueueAnswer queue;     // what the queue check answers
        QueueAnswer submitted; // what the hand-over answers
        QString said;          // raised; empty: the print is made
    };
    // A Ready answer names "office" as its queue. That name, not the empty name that was asked
    // about, is where the job is handed.
    const QueueAnswer ready{PrintAnswer::Ready, QStringLiteral("office")};
    const Row rows[] = {
        {"the job is taken", ready, ready, {}},
        {"the queue refuses jobs when it is asked", {PrintAnswer::NotAccepting, QStringLiteral("office"), QStringLiteral("paper jam")},
         ready, QStringLiteral("ﾌﾟﾘﾝﾀｰ office は印刷を受け付けていません。 (paper jam)")},
        {"the queue does not exist", {PrintAnswer::Missing, QStringLiteral("nowhere")}, ready,
         QStringLiteral("ﾌﾟﾘﾝﾀｰ nowhere が見つかりません。")},
        {"no printer is installed", {PrintAnswer::NoPrinter}, ready, QStringLiteral("ﾌﾟﾘﾝﾀｰがｲﾝｽﾄｰﾙされていません。")},
        {"the print system does not answer when asked", {PrintAnswer::NotAnswering, {}, QStringLiteral("/run/cups/cups.sock")},
         ready, QStringLiteral("印刷ｼｽﾃﾑが応答しません。 (/run/cups/cups.sock)")},
        {"the queue begins to refuse jobs while the pages are made", ready,
         {PrintAnswer::NotAccepting, QStringLiteral("office"), QStringLiteral("server-error-not-accepting-jobs")},
         QStringLiteral("ﾌﾟﾘﾝﾀｰ office は印刷を受け付けていません。 (server-error-not-accepting-jobs)")},
        {"the print system went away before the hand-over", ready,
         {PrintAnswer::NotAnswering, QStringLiteral("office"), QStringLiteral("/run/cups/cups.sock")},
         QStringLiteral("印刷ｼｽﾃﾑが応答しません。 (/run/cups/cups.sock)")},
        {"no answer came once the whole job had gone", ready,
         {PrintAnswer::JobUnanswered, QStringLiteral("office"), QStringLiteral("/run/cups/cups.sock")},
         QStringLiteral("印刷ｼｽﾃﾑが応答しません。 (/run/cups/cups.sock)\r\nﾌﾟﾘﾝﾀｰ office は印刷を受け付けた可能性があります。"
                        "ｼﾞｮﾌﾞ一覧 (lpstat -o office) で確かめて下さい。")},
        {"the job is refused for another reason", ready,
         {PrintAnswer::Refused, QStringLiteral("office"), QStringLiteral("Unsupported document-format")},
         QStringLiteral("ﾌﾟﾘﾝﾀｰ office は印刷を受け付けませんでした。 (Unsupported document-format)")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QStringList asked;
        platform::printer::SetQueueAnswer([&](const QString& queue) {
            asked << queue;
            return row.queue;
        });
        QString handed;
        int handedPages = 0;
        QString handedTo;
        platform::printer::SetSubmissionAnswer([&](const QString& queue, const QString& file) {
            handed = file;
            handedTo = queue;
            // The page count is read inside the callback because the job's file is gone once Print
            // returns.
            handedPages = testsupport::PdfInfoRead(file).pages;
            return row.submitted;
        });
        // PrintReadyCheck asks only the queue, so it raises only for rows whose queue answer is
        // not Ready. Rows that fail at the hand-over expect empty text here.
        EXPECT_EQ(testsupport::RaisedText([] { PrintReadyCheck(); }),
                  row.queue.answer == PrintAnswer::Ready ? QString() : row.said);
        EXPECT_EQ(testsupport::RaisedText([&] { Print(TwoPageBook(), spool); }), row.said);
        // Two empty names are recorded, one from PrintReadyCheck and one from Print's own check
        // before any page. An empty name stands for the default queue.
        EXPECT_EQ(asked, (QStringList{QString(), QString()})) << "the default queue, before any page";
        if (row.queue.answer == PrintAnswer::Ready) {
            EXPECT_EQ(handedTo, QStringLiteral("office"));
            EXPECT_EQ(handedPages, 2) << "the whole job is handed over";
            // The job's file must lie inside the given spool folder.
            EXPECT_TRUE(handed.startsWith(spool + QLatin1Char('/'))) << handed.toStdString();
        } else {
            EXPECT_TRUE(handed.isEmpty()) << "nothing is handed to a queue that stops the print";
        }
        EXPECT_FALSE(QFileInfo::exists(spool)) << "the job's file goes with its folder";
    }
}

// A queue's name may hold any printable character, "%" among them: the text names it as it is.
TEST(PrintSystemTexts, ATakenJobIsToldByItsQueueAndNumberAsTheyAre)
{
    using platform::printer::PrintAnswer;
    using platform::printer::QueueAnswer;
    struct Row {
        const char* why;
        QString queue;
        QString said;
    };
    // "lab%2" must appear exactly as written both as the printer's name and in the job id
    // "lab%2-7". The "%2" must not be treated as a placeholder to fill.
    const Row rows[] = {
        {"a plain name", QStringLiteral("office"), QStringLiteral("ﾌﾟﾘﾝﾀｰ office は印刷を受け付けました。 (ｼﾞｮﾌﾞ office-7)")},
        {"a name with a place holder's form", QStringLiteral("lab%2"),
         QStringLiteral("ﾌﾟﾘﾝﾀｰ lab%2 は印刷を受け付けました。 (ｼﾞｮﾌﾞ lab%2-7)")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        QueueAnswer taken{PrintAnswer::Ready, row.queue};
        taken.job = 7;
        EXPECT_EQ(platform::printer::JobTakenText(taken), row.said);
    }
}

TEST_F(ReportOutput, TheRecorderTakesPreviewAndPrintWithoutShowingAnything)
{
    std::vector<std::pair<Delivery, std::size_t>> seen;
    // With a recorder set, Preview and Print hand the book to it, recorded here with its page
    // count, instead of showing a window or printing.
    SetDeliveryRecorder([&](Delivery d, const Report& book) { seen.emplace_back(d, book.Pages().size()); });
    const Report book = TwoPageBook();
    Preview(book);
    Print(book);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(Delivery::Preview, std::size_t(2)));
    EXPECT_EQ(seen[1], std::make_pair(Delivery::Print, std::size_t(2)));
    // The check passes either when no top-level widget exists or when none of them is visible.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
}

TEST_F(ReportOutput, ThePreviewFitsTheScreenItOpensOn)
{
    const Report book = TwoPageBook();
    std::unique_ptr<QDialog> dialog = CreatePreviewDialog(book);
    dialog->show();
    const QRect area = dialog->screen()->availableGeometry();
    // The assertion makes sure the screen is shorter than the preview would otherwise be, so that
    // fitting it is actually tested.
    ASSERT_LT(area.height(), 1000) << "the test screen is smaller than the preview's own size";
    EXPECT_TRUE(area.contains(dialog->frameGeometry()))
        << dialog->frameGeometry().height() << " high on a screen of " << area.height();
    // The dialog is destroyed inside the test, before the fixture's TearDown runs.
    dialog.reset();
}

// A preview asks the print system nothing: one that takes connections and never answers, or never
// finishes an answer, would hold the window thread.
TEST_F(ReportOutput, ThePreviewAsksThePrintSystemNothing)
{
    // The silent print system listens on a socket and never answers. CUPS_SERVER points CUPS
    // clients at that socket, so any request from the preview would be recorded by Asked.
    const testsupport::SilentPrintSystem silent;
    ASSERT_TRUE(silent.Listening()) << silent.Failure().toStdString();
    qputenv("CUPS_SERVER", QFile::encodeName(silent.Path()));
    struct Restore {
        // Unsetting in a destructor means the variable is cleared even when an ASSERT returns
        // early.
        ~Restore() { qunsetenv("CUPS_SERVER"); }
    } restore;
    const Report book = TwoPageBook();
    std::unique_ptr<QDialog> dialog = CreatePreviewDialog(book);
    auto* view = PreviewShown(*dialog, 2);
    ASSERT_NE(view, nullptr) << "the preview shows both pages";
    EXPECT_FALSE(silent.Asked());
}

TEST_F(ReportOutput, ThePreviewShowsEveryPageAndMovesBetweenThem)
{
    const Report book = TwoPageBook();
    std::unique_ptr<QDialog> dialog = CreatePreviewDialog(book);
    auto* view = PreviewShown(*dialog, 2);
    ASSERT_NE(view, nullptr) << "the preview shows both pages";
    // Pages are numbered from 1.
    EXPECT_EQ(view->currentPage(), 1);
    // The label says the page shown, however the preview came to it.
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("pageLabel"));
    ASSERT_NE(label, nullptr);
    auto* pages = view->findChild<QGraphicsView*>();
    ASSERT_NE(pages, nullptr);
    // Each step sends one 120-unit notch. A positive count scrolls down (negative angle delta) and
    // a negative count scrolls up, and 40 notches are enough to reach either end of two pages.
    const auto wheel = [&](int steps) {
        const QPointF at = QRectF(pages->viewport()->rect()).center();
        for (int i = 0; i < std::abs(steps); ++i) {
            QWheelEvent turn(at, pages->viewport()->mapToGlobal(at), QPoint(), QPoint(0, steps < 0 ? 120 : -120),
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(pages->viewport(), &turn);
        }
    };
    struct Move {
        const char* why;
        std::function<void()> act;
        int page;
    };
    const std::vector<Move> moves = {
        {"shown first", [] {}, 1},
        {"次ﾍﾟｰｼﾞ", [&] { dialog->findChild<QAction*>(QStringLiteral("next"))->trigger(); }, 2},
        {"the wheel up to the start", [&] { wheel(-40); }, 1},
        {"the wheel down to the end", [&] { wheel(40); }, 2},
        {"前ﾍﾟｰｼﾞ", [&] { dialog->findChild<QAction*>(QStringLiteral("previous"))->trigger(); }, 1},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.why);
        move.act();
        EXPECT_EQ(view->currentPage(), move.page);
        // The label holds the shown page and the page count, padded with a space on each side.
        EXPECT_EQ(label->text(), QStringLiteral(" %1 / 2 ").arg(move.page));
    }
    dialog->findChild<QAction*>(QStringLiteral("next"))->trigger();
    EXPECT_EQ(view->currentPage(), 2);
    dialog->findChild<QAction*>(QStringLiteral("actual"))->trigger();
    // The "actual" action sets the zoom factor to exactly 1.0.
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    dialog->findChild<QAction*>(QStringLiteral("close"))->trigger();
    EXPECT_FALSE(dialog->isVisible());
    dialog.reset();
    // After the dialog is destroyed, no top-level window may still be visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << "a window outlived the preview";
}

} // namespace
