// The main window's file commands driven through their menu handlers, with queued dialog and
// message-box answers.
#include "baseform_support.h"

#include "app/canvas/HistoryControl.h"
#include "app/diagram/FileInterface.h"
#include "app/core/AddOnHooks.h"
#include "platform/filesystem/FileReplace.h"
#include "support/HugeTextMeasurer.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace {

using namespace baseform_test;

// An undo step the history reports, as an edit would have left it.
void PretendUndoStep()
{
    // After these three assignments the tests expect HistoryCanUndo() to report true, so a later
    // check can tell whether a command kept the history of the document that stays or dropped it;
    // the caption is only what the history would list.
    History.HistoryIndex = 0;
    History.HistoryList[0].sequence = 0;
    History.HistoryList[0].caption = QStringLiteral("ﾃｷｽﾄ変更");
}

// An add-on that supplies a copy of a sample document as its work file.
class SupplyingAddOn : public platform::automation::Dispatch {
public:
    // The file GetData copies into the work path on every call; set before the add-on is put into
    // AddOnTable.
    QString source;

    // Only GetData, compared without regard to case, does anything; any other method gets an empty
    // QVariant back. The first argument is the work file's path: the sample is copied there and
    // the returned text becomes the document's title, as the add-on test expects DocumentName to
    // be that path, a tab, then this text.
    QVariant Invoke(const QString& method, QVariantList& args) override
    {
        if (method.compare(QLatin1String("GetData"), Qt::CaseInsensitive) != 0)
            return {};
        // QFile::copy refuses to overwrite an existing file, so a work file left by an earlier
        // GetData is removed first; without this the second supply would keep the old copy.
        QFile::remove(args.at(0).toString());
        QFile::copy(source, args.at(0).toString());
        return QStringLiteral("受注一覧");
    }
};

// Each helper queues the dialog's answer before calling the menu handler, because the handler
// takes the first queued answer when it shows its file dialog.
class FileCommands : public BaseFormTest {
protected:
    // Opens a document through the Open command with the dialog's answer queued.
    void open(const QString& path)
    {
        // Queued before the click: queued after it, the dialog would find nothing and the command
        // would not see this path.
        cd::QueueFileName(path);
        form().Menu_FileOpen_Click();
    }
    // Saves through Save As into the given file.
    void saveAs(const QString& path)
    {
        cd::QueueFileName(path);
        form().Menu_FileSaveNamed_Click();
    }
    // B holds slot 0 besides one slot per canvas, so a document of two canvases gives 3; the tests
    // compare the windows shown with slotCount() - 1.
    std::size_t slotCount() const { return B.size(); }

    // A document whose header is fine but whose second record cannot start a canvas.
    QString brokenDocument()
    {
        // The header record is right, but the record after it is an end tag where a canvas must
        // begin, so the read fails past the header; that is the case where the open has already
        // let the old document go, unlike a file with no header at all.
        return WriteDocument(files_.filePath(QStringLiteral("broken.txt")),
                             {QStringLiteral("&&document"), QStringLiteral("&&end-routine"), QStringLiteral("&&box"),
                              QStringLiteral("壊れた")});
    }
};

TEST_F(FileCommands, OpenShowsTheCanvasesOfASample)
{
    // The window is shown and active, so the canvases become real workspace windows that
    // shownCanvases() can count.
    showActive();
    const QString sample = SamplePath(QStringLiteral("order-summary.pad"));
    open(sample);

    // Google Test evaluates the streamed message only when the expectation fails, so front() is
    // reached only when a prompt exists.
    EXPECT_TRUE(prompts().empty()) << prompts().front().toStdString();
    EXPECT_EQ(ApplicationGlobals.DocumentName, sample);
    ASSERT_GT(slotCount(), 1u);
    // One shown window per canvas slot: slot 0 never has a window.
    EXPECT_EQ(shownCanvases().size(), slotCount() - 1) << "every canvas shows in the workspace";
    EXPECT_EQ(form().workspace->subWindowList().size(), qsizetype(slotCount() - 1));
    // The title carries the file name alone in brackets, not the sample's full path.
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Vellumora - [order-summary.pad]"));
    EXPECT_FALSE(GetModifyFlag());
    // The command's busy state disables the form; enabled again means the open reached its end and
    // did not stop midway.
    EXPECT_TRUE(FormEnabled(&form())) << "the command ended its busy state";
}

