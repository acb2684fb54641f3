/*
 * Provides file and folder operations over POSIX calls and Qt: Shift_JIS text streams, copies,
 * moves, deletions, path-name questions and private folders. Streams come from StreamOpener, which
 * opens a descriptor, rejects folders and hands the descriptor to a TextStream that owns it until
 * Close or destruction. Copies pass through CopyFileChecked, which checks both ends before
 * CopyContents writes through an AtomicWriter, and CopyTree recurses over folders. Moves try a
 * rename that never replaces and fall back to copy then delete across file systems. Two
 * process-wide hooks let a test make a read open or a private-folder creation fail with a chosen
 * errno.
 */
#include "platform/filesystem/FileSystem.h"

#include "platform/codepage/CodePage.h"
#include "platform/filesystem/FileReplace.h"
#include "platform/filesystem/HostCalls.h"
#include "platform/filesystem/HostError.h"
#include "platform/vbrt/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::filesystem {

using namespace host;

namespace {

namespace E = vbrt::ErrorNumber;

// Function-local static, built on first use, holding the hook set by SetReadOpenFault; every
// OpenToRead consults it.
PathFault& ReadOpenFault()
{
    static PathFault fault;
    return fault;
}

// Opens a file to read it, as the host would or as the testing seam says; -1 and errno on refusal.
int OpenToRead(const QString& path, int flags)
{
    if (const int err = FaultFor(ReadOpenFault(), path)) {
        errno = err;
        return -1;
    }
    // O_CLOEXEC keeps the descriptor from passing into programs started by exec.
    return ::open(N(path).constData(), flags | O_CLOEXEC);
}

// Chops trailing slashes but never the last character: "a//" becomes "a", "/" stays "/", "" stays
// "".
QString WithoutTrailingSlashes(const QString& path)
{
    QString t = path;
    while (t.size() > 1 && t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t;
}

// "dir/" names the folder to put the source into, under the source's own name.
QString IntoFolder(const QString& source, const QString& destination)
{
    // IntoFolder("x/a.txt", "d/") gives "d/a.txt"; "d" without a slash is the target name itself,
    // even when d is a folder.
    return destination.endsWith(QLatin1Char('/')) ? destination + GetFileName(source) : destination;
}

// What a copy's file gets of its source beside the bytes and the modification time.
enum class Copied {
    // A copy: a new file is made as any program makes one there, with no more than the source's
    // rights (the folder's default ACL, else the umask, limits them); a file copied onto takes
    // the source's group, mode and access ACL.
    AsCopy,
    // A move to another file system: the source's group, mode and access ACL go with it.
    AsMove,
};

// Copies a regular file's bytes and modification time; the destination is replaced whole or not
// at all.
void CopyContents(const QString& source, const struct stat& sourceStat, const QString& destination,
                  bool replaces, Copied copied, const QString& procedure)
{
    // The source is opened before the destination writer exists, so a refused read stops before
    // anything is written.
    const int in = OpenToRead(source, O_RDONLY);
    if (in < 0)
        RaiseHostError(errno, procedure, source, Missing::File, vbrt::Refused::Reading);
    // Closes the input descriptor on every way out of the function, raised errors included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    // The source's permission bits without setuid, setgid or sticky (mask 0777) are the most a new
    // file gets.
    AtomicWriter out(destination, procedure, WriteTarget::Document, {}, sourceStat.st_mode & 0777);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A read interrupted by a signal before any data arrived is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseHostError(errno, procedure, source, Missing::File, vbrt::Refused::Reading);
        // Zero bytes read means the source's end.
        if (n == 0)
            break;
        out.Write(buffer, n);
    }
    // Per Copied: replacing an existing file or moving takes the source's group, mode and ACL; a
    // fresh copy keeps what the writer gave it.
    if (replaces || copied == Copied::AsMove)
        out.SetPermissionsOf(source);
    // Nanoseconds are kept, so the copy's time matches the source's exactly.
    out.SetModificationTime(sourceStat.st_mtim.tv_sec, sourceStat.st_mtim.tv_nsec);
    // Commit comes after every step that can fail, so any earlier error leaves the destination as
    // it was.
    out.Commit();
}

// Checks the source, then the destination, then copies; these checks are shared by CopyFile,
// CopyTree and the cross-device MoveFile.
void CopyFileChecked(const QString& source, const QString& destination, bool overwrite, Copied copied,
                     const QString& procedure)
{
    struct stat ss;
    if (!Stat(source, ss))
        RaiseHostError(errno, procedure, source, Missing::File);
    // A folder given as the source is reported as a missing file, not as a refusal.
    if (S_ISDIR(ss.st_mode))
        RaiseNumber(E::FileNotFound, procedure, source);
    struct stat ds;
    const bool replaces = Stat(destination, ds);
    if (replaces) {
        // The same device and inode means the same file, reached by the same name, a link or a
        // hard link; copying it onto itself is refused. These refusals come before the overwrite
        // test, so a read-only destination gives PermissionDenied even when overwrite is false.
        if (S_ISDIR(ds.st_mode) || (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) || IsReadOnly(ds))
            RaiseNumber(E::PermissionDenied, procedure, destination);
        if (!overwrite)
            RaiseNumber(E::FileAlreadyExists, procedure, destination);
    }
    CopyContents(source, ss, destination, replaces, copied, procedure);
}

// Hidden and system entries are included, "." and ".." left out, and names sorted, so copies and
// deletions walk a tree in a fixed order.
QFileInfoList Entries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

void CopyTree(const QString& source, const QString& destination, bool overwrite, Copied copied,
              const QString& procedure)
{
    struct stat ss;
    if (!Stat(source, ss))
        RaiseHostError(errno, procedure, source, Missing::Path);
    struct stat ds;
    // An existing folder at the destination is merged into; anything else there stops the copy.
    if (Stat(destination, ds)) {
        if (!S_ISDIR(ds.st_mode))
            RaiseNumber(E::FileAlreadyExists, procedure, destination);
    } else if (::mkdir(N(destination).constData(), (ss.st_mode & 07777) | 0700) != 0) {
        RaiseHostError(errno, procedure, destination, Missing::Path);
    }
    for (const QFileInfo& entry : Entries(source)) {
        const QString from = entry.filePath();
        const QString to = destination + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink()) {
            // A link is copied as a link: following it could copy a tree into itself.
            struct stat ls;
            // lstat looks at whatever sits at the name itself, so an existing link there is
            // replaced, not followed.
            if (LStat(to, ls)) {
                if (!overwrite)
                    RaiseNumber(E::FileAlreadyExists, procedure, to);
                // A real folder is never swapped for a link, even with overwrite.
                if (S_ISDIR(ls.st_mode))
                    RaiseNumber(E::FileAlreadyExists, procedure, to);
                if (::unlink(N(to).constData()) != 0)
                    RaiseHostError(errno, procedure, to, Missing::Path);
            }
            // readlink writes at most 4095 bytes and adds no terminator, which is put in by hand
            // after the read.
            char target[4096];
            const ssize_t n = ::readlink(N(from).constData(), target, sizeof target - 1);
            if (n < 0)
                RaiseHostError(errno, procedure, from, Missing::File);
            target[n] = '\0';
            if (::symlink(target, N(to).constData()) != 0)
                RaiseHostError(errno, procedure, to, Missing::Path);
        } else if (entry.isDir()) {
            CopyTree(from, to, overwrite, copied, procedure);
        } else {
            // Every other entry gets CopyFile's checks; a refusal partway leaves the entries
            // already copied in place.
            CopyFileChecked(from, to, overwrite, copied, procedure);
        }
    }
}

