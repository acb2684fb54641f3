#pragma once

// A print system whose answers come in parts, as a busy or distant one's do: a relay in front of a
// CUPS daemon's socket that passes every request on as it comes, and each answer (to every
// request, or to print jobs only) in two parts: its headers at once, the rest a delay later; or,
// dripped, the rest one byte each delay, an answer that keeps coming for as long as it is read.
// It listens in a short folder of its own and runs on threads of its own, so that a program that
// waits on it, in this process or in another, is answered meanwhile.

#include "support/SocketFolder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

class SplitAnswerRelay {
public:
    enum class Hold {
        EveryAnswer, // the body of every answer comes the delay after its headers
        JobAnswer,   // only an answer to a print job (a request to a queue's own resource)
    };

    enum class Pace {
        Whole,   // what follows the headers comes all at once
        Dripped, // what follows the headers comes one byte each delay
    };

    SplitAnswerRelay(const QString& server, std::chrono::milliseconds delay, Hold hold, Pace pace = Pace::Whole)
        : server_(QFile::encodeName(server)), delay_(delay), hold_(hold), pace_(pace),
          path_(folder_.SocketPath(QStringLiteral("relay.sock")))
    {
        if (path_.isEmpty()) {
            failure_ = folder_.Failure();
            return;
        }
        if (::pipe2(stop_, O_CLOEXEC) != 0) {
            failure_ = Error(QStringLiteral("no pipe"));
            return;
        }
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = Address(QFile::encodeName(path_));
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0) {
            failure_ = Error(QStringLiteral("cannot listen at ") + path_);
            return;
        }
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~SplitAnswerRelay()
    {
        if (stop_[1] >= 0)
            (void)::write(stop_[1], "x", 1);
        if (acceptor_.joinable())
            acceptor_.join();
        for (std::thread& connection : connections_)
            connection.join();
        for (int fd : {listener_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    SplitAnswerRelay(const SplitAnswerRelay&) = delete;
    SplitAnswerRelay& operator=(const SplitAnswerRelay&) = delete;

    bool Listening() const { return acceptor_.joinable(); }
    const QString& Failure() const { return failure_; }
    // Where the print system is for a program that goes through the relay (CUPS_SERVER).
    const QString& Path() const { return path_; }

    // How many answers have had their body held back so far, and how many of those have been let
    // through whole.
    int HeldAnswers() const { return heldCount_.load(); }
    int ReleasedAnswers() const { return releasedCount_.load(); }

private:
    using Clock = std::chrono::steady_clock;

    static sockaddr_un Address(const QByteArray& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(),
                    std::min(static_cast<std::size_t>(path.size()), sizeof address.sun_path - 1));
        return address;
    }

    static QString Error(const QString& what)
    {
        return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    }

    static bool WriteAll(int fd, const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    void Accept()
    {
        for (;;) {
            pollfd fds[] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un address = Address(server_);
            if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            connections_.emplace_back([this, client, server] { Relay(client, server); });
        }
    }

    // One connection: requests pass as they come; an answer's headers pass as soon as they are
    // whole, and what follows them waits until the delay after them is over (dripped: a byte each
    // delay). The next request begins once an answer's headers (other than an interim 100
    // Continue) have passed.
    void Relay(int client, int server)
    {
        QByteArray answer;             // from the print system, not passed yet
        bool inHeaders = true;         // answer holds (the start of) an answer's headers
        bool requestStarts = true;     // the client's next bytes start a request
        bool holdThisAnswer = false;
        bool dripping = false;         // what follows this answer's headers goes a byte at a time
        bool counted = false;
        Clock::time_point releaseAt = Clock::time_point::min(); // of what follows the headers
        bool serverOpen = true;
        for (bool open = true; open;) {
            while (open && inHeaders) {
                const qsizetype end = answer.indexOf("\r\n\r\n");
                if (end < 0)
                    break;
                const QByteArray headers = answer.left(end + 4);
                open = WriteAll(client, headers.constData(), static_cast<std::size_t>(headers.size()));
                answer.remove(0, headers.size());
                if (headers.startsWith("HTTP/1.1 100") || headers.startsWith("HTTP/1.0 100"))
                    continue;
                inHeaders = false;
                requestStarts = true;
                dripping = holdThisAnswer && pace_ == Pace::Dripped;
                if (holdThisAnswer) {
                    releaseAt = Clock::now() + delay_;
                    ++heldCount_;
                    counted = true;
                }
            }
            if (!inHeaders && !answer.isEmpty() && Clock::now() >= releaseAt) {
                const qsizetype part = dripping ? 1 : answer.size();
                if (!WriteAll(client, answer.constData(), static_cast<std::size_t>(part)))
                    break;
                answer.remove(0, part);
                // A dripped answer goes on dripping whatever more of it comes later.
                releaseAt = dripping ? Clock::now() + delay_ : Clock::time_point::min();
                if (counted && answer.isEmpty()) {
                    ++releasedCount_;
                    counted = false;
                }
            }
            // Headers cut off by the print system's end are passed as they are.
            if (!serverOpen && (answer.isEmpty() || inHeaders)) {
                WriteAll(client, answer.constData(), static_cast<std::size_t>(answer.size()));
                break;
            }
            if (!open)
                break;
            int timeout = -1;
            if (!answer.isEmpty() && releaseAt != Clock::time_point::min())
                timeout = static_cast<int>(std::max<std::int64_t>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(releaseAt - Clock::now()).count() + 1));
            pollfd fds[] = {{client, POLLIN, 0}, {serverOpen ? server : -1, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 3, timeout) < 0 && errno != EINTR)
                break;
            if (fds[2].revents)
                break;
            char buffer[65536];
            if (fds[0].revents) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                if (requestStarts) {
                    requestStarts = false;
                    // A print job is sent to the queue's own resource; questions go to "/".
                    holdThisAnswer = hold_ == Hold::EveryAnswer ||
                                     QByteArray::fromRawData(buffer, got).startsWith("POST /printers/");
                    inHeaders = true;
                }
                if (!WriteAll(server, buffer, static_cast<std::size_t>(got)))
                    break;
            }
            if (serverOpen && fds[1].revents) {
                const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
                if (got <= 0)
                    serverOpen = false;
                else
                    answer.append(buffer, got);
            }
        }
        ::close(client);
        ::close(server);
    }

    QByteArray server_;
    std::chrono::milliseconds delay_;
    Hold hold_;
    Pace pace_;
    SocketFolder folder_;
    QString path_;
    QString failure_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::thread acceptor_;
    // Written by the acceptor only; joined once it has ended.
    std::vector<std::thread> connections_;
    std::atomic<int> heldCount_{0};
    std::atomic<int> releasedCount_{0};
};

} // namespace testsupport