TEST_F(FileCommands, TheFontPanelShowsTheFontOfTheDocumentOpened)
{
    showActive();
    // The font panel is the status bar label found by its object name, the same key
    // StatusPanelText takes.
    auto* panel = form().stbBaseForm->findChild<QLabel*>(QStringLiteral("FontAndSize"));
    ASSERT_TRUE(panel);
    // A minimal document of one routine whose font record sets the size; each call writes its own
    // file so the second open reads a different document.
    auto document = [&](const char* name, const QString& font) {
        return WriteDocument(files_.filePath(QString::fromLatin1(name)),
                             {QStringLiteral("&&document"), QStringLiteral("&&font"), font, QStringLiteral("&&routine"),
                              QStringLiteral("&&text"), QStringLiteral("R"), QStringLiteral("&&end-routine"),
                              QStringLiteral("&&end-document")});
    };
    // The first document's size is 12, so the panel must show ", 12, " between the font name and
    // the colour.
    open(document("first.txt", QStringLiteral("fontsize:12")));
    EXPECT_TRUE(panel->text().contains(QStringLiteral(", 12, "))) << panel->text().toStdString();
    // A second open with size 9 must replace the 12; a panel that kept the first document's font
    // fails here.
    open(document("second.txt", QStringLiteral("fontsize:9")));
    EXPECT_TRUE(panel->text().contains(QStringLiteral(", 9, "))) << panel->text().toStdString();
    // The whole text is the font name, the size and the colour name joined by ", ", e.g. name + ",
    // 9, " + colour.
    EXPECT_EQ(panel->text(), ApplicationGlobals.DocumentFontName + QStringLiteral(", 9, ") +
                                 ApplicationGlobals.DocumentColorName);
}

TEST_F(FileCommands, TheFontPanelShowsTheDocumentFontFromStartUpOnAndAfterNew)
{
    // The text the panel shows before any document, built from the globals the program starts
    // with.
    const QString startUp = ApplicationGlobals.DocumentFontName + QStringLiteral(", ") +
                            ApplicationGlobals.DocumentFontSize + QStringLiteral(", ") +
                            ApplicationGlobals.DocumentColorName;
    ASSERT_FALSE(ApplicationGlobals.DocumentFontName.isEmpty());
    // Checked before any document is opened or created.
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("FontAndSize")), startUp) << "before any document";
    // Index 0 is the first chart kind of the New submenu.
    form().Menu_FileNewFileObstinate_Click(0);
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("FontAndSize")), startUp) << "a new document";

    // A document whose font record sets size 12, so that the next New starts from that size rather
    // than from the start-up one.
    open(WriteDocument(files_.filePath(QStringLiteral("sized.txt")),
                       {QStringLiteral("&&document"), QStringLiteral("&&font"), QStringLiteral("fontsize:12"),
                        QStringLiteral("&&routine"), QStringLiteral("&&text"), QStringLiteral("R"),
                        QStringLiteral("&&end-routine"), QStringLiteral("&&end-document")}));
    // New after a size-12 document: the expected text keeps 12, not the start-up size.
    form().Menu_FileNewFileObstinate_Click(0);
    EXPECT_EQ(form().StatusPanelText(QStringLiteral("FontAndSize")),
              ApplicationGlobals.DocumentFontName + QStringLiteral(", 12, ") + ApplicationGlobals.DocumentColorName)
        << "a new document keeps the font of the one before";
}