// Finds a read-only entry in a tree (links are not followed).
bool HasReadOnly(const QString& folder)
{
    struct stat st;
    // The folder itself counts when it is read-only and not a link.
    if (LStat(folder, st) && IsReadOnly(st) && !S_ISLNK(st.st_mode))
        return true;
    for (const QFileInfo& entry : Entries(folder)) {
        // An entry gone since the listing is skipped.
        if (!LStat(entry.filePath(), st))
            continue;
        if (S_ISLNK(st.st_mode))
            continue;
        if (IsReadOnly(st))
            return true;
        // Only real folders are descended into, since lstat reports a link to a folder as a link.
        if (S_ISDIR(st.st_mode) && HasReadOnly(entry.filePath()))
            return true;
    }
    return false;
}

void RemoveTree(const QString& folder, const QString& procedure)
{
    struct stat st;
    // A folder without the owner's write bit gets write and search added, so its entries can be
    // unlinked; a failed chmod surfaces later as a failed unlink.
    if (LStat(folder, st) && (st.st_mode & S_IWUSR) == 0)
        ::chmod(N(folder).constData(), (st.st_mode & 07777) | S_IWUSR | S_IXUSR);
    for (const QFileInfo& entry : Entries(folder)) {
        const QString path = entry.filePath();
        if (!LStat(path, st))
            continue;
        // lstat makes a link to a folder count as a plain entry and unlink it, leaving its target
        // alone.
        if (S_ISDIR(st.st_mode)) {
            RemoveTree(path, procedure);
        } else if (::unlink(N(path).constData()) != 0 && errno != ENOENT) {
            RaiseHostError(errno, procedure, path, Missing::Path);
        }
    }
    // The folder goes last, once its entries are removed.
    if (::rmdir(N(folder).constData()) != 0 && errno != ENOENT)
        RaiseHostError(errno, procedure, folder, Missing::Path);
}

