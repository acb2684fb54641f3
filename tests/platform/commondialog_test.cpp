#include "platform/commondialog/CommonDialog.h"
#include "platform/system/System.h"

#include "support/RaisedError.h"
#include "support/TempFolder.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::commondialog;

namespace {

class FileDialogs : public testsupport::TempFolder {
protected:
    void TearDown() override { ClearQueue(); }
};

TEST_F(FileDialogs, AChosenFileComesBackWithItsFolderAndTheDefaultExtension)
{
    write(QStringLiteral("a.txt"), "x");
    write(QStringLiteral("README"), "x");
    struct Row {
        const char* why;
        bool save;
        const char* defaultExt;
        const char* answer;   // relative to the test folder
        const char* fileName; // expected, relative to the test folder
    };
    const Row rows[] = {
        {"an existing file", false, ".txt", "a.txt", "a.txt"},
        {"an existing file without extension opens as it is", false, ".txt", "README", "README"},
        {"a name typed without extension finds the file with the default", false, ".txt", "a", "a.txt"},
        {"a name without extension gets the default", true, ".pad", "sub/chart", "sub/chart.pad"},
        {"the default may come without its dot", true, "pad", "chart", "chart.pad"},
        {"a name with an extension keeps it", true, ".pad", "chart.txt", "chart.txt"},
        {"no default extension", true, "", "chart", "chart"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        CommonDialog dialog;
        dialog.DefaultExt = QString::fromLatin1(row.defaultExt);
        dialog.Flags = Flags::FileMustExist;
        QueueFileName(path(QString::fromLatin1(row.answer)));
        row.save ? dialog.ShowSave() : dialog.ShowOpen();
        const QString expected = path(QString::fromLatin1(row.fileName));
        EXPECT_EQ(dialog.FileName, expected);
        EXPECT_EQ(dialog.InitDir, QFileInfo(expected).absolutePath());
    }
}

TEST_F(FileDialogs, ASavedNameWithoutExtensionTakesTheFileTypeChosen)
{
    struct Row {
        const char* why;
        bool save;
        std::int16_t type; // the entry chosen; 0: the one shown first
        const char* answer;
        const char* fileName;
        std::int16_t filterIndex; // after the dialog
    };
    const Row rows[] = {
        {"the type shown first", true, 0, "chart", "chart.pad", 1},
        {"another type chosen", true, 2, "chart", "chart.txt", 2},
        {"a type of many extensions: the default", true, 3, "chart", "chart.pad", 3},
        {"a type of no single extension: the default", true, 4, "chart", "chart.pad", 4},
        {"an extension typed is kept", true, 2, "chart.pad", "chart.pad", 2},
        {"opening keeps the default extension", false, 1, "a", "a.txt", 1},
    };
    write(QStringLiteral("a.txt"), "x");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        CommonDialog dialog;
        dialog.DefaultExt = row.save ? QStringLiteral(".pad") : QStringLiteral(".txt");
        dialog.Filter = QStringLiteral("PAD(*.pad)|*.pad|TEXT(*.txt)|*.txt|BOTH|*.pad;*.txt|ALL(*.*)|*.*");
        dialog.FilterIndex = 1;
        QueueFileName(path(QString::fromLatin1(row.answer)), row.type);
        row.save ? dialog.ShowSave() : dialog.ShowOpen();
        EXPECT_EQ(dialog.FileName, path(QString::fromLatin1(row.fileName)));
        EXPECT_EQ(dialog.FilterIndex, row.filterIndex);
    }
}

TEST_F(FileDialogs, ACancelRaisesOnlyWhenAskedTo)
{
    CommonDialog dialog;
    dialog.FileName = QStringLiteral("proposed");
    dialog.InitDir = path();
    QueueCancel();
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName, QStringLiteral("proposed"));

