/*
 * Wraps the host's stat, lstat and write calls for the file-system layer, fixing how empty paths
 * and short or interrupted writes behave.
 */
#include "platform/filesystem/HostCalls.h"

#include "platform/filesystem/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace platform::filesystem::host {

QByteArray N(const QString& path) { return QFile::encodeName(path); }

bool Stat(const QString& path, struct stat& st)
{
    // The host call is skipped for an empty path, so errno is set here rather than left stale.
    if (path.isEmpty())
        errno = ENOENT;
    return !path.isEmpty() && ::stat(N(path).constData(), &st) == 0;
}

bool LStat(const QString& path, struct stat& st)
{
    if (path.isEmpty())
        errno = ENOENT;
    return !path.isEmpty() && ::lstat(N(path).constData(), &st) == 0;
}

// 0222 masks every write bit: mode 0444 is read-only, 0644 is not.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

QString ParentOrCurrent(const QString& path)
{
    const QString parent = GetParentFolderName(path);
    return parent.isEmpty() ? QStringLiteral(".") : parent;
}

int WriteAll(int fd, const char* data, qsizetype size)
{
    // A write may take fewer bytes than asked, so the loop resumes past the bytes already written.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace platform::filesystem::host