// Renames without replacing anything already at the destination.
int RenameNoReplace(const QString& from, const QString& to)
{
    // RENAME_NOREPLACE makes the check and the rename one step: an existing target gives EEXIST.
    if (::renameat2(AT_FDCWD, N(from).constData(), AT_FDCWD, N(to).constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean the flag or call is not supported there; any other error, such as
    // EEXIST or EXDEV, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st;
    // lstat makes even a dangling link at the target count as taken before a plain rename is
    // tried.
    if (LStat(to, st))
        return EEXIST;
    return ::rename(N(from).constData(), N(to).constData()) == 0 ? 0 : errno;
}

} // namespace

// Open opens a path and checks the descriptor; Adopt wraps one already opened, handing its
// ownership to the new stream.
struct StreamOpener {
    static std::shared_ptr<TextStream> Open(const QString& path, IOMode mode, int flags, const QString& procedure);
    static std::shared_ptr<TextStream> Adopt(const QString& path, IOMode mode, int fd)
    {
        return std::shared_ptr<TextStream>(new TextStream(path, mode, fd));
    }
};

// ---- text streams

TextStream::TextStream(QString path, IOMode mode, int fd) : path_(std::move(path)), mode_(mode), fd_(fd) {}

// Closes the descriptor unless Close already did; an error here goes unreported.
TextStream::~TextStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// A closed stream gives BadFileNameOrNumber; a reading stream used for writing, or the reverse,
// gives BadFileMode. Writing and appending both count as writing.
void TextStream::Require(IOMode mode, const char* what) const
{
    if (fd_ < 0)
        RaiseNumber(E::BadFileNameOrNumber, QString::fromLatin1(what), path_);
    const bool reading = mode_ == IOMode::ForReading;
    if (reading != (mode == IOMode::ForReading))
        RaiseNumber(E::BadFileMode, QString::fromLatin1(what), path_);
}

void TextStream::Write(const QString& text)
{
    Require(IOMode::ForWriting, "Write");
    // The procedure name is passed so a failed conversion is reported under Write.
    WriteBytes(codepage::ToShiftJis(text, QStringLiteral("Write")));
}

void TextStream::WriteLine(const QString& text)
{
    Require(IOMode::ForWriting, "WriteLine");
    // Lines end in CRLF.
    WriteBytes(codepage::ToShiftJis(text, QStringLiteral("WriteLine")) + QByteArrayLiteral("\r\n"));
}

void TextStream::WriteBytes(const QByteArray& bytes)
{
    Require(IOMode::ForWriting, "Write");
    // WriteAll gives a nonzero errno on failure, which is raised against the stream's path.
    if (const int err = WriteAll(fd_, bytes.constData(), bytes.size()))
        RaiseHostError(err, QStringLiteral("Write"), path_, Missing::Path);
}

// Appends the next bytes of the file to those read ahead; false once the file has no more.
bool TextStream::ReadMore(const char* what)
{
    // Each call keeps one successful read of up to 64 KiB; a read interrupted by a signal is
    // retried.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseHostError(errno, QString::fromLatin1(what), path_, Missing::File, vbrt::Refused::Reading);
        if (n == 0) {
            // End is remembered, so later calls stop asking the file.
            eof_ = true;
            return false;
        }
        pending_.append(buffer, n);
        return true;
    }
}