    dialog.CancelError = true;
    QueueCancel();
    EXPECT_RAISES(dialog.ShowSave(), CancelErrorNumber);
    // Offscreen with nothing queued, a dialog is cancelled rather than left waiting.
    EXPECT_RAISES(dialog.ShowOpen(), CancelErrorNumber);
    // The open dialog offers only existing files when it must.
    dialog.Flags = Flags::FileMustExist;
    QueueFileName(path(QStringLiteral("missing.txt")));
    EXPECT_RAISES(dialog.ShowOpen(), CancelErrorNumber);
    EXPECT_EQ(dialog.FileName, QStringLiteral("proposed"));
    EXPECT_EQ(dialog.InitDir, path());
}

TEST_F(FileDialogs, EachDialogIsRecordedWithWhatItWasShown)
{
    CommonDialog dialog;
    dialog.InitDir = QStringLiteral("/start");
    dialog.FileName = QStringLiteral("name");
    dialog.Flags = 0x280006;
    dialog.DefaultExt = QStringLiteral(".pad");
    dialog.Filter = QStringLiteral("PADﾌｧｲﾙ(*.pad)|*.pad|ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt");
    dialog.FilterIndex = 2;
    QueueCancel();
    dialog.ShowSave();
    ASSERT_EQ(ShownDialogs().size(), 1u);
    const Shown& shown = ShownDialogs()[0];
    EXPECT_TRUE(shown.save);
    EXPECT_EQ(shown.initDir, QStringLiteral("/start"));
    EXPECT_EQ(shown.fileName, QStringLiteral("name"));
    EXPECT_EQ(shown.flags, 0x280006);
    EXPECT_EQ(shown.defaultExt, QStringLiteral(".pad"));
    EXPECT_EQ(shown.filter, dialog.Filter);
    EXPECT_EQ(shown.filterIndex, 2);
}

