// Undo and redo: the ring of snapshots over several canvases, its depth, steps that touch every
// canvas or only the document, the canvas list file, and what an undo or redo leaves behind.
#include "edits_support.h"

#include "app/canvas/CanvasForm.h"
#include "app/canvas/PageSetting.h"
#include "platform/msgbox/MsgBox.h"
#include "support/SampleDocuments.h"
#include "support/TestProgramLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sys/stat.h>

namespace edits_test {
namespace {

namespace msgbox = platform::msgbox;

// HistoryTest is the fixture these cases share. It gives an editing command's frame and a way to
// retext one box, so each case builds its steps the way the program's own commands do.
class HistoryTest : public EditsTest {
protected:
    // An editing command's frame around a change of one canvas (or every canvas for -1).
    static void Edit(std::int16_t canvas, const std::function<void()>& change, const QString& caption = {})
    {
        // The document is marked changed, then HistoryAdd takes the step's snapshot before
        // change() runs, so undoing this step brings back the charts as they stand at this point.
        // An empty caption falls back to the edit caption with its "(&E)" suffix.
        SetModifyFlag(true);
        HistoryAdd(caption.isEmpty() ? QStringLiteral("編集(&E)") : caption, canvas);
        change();
        // Lays out again the canvas just changed (every canvas for -1), so its box records carry
        // their layout before the next snapshot or comparison.
        PadDrawRefresh(canvas);
    }
    // Gives the box with the text a new text.
    static void Retext(std::int16_t canvas, const QString& from, const QString& to)
    {
        // BoxOf gives the index of the box holding the text from. Index 0 is no box, so a value
        // not above 0 means the text was not found and the chart does not stand as the case
        // expects.
        const std::int16_t box = BoxOf(canvas, from);
        ASSERT_GT(box, 0) << from.toStdString();
        // Writes the record directly, outside any history frame; callers wrap it in Edit or
        // HistoryEdit so the change becomes a recorded step.
        B[static_cast<std::size_t>(canvas)].BoxList[static_cast<std::size_t>(box)].text = TextInfoMake(to);
    }
    static QString Routine(const QString& name, const QString& block)
    {
        // The one-line form ChartText gives for a canvas of one routine holding one block;
        // Routine("R1", "A") gives "&&routine R1 &&block A &&end-routine".
        return QStringLiteral("&&routine %1 &&block %2 &&end-routine").arg(name, block);
    }
};

TEST_F(HistoryTest, EditsUndoAndRedoOverTwoCanvasesStepByStep)
{
    openCharts({Routine("R1", "A"), Routine("R2", "X")});
    // One row per action: what it does, the texts then expected in canvas 1 and canvas 2, and
    // whether undo and redo are offered after it.
    struct Step {
        const char* why;
        std::function<void()> act;
        const char* first;
        const char* second;
        bool canUndo;
        bool canRedo;
    };
    // HistoryRestore(true) steps back one snapshot; HistoryRestore(false) steps forward one.
    const auto undo = [] { HistoryRestore(true); };
    const auto redo = [] { HistoryRestore(false); };
    // Rows run in order on one history, each from the state the row before left. The eighth row is
    // a new edit after an undo, which drops the step that could have been redone, so canRedo turns
    // false. The last four rows then show that X1 is gone for good: redoing reaches A2 with canvas
    // 2 still at X.
    const std::vector<Step> steps = {
        {"edit canvas 1", [] { Edit(1, [] { Retext(1, "A", "A1"); }); }, "A1", "X", true, false},
        {"edit canvas 2", [] { Edit(2, [] { Retext(2, "X", "X1"); }); }, "A1", "X1", true, false},
        {"undo the edit of canvas 2", undo, "A1", "X", true, true},
        {"undo the edit of canvas 1", undo, "A", "X", false, true},
        {"redo canvas 1", redo, "A1", "X", true, true},
        {"redo canvas 2", redo, "A1", "X1", true, false},
        {"undo canvas 2 again", undo, "A1", "X", true, true},
        {"a new edit drops the redo", [] { Edit(1, [] { Retext(1, "A1", "A2"); }); }, "A2", "X", true, false},
        {"undo the new edit", undo, "A1", "X", true, true},
        {"undo the first edit", undo, "A", "X", false, true},
        {"redo the first edit", redo, "A1", "X", true, true},
        {"redo the new edit", redo, "A2", "X", true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        // Cleared before each action, so the check at the end proves the action itself marked the
        // document changed; undo and redo do so as well as edits.
        ApplicationGlobals.ModifyFlag = false;  // as after a save
        step.act();
        EXPECT_EQ(ChartText(1), Routine("R1", step.first));
        EXPECT_EQ(ChartText(2), Routine("R2", step.second));
        EXPECT_EQ(HistoryCanUndo(), step.canUndo);
        EXPECT_EQ(HistoryCanRedo(), step.canRedo);
        EXPECT_TRUE(GetModifyFlag()) << "every step leaves the document changed";
        // Both canvases' results are joined into one string, so a single comparison with the empty
        // string covers both.
        EXPECT_EQ(LinkFault(1) + LinkFault(2), QString());
    }
    EXPECT_EQ(Prompts(), QStringList{});
    // The caption kept in the ring's entry 1 is the one Edit passed, with its "(&E)" suffix
    // removed.
    EXPECT_EQ(History.HistoryList[1].caption, QStringLiteral("編集"));
}

TEST_F(HistoryTest, NineteenStepsUndoAndTheTwentiethIsRefusedChangingNothing)
{
    openCharts({Routine("R", "0")});
    // Twenty-five edits, each renaming the single box from i - 1 to i, leave the block reading 25,
    // more steps than the ring keeps.
    for (int i = 1; i <= 25; ++i)
        Edit(1, [i] { Retext(1, QString::number(i - 1), QString::number(i)); });
    // Exactly 19 undos are offered. The i-th brings the block back to 25 - i, so the last one
    // reaches 6, and the texts 0 to 5 can no longer be reached.
    for (int i = 1; i <= 19; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(HistoryCanUndo());
        HistoryRestore(true);
        EXPECT_EQ(ChartText(1), Routine("R", QString::number(25 - i)));
    }
    EXPECT_FALSE(HistoryCanUndo());
    // A copy of the whole history state, so the refused undo can be shown to leave the index and
    // the list untouched, not only the chart.
    const HistoryState before = History;
    // Cleared so that GetModifyFlag afterwards tells whether the refused undo marked the document.
    ApplicationGlobals.ModifyFlag = false;
    HistoryRestore(true);
    // The refusal comes as a message box, not a raised error, and it carries the critical style
    // checked on the next line.
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("これ以上元に戻すことは出来ません。")});
    EXPECT_EQ(msgbox::ShownBoxes().back().buttons & msgbox::Style::Critical, msgbox::Style::Critical);
    EXPECT_EQ(ChartText(1), Routine("R", "6"));
    EXPECT_EQ(History.HistoryIndex, before.HistoryIndex);
    EXPECT_EQ(History.HistoryList, before.HistoryList);
    EXPECT_FALSE(GetModifyFlag()) << "a refused undo changes nothing";

