#include "platform/commondialog/CommonDialog.h"

#include "platform/vbrt/Error.h"

#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeView>
#include <QXmlStreamReader>

#include <deque>
#include <memory>
#include <optional>

namespace platform::commondialog {

namespace {

// A queued answer: a path and the file type chosen with it (0: the one shown first), or nothing
// for a cancel.
struct Answer {
    QString path;
    std::int16_t filterIndex = 0;
};

std::deque<std::optional<Answer>>& Queue()
{
    static std::deque<std::optional<Answer>> queue;
    return queue;
}

// "desc|pattern|desc|pattern" as Qt name filters; a description that already ends with its
// pattern in parentheses is taken as it is, so the user does not see the pattern twice.
QStringList NameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        const QString tail = QLatin1Char('(') + pattern + QLatin1Char(')');
        out << (description.endsWith(tail) ? description : description + QLatin1Char(' ') + tail);
    }
    return out;
}

// The default extension may be given with its dot or without.
QString ExtensionWithoutDot(const QString& defaultExt)
{
    return defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt;
}

// The extension a name typed without one takes: on save, that of the file type chosen ("*.txt"
// gives "txt"), else, for a type of no single extension ("*.*") and on open, the default one.
QString ExtensionForName(bool save, const QString& filter, std::int16_t filterIndex, const QString& defaultExt)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    const qsizetype at = 2 * (qsizetype(filterIndex) - 1) + 1;
    if (save && filterIndex >= 1 && at < parts.size()) {
        static const QRegularExpression single(QStringLiteral("^\\*\\.([^*?.;\\s]+)$"));
        const QRegularExpressionMatch match = single.match(parts[at].trimmed());
        if (match.hasMatch())
            return match.captured(1);
    }
    return ExtensionWithoutDot(defaultExt);
}

QString WithDefaultExtension(const QString& path, const QString& ext)
{
    if (ext.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

// Icons and type names of the entries a dialog lists, from their names and what a directory
// listing tells: a file is never opened to show a folder. Reading contents to tell a type waits for
// good on a FIFO, on /proc/kmsg, or on a file of a stalled network mount, and the dialog waits with
// it on the window thread.
class NameTypes : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return icon(info.isRoot() ? Drive : Folder);
        const QMimeType type = TypeOf(info);
        QIcon themed = QIcon::fromTheme(type.iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(type.genericIconName());
        return themed.isNull() ? icon(File) : themed;
    }

    // The toolkit names folders, drives, links and other entries in English whatever its
    // translation, and a file's type in the desktop's language: here each is named in Japanese.
    QString type(const QFileInfo& info) const override
    {
        // Folders, links and special files are told by the listing; only files need their name.
        if (info.isRoot())
            return QStringLiteral("ドライブ");
        if (info.isDir())
            return QStringLiteral("フォルダー");
        if (!info.isFile())
            return info.isSymLink() ? QStringLiteral("ショートカット") : QStringLiteral("不明");
        // A name the database does not know (the program's own ".pad" among them), or knows only
        // in other languages, is typed by its extension rather than shown as unknown.
        const QMimeType type = TypeOf(info);
        const QString named = type.isDefault() ? QString() : JapaneseName(type.name());
        if (!named.isEmpty())
            return named;
        return info.suffix().isEmpty() ? QStringLiteral("ファイル") : info.suffix() + QStringLiteral(" ファイル");
    }

private:
    // The Japanese description of a type in the shared MIME database, "" where it has none. The
    // database keeps a file of each type's descriptions in all languages; asking the type itself
    // gives its description in the desktop's language only.
    QString JapaneseName(const QString& typeName) const
    {
        const auto known = japaneseNames_.constFind(typeName);
        if (known != japaneseNames_.cend())
            return *known;
        QString named;
        QFile descriptions(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                  QStringLiteral("mime/") + typeName + QStringLiteral(".xml")));
        if (descriptions.open(QIODevice::ReadOnly)) {
            QXmlStreamReader xml(&descriptions);
            if (xml.readNextStartElement() && xml.name() == QLatin1String("mime-type")) {
                while (named.isEmpty() && xml.readNextStartElement()) {
                    const bool japanese = xml.name() == QLatin1String("comment")
                                          && xml.attributes().value(QLatin1String("xml:lang")) == QLatin1String("ja");
                    if (japanese)
                        named = xml.readElementText().trimmed();
                    else
                        xml.skipCurrentElement();
                }
            }
        }
        japaneseNames_.insert(typeName, named);
        return named;
    }

    // The name alone: given a name rather than a file, the database does not look at the file.
    QMimeType TypeOf(const QFileInfo& info) const
    {
        return names_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase names_;
    mutable QHash<QString, QString> japaneseNames_;
};

// The detail view's sizes and dates in Japanese: the toolkit writes them in the form of the
// system's language ("6 bytes", "12 Dec 2026 13:31"), not in the one of the program's texts.
class JapaneseDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant shown = QIdentityProxyModel::data(index, role);
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        const int column = index.column();
        // Where the toolkit shows nothing (a folder's size, a time it does not know) nothing is shown.
        if (role != Qt::DisplayRole || !files || (column != 1 && column != 3) || shown.toString().isEmpty())
            return shown;
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        const QModelIndex entry = mapToSource(index);
        if (column == 1)
            return japanese.formattedDataSize(files->size(entry));
        return japanese.toString(files->lastModified(entry), QLocale::ShortFormat);
    }
};

} // namespace

