#pragma once

// The file-system object: files, folders and text streams, with the old component's answers and
// error numbers (53 file not found, 58 file already exists, 70 permission denied, 76 path not
// found, ...). Paths use "/"; a relative path is taken against the process's current folder.
// Text streams carry Shift_JIS ("ANSI") text and end lines with CR LF.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::filesystem {

enum class IOMode { ForReading = 1, ForWriting = 2, ForAppending = 8 };

// An open text file. The file closes at Close or when the last owner lets the stream go.
// Writing a character that has no Shift_JIS form raises instead of writing "?".
class TextStream {
public:
    ~TextStream();
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    void Write(const QString& text);
    void WriteLine(const QString& text = {});
    // Raw bytes, written unchanged (for data that is not text).
    void WriteBytes(const QByteArray& bytes);

    // Reading: a line ends at LF or CR LF, neither of which is part of the line.
    bool AtEndOfStream();
    QString ReadLine();
    QString ReadAll();

    void Close();
    const QString& Path() const { return path_; }

private:
    friend struct StreamOpener;
    TextStream(QString path, IOMode mode, int fd);
    void Require(IOMode mode, const char* what) const;
    bool ReadMore(const char* what);

    QString path_;
    IOMode mode_;
    int fd_ = -1;
    QByteArray pending_; // bytes read ahead of the current line
    bool eof_ = false;
};

// A file as it is now: its answers are read from the disk at each call.
class File {
public:
    explicit File(QString path) : path_(std::move(path)) {}
    const QString& Path() const { return path_; }
    QString Name() const;
    std::int64_t Size() const;
    QDateTime DateLastModified() const;
    // Raises 70 for a read-only file unless force is set.
    void Delete(bool force = false);

private:
    QString path_;
};

// A folder as it is now: its listings are read from the disk at each call.
class Folder {
public:
    explicit Folder(QString path) : path_(std::move(path)) {}
    const QString& Path() const { return path_; }
    QString Name() const;
    // Names of the files and of the sub-folders, sorted by name.
    QStringList Files() const;
    QStringList SubFolders() const;
    // Deletes the folder with everything in it; read-only entries only when force is set.
    void Delete(bool force = false);

private:
    QString path_;
};

// A destination ending in "/" names the folder to copy or move into. A file is put in place whole
// (see FileReplace.h): a copy's new file is made as any program makes one there, with no more
// than the source's rights (the folder's default ACL, else the umask, limits them); a file copied
// onto, and a file moved to another file system, take the source's group, mode and access ACL.
void CopyFile(const QString& source, const QString& destination, bool overwrite = true);
void CopyFolder(const QString& source, const QString& destination, bool overwrite = true);
void MoveFile(const QString& source, const QString& destination);
void MoveFolder(const QString& source, const QString& destination);
// Raises 58 when the folder exists, 76 when its parent does not.
void CreateFolder(const QString& path);
// Raises 53 when the file is absent.
void DeleteFile(const QString& path, bool force = false);
// Raises 76 when the folder is absent.
void DeleteFolder(const QString& path, bool force = false);

std::shared_ptr<TextStream> CreateTextFile(const QString& path, bool overwrite = true);
std::shared_ptr<TextStream> OpenTextFile(const QString& path, IOMode mode = IOMode::ForReading, bool create = false);

// Asked before a file is opened to be read (a text file, the source of a copy), with its path: a
// non-zero host error number refuses the opening as the host would (a file of another user's),
// whoever runs the test. An empty hook restores plain opening.
void SetReadOpenFault(std::function<int(const QString& path)> fault);

// A log appended to in a folder that others share: created readable and writable by its owner
// alone; refused (70) when the name is a link, no plain file, another user's or a file with
// further names, so that nobody can make the program write where they choose.
std::shared_ptr<TextStream> OpenLogFile(const QString& path);

bool FileExists(const QString& path);
bool FolderExists(const QString& path);
// A drive is the root of a mounted file system ("/", "/home" when mounted apart, ...).
bool DriveExists(const QString& driveSpec);

// Path text: nothing here touches the disk except GetDrive.
QString GetAbsolutePathName(const QString& path);  // against the current folder, "." and ".." resolved
QString GetFileName(const QString& path);          // last component, a trailing "/" ignored
QString GetBaseName(const QString& path);          // last component without its extension
QString GetExtensionName(const QString& path);     // text after the last dot of the last component
QString GetParentFolderName(const QString& path);  // "" when there is none
QString GetDriveName(const QString& path);         // "/" for an absolute path, "" for a relative one
QString GetDrive(const QString& path);             // mount point of the file system holding the path

// Raise 53 (file) and 76 (folder) when absent.
std::shared_ptr<File> GetFile(const QString& path);
std::shared_ptr<Folder> GetFolder(const QString& path);

// The temporary folder ($TMPDIR, else /tmp), without a trailing "/". A $TMPDIR that names no
// folder still gives its name (made absolute), so that what fails there names the folder.
QString TemporaryFolder();

// A new folder in parent that only its owner may enter (0700), named namePrefix followed by six
// random characters. Raises like the host refuses.
QString CreatePrivateFolder(const QString& parent, const QString& namePrefix);
// Testing seam: asked before CreatePrivateFolder makes a folder in parent; a non-zero host error
// number refuses it as the host would (a folder the user may not write), whoever runs the test.
// An empty hook restores plain making.
void SetFolderCreateFault(std::function<int(const QString& parent)> fault);
// Whether name is one CreatePrivateFolder gives with namePrefix: the prefix, then six ASCII
// letters and digits.
bool IsPrivateFolderName(const QString& name, const QString& namePrefix);
// The folder of the current user's, named name, for what the user's running copies share: in
// $XDG_RUNTIME_DIR where the session has one, else "<temporary folder>/<name>-<user id>".
QString UserFolder(const QString& name);
// True when folder is a real folder (no link) of the current user's that nobody else may enter;
// when it is missing and create is set, it is made so first. A shared temporary folder may hold a
// folder of that name made by someone else: it is never used.
bool PrivateFolderReady(const QString& folder, bool create);

} // namespace platform::filesystem