    // Nineteen redos walk forward over the same steps back to 25, after which a twentieth redo is
    // refused with its own message.
    for (int i = 1; i <= 19; ++i)
        HistoryRestore(false);
    EXPECT_EQ(ChartText(1), Routine("R", "25"));
    // Drops the boxes shown so far, so only the refused redo's message is expected next.
    msgbox::ShownBoxes().clear();
    HistoryRestore(false);
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("これ以上やり直すことは出来ません。")});
}

TEST_F(HistoryTest, ASnapshotThatCannotBeWrittenIsNeverOffered)
{
    openCharts({Routine("R1", "A")});
    Edit(1, [] { Retext(1, "A", "A1"); });
    // Taken after the first edit, so the failing HistoryAdd is compared with a ring holding one
    // step.
    const HistoryState before = History;
    // A folder in the way of the next snapshot's canvas file.
    ASSERT_TRUE(QDir().mkpath(HistoryFileName(2, 1)));
    // Writing over a folder fails, and HistoryAdd raises the runtime error instead of recording a
    // step whose files are not all written.
    EXPECT_THROW(HistoryAdd(QStringLiteral("編集"), 1), platform::vbrt::Error);
    EXPECT_EQ(History.HistoryIndex, before.HistoryIndex);
    EXPECT_EQ(History.HistoryList, before.HistoryList);
    // Removes the folder so it no longer stands in the way of later snapshots in this run.
    QDir().rmdir(HistoryFileName(2, 1));

    HistoryRestore(true);
    EXPECT_EQ(ChartText(1), Routine("R1", "A")) << "the step before still undoes";
}