bool TextStream::AtEndOfStream()
{
    Require(IOMode::ForReading, "AtEndOfStream");
    // A stream without end on disk, such as a pipe, blocks here until bytes or end arrive; true
    // only when nothing is buffered and the file has no more.
    while (pending_.isEmpty() && !eof_)
        ReadMore("Read");
    return pending_.isEmpty() && eof_;
}

QString TextStream::ReadLine()
{
    if (AtEndOfStream())
        RaiseNumber(E::InputPastEndOfFile, QStringLiteral("ReadLine"), path_);
    // A Shift_JIS trail byte is never LF, so a line can be cut at the byte.
    qsizetype lf = pending_.indexOf('\n');
    // The search resumes at the bytes just read, so bytes already scanned are not scanned again.
    while (lf < 0 && !eof_) {
        const qsizetype before = pending_.size();
        if (ReadMore("ReadLine"))
            lf = pending_.indexOf('\n', before);
    }
    QByteArray line;
    // A last line without LF is returned whole.
    if (lf < 0) {
        line = pending_;
        pending_.clear();
    } else {
        line = pending_.left(lf);
        pending_.remove(0, lf + 1);
    }
    // A CR before the LF is dropped, so CRLF and LF lines read alike: buffered "ab\r\ncd" gives
    // "ab" and leaves "cd".
    if (line.endsWith('\r'))
        line.chop(1);
    return codepage::FromShiftJis(line, QStringLiteral("ReadLine"));
}

// Gathers every remaining byte before decoding once, so a two-byte character split between reads
// decodes whole; at end it returns empty instead of raising.
QString TextStream::ReadAll()
{
    QByteArray all;
    while (!AtEndOfStream()) {
        all += pending_;
        pending_.clear();
    }
    return codepage::FromShiftJis(all, QStringLiteral("ReadAll"));
}

void TextStream::Close()
{
    if (fd_ < 0)
        return;
    // The stream counts as closed before close runs, so a failing close is not retried and later
    // calls get BadFileNameOrNumber.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        RaiseHostError(errno, QStringLiteral("Close"), path_, Missing::Path);
}

std::shared_ptr<TextStream> StreamOpener::Open(const QString& path, IOMode mode, int flags, const QString& procedure)
{
    const bool reading = mode == IOMode::ForReading;
    // An empty path fails as ENOENT without calling open; reads go through OpenToRead so the hook
    // applies, and new files get 0666 less the umask.
    const int fd = path.isEmpty() ? (errno = ENOENT, -1)
                   : reading      ? OpenToRead(path, flags)
                                  : ::open(N(path).constData(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        // A missing parent is reported as a missing path, otherwise as a missing file, along with
        // the direction refused.
        const bool parentThere = QFileInfo(ParentOrCurrent(path)).isDir();
        RaiseHostError(err, procedure, path, parentThere ? Missing::File : Missing::Path,
                       reading ? vbrt::Refused::Reading : vbrt::Refused::Writing);
    }
    struct stat st;
    // A folder opens for reading without error on POSIX, so it is refused here and its descriptor
    // closed.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        RaiseNumber(E::PermissionDenied, procedure, path);
    }
    return StreamOpener::Adopt(path, mode, fd);
}

