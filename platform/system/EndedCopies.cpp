#include "platform/system/EndedCopies.h"

#include "platform/filesystem/FileReplace.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/system/System.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::system {

namespace {

// The process id of "<programName>.<digits>.<rest>", the digits as a process id is written (no
// leading zero), and the rest; 0 for any other name.
pid_t ProcessIdOf(const QString& entry, const QString& programName, QStringView* rest = nullptr)
{
    const QString prefix = programName + QLatin1Char('.');
    if (!entry.startsWith(prefix))
        return 0;
    const qsizetype dot = entry.indexOf(QLatin1Char('.'), prefix.size());
    if (dot <= prefix.size() || dot + 1 >= entry.size() || entry.at(prefix.size()) == QLatin1Char('0'))
        return 0;
    const QStringView digits = QStringView(entry).mid(prefix.size(), dot - prefix.size());
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const qlonglong id = digits.toLongLong(&ok);
    if (!ok || id <= 0 || id > 0x7fffffff)
        return 0;
    if (rest)
        *rest = QStringView(entry).mid(dot + 1);
    return static_cast<pid_t>(id);
}

// A process id no process runs under now. A process of another user answers EPERM: it runs.
bool Ended(pid_t id)
{
    return ::kill(id, 0) != 0 && errno == ESRCH;
}

bool EndedCopy(pid_t id)
{
    return id != ::getpid() && Ended(id);
}

// A time the host tells (a timespec, a statx time) in nanoseconds since 1970.
template <typename Time>
std::int64_t Nanoseconds(const Time& time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// How long a copy may take from making its run folder to locking it. A folder still unlocked
// under its starting name after that was left by a copy that ended as it made it.
constexpr std::int64_t kStartingNanoseconds = 60LL * 1000000000;

// The starting name of a run folder: its name with a "." before.
constexpr char kStartingMark = '.';

std::optional<uid_t>& WorkFileOwner()
{
    static std::optional<uid_t> owner;
    return owner;
}

bool Own(uid_t owner)
{
    return owner == WorkFileOwner().value_or(::getuid());
}

bool Own(const struct stat& st)
{
    return Own(st.st_uid);
}

// A real folder (no link) of this user's at name in the folder open at parent (AT_FDCWD: name is
// a path; an empty name: the folder open at parent itself), as MadeFolder knows it; with its mode.
std::optional<std::pair<MadeFolder, mode_t>> FolderAt(int parent, const QByteArray& name)
{
    struct statx st {};
    constexpr unsigned wanted = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_BTIME;
    const int flags = AT_SYMLINK_NOFOLLOW | (name.isEmpty() ? AT_EMPTY_PATH : 0);
    if (::statx(parent, name.constData(), flags, wanted, &st) != 0 || !S_ISDIR(st.stx_mode) || !Own(st.stx_uid))
        return std::nullopt;
    MadeFolder folder;
    folder.device = ::makedev(st.stx_dev_major, st.stx_dev_minor);
    folder.inode = st.stx_ino;
    if (st.stx_mask & STATX_BTIME)
        folder.born = Nanoseconds(st.stx_btime);
    return std::pair{folder, mode_t(st.stx_mode)};
}

// Whether two looks at a folder saw the same one. An inode number freed by a removal is soon given
// to the next folder made; where the file system tells when a folder was made, that tells them apart.
bool SameFolder(const MadeFolder& a, const MadeFolder& b)
{
    return a.device == b.device && a.inode == b.inode && (a.born < 0 || b.born < 0 || a.born == b.born);
}

// The folder open at fd, when it is a real folder of this user's.
std::optional<MadeFolder> FolderOpenAt(int fd)
{
    const std::optional<std::pair<MadeFolder, mode_t>> folder = fd < 0 ? std::nullopt : FolderAt(fd, {});
    return folder ? std::optional(folder->first) : std::nullopt;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Kept open past this object.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A running copy holds a BSD lock on its run folder itself for as long as it works there. Such a
// lock is seen from every PID namespace, where a process id is not (a copy in a container that
// shares the temporary folder looks ended to kill()), and the system's temporary-file cleaner
// leaves a folder locked so alone.
bool LockFolder(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// An entry of a folder as itself: a link is the link, never what it leads to. The name's bytes
// are kept for the calls, a name that is no valid text in the system's encoding included.
struct Entry {
    QByteArray bytes;
    QString name;
    struct stat st {};
};

// The names in an open folder with their inode numbers, "." and ".." left out; none when the
// folder cannot be read. Read whole before anything is done with them, so that the folder is not
// changed while it is read.
std::optional<std::vector<std::pair<ino_t, QByteArray>>> NamesIn(int folder)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::pair<ino_t, QByteArray>> names;
    while (const dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            names.emplace_back(item->d_ino, QByteArray(item->d_name));
    }
    ::closedir(dir);
    return names;
}

// The entries of an open folder that are wanted, by name; one gone before it could be looked at
// is left out.
template <typename Wanted>
std::vector<Entry> EntriesOf(int folder, Wanted wanted)
{
    std::vector<Entry> entries;
    for (auto& [inode, bytes] : NamesIn(folder).value_or(std::vector<std::pair<ino_t, QByteArray>>{})) {
        Entry entry;
        entry.bytes = std::move(bytes);
        entry.name = QFile::decodeName(entry.bytes);
        if (wanted(entry.name) && ::fstatat(folder, entry.bytes.constData(), &entry.st, AT_SYMLINK_NOFOLLOW) == 0)
            entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<Entry> EntriesOf(int folder)
{
    return EntriesOf(folder, [](const QString&) { return true; });
}

// The folder an entry is, opened without following a link and only while it is still the folder
// that was looked at.
int OpenFolderAsSeen(int parent, const Entry& entry)
{
    const int fd = ::openat(parent, entry.bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_dev != entry.st.st_dev || st.st_ino != entry.st.st_ino)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A folder found to hold nothing but what the program makes, with what it holds.
struct Tree {
    QByteArray name;  // of a folder inside another
    std::vector<QByteArray> files;
    std::vector<Tree> folders;
    std::vector<QByteArray> hiddenFileRecords;  // also among the files
};

// Removes what was found in the folder open at folder, and then the folder, named so in parent,
// which goes only when nothing else came into it meanwhile.
bool RemoveTree(int parent, const QByteArray& name, int folder, const Tree& tree)
{
    for (const Tree& inside : tree.folders) {
        const Descriptor fd(::openat(folder, inside.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.get() >= 0)
            RemoveTree(folder, inside.name, fd.get(), inside);
    }
    for (const QByteArray& file : tree.files)
        ::unlinkat(folder, file.constData(), 0);
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

// A record of a hidden file (HiddenFileRecord) is named "<program>.<process id>." and this rest:
// a number and an end that no work file has.
constexpr char kHiddenFileRecordEnd[] = ".beside";

bool IsHiddenFileRecordRest(QStringView rest)
{
    const QLatin1String end(kHiddenFileRecordEnd);
    if (!rest.endsWith(end) || rest.size() == end.size())
        return false;
    const QStringView number = rest.first(rest.size() - end.size());
    return std::all_of(number.begin(), number.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Which file a record names: device, inode and, where the file system tells, when it was made (an
// inode number freed by a removal is soon given to the next file made).
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long born = -1;
};

std::optional<FileIdentity> IdentityAt(int parent, const char* name, int flags, struct statx& st)
{
    constexpr unsigned wanted = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BTIME;
    if (::statx(parent, name, flags, wanted, &st) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = ::makedev(st.stx_dev_major, st.stx_dev_minor);
    identity.inode = st.stx_ino;
    if (st.stx_mask & STATX_BTIME)
        identity.born = Nanoseconds(st.stx_btime);
    return identity;
}

// A record's text: the identity on the first line, then the file's absolute path as its bytes.
QByteArray RecordText(const FileIdentity& identity, const QByteArray& path)
{
    return QByteArray::number(identity.device) + ' ' + QByteArray::number(identity.inode) + ' ' +
           QByteArray::number(identity.born) + '\n' + path;
}

// Removes the hidden file that the record name in the run folder open at folder names, only while
// its name still leads to the very file the copy made (whoever owns it now: a save by a process
// that may change owners gives it the document's owner), a regular file with no other name, under
// a hidden name of a write (HiddenNameTarget). Anything else at that name stays: what a later
// write put there, a file the user made, a link.
void RemoveRecordedHiddenFile(int folder, const QByteArray& record)
{
    const Descriptor fd(::openat(folder, record.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return;
    char buffer[8192];
    const ssize_t size = ::read(fd.get(), buffer, sizeof buffer);
    if (size <= 0 || size == ssize_t(sizeof buffer))
        return;
    const QByteArray text(buffer, size);
    const qsizetype lineEnd = text.indexOf('\n');
    const QList<QByteArray> numbers = text.left(lineEnd).split(' ');
    const QByteArray path = text.mid(lineEnd + 1);
    const qsizetype slash = path.lastIndexOf('/');
    if (lineEnd < 0 || numbers.size() != 3 || !path.startsWith('/') || slash + 1 >= path.size())
        return;
    FileIdentity recorded;
    bool ok[3] = {false, false, false};
    recorded.device = numbers[0].toULongLong(&ok[0]);
    recorded.inode = numbers[1].toULongLong(&ok[1]);
    recorded.born = numbers[2].toLongLong(&ok[2]);
    const QByteArray name = path.mid(slash + 1);
    if (!ok[0] || !ok[1] || !ok[2] || filesystem::HiddenNameTarget(QFile::decodeName(name)).isEmpty())
        return;
    const QByteArray folderPath = path.left(std::max<qsizetype>(slash, 1));
    const Descriptor parent(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct statx st {};
    const std::optional<FileIdentity> now =
        parent.get() < 0 ? std::nullopt : IdentityAt(parent.get(), name.constData(), AT_SYMLINK_NOFOLLOW, st);
    if (!now || !S_ISREG(st.stx_mode) || st.stx_nlink != 1 || now->device != recorded.device ||
        now->inode != recorded.inode || (now->born >= 0 && recorded.born >= 0 && now->born != recorded.born))
        return;
    ::unlinkat(parent.get(), name.constData(), 0);
}

// The shapes, each expression made to match a whole name.
class Shapes {
public:
    explicit Shapes(const WorkFileShapes& shapes)
        : program_(shapes.program), file_(Whole(shapes.file)), folder_(Whole(shapes.folder)),
          folderFile_(Whole(shapes.folderFile))
    {
    }

    // The process id of a work file's name, or of the hidden name its writer gives it; else 0.
    pid_t WorkFile(const QString& name) const
    {
        const QString target = filesystem::HiddenNameTarget(name);
        QStringView rest;
        const pid_t id = ProcessIdOf(target.isEmpty() ? name : target, program_, &rest);
        return id != 0 && Matches(file_, rest) ? id : 0;
    }
    pid_t WorkFolder(const QString& name) const
    {
        QStringView rest;
        const pid_t id = ProcessIdOf(name, program_, &rest);
        return id != 0 && Matches(folder_, rest) ? id : 0;
    }
    bool WorkFolderFile(const QString& name) const
    {
        const QString target = filesystem::HiddenNameTarget(name);
        return Matches(folderFile_, target.isEmpty() ? name : target);
    }
    pid_t RunFolder(const QString& name) const
    {
        const pid_t id = ProcessIdOf(name, program_);
        const QString prefix = program_ + QLatin1Char('.') + QString::number(id) + QLatin1Char('.');
        return id != 0 && filesystem::IsPrivateFolderName(name, prefix) ? id : 0;
    }
    pid_t StartingRunFolder(const QString& name) const
    {
        return name.startsWith(QLatin1Char(kStartingMark)) ? RunFolder(name.mid(1)) : 0;
    }
    // The process id of a record of a hidden file (HiddenFileRecord); else 0.
    pid_t HiddenFileRecordOf(const QString& name) const
    {
        QStringView rest;
        const pid_t id = ProcessIdOf(name, program_, &rest);
        return id != 0 && IsHiddenFileRecordRest(rest) ? id : 0;
    }

private:
    static QRegularExpression Whole(const QRegularExpression& e)
    {
        return QRegularExpression(QRegularExpression::anchoredPattern(e.pattern()), e.patternOptions());
    }
    static bool Matches(const QRegularExpression& e, QStringView text)
    {
        return e.match(text).hasMatch();
    }

    QString program_;
    QRegularExpression file_, folder_, folderFile_;
};

// A work folder's files, when it holds nothing else.
bool WorkFolderTree(int parent, const Entry& folder, const Shapes& shapes, Tree& tree)
{
    const Descriptor fd(OpenFolderAsSeen(parent, folder));
    if (fd.get() < 0)
        return false;
    for (const Entry& entry : EntriesOf(fd.get())) {
        if (!S_ISREG(entry.st.st_mode) || !Own(entry.st) || !shapes.WorkFolderFile(entry.name))
            return false;
        tree.files.push_back(entry.bytes);
    }
    return true;
}

// What the run folder of copy id, open at fd, holds, when it holds nothing but that copy's work
// files and work folders.
bool RunFolderTree(int fd, pid_t id, const Shapes& shapes, Tree& tree)
{
    for (const Entry& entry : EntriesOf(fd)) {
        if (!Own(entry.st))
            return false;
        if (S_ISREG(entry.st.st_mode) && shapes.WorkFile(entry.name) == id) {
            tree.files.push_back(entry.bytes);
            continue;
        }
        if (S_ISREG(entry.st.st_mode) && shapes.HiddenFileRecordOf(entry.name) == id) {
            tree.files.push_back(entry.bytes);
            tree.hiddenFileRecords.push_back(entry.bytes);
            continue;
        }
        Tree inside;
        if (!S_ISDIR(entry.st.st_mode) || shapes.WorkFolder(entry.name) != id ||
            !WorkFolderTree(fd, entry, shapes, inside))
            return false;
        inside.name = entry.bytes;
        tree.folders.push_back(std::move(inside));
    }
    return true;
}

enum class Sweep { TemporaryFolder, ExchangeFolder };

int RemoveLeftOvers(const QString& folder, const WorkFileShapes& given, Sweep sweep)
{
    if (folder.isEmpty() || given.program.isEmpty())
        return 0;
    const Shapes shapes(given);
    const Descriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return 0;
    // A shared temporary folder may hold many entries: only those of the program's names are looked at.
    const QString named = given.program + QLatin1Char('.');
    const QString hidden = QLatin1Char('.') + named;
    const auto wanted = [&](const QString& name) { return name.startsWith(named) || name.startsWith(hidden); };
    int removed = 0;
    for (const Entry& entry : EntriesOf(fd.get(), wanted)) {
        if (!Own(entry.st))
            continue;
        if (sweep == Sweep::ExchangeFolder) {
            const pid_t id = S_ISREG(entry.st.st_mode) ? shapes.WorkFile(entry.name) : 0;
            if (id != 0 && EndedCopy(id) && ::unlinkat(fd.get(), entry.bytes.constData(), 0) == 0)
                ++removed;
            continue;
        }
        // The program makes nothing at the top of the temporary folder but its run folders: a
        // file or folder there that earlier versions made under a work file's name is left, for
        // it may as well be the user's.
        if (!S_ISDIR(entry.st.st_mode) || (entry.st.st_mode & 07777) != 0700)
            continue;
        const pid_t starting = shapes.StartingRunFolder(entry.name);
        const pid_t id = starting ? starting : shapes.RunFolder(entry.name);
        if (id == 0 || id == ::getpid())
            continue;
        // A folder under its starting name is locked within moments of its making, and renamed.
        if (starting && Now().toMSecsSinceEpoch() * 1000000 - Nanoseconds(entry.st.st_ctim) < kStartingNanoseconds)
            continue;
        // A running copy holds its folder's lock, whatever its process id tells here. The lock
        // taken is held while the folder goes, so that no copy starts working there meanwhile.
        const Descriptor run(OpenFolderAsSeen(fd.get(), entry));
        Tree tree;
        if (run.get() < 0 || !LockFolder(run.get()) || !RunFolderTree(run.get(), id, shapes, tree) ||
            (starting && !(tree.files.empty() && tree.folders.empty())))
            continue;
        for (const QByteArray& record : tree.hiddenFileRecords)
            RemoveRecordedHiddenFile(run.get(), record);
        if (RemoveTree(fd.get(), entry.bytes, run.get(), tree))
            ++removed;
    }
    return removed;
}

// The six characters mkdtemp puts at the end of a run folder's name.
constexpr std::size_t kUniqueLength = 6;
// Deeper than any folder of the program's own: what lies further down is left.
constexpr int kDepthLimit = 64;
// An entry made while its folder is being emptied keeps it from going; it is emptied again.
constexpr int kEmptyingPasses = 3;

// A folder's name with fresh characters in place of the six mkdtemp gave it; empty for a name
// that does not end in them.
std::string AsideName(const std::string& name)
{
    if (name.size() <= kUniqueLength || name[name.size() - kUniqueLength - 1] != '.')
        return {};
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string aside = name.substr(0, name.size() - kUniqueLength);
    for (std::size_t i = 0; i < kUniqueLength; ++i)
        aside += kCharacters[random() % (sizeof kCharacters - 1)];
    return aside;
}

bool RemoveEntryAt(int parent, const char* name, int depth);

// Removes every entry of the folder open at folder, in the order of their inodes: a disk file
// system removes the thousands of files of a long print faster so than in the order the folder
// lists them.
bool EmptyFolderAt(int folder, int depth)
{
    std::optional<std::vector<std::pair<ino_t, QByteArray>>> names = NamesIn(folder);
    if (!names)
        return false;
    std::sort(names->begin(), names->end());
    bool emptied = true;
    for (const auto& [inode, name] : *names)
        emptied = RemoveEntryAt(folder, name.constData(), depth + 1) && emptied;
    return emptied;
}

// Empties the folder open at folder, named so in parent, and removes it.
bool RemoveOpenFolder(int parent, const char* name, int folder, int depth)
{
    // A folder its owner may not change is opened up first, as a deletion by hand would.
    struct stat st {};
    if (::fstat(folder, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(folder, (st.st_mode & 07777) | S_IRWXU);
    bool removed = false;
    for (int pass = 0; pass < kEmptyingPasses && !removed; ++pass) {
        if (!EmptyFolderAt(folder, depth))
            break;
        removed = ::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
        if (!removed && errno != ENOTEMPTY && errno != EEXIST)
            break;
    }
    return removed;
}

// Removes the entry name of the folder open at parent, a folder with everything in it.
bool RemoveEntryAt(int parent, const char* name, int depth)
{
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT)
        return true;
    if ((errno != EISDIR && errno != EPERM) || depth > kDepthLimit)
        return false;
    // Opened without following a link: one put at the name is removed as itself.
    const Descriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
        return errno == ENOENT;
    }
    return RemoveOpenFolder(parent, name, folder.get(), depth);
}

std::function<void(const QString&)>& BeforeMovedAside()
{
    static std::function<void(const QString&)> seam;
    return seam;
}

std::function<void(const QString&)>& BeforeLocked()
{
    static std::function<void(const QString&)> seam;
    return seam;
}

// Renames the entry from of the folder open at parent to, never over what stands at to. A file
// system that cannot rename so renames only while nothing stands there: what could come to that
// name in between is only a run folder that a copy under the same process id in another PID
// namespace made with the same six characters.
bool RenameNoReplace(int parent, const char* from, const char* to)
{
    if (::renameat2(parent, from, parent, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    struct stat st {};
    if (::fstatat(parent, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && ::renameat(parent, from, parent, to) == 0;
}

// RemoveMadeFolder, beside the removal of entries it ends with.
bool RemoveFolder(const MadeFolder& made)
{
    const QString& folder = made.path;
    const QFileInfo info(folder);
    const QByteArray parentPath = QFile::encodeName(info.path());
    const std::string name = QFile::encodeName(info.fileName()).toStdString();
    if (folder.isEmpty() || name.empty() || name == "." || name == "..")
        return false;
    const Descriptor opened(::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int parent = opened.get();
    if (parent < 0)
        return errno == ENOENT;
    // Whatever else stands at the name now is not this copy's; a folder given to another user is
    // not its to remove either.
    if (const auto now = FolderAt(parent, QByteArray::fromStdString(name)); !now || !SameFolder(now->first, made))
        return true;
    if (BeforeMovedAside())
        BeforeMovedAside()(folder);
    std::string removing = name;
    bool moved = false;
    // Out of its name first: a name already taken by another folder aside is tried again.
    for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
        const std::string aside = AsideName(name);
        if (aside.empty())
            break;
        if (::renameat2(parent, name.c_str(), parent, aside.c_str(), RENAME_NOREPLACE) == 0) {
            removing = aside;
            moved = true;
            break;
        }
        if (errno == ENOENT)
            return true;
        // A file system that cannot rename without replacing: the folder goes where it stands.
        if (errno != EEXIST)
            break;
    }
    // Someone may have put something else at the name since it was looked at: only what is still
    // that very folder is emptied, and through the descriptor that was found to be it, never by a
    // path again. Anything else goes back to its name, or stays aside when that is taken by now.
    const Descriptor checked(::openat(parent, removing.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (checked.get() < 0 && errno == ENOENT)
        return true;
    if (const std::optional<MadeFolder> now = FolderOpenAt(checked.get()); !now || !SameFolder(*now, made)) {
        if (moved)
            ::renameat2(parent, removing.c_str(), parent, name.c_str(), RENAME_NOREPLACE);
        return true;
    }
    return RemoveOpenFolder(parent, removing.c_str(), checked.get(), 0);
}

// A folder this copy made, and the descriptor that holds its lock while the copy works there
// (-1: none).
struct RecordedFolder {
    MadeFolder folder;
    int lock = -1;
    QString namePrefix;  // of the work files in it, "<program>.<process id>."
};

// What this copy made for its work, by path.
struct ThisCopysWork {
    std::mutex mutex;
    std::vector<RecordedFolder> folders;
    std::set<std::string> files;
    std::uint64_t hiddenFileRecords = 0;  // made so far, to name the next
};

ThisCopysWork& Work()
{
    static ThisCopysWork work;
    return work;
}

} // namespace

int RemoveWorkFilesOfEndedCopies(const QString& folder, const WorkFileShapes& shapes)
{
    return RemoveLeftOvers(folder, shapes, Sweep::TemporaryFolder);
}

int RemoveExchangeFilesOfEndedCopies(const QString& folder, const WorkFileShapes& shapes)
{
    return RemoveLeftOvers(folder, shapes, Sweep::ExchangeFolder);
}

void SetWorkFileOwner(std::optional<uid_t> owner)
{
    WorkFileOwner() = owner;
}

std::optional<MadeFolder> MadeFolderAt(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    std::optional<std::pair<MadeFolder, mode_t>> now = FolderAt(AT_FDCWD, QFile::encodeName(path));
    if (!now)
        return std::nullopt;
    now->first.path = path;
    return now->first;
}

bool IsPrivateFolderAsMade(const MadeFolder& folder)
{
    const auto now = folder.path.isEmpty() ? std::nullopt : FolderAt(AT_FDCWD, QFile::encodeName(folder.path));
    return now && (now->second & 077) == 0 && SameFolder(now->first, folder);
}

bool RemoveMadeFolder(const MadeFolder& folder)
{
    return RemoveFolder(folder);
}

std::optional<MadeFolder> WorkFolderMade(const QString& parent, const QString& namePrefix)
{
    const QString starting = filesystem::CreatePrivateFolder(parent, QLatin1Char(kStartingMark) + namePrefix);
    const QFileInfo info(starting);
    const Descriptor folder(::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArray startingName = QFile::encodeName(info.fileName());
    Descriptor fd(::openat(folder.get(), startingName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::optional<MadeFolder> made = FolderOpenAt(fd.get());
    if (folder.get() < 0 || !made)
        return std::nullopt;
    made->path = starting;
    if (BeforeLocked())
        BeforeLocked()(starting);
    if (!LockFolder(fd.get())) {
        // The start of another copy took the folder for left and removes it.
        if (errno == EWOULDBLOCK)
            return std::nullopt;
        // A file system without such locks: the folder is kept as a process id alone keeps it.
        ::close(fd.release());
    }
    // Locked after such a start removed it, it is no longer at its name.
    if (const auto now = FolderAt(folder.get(), startingName); !now || !SameFolder(now->first, *made))
        return std::nullopt;
    // Its name without the starting mark, or, taken meanwhile, the same with six new characters.
    std::string name = startingName.mid(1).toStdString();
    bool placed = false;
    for (int attempt = 0; attempt < 100 && !placed && !name.empty(); ++attempt) {
        placed = RenameNoReplace(folder.get(), startingName.constData(), name.c_str());
        if (!placed && errno != EEXIST)
            break;
        if (!placed)
            name = AsideName(name);
    }
    if (!placed) {
        RemoveMadeFolder(*made);
        return std::nullopt;
    }
    made->path = info.path() + QLatin1Char('/') + QFile::decodeName(QByteArray::fromStdString(name));
    ThisCopysWork& work = Work();
    const std::lock_guard lock(work.mutex);
    work.folders.push_back({*made, fd.release(), namePrefix});
    return made;
}

void SetBeforeFolderLocked(std::function<void(const QString& path)> seam)
{
    BeforeLocked() = std::move(seam);
}

void WorkFolderLeft(const MadeFolder& folder)
{
    ThisCopysWork& work = Work();
    const std::lock_guard lock(work.mutex);
    for (RecordedFolder& recorded : work.folders) {
        if (recorded.lock >= 0 && recorded.folder.path == folder.path && SameFolder(recorded.folder, folder))
            ::close(std::exchange(recorded.lock, -1));
    }
}

void SetBeforeFolderMovedAside(std::function<void(const QString& path)> seam)
{
    BeforeMovedAside() = std::move(seam);
}

void SharedFileNamed(const QString& path)
{
    ThisCopysWork& work = Work();
    const std::lock_guard lock(work.mutex);
    work.files.insert(QFile::encodeName(path).toStdString());
}

void SharedFileGone(const QString& path)
{
    ThisCopysWork& work = Work();
    const std::lock_guard lock(work.mutex);
    work.files.erase(QFile::encodeName(path).toStdString());
}

HiddenFileRecord::HiddenFileRecord(const QString& path, int fd)
{
    struct statx st {};
    const std::optional<FileIdentity> identity = IdentityAt(fd, "", AT_EMPTY_PATH, st);
    if (!identity)
        return;
    ThisCopysWork& work = Work();
    const std::lock_guard lock(work.mutex);
    // The folder this copy works in: the last one made whose lock it still holds.
    const auto run = std::find_if(work.folders.rbegin(), work.folders.rend(),
                                  [](const RecordedFolder& folder) { return folder.lock >= 0; });
    if (run == work.folders.rend())
        return;
    // Opened anew, so that the lock goes with the folder's own descriptor, never with this one.
    Descriptor folder(::openat(run->lock, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArray name = QFile::encodeName(run->namePrefix) + QByteArray::number(++work.hiddenFileRecords) +
                            kHiddenFileRecordEnd;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const Descriptor out(::openat(folder.get(), name.constData(), flags, 0600));
    if (out.get() < 0)
        return;
    const QByteArray text = RecordText(*identity, QFile::encodeName(QFileInfo(path).absoluteFilePath()));
    if (::write(out.get(), text.constData(), text.size()) != text.size()) {
        ::unlinkat(folder.get(), name.constData(), 0);
        return;
    }
    folder_ = folder.release();
    name_ = name;
}

HiddenFileRecord::~HiddenFileRecord()
{
    if (folder_ < 0)
        return;
    ::unlinkat(folder_, name_.constData(), 0);
    ::close(folder_);
}

void RemoveWorkOfThisCopy()
{
    ThisCopysWork& work = Work();
    // A thread that goes on working meanwhile may make a run folder again or name another file:
    // what came since is taken up too, a few times over. What comes after the last time is left
    // to the start of a later copy.
    for (int pass = 0; pass < kEmptyingPasses; ++pass) {
        std::vector<RecordedFolder> folders;
        std::set<std::string> files;
        {
            const std::lock_guard lock(work.mutex);
            folders.swap(work.folders);
            files.swap(work.files);
        }
        if (folders.empty() && files.empty())
            return;
        // Each folder goes under its lock, which is given up only once it has gone.
        for (const RecordedFolder& recorded : folders) {
            RemoveMadeFolder(recorded.folder);
            if (recorded.lock >= 0)
                ::close(recorded.lock);
        }
        // A link at a file's name goes as itself; a folder is never removed for a file's name.
        for (const std::string& file : files)
            ::unlink(file.c_str());
    }
}

} // namespace platform::system
