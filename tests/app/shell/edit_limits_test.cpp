// An edit whose result a chart cannot hold changes nothing: every command that changes a box's text
// or font, driven as the user drives it, past what a chart's widths hold. The document, its
// modified flag and its undo steps stay as they were, the canvases show what they showed, the
// message is said once, and a save afterwards writes a document that opens.
#include "app/canvas/BoxEditing.h"
#include "app/canvas/HistoryControl.h"
#include "app/core/Utilities.h"
#include "app/diagram/BoxList.h"
#include "app/diagram/FileInterface.h"
#include "app/diagram/PadDraw.h"
#include "app/diagram/TagTable.h"
#include "app/dialogs/BoxEditor.h"
#include "app/dialogs/FontSetting.h"
#include "app/dialogs/SearchReplace.h"
#include "baseform_support.h"
#include "platform/textmeasure/TextMeasure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <functional>

namespace {

using namespace baseform_test;
using platform::textmeasure::FontSpec;

const QString Long = QStringLiteral("ABCDEFGHIJ abcdefghij 01234567");
const QString Wide = QStringLiteral("WIDE");

// Characters as wide as their font is large, four million twips a point, twice that in bold: the
// thirty characters of the long line fit a chart in the standard size (10 points), not in 24
// points, not in bold and not to the right of the loop, whose text is as long. A line that is the
// wide text measures wideFactor times its width: the seam for an undo or redo, which put back
// what was laid out before.
class ChartLimitMeasurer : public platform::textmeasure::TextMeasurer {
public:
    double wideFactor = 1;
    double LineWidth(const FontSpec& font, const QString& line) const override
    {
        return 4e6 * font.size * double(line.size()) * (font.bold ? 2 : 1) * (line == Wide ? wideFactor : 1);
    }
    double LineHeight(const FontSpec& font) const override { return 25.0 * font.size; }
};

// Canvas 1: the long line, a short box and a loop as long around an inner box. Canvas 2: the wide text.
QStringList LimitLines()
{
    return {"&&document",
            "&&routine", "&&text", "R1",
            "&&block", "&&text", Long,
            "&&block", "&&text", "short",
            "&&loop", "&&text", "loop over every line of a file",
            "&&block", "&&text", "inner",
            "&&end-loop",
            "&&end-routine",
            "&&routine", "&&text", "R2",
            "&&block", "&&text", Wide,
            "&&end-routine",
            "&&end-document"};
}

std::int16_t BoxOf(std::int16_t canvas, const QString& text)
{
    const std::vector<BoxRecord>& boxes = B[static_cast<std::size_t>(canvas)].BoxList;
    for (std::size_t n = 1; n < boxes.size(); ++n)
        if (boxes[n].garbage == -1 && boxes[n].text.text == text)
            return static_cast<std::int16_t>(n);
    ADD_FAILURE() << "no box " << text.toStdString();
    return -1;
}

// The document as a save writes it.
QByteArray Written()
{
    const QString path = TemporaryFileName(QStringLiteral("written"));
    PadFileCreate(path);
    PadDocumentWrite(true, true);
    PadFileFinish();
    return ReadAll(path);
}

// What the canvas windows show: every shown label, line and frame with its place and caption.
QStringList Shown()
{
    QStringList shown;
    for (std::size_t c = 1; c < B.size(); ++c) {
        const CanvasSurface* form = B[c].form.data();
        if (!form)
            continue;
        shown << QStringLiteral("canvas %1 %2").arg(c).arg(form->Visible());
        for (const CanvasLabelArray* labels : form->LabelArrays())
            for (std::int16_t i = 0; i <= labels->UBound(); ++i)
                if (labels->IsLoaded(i) && (*labels)[i].Visible) {
                    const CanvasLabel& l = (*labels)[i];
                    shown << QStringLiteral("%1[%2] %3,%4 %5x%6 %7")
                                 .arg(QLatin1String(labels->name())).arg(i).arg(l.Left).arg(l.Top)
                                 .arg(l.Width).arg(l.Height).arg(l.Caption.left(40));
                }
        for (const CanvasLineArray* lines : form->LineArrays()) {
            // The frames of a selection are the selection's, which a search also makes.
            const QLatin1String name(lines->name());
            if (name.startsWith(QLatin1String("linBox")) || name.startsWith(QLatin1String("linSub")))
                continue;
            for (std::int16_t i = 0; i <= lines->UBound(); ++i)
                if (lines->IsLoaded(i) && (*lines)[i].Visible) {
                    const CanvasLine& l = (*lines)[i];
                    shown << QStringLiteral("%1[%2] %3,%4 %5,%6")
                                 .arg(name).arg(i).arg(l.X1).arg(l.Y1).arg(l.X2).arg(l.Y2);
                }
        }
    }
    return shown;
}

// Everything that must be as it was after a refused edit.
struct DocumentState {
    QByteArray written;
    bool modified = false;
    std::int32_t historyIndex = 0;
    std::array<HistoryRecord, HistorySlots> history{};
    std::vector<std::vector<BoxRecord>> boxes;
    QStringList shown;