TEST_F(FileCommands, SaveAsPadThenReopenGivesTheSameDocument)
{
    // The .txt sample is the reference whose saved text both .txt saves below must match.
    open(SamplePath(QStringLiteral("module-structure.txt")));
    const std::size_t canvases = slotCount();
    ASSERT_GT(canvases, 1u);
    const QString first = files_.filePath(QStringLiteral("first.txt"));
    const QString pad = files_.filePath(QStringLiteral("copy.pad"));
    const QString second = files_.filePath(QStringLiteral("second.txt"));

    // The first .txt save is the reference written straight from the loaded sample.
    saveAs(first);
    // Set by hand so that the .pad save must clear it; a save that left the flag set fails below.
    SetModifyFlag(true);
    saveAs(pad);
    EXPECT_FALSE(GetModifyFlag());
    EXPECT_EQ(ApplicationGlobals.DocumentName, pad);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Vellumora - [copy.pad]"));
    // Reopened from the .pad and written again as .txt; identical bytes show the .pad kept
    // everything the text form holds.
    open(pad);
    saveAs(second);

    EXPECT_TRUE(prompts().empty()) << prompts().front().toStdString();
    // The reopened .pad has as many canvas slots as the sample had.
    EXPECT_EQ(slotCount(), canvases);
    // Guards the final comparison: two empty files would compare equal.
    EXPECT_FALSE(ReadAll(first).isEmpty());
    EXPECT_EQ(ReadAll(second), ReadAll(first)) << "the document survives a round trip through .pad";
}

TEST_F(FileCommands, AFileThatIsNoDocumentLeavesTheOpenDocument)
{
    showActive();
    const QString sample = SamplePath(QStringLiteral("order-summary.pad"));
    // The sample gives a document with canvases and a name to be kept by the failed open.
    open(sample);
    const std::size_t canvases = slotCount();
    // The faked undo step must survive the refused open.
    PretendUndoStep();
    const QString garbage = files_.filePath(QStringLiteral("garbage.txt"));
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Bytes that cannot be read as the document's header, so the open fails before the old
    // document is let go.
    f.write("\x82\xA0 no header\r\n");
    f.close();

    open(garbage);

    // Exactly one box: the error itself, with no save prompt, since the sample was not modified.
    ASSERT_EQ(prompts().size(), 1u) << "the error is shown";
    // The 0xF0 part of the box's style holds its icon, which must be the critical one.
    EXPECT_EQ(mb::ShownBoxes().front().buttons & 0xF0, mb::Style::Critical);
    // The open failed before anything was replaced, so the name, the slots and the windows of the
    // sample stay.
    EXPECT_EQ(ApplicationGlobals.DocumentName, sample);
    EXPECT_EQ(slotCount(), canvases);
    EXPECT_EQ(shownCanvases().size(), canvases - 1);
    // The undo history still belongs to the sample, which was never replaced.
    EXPECT_TRUE(HistoryCanUndo()) << "the undo history belongs to the document that stays";
    EXPECT_TRUE(FormEnabled(&form()));
}

TEST_F(FileCommands, AFailedLoadLeavesNoDocumentPointingAtTheFile)
{
    open(SamplePath(QStringLiteral("order-summary.pad")));
    // Modified, so the next open asks about saving before reading anything.
    SetModifyFlag(true);
    mb::QueueAnswer(mb::Answer::No);  // drop the changes

    // The broken document passes its header, so the sample is dropped before the read fails.
    open(brokenDocument());

    // Two boxes, in order: the save prompt answered No, then the read error.
    ASSERT_EQ(prompts().size(), 2u) << "the save prompt, then the error";
    EXPECT_TRUE(ApplicationGlobals.DocumentName.isEmpty());
    // Only slot 0 is left: no canvas read from the broken file stays.
    EXPECT_EQ(slotCount(), 1u) << "no half-read canvas stays";
    EXPECT_FALSE(GetModifyFlag()) << "nothing is left to save over the file";
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Vellumora"));
    // Cleared so the menu refresh below runs without any dialog queued from earlier.
    cd::ShownDialogs().clear();
    // Menu_File_Click recomputes the File menu's enabling as opening that menu does; with no
    // document both save commands must be off.
    form().Menu_File_Click();
    EXPECT_FALSE(form().Menu_FileSaveOverWrite->isEnabled());
    EXPECT_FALSE(form().Menu_FileSaveNamed->isEnabled());
}