std::shared_ptr<TextStream> CreateTextFile(const QString& path, bool overwrite)
{
    const QString procedure = QStringLiteral("CreateTextFile");
    struct stat st;
    // A folder or read-only file is refused before overwrite is weighed; O_TRUNC then empties an
    // existing file.
    if (Stat(path, st)) {
        if (S_ISDIR(st.st_mode) || IsReadOnly(st))
            RaiseNumber(E::PermissionDenied, procedure, path);
        if (!overwrite)
            RaiseNumber(E::FileAlreadyExists, procedure, path);
    }
    return StreamOpener::Open(path, IOMode::ForWriting, O_WRONLY | O_CREAT | O_TRUNC, procedure);
}

std::shared_ptr<TextStream> OpenLogFile(const QString& path)
{
    const QString procedure = QStringLiteral("OpenLogFile");
    // Not blocking: a pipe put at the name would hold the program in the open until a reader came.
    const int fd = path.isEmpty() ? (errno = ENOENT, -1)
                                  : ::open(N(path).constData(),
                                           O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        // O_NOFOLLOW fails with ELOOP when the last component is a link.
        if (err == ELOOP)
            RaiseNumber(E::PermissionDenied, procedure, path); // a link at the name is never followed
        RaiseHostError(err, procedure, path, QFileInfo(ParentOrCurrent(path)).isDir() ? Missing::File : Missing::Path);
    }
    struct stat st;
    // Only a regular file owned by the effective user with one link is kept, so the log cannot be
    // reached by another name; the descriptor is closed before refusing. Blocking is then restored
    // for writes.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(fd);
        RaiseNumber(E::PermissionDenied, procedure, path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A log written before it was kept private becomes private now.
    ::fchmod(fd, 0600);
    // The descriptor opened with O_APPEND becomes an appending stream.
    return StreamOpener::Adopt(path, IOMode::ForAppending, fd);
}

std::shared_ptr<TextStream> OpenTextFile(const QString& path, IOMode mode, bool create)
{
    const QString procedure = QStringLiteral("OpenTextFile");
    // Writing truncates and appending keeps the bytes; any other mode value is refused as an
    // invalid call.
    int flags = 0;
    switch (mode) {
    case IOMode::ForReading: flags = O_RDONLY; break;
    case IOMode::ForWriting: flags = O_WRONLY | O_TRUNC; break;
    case IOMode::ForAppending: flags = O_WRONLY | O_APPEND; break;
    default: RaiseNumber(E::InvalidProcedureCall, procedure, path);
    }
    // Creation never applies to reading, so reading a missing file fails without making one.
    if (create && mode != IOMode::ForReading)
        flags |= O_CREAT;
    return StreamOpener::Open(path, mode, flags, procedure);
}

// Replaces any earlier hook; it is consulted on every read open, including the source opens of
// copies and moves.
void SetReadOpenFault(std::function<int(const QString& path)> fault)
{
    ReadOpenFault() = std::move(fault);
}

// ---- copies, moves, creation and deletion

void CopyFile(const QString& source, const QString& destination, bool overwrite)
{
    CopyFileChecked(source, IntoFolder(source, destination), overwrite, Copied::AsCopy, QStringLiteral("CopyFile"));
}

void CopyFolder(const QString& source, const QString& destination, bool overwrite)
{
    const QString procedure = QStringLiteral("CopyFolder");
    // Unlike CopyFile, a missing source folder is caught here as PathNotFound.
    if (!FolderExists(source))
        RaiseNumber(E::PathNotFound, procedure, source);
    // Slashes are stripped first so the folder's own name is found: source "src/" and destination
    // "dst/" give "dst/src".
    const QString target = IntoFolder(WithoutTrailingSlashes(source), destination);
    const QString from = GetAbsolutePathName(source);
    const QString to = GetAbsolutePathName(target);
    // The slash keeps "/a/bc" from counting as inside "/a/b"; "/a/b/c" does count.
    if (to == from || to.startsWith(from + QLatin1Char('/')))
        RaiseNumber(E::PermissionDenied, procedure, target); // a folder never goes into itself
    CopyTree(source, target, overwrite, Copied::AsCopy, procedure);
}

void MoveFile(const QString& source, const QString& destination)
{
    const QString procedure = QStringLiteral("MoveFile");
    struct stat st;
    // lstat makes a link move as itself; a folder is refused as a missing file.
    if (!LStat(source, st) || S_ISDIR(st.st_mode))
        RaiseNumber(E::FileNotFound, procedure, source);
    const QString target = IntoFolder(source, destination);
    const int err = RenameNoReplace(source, target);
    // Across file systems the file is copied without overwrite and carrying its group, mode and
    // ACL, then the source is unlinked; if the unlink fails, both remain.
    if (err == EXDEV) {
        CopyFileChecked(source, target, false, Copied::AsMove, procedure);
        if (::unlink(N(source).constData()) != 0)
            RaiseHostError(errno, procedure, source, Missing::File);
    } else if (err != 0) {
        RaiseHostError(err, procedure, target, Missing::Path);
    }
}

void MoveFolder(const QString& source, const QString& destination)
{
    const QString procedure = QStringLiteral("MoveFolder");
    if (!FolderExists(source))
        RaiseNumber(E::PathNotFound, procedure, source);
    const QString target = IntoFolder(WithoutTrailingSlashes(source), destination);
    const int err = RenameNoReplace(WithoutTrailingSlashes(source), target);
    if (err == EXDEV) {
        struct stat st;
        // CopyTree would merge into an existing folder, so any entry at the target stops a
        // cross-device move first.
        if (LStat(target, st))
            RaiseNumber(E::FileAlreadyExists, procedure, target);
        CopyTree(source, target, false, Copied::AsMove, procedure);
        // The source goes only after the whole tree has been copied.
        RemoveTree(source, procedure);
    } else if (err != 0) {
        RaiseHostError(err, procedure, target, Missing::Path);
    }
}

void CreateFolder(const QString& path)
{
    // Only the last component is made, at 0777 less the umask; an existing entry fails with
    // EEXIST.
    if (path.isEmpty() || ::mkdir(N(path).constData(), 0777) != 0)
        RaiseHostError(path.isEmpty() ? ENOENT : errno, QStringLiteral("CreateFolder"), path, Missing::Path);
}

void DeleteFile(const QString& path, bool force)
{
    const QString procedure = QStringLiteral("DeleteFile");
    struct stat st;
    // lstat makes a link deleted as itself; a folder is refused as a missing file.
    if (!LStat(path, st) || S_ISDIR(st.st_mode))
        RaiseNumber(E::FileNotFound, procedure, path);
    // A link's own permission bits are not checked; force skips the read-only check.
    if (!force && !S_ISLNK(st.st_mode) && IsReadOnly(st))
        RaiseNumber(E::PermissionDenied, procedure, path);
    if (::unlink(N(path).constData()) != 0)
        RaiseHostError(errno, procedure, path, Missing::File);
}

void DeleteFolder(const QString& path, bool force)
{
    const QString procedure = QStringLiteral("DeleteFolder");
    const QString folder = WithoutTrailingSlashes(path);
    struct stat st;
    // stat follows links, so a link to a folder passes this check.
    if (!Stat(folder, st) || !S_ISDIR(st.st_mode))
        RaiseNumber(E::PathNotFound, procedure, path);
    // lstat then tells whether the name itself is a link.
    LStat(folder, st);
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder goes, the folder it leads to stays.
        if (::unlink(N(folder).constData()) != 0)
            RaiseHostError(errno, procedure, path, Missing::Path);
        return;
    }
    // Nothing is deleted when a read-only entry would stop the deletion halfway.
    if (!force && HasReadOnly(folder))
        RaiseNumber(E::PermissionDenied, procedure, path);
    // The folder exists and nothing in it is read-only, or force was given.
    RemoveTree(folder, procedure);
}

