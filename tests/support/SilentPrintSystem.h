#pragma once

// A print system that takes connections and never answers: a local socket that listens and
// accepts nothing, so that a connection is made (the system queues it) and every request waits.

#include <QFile>
#include <QString>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

class SilentPrintSystem {
public:
    // Listens at path (short: a socket's path holds about a hundred bytes).
    explicit SilentPrintSystem(const QString& path) : path_(path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0)
            return;
        bound_ = ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (!bound_ || ::listen(socket_, 64) != 0)
            Close();
    }
    ~SilentPrintSystem() { Close(); }
    SilentPrintSystem(const SilentPrintSystem&) = delete;
    SilentPrintSystem& operator=(const SilentPrintSystem&) = delete;

    bool Listening() const { return socket_ >= 0; }
    const QString& Path() const { return path_; }

private:
    void Close()
    {
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
        if (bound_)
            QFile::remove(path_);
        bound_ = false;
    }

    QString path_;
    int socket_ = -1;
    bool bound_ = false;
};

} // namespace testsupport