TEST_F(FileCommands, ADocumentWithATextWiderThanAWidthHoldsIsRefusedNamingItsCanvasAndBox)
{
    // A document is open first, so the refused one must also leave nothing of this one behind.
    open(SamplePath(QStringLiteral("order-summary.pad")));
    const QString wide = WriteDocument(files_.filePath(QStringLiteral("wide.txt")),
                                       {QStringLiteral("&&document"), QStringLiteral("&&font"),
                                        QStringLiteral("fontsize:12"), QStringLiteral("&&routine"),
                                        QStringLiteral("&&name"), QStringLiteral("長い行"), QStringLiteral("&&block"),
                                        QStringLiteral("&&text"), QStringLiteral("ABCDEFGHIJ abcdefghij 01234567"),
                                        QStringLiteral("&&end-routine"), QStringLiteral("&&end-document")});
    // Thirty characters of a hundred million twips each: three billion, past 2,147,483,647.
    testsupport::HugeTextMeasurer huge;
    huge.perCharacter = 1e8;
    huge.lineHeight = 250;
    // From here on the document's texts are measured by huge: 1e8 twips per character and 250 per
    // line.
    const testsupport::MeasuringWith measuring(huge);

    // The wide document passes its header, so this is a failed load like the broken one, with its
    // own message.
    open(wide);

    ASSERT_EQ(prompts().size(), 1u) << "the error is shown";
    // The message names the canvas by its name record and number (":1"), cuts the box text to its
    // first 20 characters with an ellipsis, "ABCDEFGHIJ abcdefghi…", and gives the width, 30 ×
    // 100,000,000 = 3,000,000,000 twips, beside the limit 2,147,483,647.
    EXPECT_TRUE(prompts().front().contains(
        QStringLiteral("ｷｬﾝﾊﾞｽ 長い行:1 のBOX「ABCDEFGHIJ abcdefghi…」の文字列の幅 (3000000000 twip) が上限 "
                       "(2147483647 twip) を超えます。")))
        << prompts().front().toStdString();
    // As any document that fails to load past its header: nothing half laid out stays, and no
    // document points at the file, nor its font.
    EXPECT_TRUE(ApplicationGlobals.DocumentName.isEmpty());
    // The refused document's font record of size 12 did not stay: the font size is the default
    // again.
    EXPECT_EQ(ApplicationGlobals.DocumentFontSize, ApplicationGlobals.DefaultFontSize);
    EXPECT_EQ(slotCount(), 1u);
    EXPECT_FALSE(GetModifyFlag());
    EXPECT_TRUE(FormEnabled(&form()));
}

TEST_F(FileCommands, ACancelledOpenKeepsTheDocumentAndItsUndoHistory)
{
    const QString sample = SamplePath(QStringLiteral("order-summary.pad"));
    // The open sample is the document the cancelled open must keep.
    open(sample);
    const std::size_t canvases = slotCount();
    // The faked undo step must still be there after the cancel.
    PretendUndoStep();
    // A dialog caption is set so the title carries a dialog part before the cancelled open.
    form().CaptionSet(QStringLiteral("印刷設定"));

    // The file dialog is answered with Cancel, so no file is chosen.
    cd::QueueCancel();
    form().Menu_FileOpen_Click();

    EXPECT_EQ(ApplicationGlobals.DocumentName, sample);
    EXPECT_EQ(slotCount(), canvases);
    EXPECT_TRUE(HistoryCanUndo());
    // The expected title has no dialog part: even cancelled, the Open command leaves the caption
    // cleared.
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Vellumora - [order-summary.pad]"));
}