    static DocumentState Now()
    {
        DocumentState s{Written(), GetModifyFlag(), History.HistoryIndex, History.HistoryList, {}, Shown()};
        for (const CanvasRecord& canvas : B)
            s.boxes.push_back(canvas.BoxList);
        return s;
    }
};

class EditLimitsTest : public BaseFormTest {
protected:
    void SetUp() override
    {
        BaseFormTest::SetUp();
        platform::textmeasure::SetTextMeasurer(&measurer_);
        showActive();
        path_ = files_.filePath(QStringLiteral("limits.txt"));
    }
    void TearDown() override
    {
        dialogClose();
        BaseFormTest::TearDown();
        platform::textmeasure::SetTextMeasurer(nullptr);
    }

    void dialogClose()
    {
        if (auto* dialog = form().findChild<SearchReplace*>())
            dialog->cmdCancel_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void open()
    {
        cd::QueueFileName(path_);
        form().Menu_FileOpen_Click();
    }

    CanvasForm* canvas(std::int16_t c) { return CanvasWindowOf(B[static_cast<std::size_t>(c)]); }

    // Selects a part as a click does, in front.
    void select(std::int16_t c, std::int32_t kind, std::int16_t index)
    {
        CanvasForm* window = canvas(c);
        form().workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        window->PartsLock(kind, index, 0, false);
        window->PartsLockMenuSet(0, -1);
        form().ToolBarArrange();
    }

    // The font dialog that the next command opens is answered: 24 points, 更新.
    static void FontDialogAnswer()
    {
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<FontSetting*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            dialog->cmbFontSize->setCurrentIndex(dialog->cmbFontSize->findText(QStringLiteral("24")));
            dialog->cmdUpdate->click();
        });
    }

    // The replace dialog with a search text and a replacement, searched once.
    SearchReplace& replaceDialog(const QString& search, const QString& replacement, bool pattern)
    {
        form().Menu_EditReplace_Click();
        auto* dialog = form().findChild<SearchReplace*>();
        EXPECT_TRUE(dialog);
        dialog->cmbSearchText->setEditText(search);
        dialog->cmbReplaceText->setEditText(replacement);
        if (pattern != dialog->chkPatternMatching->isChecked())
            dialog->chkPatternMatching->click();
        return *dialog;
    }

    // The box editor of the box in the loop, open in front.
    BoxEditor* innerEditor()
    {
        select(1, 1, BoxOf(1, QStringLiteral("inner")));
        canvas(1)->Menu_EditEditor_Click();
        return qobject_cast<BoxEditor*>(form().ActiveForm());
    }

    // An edit of canvas 2 taken as a step of its own.
    static void Retext(const QString& from, const QString& to)
    {
        HistoryEdit(QStringLiteral("編集"), 2, [&] {
            B[2].BoxList[static_cast<std::size_t>(BoxOf(2, from))].text = TextInfoMake(to);
            PadDrawRefresh(2);
        });
    }

    ChartLimitMeasurer measurer_;
    QString path_;
};

