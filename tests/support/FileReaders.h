#pragma once

// Who may read a file: its group and mode, and a group a test may give a file other than the
// one new files get, so that a replaced file's group can be seen to stay.

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace testsupport {

struct Readers {
    gid_t group = static_cast<gid_t>(-2);
    unsigned mode = 01000000; // no such mode: the file was not there
    bool operator==(const Readers&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Readers& r)
{
    return os << "group " << r.group << " mode " << std::oct << r.mode << std::dec;
}

inline Readers ReadersOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_gid, st.st_mode & 07777u};
}

inline void SetReaders(const QString& path, Readers readers)
{
    const QByteArray name = QFile::encodeName(path);
    ::chown(name.constData(), static_cast<uid_t>(-1), readers.group);
    ::chmod(name.constData(), readers.mode);
}

// The group a new file in folder gets (the user's own, or the folder's where it hands its group on).
inline gid_t NewFileGroup(const QString& folder)
{
    const QString probe = folder + QStringLiteral("/.new-file-group");
    QFile(probe).open(QIODevice::WriteOnly);
    const gid_t group = ReadersOf(probe).group;
    QFile::remove(probe);
    return group;
}

// A group other than a new file's that the host lets this process give a file in folder: one of
// its supplementary groups, else any group where it may give any (a process with the right to
// change owners). A process with one group and no such right gets that group: the file then
// keeps its group without a change to see.
inline gid_t OtherGroup(const QString& folder)
{
    const gid_t own = NewFileGroup(folder);
    std::vector<gid_t> candidates(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    candidates.resize(static_cast<size_t>(std::max(::getgroups(static_cast<int>(candidates.size()), candidates.data()), 0)));
    candidates.push_back(own + 1);
    const QString probe = folder + QStringLiteral("/.other-group");
    QFile(probe).open(QIODevice::WriteOnly);
    gid_t found = own;
    for (const gid_t group : candidates) {
        if (group != own && ::chown(QFile::encodeName(probe).constData(), static_cast<uid_t>(-1), group) == 0) {
            found = group;
            break;
        }
    }
    QFile::remove(probe);
    return found;
}

} // namespace testsupport