TEST_F(FileCommands, NewAndOpenStartUnmodifiedAfterDroppedChanges)
{
    // One row per command that replaces the document after its changes were dropped.
    struct Row {
        const char* why;
        bool open;
    };
    const Row rows[] = {{"New", false}, {"Open", true}};
    for (const Row& row : rows) {
        // Rows run in one window, each starting from a fresh open of the sample.
        SCOPED_TRACE(row.why);
        open(SamplePath(QStringLiteral("order-summary.pad")));
        SetModifyFlag(true);
        // Cleared so the count below holds only this row's save prompt.
        mb::ShownBoxes().clear();
        // No to the save prompt: the changes are dropped and the command goes on.
        mb::QueueAnswer(mb::Answer::No);
        // The Open row queues its file through open(); the New row needs no dialog.
        if (row.open)
            open(SamplePath(QStringLiteral("module-structure.pad")));
        else
            form().Menu_FileNewFileObstinate_Click(0);

        // Exactly one prompt: the save question for the sample; the new document adds none.
        ASSERT_EQ(prompts().size(), 1u);
        // The prompt is the modified document's full path followed by the save question.
        EXPECT_EQ(prompts().front(),
                  SamplePath(QStringLiteral("order-summary.pad")) + QStringLiteral(" は更新されています。保存しますか？"));
        // The document that follows starts unmodified: the dropped changes do not carry over.
        EXPECT_FALSE(GetModifyFlag());
        // Both New and Open leave at least one canvas slot.
        EXPECT_GT(slotCount(), 1u);
    }
    // The last row opened the module-structure sample, so that is the document at the end.
    EXPECT_EQ(ApplicationGlobals.DocumentName, SamplePath(QStringLiteral("module-structure.pad")));
}

TEST_F(FileCommands, TheSavePromptAnswers)
{
    // One row per answer to the save prompt shown before the open dialog.
    struct Row {
        const char* why;
        std::vector<std::int16_t> answers;
        bool queueSave;      // the save-as dialog is answered with a file
        bool opens;          // the open dialog comes and the other document opens
        // Whether the row's target file exists afterwards.
        bool saved;
    };
    // The two Yes rows differ only in the save-as dialog: a chosen file saves and the open goes
    // on; a cancelled dialog stops everything.
    const Row rows[] = {
        {"Cancel keeps everything", {mb::Answer::Cancel}, false, false, false},
        {"No drops the changes", {mb::Answer::No}, false, true, false},
        {"Yes saves through the save-as dialog first", {mb::Answer::Yes}, true, true, true},
        {"Yes with a declined save-as dialog keeps everything", {mb::Answer::Yes}, false, false, false},
    };
    const QString first = SamplePath(QStringLiteral("order-summary.pad"));
    const QString other = SamplePath(QStringLiteral("module-structure.pad"));
    // Numbers the target files, one per row.
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row starts from the sample opened again and marked modified.
        open(first);
        SetModifyFlag(true);
        // Clears answers a previous row left unused, e.g. the open path queued where the Cancel
        // row never reached the open dialog.
        cd::ClearQueue();
        cd::ShownDialogs().clear();
        // A new file per row (prompt1.pad, prompt2.pad, ...), so a file a Yes row saved cannot
        // make a later row's check true.
        const QString target = files_.filePath(QStringLiteral("prompt%1.pad").arg(++n));
        for (std::int16_t a : row.answers)
            mb::QueueAnswer(a);
        // Dialog answers are taken in order: the save-as dialog, if Yes brings it, comes before
        // the open dialog.
        if (row.queueSave)
            cd::QueueFileName(target);
        else if (row.answers.front() == mb::Answer::Yes)
            cd::QueueCancel();
        // Always queued last for the open dialog; rows that stop earlier leave it unused until the
        // next row clears it.
        cd::QueueFileName(other);
        form().Menu_FileOpen_Click();

        // The document is replaced only where the row says the open goes on.
        EXPECT_EQ(ApplicationGlobals.DocumentName, row.opens ? other : first);
        EXPECT_EQ(QFileInfo::exists(target), row.saved);
        // The flag stays set exactly where the open did not happen; a saved or dropped document
        // gives way to an unmodified one.
        EXPECT_EQ(GetModifyFlag(), !row.opens);
        if (!row.opens) {
            // A kept document keeps its windows shown.
            EXPECT_FALSE(shownCanvases().empty());
        }
    }
}

