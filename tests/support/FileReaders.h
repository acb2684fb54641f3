#pragma once

// Who may read a file: its group and mode, its owner and access ACL, and a group a test may give
// a file other than the one new files get, so that a replaced file's group can be seen to stay.

#include <QFile>
#include <QProcess>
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

inline uid_t OwnerOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-2);
}

// A file's access ACL in short text, entries by number ("user::rw-,user:1234:r--,group::---,
// mask::r--,other::---"); "" when it cannot be read.
inline QString AclOf(const QString& path)
{
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"), {"--omit-header", "--numeric", "--no-effective", "--absolute-names", path});
    if (!getfacl.waitForFinished() || getfacl.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(getfacl.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).join(',');
}

// Runs setfacl with these arguments; false where the file system has no ACLs or the tool is missing.
inline bool Setfacl(const QStringList& arguments)
{
    QProcess setfacl;
    setfacl.start(QStringLiteral("setfacl"), arguments);
    return setfacl.waitForFinished() && setfacl.exitStatus() == QProcess::NormalExit && setfacl.exitCode() == 0;
}

// Sets a file's access ACL from short text.
inline bool SetAcl(const QString& path, const QString& acl) { return Setfacl({"--set", acl, path}); }

} // namespace testsupport