void File::Delete(bool force) { DeleteFile(path_, force); }

void Folder::Delete(bool force) { DeleteFolder(path_, force); }

// ---- questions

bool FileExists(const QString& path)
{
    // stat follows links, so a dangling link counts as absent, and pipes or devices count as
    // files.
    struct stat st;
    return Stat(path, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const QString& path)
{
    struct stat st;
    return Stat(path, st) && S_ISDIR(st.st_mode);
}

bool DriveExists(const QString& driveSpec)
{
    if (driveSpec.isEmpty())
        return false;
    // cleanPath drops a trailing slash, so "/mnt/x/" matches the mount root "/mnt/x".
    const QString spec = QDir::cleanPath(driveSpec);
    if (spec == QLatin1String("/"))
        return true;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.rootPath() == spec)
            return true;
    return false;
}

QString GetAbsolutePathName(const QString& path)
{
    // An empty path is the current folder; cleanPath folds "." and ".." by name without looking at
    // the disk.
    if (path.isEmpty())
        return QDir::currentPath();
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString GetFileName(const QString& path)
{
    // "a/b.txt/" gives "b.txt", "name" gives "name", "/" gives "".
    const QString t = WithoutTrailingSlashes(path);
    if (t == QLatin1String("/"))
        return {};
    return t.mid(t.lastIndexOf(QLatin1Char('/')) + 1);
}

QString GetBaseName(const QString& path)
{
    const QString name = GetFileName(path);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    // The last dot splits: "archive.tar.gz" gives "archive.tar", and ".bashrc" gives "" since its
    // dot is at 0.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetExtensionName(const QString& path)
{
    const QString name = GetFileName(path);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The part after the last dot: "archive.tar.gz" gives "gz", ".bashrc" gives "bashrc", "README"
    // gives "".
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString GetParentFolderName(const QString& path)
{
    const QString t = WithoutTrailingSlashes(path);
    if (t.isEmpty() || t == QLatin1String("/"))
        return {};
    const qsizetype slash = t.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    // "a/b/" gives "a", "/a" gives "/", "a//b" gives "a", and a name without a slash gives "".
    const QString parent = WithoutTrailingSlashes(t.left(slash));
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}

QString GetDriveName(const QString& path)
{
    // Absolute paths are on "/"; relative ones name no drive.
    return path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
}

QString GetDrive(const QString& path)
{
    QString existing = GetAbsolutePathName(path);
    // Climbs to the nearest existing ancestor so QStorageInfo has something to examine:
    // "/mnt/usb/new/f" with "new" missing is looked up as "/mnt/usb". The climb ends at "/" at the
    // latest.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = GetParentFolderName(existing);
    const QStorageInfo volume(existing);
    return volume.isValid() ? volume.rootPath() : QStringLiteral("/");
}

std::shared_ptr<File> GetFile(const QString& path)
{
    if (!FileExists(path))
        RaiseNumber(E::FileNotFound, QStringLiteral("GetFile"), path);
    return std::make_shared<File>(path);
}

std::shared_ptr<Folder> GetFolder(const QString& path)
{
    if (!FolderExists(path))
        RaiseNumber(E::PathNotFound, QStringLiteral("GetFolder"), path);
    // Trailing slashes are stripped so Name gives the folder's own name.
    return std::make_shared<Folder>(WithoutTrailingSlashes(path));
}

QString TemporaryFolder()
{
    const QString existing = QDir::tempPath();
    if (!existing.isEmpty())
        return WithoutTrailingSlashes(existing);
    // Qt answers nothing for a $TMPDIR that names no folder; an empty name would put the work
    // files in the current folder or the root, and nobody could tell which folder is missing.
    const QString named = qEnvironmentVariable("TMPDIR");
    // An unset or empty $TMPDIR gives "/tmp"; otherwise its absolute form, even when it names no
    // folder.
    return named.isEmpty() ? QStringLiteral("/tmp") : GetAbsolutePathName(named);
}

namespace {

// What mkdtemp replaces by as many letters and digits.
const QLatin1String PrivateFolderTemplate("XXXXXX");

// Function-local static holding the hook set by SetFolderCreateFault.
PathFault& FolderCreateFault()
{
    static PathFault fault;
    return fault;
}

} // namespace

void SetFolderCreateFault(std::function<int(const QString& parent)> fault)
{
    FolderCreateFault() = std::move(fault);
}

// mkdtemp fills the six X's in place inside name and creates the folder at 0700: parent "/tmp/",
// prefix "job-" gives "/tmp/job-" plus six characters.
QString CreatePrivateFolder(const QString& parent, const QString& namePrefix)
{
    QByteArray name = N(WithoutTrailingSlashes(parent) + QLatin1Char('/') + namePrefix + PrivateFolderTemplate);
    // An empty parent is refused rather than creating under the root, where "/" plus prefix would
    // lead.
    if (parent.isEmpty())
        RaiseHostError(ENOENT, QStringLiteral("CreatePrivateFolder"), parent, Missing::Path);
    if (const int err = FaultFor(FolderCreateFault(), parent))
        RaiseHostError(err, QStringLiteral("CreatePrivateFolder"), parent, Missing::Path);
    if (::mkdtemp(name.data()) == nullptr)
        RaiseHostError(errno, QStringLiteral("CreatePrivateFolder"), parent, Missing::Path);
    return QFile::decodeName(name);
}

bool IsPrivateFolderName(const QString& name, const QString& namePrefix)
{
    // Only a bare name of exactly prefix plus six characters passes, each an ASCII letter or
    // digit: "job-a1B2c3" passes with "job-", "job-a1B2c" does not.
    if (name.size() != namePrefix.size() + PrivateFolderTemplate.size() || !name.startsWith(namePrefix))
        return false;
    for (const QChar c : QStringView(name).mid(namePrefix.size()))
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    return true;
}

QString UserFolder(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative XDG_RUNTIME_DIR is ignored.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return WithoutTrailingSlashes(runtime) + QLatin1Char('/') + name;
    // Without it, the real user id keeps users apart in the shared temporary folder, such as
    // "/tmp/name-1000".
    return TemporaryFolder() + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(::getuid());
}

bool PrivateFolderReady(const QString& folder, bool create)
{
    const QByteArray path = N(folder);
    struct stat st {};
    if (folder.isEmpty())
        return false;
    // lstat makes a link at the name fail the folder test below.
    if (::lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT || !create)
            return false;
        // Missing parents are made with default rights; only the folder itself is made at 0700.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        // EEXIST means another process made it meanwhile; it is then examined like any found
        // folder.
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::lstat(path.constData(), &st) != 0)
            return false;
    }
    // True only for a folder owned by the real user with no group or other bits set.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// ---- file and folder objects

QString File::Name() const { return GetFileName(path_); }

std::int64_t File::Size() const
{
    struct stat st;
    // stat follows links, so a link reports its target's size.
    if (!Stat(path_, st))
        RaiseHostError(errno, QStringLiteral("Size"), path_, Missing::File);
    return static_cast<std::int64_t>(st.st_size);
}

QDateTime File::DateLastModified() const
{
    struct stat st;
    if (!Stat(path_, st))
        RaiseHostError(errno, QStringLiteral("DateLastModified"), path_, Missing::File);
    // Nanoseconds are dropped; the result is in local time.
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
}

QString Folder::Name() const { return GetFileName(path_); }

QStringList Folder::Files() const
{
    if (!FolderExists(path_))
        RaiseNumber(E::PathNotFound, QStringLiteral("Files"), path_);
    // Names only, sorted, hidden and system files included; links to files are listed too.
    return QDir(path_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList Folder::SubFolders() const
{
    if (!FolderExists(path_))
        RaiseNumber(E::PathNotFound, QStringLiteral("SubFolders"), path_);
    // Names only, sorted; links to folders are listed as folders.
    return QDir(path_).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace platform::filesystem