TEST_F(FileCommands, AFailedReadInLeavesTheDocumentAsItWas)
{
    open(SamplePath(QStringLiteral("order-summary.pad")));
    const std::size_t canvases = slotCount();
    ASSERT_GT(canvases, 1u);

    // Read In appends a file's canvases to the open document; the broken file fails past its
    // header.
    cd::QueueFileName(brokenDocument());
    form().Menu_FileAddInput_Click();

    // The one box is the read error; there was nothing to ask about saving.
    EXPECT_EQ(prompts().size(), 1u);
    EXPECT_EQ(slotCount(), canvases);
    EXPECT_FALSE(GetModifyFlag());
    // The opened sample left no undo step, and the failed read adds none.
    EXPECT_FALSE(HistoryCanUndo()) << "no undo step for what was not read";
    EXPECT_EQ(shownCanvases().size(), canvases - 1);

    // A file that reads well: its canvases are appended, the document counts as modified and keeps
    // its own name.
    cd::QueueFileName(SamplePath(QStringLiteral("text-escapes.txt")));
    form().Menu_FileAddInput_Click();
    EXPECT_GT(slotCount(), canvases) << "a good file appends its canvases";
    EXPECT_TRUE(GetModifyFlag());
    EXPECT_EQ(ApplicationGlobals.DocumentName, SamplePath(QStringLiteral("order-summary.pad")));
}

TEST_F(FileCommands, ADocumentWithoutAFileOfItsOwnIsSavedUnderANewName)
{
    // A document an add-on supplied is read from a work file: Save must not write over it.
    const QString work = files_.filePath(QStringLiteral("work.txt"));
    // A copy of the sample in the temporary folder stands as the add-on's work file.
    QFile::copy(SamplePath(QStringLiteral("order-summary.txt")), work);
    open(work);
    // The bytes before Save; they must be the same afterwards.
    const QByteArray before = ReadAll(work);
    // A name of the form path, tab, title is how an add-on document is named: the path is only a
    // work file.
    ApplicationGlobals.DocumentName = work + QStringLiteral("\t受注一覧");
    SetModifyFlag(true);
    // The save-as dialog Save turns to is cancelled, so nothing is written.
    cd::QueueCancel();
    // Save over the document, which must ask for a new name instead of writing the work file.
    form().Menu_FileSaveOverWrite_Click();
    // ShownDialogs was not cleared after the open, so it holds the open dialog and then the
    // save-as dialog.
    ASSERT_EQ(cd::ShownDialogs().size(), 2u) << "the open dialog, then the save-as dialog";
    EXPECT_TRUE(cd::ShownDialogs().back().save);
    // The work file is untouched, and the document is still modified because the save-as was
    // cancelled.
    EXPECT_EQ(ReadAll(work), before);
    EXPECT_TRUE(GetModifyFlag());
}

TEST_F(FileCommands, ErrorsOfFileCommandsFollowTheErrorRule)
{
    // A save into a folder that does not exist fails in the file layer with "path not found"
    // (76, above the program's own number): the description alone is shown.
    showActive();
    // A plain .txt document, so the save-as below goes through the text writer.
    open(SamplePath(QStringLiteral("order-summary.txt")));
    SetModifyFlag(true);
    const QString missing = files_.filePath(QStringLiteral("no/such/folder/x.txt"));
    // The target folder does not exist, so the file layer fails.
    saveAs(missing);

    ASSERT_EQ(prompts().size(), 1u);
    // The box's title is the program's title.
    EXPECT_EQ(mb::ShownBoxes().front().title, QStringLiteral("Vellumora"));
    // The prompt begins with the error's description; no number or source is put before it.
    EXPECT_TRUE(prompts().front().startsWith(QStringLiteral("パスが見つかりません。"))) << prompts().front().toStdString();
    // The document is still unsaved, and its name stays that of the file it came from.
    EXPECT_TRUE(GetModifyFlag()) << "not saved";
    EXPECT_EQ(ApplicationGlobals.DocumentName, SamplePath(QStringLiteral("order-summary.txt")))
        << "a failed save-as keeps the document's name";
    EXPECT_TRUE(FormEnabled(&form()));
}

