#pragma once

// The host calls that the files of the file-system layer share. Not for use outside the layer.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include <functional>

namespace platform::filesystem::host {

// A path as the host takes it.
QByteArray N(const QString& path);

// An empty path names nothing (errno ENOENT), never the current folder.
bool Stat(const QString& path, struct stat& st);
bool LStat(const QString& path, struct stat& st);

// A read-only entry is one nobody may write: the old platform's read-only attribute.
bool IsReadOnly(const struct stat& st);

// The folder of a path, "." for a name without one.
QString ParentOrCurrent(const QString& path);

// Writes all of data, going on after an interrupted write; 0, or the host's error number.
int WriteAll(int fd, const char* data, qsizetype size);

// A testing seam asked before a call on a path: a non-zero host error number fails the call as
// the host would, whoever runs the test.
using PathFault = std::function<int(const QString& path)>;
// The seam's answer for the path; 0, the host answers, where no seam is set.
inline int FaultFor(const PathFault& fault, const QString& path) { return fault ? fault(path) : 0; }

} // namespace platform::filesystem::host
