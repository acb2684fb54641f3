#pragma once

// A print system that takes connections and never answers: a local socket that listens and
// accepts nothing, so that a connection is made (the system queues it) and every request waits.

#include "support/SocketFolder.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

class SilentPrintSystem {
public:
    // Listens in a short folder of its own, whatever the temporary folder's path.
    SilentPrintSystem() : path_(folder_.SocketPath(QStringLiteral("silent.sock")))
    {
        if (path_.isEmpty()) {
            failure_ = folder_.Failure();
            return;
        }
        const QByteArray name = QFile::encodeName(path_);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_, 64) != 0) {
            failure_ = QStringLiteral("cannot listen at %1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
            if (socket_ >= 0)
                ::close(socket_);
            socket_ = -1;
        }
    }
    ~SilentPrintSystem()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    SilentPrintSystem(const SilentPrintSystem&) = delete;
    SilentPrintSystem& operator=(const SilentPrintSystem&) = delete;

    bool Listening() const { return socket_ >= 0; }
    // Why it does not listen.
    const QString& Failure() const { return failure_; }
    const QString& Path() const { return path_; }
    // True once anyone has connected to ask something: a connection waiting to be taken makes the
    // listening socket readable.
    bool Asked() const
    {
        pollfd asked{socket_, POLLIN, 0};
        return ::poll(&asked, 1, 0) == 1;
    }

private:
    SocketFolder folder_;
    QString path_;
    QString failure_;
    int socket_ = -1;
};

} // namespace testsupport