// A save refused because the document's folder may not be written says so, naming the folder
// (the seam refuses files there whoever runs the test); the document stays unsaved under its name.
TEST_F(FileCommands, ASaveIntoAFolderThatMayNotBeWrittenNamesTheFolder)
{
    const QString folder = files_.filePath(QStringLiteral("shared"));
    // The folder the fault below refuses.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString existing = folder + QStringLiteral("/doc.pad");
    open(SamplePath(QStringLiteral("order-summary.txt")));
    // Saved into the folder before the fault is set, so doc.pad exists and is the document's file.
    saveAs(existing);
    ASSERT_EQ(ApplicationGlobals.DocumentName, existing);
    // Every path under the folder gets EACCES and all else 0; the trailing slash keeps a folder
    // whose name merely begins the same from matching.
    platform::filesystem::SetAtomicOpenFault(
        [&](const QString& target) { return target.startsWith(folder + QLatin1Char('/')) ? EACCES : 0; });
    struct Row {
        const char* why;
        std::function<void()> save;
    };
    // Each way of saving into the refused folder: over the document, and under new .txt and .pad
    // names.
    const Row rows[] = {
        {"save over the document", [&] { form().Menu_FileSaveOverWrite_Click(); }},
        {"save as a new .txt", [&] { saveAs(folder + QStringLiteral("/new.txt")); }},
        {"save as a new .pad", [&] { saveAs(folder + QStringLiteral("/new.pad")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Cleared so the count below holds only this row's box.
        mb::ShownBoxes().clear();
        // Marked modified each time, so each save has something to write.
        SetModifyFlag(true);
        row.save();
        ASSERT_EQ(prompts().size(), 1u);
        // The prompt is the refusal followed by the folder's path in parentheses.
        EXPECT_EQ(prompts().front(), QStringLiteral("フォルダに書き込みできません。 (%1)").arg(folder));
        EXPECT_TRUE(GetModifyFlag()) << "not saved";
        EXPECT_EQ(ApplicationGlobals.DocumentName, existing);
    }
    // An empty function removes the fault, so later writes are not refused.
    platform::filesystem::SetAtomicOpenFault({});
    // Hidden files are listed too: the folder holds only doc.pad, so no refused save left a new or
    // temporary file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.pad")});
}

TEST_F(FileCommands, AnAddOnDocumentOpensFromItsWorkFileAndAddsItsCanvases)
{
    // An add-on object copying the order-summary sample as its work file.
    auto addOn = std::make_shared<SupplyingAddOn>();
    addOn->source = SamplePath(QStringLiteral("order-summary.txt"));
    // One add-on named "addon", with this object and one menu command, GetData, under its caption.
    AddOnTable = {{QStringLiteral("addon"), addOn, {{QStringLiteral("GetData"), QStringLiteral("帳票")}}}};
    // Builds the File menu's add-on items from AddOnTable; index 0 opens what the add-on supplies
    // and index 1 adds it.
    AddOnFileMenuMake();

    form().Menu_FileAddOn_Click(0);  // open what the add-on supplies

    EXPECT_TRUE(prompts().empty()) << prompts().front().toStdString();
    // The work file's name is derived from the menu, the index and the add-on name; the document
    // is named by it, a tab and the title GetData returned.
    const QString work = TemporaryFileName("Menu_File", 0, "addon");
    EXPECT_EQ(ApplicationGlobals.DocumentName, work + QStringLiteral("\t受注一覧"));
    const std::size_t canvases = slotCount();
    EXPECT_GT(canvases, 1u);
    // The title shows the add-on's title, not the work file's name.
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Vellumora - [受注一覧]"));

    form().Menu_FileAddOn_Click(1);  // add what it supplies to the open document

    EXPECT_TRUE(prompts().empty()) << prompts().front().toStdString();
    // The new canvases are added but slot 0 is counted once: e.g. 3 slots (two canvases) become 3
    // + 2 = 5 = 2 × 3 − 1.
    EXPECT_EQ(slotCount(), 2 * canvases - 1);
    // Adding canvases modifies the document, whose name stays the add-on one.
    EXPECT_TRUE(GetModifyFlag());
    EXPECT_EQ(ApplicationGlobals.DocumentName, work + QStringLiteral("\t受注一覧"));
}

} // namespace