TEST_F(EditLimitsTest, AnEditPastTheChartsWidthChangesNothingAndASaveAfterItOpens)
{
    struct Row {
        const char* why;
        std::function<void()> prepare;
        std::function<void()> command;
        QString named = QStringLiteral("ABCDEFGHIJ abcdefghi…"); // the head of the box that does not fit
    };
    const Row rows[] = {
        {"tool bar: size 24", {},
         [&] {
             select(1, 1, BoxOf(1, Long));
             form().cmbFontSize->setFocus();
             form().cmbFontSize->setCurrentIndex(form().cmbFontSize->findText(QStringLiteral("24")));
             form().ActiveForm()->setFocus();
         }},
        {"tool bar: bold", {},
         [&] {
             select(1, 1, BoxOf(1, Long));
             form().ToolButton(QStringLiteral("Bold"))->trigger();
         }},
        {"ﾌｫﾝﾄ変更: 24", {},
         [&] {
             select(1, 1, BoxOf(1, Long));
             FontDialogAnswer();
             canvas(1)->Menu_EditFontChange_Click();
         }},
        {"ﾌｫﾝﾄ一括変更 of the routine: 24", {},
         [&] {
             select(1, 1, BoxOf(1, QStringLiteral("R1")));
             FontDialogAnswer();
             canvas(1)->Menu_EditFontChangeLump_Click();
         }},
        {"貼り付け of the long line into the loop",
         [&] {
             select(1, 1, BoxOf(1, Long));
             canvas(1)->Menu_EditCopy_Click();
         },
         [&] {
             select(1, 2, BoxOf(1, QStringLiteral("inner")));
             canvas(1)->Menu_EditPaste_Click();
         }},
        {"置換 in the loop",
         [&] { QTest::mouseClick(replaceDialog(QStringLiteral("inner"), Long, false).cmdSearch, Qt::LeftButton); },
         [&] { QTest::mouseClick(form().findChild<SearchReplace*>()->cmdReplace, Qt::LeftButton); }},
        {"全て置換: the short box fits, the one in the loop does not",
         [&] { replaceDialog(QStringLiteral("short|inner"), Long, true); },
         [&] { QTest::mouseClick(form().findChild<SearchReplace*>()->cmdReplaceAll, Qt::LeftButton); }},
        {"全て置換: the short box takes the text, the loop cannot", {},
         [&] {
             SearchReplace& d = replaceDialog(QStringLiteral("short|file"), QString(50, u'X'), true);
             QTest::mouseClick(d.cmdReplaceAll, Qt::LeftButton);
         },
         QStringLiteral("loop over every line…")},
        {"BOX編集 更新 of the inner box with the long line", {},
         [&] {
             QPointer<BoxEditor> editor = innerEditor();
             ASSERT_TRUE(editor);
             editor->txtText->setPlainText(Long);
             editor->cmdUpdate->click();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             ASSERT_TRUE(editor) << "the editor stays";
             EXPECT_TRUE(editor->isVisible());
             EXPECT_EQ(editor->BoxText(), Long) << "with the text typed";
             editor->cmdCancel->click();
         }},
        {"元に戻す of a text that no longer fits",
         [&] {
             Retext(Wide, QStringLiteral("x"));
             measurer_.wideFactor = 100;
         },
         [&] { form().ToolButton(QStringLiteral("Undo"))->trigger(); }, Wide},
        {"やり直し of a text that no longer fits",
         [&] {
             B[2].BoxList[static_cast<std::size_t>(BoxOf(2, Wide))].text = TextInfoMake(QStringLiteral("x"));
             PadDrawRefresh(2);
             Retext(QStringLiteral("x"), Wide);
             HistoryRestore(true);
             measurer_.wideFactor = 100;
         },
         [&] { form().ToolButton(QStringLiteral("Redo"))->trigger(); }, Wide},
        {"標準ﾌｫﾝﾄの指定: 24", {},
         [&] {
             FontDialogAnswer();
             canvas(1)->Menu_FormatFont_Click();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        measurer_.wideFactor = 1;
        WriteDocument(path_, LimitLines());
        SetModifyFlag(false); // whatever the row before left, nothing asks to be saved
        open();
        ASSERT_EQ(B.size(), 3u);
        if (row.prepare)
            row.prepare();
        form().ToolBarArrange();
        const DocumentState before = DocumentState::Now();
        const std::size_t shownBefore = prompts().size();

        row.command();

        const std::vector<QString> all = prompts();
        const std::vector<QString> said(all.begin() + static_cast<std::ptrdiff_t>(shownBefore), all.end());
        EXPECT_EQ(said.size(), 1u) << "one message, not " << said.size();
        const QString message = said.empty() ? QString() : said.front();
        const QString box = QStringLiteral("のBOX「") + row.named + QStringLiteral("」");
        EXPECT_TRUE(message.contains(QStringLiteral("ｷｬﾝﾊﾞｽ ")) && message.contains(box))
            << "the message names the canvas and the box: " << message.toStdString();
        const DocumentState after = DocumentState::Now();
        EXPECT_EQ(after.written, before.written);
        EXPECT_EQ(after.modified, before.modified);
        EXPECT_EQ(after.historyIndex, before.historyIndex);
        EXPECT_EQ(after.history, before.history);
        EXPECT_EQ(after.boxes, before.boxes) << "the records are as they were, their layout included";
        EXPECT_EQ(after.shown.join(u'\n').toStdString(), before.shown.join(u'\n').toStdString())
            << "the canvases show what they showed";

        // A dialog that replaced nothing hands the windows back as they are: no redraw, which
        // would show hidden canvases again and repeat the notice of a chart too large.
        const std::size_t shownBeforeClose = prompts().size();
        dialogClose();
        EXPECT_EQ(prompts().size(), shownBeforeClose) << "closing the dialog lays nothing out again";
        measurer_.wideFactor = 1;
        form().Menu_FileSaveOverWrite_Click();
        mb::ShownBoxes().clear();
        open();
        EXPECT_EQ(Written(), before.written) << "the save opens as the document was";
        for (const QString& prompt : prompts())
            EXPECT_TRUE(prompt.startsWith(QStringLiteral("図が大きすぎて"))) << prompt.toStdString();
    }
}

// An Update the chart cannot hold takes nothing the user entered: the editor, of the box or of a
// box to be put before or after it, stays open with its fields and its session, for another
// Update with a text that fits, or for Cancel.
TEST_F(EditLimitsTest, ARefusedUpdateKeepsTheEditorWithWhatWasEnteredForAnotherUpdateOrCancel)
{
    using Open = void (*)(std::int16_t, std::int16_t);
    using Slot = QPointer<QWidget> BoxRecord::*;
    struct Row {
        const char* why;
        Open open;
        Slot slot;
        std::int16_t bit;
        bool again; // 更新 again with a text that fits, else 取消
    };
    const Row rows[] = {
        {"the box, 更新 again", BoxEditModify, &BoxRecord::modifyEditor, BoxFlag::ModifyEditorOpen, true},
        {"the box, 取消", BoxEditModify, &BoxRecord::modifyEditor, BoxFlag::ModifyEditorOpen, false},
        {"a box before it, 更新 again", BoxEditBefore, &BoxRecord::beforeEditor, BoxFlag::BeforeEditorOpen, true},
        {"a box after it, 取消", BoxEditAfter, &BoxRecord::afterEditor, BoxFlag::AfterEditorOpen, false},
    };
    const QString fits = QStringLiteral("inner 2");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        WriteDocument(path_, LimitLines());
        SetModifyFlag(false);
        open();
        const std::int16_t inner = BoxOf(1, QStringLiteral("inner"));
        const auto session = [inner, &row] { return B[1].BoxList[static_cast<std::size_t>(inner)].*row.slot; };
        const DocumentState before = DocumentState::Now();
        row.open(1, inner);
        QPointer<BoxEditor> editor = qobject_cast<BoxEditor*>(session().data());
        ASSERT_TRUE(editor);
        const QString kind = editor->cmbBoxType->currentText();
        editor->txtText->setPlainText(Long);
        editor->cmbColor->setCurrentIndex(editor->cmbColor->findText(QStringLiteral("赤")));
        editor->chkFontUnderLine->setChecked(true);
        mb::ShownBoxes().clear();

        editor->cmdUpdate->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_TRUE(prompts().front().contains(QStringLiteral("のBOX「ABCDEFGHIJ abcdefghi…」")))
            << prompts().front().toStdString();
        const DocumentState refused = DocumentState::Now();
        EXPECT_EQ(refused.written, before.written);
        EXPECT_EQ(refused.modified, before.modified);
        EXPECT_EQ(refused.history, before.history);
        EXPECT_EQ(refused.historyIndex, before.historyIndex);
        ASSERT_TRUE(editor) << "the editor stays open";
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(editor->EditFinished());
        EXPECT_EQ(editor->BoxText(), Long);
        EXPECT_EQ(editor->cmbColor->currentText(), QStringLiteral("赤"));
        EXPECT_TRUE(editor->chkFontUnderLine->isChecked());
        EXPECT_EQ(editor->cmbBoxType->currentText(), kind);
        // The session is the editor's: opening it again brings this one forward.
        EXPECT_EQ(session().data(), editor.data());
        EXPECT_TRUE(B[1].BoxList[static_cast<std::size_t>(inner)].flags & row.bit);
        row.open(1, inner);
        EXPECT_EQ(session().data(), editor.data());

        mb::ShownBoxes().clear();
        if (row.again) {
            editor->txtText->setPlainText(fits);
            editor->cmdUpdate->click();
        } else {
            editor->cmdCancel->click();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        for (const QString& prompt : prompts())
            EXPECT_TRUE(prompt.startsWith(QStringLiteral("図が大きすぎて"))) << prompt.toStdString();
        EXPECT_FALSE(editor) << "the editor is gone";
        EXPECT_FALSE(B[1].BoxList[static_cast<std::size_t>(inner)].flags & row.bit);
        const bool modify = row.open == BoxEditModify;
        EXPECT_EQ(Written().count(fits.toLatin1()), row.again ? 1 : 0);
        EXPECT_EQ(Written().count("\r\ninner\r\n"), modify && row.again ? 0 : 1);
        EXPECT_EQ(GetModifyFlag(), row.again);
        EXPECT_EQ(HistoryCanUndo(), row.again);
    }
}

// A refused Update leaves the box's records as they were read: the next Update asks again about
// the cases that the new kind drops.
TEST_F(EditLimitsTest, AnUpdateAfterARefusedOneAsksAgainAboutTheCasesTheKindDrops)
{
    WriteDocument(path_, {"&&document", "&&routine", "&&text", "R", "&&branch", "&&text", "B",
                          "&&case", "&&text", "c1", "&&block", "&&text", "b1",
                          "&&case", "&&text", "c2", "&&block", "&&text", "b2",
                          "&&end-branch", "&&end-routine", "&&end-document"});
    open();
    select(1, 1, BoxOf(1, QStringLiteral("B")));
    canvas(1)->Menu_EditEditor_Click();
    QPointer<BoxEditor> editor = qobject_cast<BoxEditor*>(form().ActiveForm());
    ASSERT_TRUE(editor);
    editor->cmbBoxType->setCurrentIndex(editor->cmbBoxType->findData(TagId::Loop));
    editor->cmbBoxType_Click();
    editor->txtText->setPlainText(Long);
    const QByteArray before = Written();
    // Bold, the long line is past the chart's width; the question answered Yes, then No.
    for (const bool bold : {true, false}) {
        SCOPED_TRACE(bold ? "bold" : "not bold");
        editor->chkFontBold->setChecked(bold);
        mb::ShownBoxes().clear();
        mb::QueueAnswer(bold ? mb::Answer::Yes : mb::Answer::No);
        editor->cmdUpdate->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(prompts().size(), bold ? 2u : 1u);
        EXPECT_EQ(prompts().front(), QStringLiteral("下位の一部が削除されます。\r\n宜しいですか？"));
        EXPECT_EQ(Written(), before) << "the cases are there";
        ASSERT_TRUE(editor);
    }
    editor->cmdCancel->click();
}

} // namespace