// A folder is shown from its listing and its entries' names: no file in it is opened, so a FIFO
// nobody writes to, /proc or a file on a stalled network mount cannot hold the dialog up. Files
// without an extension are those whose type only their contents would tell.
TEST_F(FileDialogs, AFolderIsShownWithoutOpeningAnyFileInIt)
{
    write(QStringLiteral("chart.pdf"), "%PDF-1.4\n");
    write(QStringLiteral("chart.pad"), "PK\x03\x04");
    write(QStringLiteral("notes"), "#!/bin/sh\n");
    write(QStringLiteral("README"), "plain words\n");
    const QByteArray fifo = QFile::encodeName(path(QStringLiteral("fifo")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);

    // Every open of an entry of the folder is heard here; the folder's own listing comes marked
    // as a folder.
    const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(inotify_add_watch(opens, QFile::encodeName(path()).constData(), IN_OPEN), 0);
    // A reader of the FIFO would wait for a writer for good: the watchdog plays the writer at
    // once, so that the test always ends, and says that a reader was there.
    std::atomic<bool> readerCame{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (!wake.wait_for(lock, std::chrono::milliseconds(20), [&] { return stop; })) {
            // Opening the writing end without waiting succeeds only while somebody reads.
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                readerCame = true;
                ::close(writer);
            }
        }
    });

    CommonDialog d;
    d.InitDir = path();
    d.DefaultExt = QStringLiteral(".pdf");
    d.Filter = QStringLiteral("すべてのﾌｧｲﾙ(*)|*");
    d.Flags = Flags::OverwritePrompt;
    const std::unique_ptr<QFileDialog> dialog = FileDialog(d, true);
    // FIFOs are listed among the system's entries; shown here so that the FIFO has its row too.
    dialog->setFilter(dialog->filter() | QDir::System);
    dialog->show();
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const auto listed = [&] {
        QStringList names;
        const QModelIndex folder = model->index(path());
        for (int r = 0; r < model->rowCount(folder); ++r) {
            // A row's type is known once the dialog has looked at its entry.
            if (model->index(r, 2, folder).data().toString().isEmpty())
                return QStringList();
            names << model->index(r, 0, folder).data().toString();
        }
        names.sort();
        return names;
    };
    // Sorted as QStringList sorts: capitals first.
    const QStringList expected{QStringLiteral("README"), QStringLiteral("chart.pad"), QStringLiteral("chart.pdf"),
                               QStringLiteral("fifo"), QStringLiteral("notes")};
    const bool shown = QTest::qWaitFor([&] { return listed().size() == expected.size(); }, 10000);
    dialog->close();
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    watchdog.join();

    QStringList opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = ::read(opens, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (!(event->mask & IN_ISDIR))
                opened << QString::fromLocal8Bit(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    ::close(opens);
    ASSERT_TRUE(shown) << listed().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(listed(), expected);
    // The program's own documents, which the system does not know by name, by their extension.
    EXPECT_EQ(model->index(path(QStringLiteral("chart.pad")), 2).data().toString(), QStringLiteral("pad ファイル"));
    EXPECT_FALSE(readerCame) << "the FIFO was opened to be read";
    EXPECT_EQ(opened.join(QLatin1Char(' ')).toStdString(), "") << "files opened to show the folder";
}

// The detail view speaks the program's language, whatever the system's: a folder is "フォルダー",
// a file's type is the Japanese name the system's type database gives it, else "<extension> ファイル",
// or "ファイル" without one; sizes and dates are in the Japanese form. Its size, type and date
// columns show their texts whole, whatever the toolkit's own widths.
TEST_F(FileDialogs, TheDetailViewShowsTypesSizesAndDatesInJapaneseAndWhole)
{
    ASSERT_TRUE(platform::system::UseJapaneseToolkitTexts());
    struct Row {
        const char* why;
        QString name;
        qsizetype bytes; // -1: a folder
        QString type;
        QString size;
    };
    const Row rows[] = {
        {"a folder", QStringLiteral("資料"), -1, QStringLiteral("フォルダー"), QString()},
        {"the program's document, by its extension", QStringLiteral("chart.pad"), 6, QStringLiteral("pad ファイル"),
         QStringLiteral("6 バイト")},
        {"a file without an extension", QStringLiteral("notes"), 1023, QStringLiteral("ファイル"),
         QStringLiteral("1,023 バイト")},
        {"an unknown extension, kibibytes", QStringLiteral("drawing.vlm"), 150000, QStringLiteral("vlm ファイル"),
         QStringLiteral("146.48 KiB")},
        {"a type the system knows, by its Japanese name", QStringLiteral("chart.pdf"), 9,
         QStringLiteral("PDF ドキュメント"), QStringLiteral("9 バイト")},
    };
    const QDateTime modified(QDate(2024, 3, 5), QTime(9, 7));
    for (const Row& row : rows) {
        if (row.bytes < 0) {
            ASSERT_TRUE(QDir(path()).mkdir(row.name));
        } else {
            write(row.name, QByteArray(row.bytes, 'x'));
            QFile file(path(row.name));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }
    CommonDialog d;
    d.InitDir = path();
    d.Filter = QStringLiteral("すべてのﾌｧｲﾙ(*)|*");
    const std::unique_ptr<QFileDialog> dialog = FileDialog(d, false);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    auto* files = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    // What the view shows in a column of an entry.
    const auto shown = [&](const QString& name, int column) {
        const QModelIndex entry = files->index(path(name), column);
        return details->model()->index(entry.row(), column, details->rootIndex()).data().toString().toStdString();
    };
    const auto known = [&] {
        for (const Row& row : rows)
            if (shown(row.name, 2).empty())
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(known, 10000));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(shown(row.name, 0), row.name.toStdString());
        EXPECT_EQ(shown(row.name, 1), row.size.toStdString());
        EXPECT_EQ(shown(row.name, 2), row.type.toStdString());
        if (row.bytes >= 0) {
            EXPECT_EQ(shown(row.name, 3), "2024/03/05 9:07");
        }
    }
    // What a column's texts need, as the view measures them.
    const auto needs = [view = static_cast<QAbstractItemView*>(details)](int column) {
        return view->sizeHintForColumn(column);
    };
    // Each column as wide as its widest text needs, once the view has caught up with the rows.
    const auto whole = [&] {
        for (const int column : {1, 2, 3})
            if (details->header()->sectionSize(column) < needs(column))
                return false;
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(whole, 5000))
        << "size " << details->header()->sectionSize(1) << " < " << needs(1) << ", type "
        << details->header()->sectionSize(2) << " < " << needs(2) << ", date " << details->header()->sectionSize(3)
        << " < " << needs(3);
    dialog->close();
}

} // namespace