TEST_F(HistoryTest, AnEditThatFailsIsTakenBackWholeAndTheRingStaysAsItWas)
{
    struct Row {
        const char* why;
        std::function<void()> edit;
    };
    // Raises the program's runtime error, as a failing command would; each row calls it at a
    // different point of the edit.
    const auto fail = [] { platform::vbrt::Raise(QStringLiteral("test"), QStringLiteral("できません。")); };
    const Row rows[] = {
        {"refused before any change", fail},
        {"failed after a box took a new text", [&] { Retext(1, "A", "A2"); fail(); }},
        {"failed after its layout", [&] { Retext(1, "A", "A2"); PadDrawRefresh(1); fail(); }},
        {"failed after the document font changed",
         [&] {
             ApplicationGlobals.DocumentFontSize = QStringLiteral("24");
             fail();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row opens the charts anew, so a row before it leaves no change behind.
        openCharts({Routine("R1", "A"), Routine("R2", "X")});
        // Clears the history so the ring holds only the two steps taken next.
        HistoryClear();
        // A step to undo and one to redo, on the other canvas.
        Edit(2, [] { Retext(2, "X", "X1"); });
        Edit(2, [] { Retext(2, "X1", "X2"); });
        // Undoes the second of them. The ring now has X1 to undo and X2 to redo, both on canvas 2,
        // while the failing edit is on canvas 1.
        HistoryRestore(true);
        // The flag is cleared, so the check after the failure shows the rolled-back edit did not
        // leave the document marked changed.
        SetModifyFlag(false);
        const HistoryState before = History;
        // A copy of canvas 1's whole record list, so the fields PadDrawRefresh sets are compared
        // too, not only the text.
        const std::vector<BoxRecord> boxes = B[1].BoxList;
        const QString fontSize = ApplicationGlobals.DocumentFontSize;

        // HistoryEdit runs the change inside its frame. When the change raises, the error still
        // reaches the caller, and the records, the document font, the flag and the ring are as
        // they were before.
        EXPECT_THROW(HistoryEdit(QStringLiteral("編集"), 1, row.edit), platform::vbrt::Error);
        EXPECT_EQ(ChartText(1), Routine("R1", "A"));
        EXPECT_TRUE(B[1].BoxList == boxes) << "the records are as they were, their layout included";
        EXPECT_EQ(ApplicationGlobals.DocumentFontSize, fontSize);
        EXPECT_FALSE(GetModifyFlag());
        EXPECT_EQ(History.HistoryIndex, before.HistoryIndex);
        EXPECT_EQ(History.HistoryList, before.HistoryList);
        // Redo still finds the step past the index, so the failed edit did not cut the ring at the
        // current position as a successful edit does in the first case.
        HistoryRestore(false);
        EXPECT_EQ(ChartText(2), Routine("R2", "X2")) << "the step to redo is still there";
    }
}

// Snapshots are work files: a link put at the name of a snapshot before the first edit is
// replaced, never written through, and the snapshots are their owner's alone whatever the umask,
// in the run's folder, which nobody else may enter.
TEST_F(HistoryTest, ALinkAtASnapshotsNameIsReplacedNotWrittenThrough)
{
    openCharts({Routine("R1", "A")});
    // A file the links will point at; its bytes must come through the edit unchanged.
    const QString victim = write(QStringLiteral("victim.txt"), "someone's file");
    QStringList names;
    for (const char* part : {"0", "ci", "1"}) {
        // The three names snapshot 1 uses for the step taken below on canvas 1: parts "0", "ci"
        // and "1" after the run's prefix.
        names << TemporaryFilePrefix() + QStringLiteral(".1.%1.history.tmp").arg(QLatin1String(part));
        // Each name is made a symbolic link to the victim before any snapshot exists.
        ASSERT_TRUE(QFile::link(victim, names.back()));
    }
    // Reads the permission bits through stat. When stat fails it returns 01000000, a value outside
    // 07777, so a missing file never passes a mode comparison.
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 01000000u;
    };
    // Under umask 022 a file created with mode 0666 would come out 0644, so the 0600 checked below
    // shows the mode is set by the code and not left to the mask.
    const mode_t mask = ::umask(022);
    Edit(1, [] { Retext(1, "A", "A1"); });
    ::umask(mask);

    EXPECT_EQ(ReadAll(victim), QByteArray("someone's file"));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        EXPECT_EQ(modeOf(name), 0600u);
    }
    // The folder holding the prefix must be 0700.
    EXPECT_EQ(modeOf(QFileInfo(TemporaryFilePrefix()).absolutePath()), 0700u);
    // The undo reads the replaced files, not the victim, and gets the chart back as before the
    // edit.
    HistoryRestore(true);
    EXPECT_EQ(ChartText(1), Routine("R1", "A"));
}