std::unique_ptr<QFileDialog> FileDialog(CommonDialog& d, bool save)
{
    // Kept for the program's life: a dialog's model asks it until the dialog is gone, and its
    // icons must not outlive the application.
    static NameTypes* const nameTypes = new NameTypes;
    auto made = std::make_unique<QFileDialog>(d.Parent, d.DialogTitle, d.InitDir);
    QFileDialog& dialog = *made;
    // A desktop's own dialog tells types as it likes, by contents too: this one is told by names.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(nameTypes);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setProxyModel(new JapaneseDetails(&dialog));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : (d.Flags & Flags::FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (save && !(d.Flags & Flags::OverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = NameFilters(d.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[d.FilterIndex - 1]);
    }
    // The dialog adds the suffix before it asks about overwriting: it must follow the file type
    // chosen, so that the question names the file that will be written.
    auto suffixFollow = [&dialog, &d, filters, save](const QString& chosen) {
        const auto index = static_cast<std::int16_t>(filters.indexOf(chosen) + 1);
        dialog.setDefaultSuffix(ExtensionForName(save, d.Filter, index >= 1 ? index : d.FilterIndex, d.DefaultExt));
    };
    suffixFollow(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFollow);
    if (!d.FileName.isEmpty())
        dialog.selectFile(d.FileName);
    // The detail view's size, type and date columns are as wide as their texts: the toolkit sizes
    // them for short English texts, and cuts "6 バイト" or "pad ファイル" in the middle.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        for (const int column : {1, 2, 3})
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    return made;
}

namespace {

std::optional<QString> AskUser(CommonDialog& d, bool save)
{
    const std::unique_ptr<QFileDialog> made = FileDialog(d, save);
    QFileDialog& dialog = *made;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QStringList filters = NameFilters(d.Filter);
    const qsizetype used = filters.indexOf(dialog.selectedNameFilter());
    if (used >= 0)
        d.FilterIndex = static_cast<std::int16_t>(used + 1);
    return dialog.selectedFiles().first();
}

void Show(CommonDialog& d, bool save)
{
    ShownDialogs().push_back({save, d.InitDir, d.FileName, d.Flags, d.DefaultExt, d.Filter, d.FilterIndex});

    std::optional<QString> chosen;
    if (!Queue().empty()) {
        const std::optional<Answer> answer = Queue().front();
        Queue().pop_front();
        if (answer) {
            chosen = answer->path;
            if (answer->filterIndex >= 1)
                d.FilterIndex = answer->filterIndex;
        }
    } else if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        chosen = AskUser(d, save);
    }
    if (chosen && chosen->trimmed().isEmpty())
        chosen.reset();
    if (chosen) {
        // An existing file is opened as it is named: one without an extension is not looked for
        // under the default extension.
        if (save || !QFileInfo(*chosen).isFile())
            *chosen = WithDefaultExtension(*chosen, ExtensionForName(save, d.Filter, d.FilterIndex, d.DefaultExt));
        // The open dialog offers only existing files when asked to; a queued answer obeys the same rule.
        if (!save && (d.Flags & Flags::FileMustExist) && !QFileInfo(*chosen).isFile())
            chosen.reset();
    }
    if (!chosen) {
        if (d.CancelError)
            vbrt::RaiseNumber(CancelErrorNumber, QStringLiteral("CommonDialog"));
        return;
    }
    const QFileInfo info(*chosen);
    d.FileName = info.absoluteFilePath();
    d.InitDir = info.absolutePath();
}

} // namespace

void CommonDialog::ShowOpen() { Show(*this, false); }

void CommonDialog::ShowSave() { Show(*this, true); }

void QueueFileName(const QString& path, std::int16_t filterIndex) { Queue().push_back(Answer{path, filterIndex}); }

void QueueCancel() { Queue().push_back(std::nullopt); }

void ClearQueue()
{
    Queue().clear();
    ShownDialogs().clear();
}

std::vector<Shown>& ShownDialogs()
{
    static std::vector<Shown> shown;
    return shown;
}

} // namespace platform::commondialog
