#pragma once

// A short folder of a test's own for the Unix sockets it makes. A socket's path holds about a
// hundred bytes, which a long temporary folder leaves no room for: the folder is made below /tmp
// whatever TMPDIR says, open to its owner only, and removed with what is in it when the object
// goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/un.h>

namespace testsupport {

class SocketFolder {
public:
    SocketFolder()
    {
        QByteArray pattern("/tmp/vellumora-sock-XXXXXX");
        if (::mkdtemp(pattern.data()))
            path_ = QFile::decodeName(pattern);
        else
            failure_ = QStringLiteral("no folder for a socket in /tmp: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SocketFolder()
    {
        if (!path_.isEmpty())
            QDir(path_).removeRecursively();
    }
    SocketFolder(const SocketFolder&) = delete;
    SocketFolder& operator=(const SocketFolder&) = delete;

    // The path of the socket named name in the folder; empty, with Failure() saying why, where
    // there is no folder or the path does not fit into a socket's address.
    QString SocketPath(const QString& name)
    {
        if (path_.isEmpty())
            return {};
        const QString socket = path_ + QLatin1Char('/') + name;
        if (static_cast<std::size_t>(QFile::encodeName(socket).size()) >= sizeof(sockaddr_un::sun_path)) {
            failure_ = QStringLiteral("the socket's path %1 is longer than a socket's address holds").arg(socket);
            return {};
        }
        return socket;
    }

    QString Failure() const { return failure_; }

private:
    QString path_;
    QString failure_;
};

} // namespace testsupport