// The run folder may be removed while the program runs (a temporary-folder cleaner, a user): the
// snapshots go with it. A step whose files are not all there is refused before anything changes and
// is dropped with the steps beyond it, which went with it; what was taken since still undoes.
TEST_F(HistoryTest, AStepWhoseSnapshotFilesAreGoneIsRefusedAndTheDocumentStaysAsItIs)
{
    // Removes the whole folder of the prefix, where the snapshot files lie, as a cleaner would.
    const auto runFolderRemove = [] {
        ASSERT_TRUE(QDir(QFileInfo(TemporaryFilePrefix()).absolutePath()).removeRecursively());
    };
    const QString undoRefused = QStringLiteral("作業ファイルが見つからないため、これ以上元に戻すことは出来ません。");
    const QString redoRefused = QStringLiteral("作業ファイルが見つからないため、これ以上やり直すことは出来ません。");
    struct Row {
        const char* why;
        std::function<void()> steps;  // the steps taken and the files lost
        bool undo;
        QString message;
        const char* first;  // the charts, as before the refused step
        const char* second;
        bool canUndo;
        bool canRedo;
    };
    // Each row takes its steps from fresh charts and an empty history, then asks for one undo or
    // redo that must be refused. The columns first and second give the charts as the steps left
    // them; canUndo and canRedo give what stays offered after the refusal.
    const std::vector<Row> rows = {
        {"undo of steps taken before the run folder went",
         [&] {
             Edit(1, [] { Retext(1, "A", "A1"); });
             Edit(2, [] { Retext(2, "X", "X1"); });
             runFolderRemove();
         },
         true, undoRefused, "A1", "X1", false, false},
        {"redo of a step undone before the run folder went",
         [&] {
             Edit(1, [] { Retext(1, "A", "A1"); });
             HistoryRestore(true);
             runFolderRemove();
         },
         false, redoRefused, "A", "X", false, false},
        {"undo of a step of every canvas whose second canvas's file is gone",
         [] {
             // One step over every canvas writes a file per canvas. Removing only canvas 2's file
             // makes the step incomplete, and the refusal drops it, so neither undo nor redo is
             // offered after.
             Edit(-1, [] {
                 Retext(1, "A", "A1");
                 Retext(2, "X", "X1");
             });
             ASSERT_TRUE(QFile::remove(HistoryFileName(1, 2)));
         },
         true, undoRefused, "A1", "X1", false, false},
        {"a step taken after the run folder went undoes, the one before it is refused",
         [&] {
             Edit(1, [] { Retext(1, "A", "A1"); });
             runFolderRemove();
             // This edit, taken after the removal, writes its snapshot anew and is undone to A1 on
             // the next line; so after the refused undo of the step before it, redo is still
             // offered.
             Edit(1, [] { Retext(1, "A1", "A2"); });
             HistoryRestore(true);
             ASSERT_EQ(ChartText(1), Routine("R1", "A1"));
         },
         true, undoRefused, "A1", "X", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        openCharts({Routine("R1", "A"), Routine("R2", "X")});
        HistoryClear();
        row.steps();
        // Nothing in a row's steps may show a message, so the only prompt checked below comes from
        // the refused step.
        ASSERT_EQ(Prompts(), QStringList{});
        ApplicationGlobals.ModifyFlag = false;  // as after a save
        // A copy is made now. A refused step must keep it, whereas an undo or redo that runs drops
        // it (see UndoAndRedoDropTheCopyBuffer).
        ClipboardCopyOpen();
        ClipboardCopyPart(1, B[1].header.firstBox, -1);
        ClipboardCopyClose();
        // A box editor open on the other canvas, with what the user typed in it: the refusal comes
        // before the question to close it, and it stays.
        BoxRecord& edited = B[2].BoxList[static_cast<std::size_t>(B[2].header.firstBox)];
        edited.flags |= BoxFlag::ModifyEditorOpen;
        edited.modifyEditor = new QWidget;
        // A guarded pointer turns null when its widget is deleted, so it tells whether the refusal
        // closed the editor.
        const QPointer<QWidget> editor = edited.modifyEditor;

        CanvasForm& window = *CanvasWindowOf(B[1]);
        // Goes through the window's menu handlers, the way the user asks, rather than calling
        // HistoryRestore directly.
        row.undo ? window.Menu_EditUndo_Click() : window.Menu_EditRedo_Click();
        EXPECT_EQ(Prompts(), QStringList{row.message});
        EXPECT_TRUE(editor);
        EXPECT_TRUE(B[2].BoxList[static_cast<std::size_t>(B[2].header.firstBox)].flags & BoxFlag::ModifyEditorOpen);
        BoxEditorCloseCheck(false, 2);
        EXPECT_EQ(ChartText(1), Routine("R1", row.first));
        EXPECT_EQ(ChartText(2), Routine("R2", row.second));
        // Canvas 2 stays open after the refusal.
        EXPECT_EQ(B[2].header.state, CanvasState::Open);
        EXPECT_FALSE(GetModifyFlag()) << "nothing changed";
        EXPECT_TRUE(ClipboardExist()) << "the copy stays";
        EXPECT_EQ(HistoryCanUndo(), row.canUndo);
        EXPECT_EQ(HistoryCanRedo(), row.canRedo);
        // Empties the shown boxes, so the next row's Prompts starts from nothing.
        msgbox::ShownBoxes().clear();
    }
    // The last row's state survives the loop: its later step, undone before the refusal, redoes to
    // A2.
    HistoryRestore(false);
    EXPECT_EQ(ChartText(1), Routine("R1", "A2")) << "the step taken after the removal still redoes";
}

// A rename comes back with undo and redo exactly as each snapshot holds it, no name included: the
// window's caption and the name the document is saved with follow.
TEST_F(HistoryTest, UndoAndRedoOfARenameGiveTheCanvasExactlyTheNameOfEachSide)
{
    // Supplies the name the rename command receives: canvasName, set below, writes the name into
    // the given string and returns true.
    testsupport::TestProgramLink link;
    // The window caption expected for a name: an empty name shows the placeholder string, and
    // every caption ends in ":1".
    const auto caption = [](const QString& name) {
        return (name.isEmpty() ? QStringLiteral("(名前無し)") : name) + QStringLiteral(":1");
    };
    // Saves under a fixed name and reads back the line after the "&&name" record. Lines are split
    // on LF, so each still ends in CR, hence chopped(1). It returns an empty string when no name
    // record is written.
    const auto savedName = [this] {
        ApplicationGlobals.DocumentName = path(QStringLiteral("named.txt"));
        PadFileSave();
        const QList<QByteArray> lines = ReadAll(path(QStringLiteral("named.txt"))).split('\n');
        const qsizetype at = lines.indexOf("&&name\r");
        return at < 0 ? QString() : QString::fromLatin1(lines.value(at + 1)).chopped(1);
    };
    struct Row {
        const char* why;
        QString before;
        QString after;
    };
    const Row rows[] = {
        {"a name given to a canvas without one", QString(), QStringLiteral("X")},
        {"a name cleared", QStringLiteral("X"), QString()},
        {"a name changed", QStringLiteral("X"), QStringLiteral("Y")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        openCharts({QStringLiteral("&&routine &&block A &&end-routine")});
        CanvasForm& window = *CanvasWindowOf(B[1]);
        const auto rename = [&](const QString& name) {
            link.canvasName = [name](QString& given) {
                given = name;
                return true;
            };
            window.Menu_FormatCanvasName_Click();
        };
        // A starting name is given before the history is cleared, so the rename under test is the
        // only step in the ring.
        if (!row.before.isEmpty())
            rename(row.before);
        HistoryClear();
        rename(row.after);
        ASSERT_EQ(window.Caption(), caption(row.after));

        struct Step {
            const char* why;
            std::function<void()> act;
            QString name;
        };
        // Undo must give back exactly the name before, empty included, and redo the name after;
        // this is checked in the header, the caption and the saved file alike.
        const Step steps[] = {
            {"undo", [&] { window.Menu_EditUndo_Click(); }, row.before},
            {"redo", [&] { window.Menu_EditRedo_Click(); }, row.after},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.why);
            step.act();
            EXPECT_EQ(B[1].header.name, step.name);
            EXPECT_EQ(window.Caption(), caption(step.name));
            EXPECT_EQ(savedName(), step.name);
        }
        EXPECT_EQ(Prompts(), QStringList{});
    }
}

TEST_F(HistoryTest, AStepOfEveryCanvasRestoresThemWithTheirDisplayAndWindowOrder)
{
    openCharts({Routine("R1", "A"), Routine("R2", "X")});
    // Canvas 2 is shown first and its window lies on top.
    B[1].header.number = 2;
    B[2].header.number = 1;
    B[1].header.activateStamp = 3;
    B[2].header.activateStamp = 5;
    // One step over every canvas that changes texts, display numbers and window order and adds a
    // canvas. The snapshot taken before it holds the order set just above.
    Edit(-1, [] {
        Retext(1, "A", "A1");
        Retext(2, "X", "X1");
        B[1].header.number = 1;
        B[2].header.number = 2;
        CanvasActivateStamp(1);
        // CanvasSlotSetup(-1, 0) adds a slot, index 3 here since slots 0 to 2 exist, which the
        // size of 4 below confirms.
        const std::int16_t added = CanvasSlotSetup(-1, 0);
        BoxListClear(added);
        CanvasStateSet(added, CanvasState::Open);
    });
    ASSERT_EQ(B.size(), 4u);

    HistoryRestore(true);
    EXPECT_EQ(ChartText(1), Routine("R1", "A"));
    EXPECT_EQ(ChartText(2), Routine("R2", "X"));
    EXPECT_EQ(B[1].header.number, 2);
    EXPECT_EQ(B[2].header.number, 1);
    // Canvases in display order after the leading -1: canvas 2, numbered 1, comes before canvas 1;
    // after the redo below the order is 1, 2, 3.
    EXPECT_EQ(CanvasSequenceList(), (std::vector<std::int16_t>{-1, 2, 1}));
    EXPECT_GT(B[2].header.activateStamp, B[1].header.activateStamp) << "canvas 2's window is on top again";
    // The undo keeps the added slot in B but sets its state back to New.
    EXPECT_EQ(B[3].header.state, CanvasState::New) << "the canvas added after the snapshot is new again";

    HistoryRestore(false);
    EXPECT_EQ(ChartText(1), Routine("R1", "A1"));
    EXPECT_EQ(B[3].header.state, CanvasState::Open);
    EXPECT_EQ(CanvasSequenceList(), (std::vector<std::int16_t>{-1, 1, 2, 3}));
}

TEST_F(HistoryTest, AStepOfTheDocumentAloneRestoresTheCanvasListAndTheHeader)
{
    openCharts({Routine("R1", "A"), Routine("R2", "X")});
    const QString font = ApplicationGlobals.DocumentFontName;
    // Canvas 0 stands for the document alone. The step changes display numbers and the font name,
    // and no box.
    Edit(0, [] {
        B[1].header.number = 2;
        B[2].header.number = 1;
        ApplicationGlobals.DocumentFontName = ApplicationGlobals.FontNameList.value(2);
    });
    EXPECT_FALSE(QFile::exists(HistoryFileName(1, 1))) << "no canvas file";
    EXPECT_FALSE(QFile::exists(HistoryFileName(1, 2)));
    // Undo restores canvas order and font from the step's canvas list and header, the boxes being
    // untouched.
    HistoryRestore(true);
    EXPECT_EQ(CanvasSequenceList(), (std::vector<std::int16_t>{-1, 1, 2}));
    EXPECT_EQ(ApplicationGlobals.DocumentFontName, font);
    EXPECT_EQ(ChartText(1), Routine("R1", "A"));
}

TEST_F(HistoryTest, TheCanvasListHasOneLineOfFiveNumbersPerSlot)
{
    // Canvas 1 has a routine name and canvas 2 none; both carry an obstinate record.
    openCharts({QStringLiteral("&&routine R1 &&obstinate Obstinate1 &&block A &&end-routine"),
                QStringLiteral("&&routine &&obstinate Obstinate2 &&block M &&end-routine")});
    B[1].header.number = 2;
    B[1].header.activateStamp = 3;
    B[2].header.number = 1;
    B[2].header.activateStamp = -7;
    // An empty change still writes the step's canvas list.
    Edit(1, [] {});
    const CanvasHeader& zero = B[0].header;
    // One CR LF line per slot, slot 0 included, of five tab-separated numbers: slot index, display
    // number, state, activate stamp and kind flags. Canvas 2's line, 2 1 2 -7 32768, takes its
    // number 1 and stamp -7 from above. Slot 0's values are read from its header, so they are not
    // fixed here.
    const QByteArray expected = QStringLiteral("0\t%1\t%2\t%3\t%4\r\n1\t2\t2\t3\t16384\r\n2\t1\t2\t-7\t32768\r\n")
                                    .arg(zero.number)
                                    .arg(zero.state)
                                    .arg(zero.activateStamp)
                                    .arg(zero.kindFlags)
                                    .toLatin1();
    EXPECT_EQ(ReadAll(HistoryFileName(1, "ci")), expected);
}

TEST_F(HistoryTest, AModuleStructureChartKeepsItsKindThroughUndoAndRedo)
{
    openCharts({QStringLiteral("&&routine &&obstinate Obstinate2 &&block M &&end-routine")});
    ASSERT_EQ(ObstinateNameGet(1), QStringLiteral("Obstinate2"));
    Edit(1, [] { Retext(1, "M", "M1"); });
    HistoryRestore(true);
    EXPECT_EQ(ObstinateNameGet(1), QStringLiteral("Obstinate2"));
    // ChartText does not show the obstinate record, so ObstinateNameGet checks it apart from the
    // text.
    EXPECT_EQ(ChartText(1), QStringLiteral("&&routine &&block M &&end-routine"));
    HistoryRestore(false);
    EXPECT_EQ(ObstinateNameGet(1), QStringLiteral("Obstinate2"));
    EXPECT_EQ(ChartText(1), QStringLiteral("&&routine &&block M1 &&end-routine"));
}

TEST_F(HistoryTest, UndoAndRedoDropTheCopyBuffer)
{
    openCharts({Routine("R1", "A")});
    Edit(1, [] { Retext(1, "A", "A1"); });
    // Runs twice, each time copying the box that exists at that moment (A1 before the undo, A
    // before the redo), then checking that the restore emptied the copy buffer.
    for (bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        ClipboardCopyOpen();
        ClipboardCopyPart(1, BoxOf(1, undo ? QStringLiteral("A1") : QStringLiteral("A")), -1);
        ClipboardCopyClose();
        ASSERT_TRUE(ClipboardExist());
        HistoryRestore(undo);
        EXPECT_FALSE(ClipboardExist());
    }
}

// A snapshot and its restore lose nothing a document holds: every sample, changed in every canvas
// and then undone, is saved byte for byte as it was read; redone, it is saved as the change was.
TEST_F(HistoryTest, EverySampleChangedThenUndoneIsSavedAsItWasRead)
{
    // Counts the samples tried; it must reach at least 3, so the loop cannot pass with no sample
    // at all.
    int count = 0;
    for (const QString& sample : testsupport::SampleDocuments()) {
        if (IsPadFile(sample))
            continue; // the same text as its ".txt" twin, only zipped
        ++count;
        SCOPED_TRACE(QFileInfo(sample).fileName().toStdString());
        // Drops the canvases and history of the previous sample, so each sample starts alone.
        paddraw_test::CanvasesDrop();
        HistoryClear();
        const QByteArray original = read(sample);
        open(write(QStringLiteral("in.txt"), original));
        ASSERT_GT(B.size(), 1u);
        // Laid out before the step, so the snapshot holds the records as a shown document has
        // them.
        PadDrawRefresh(-1);
        // Saves under the given name in the case's folder and returns the file's bytes.
        const auto saved = [this](const QString& name) {
            ApplicationGlobals.DocumentName = path(name);
            PadFileSave();
            return read(path(name));
        };

        // One step over every canvas, giving the first box of each open canvas a text naming its
        // slot. Canvases not open, or without a first box, are left as they are.
        Edit(-1, [] {
            for (std::size_t c = 1; c < B.size(); ++c) {
                CanvasRecord& canvas = B[c];
                if (canvas.header.state != CanvasState::Open || canvas.header.firstBox <= 0)
                    continue;
                canvas.BoxList[static_cast<std::size_t>(canvas.header.firstBox)].text =
                    TextInfoMake(QStringLiteral("変更%1").arg(c));
            }
        });
        const QByteArray changed = saved(QStringLiteral("changed.txt"));
        // The change must show in the saved bytes, or the comparisons below would prove nothing.
        ASSERT_NE(changed, original);

        HistoryRestore(true);
        EXPECT_EQ(saved(QStringLiteral("undone.txt")), original);
        HistoryRestore(false);
        EXPECT_EQ(saved(QStringLiteral("redone.txt")), changed);
    }
    EXPECT_GE(count, 3);
}

} // namespace
} // namespace edits_test
