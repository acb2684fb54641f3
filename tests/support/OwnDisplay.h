#pragma once

// An X server of a test's own (Xvfb), for a test that ends it under a program. Other X servers
// may be started and ended on the machine meanwhile: the server picks a display number that none
// uses and says it only once it takes connections (-displayfd), and the number is then held by
// the lock file that X servers look at, so that a server started later for that number gives up
// before it touches the test's, as it does for any server that holds its lock.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

class OwnDisplay {
public:
    OwnDisplay()
    {
        // A number taken between the server's pick and its lock is left for another.
        for (int attempt = 0; attempt < 5 && !Ready(); ++attempt)
            Start();
    }
    ~OwnDisplay() { End(); }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    bool Ready() const { return !name_.isEmpty(); }
    // Why there is none.
    const QString& Failure() const { return failure_; }
    // The display's name, as DISPLAY takes it.
    const QString& Name() const { return name_; }

    // Ends the server, as its own end from outside ends it, and gives its number back.
    void End()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(30000)) {
                server_.kill();
                server_.waitForFinished(30000);
            }
        }
        Unlock();
        name_.clear();
    }

private:
    void Start()
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1024x768x24")});
        if (!server_.waitForStarted(30000)) {
            failure_ = QStringLiteral("Xvfb does not start (it comes with the set-up): %1").arg(server_.errorString());
            return;
        }
        QByteArray number;
        if (!QTest::qWaitFor([&] {
                number += server_.readAllStandardOutput();
                return number.endsWith('\n') || server_.state() == QProcess::NotRunning;
            }, 30000) || !number.endsWith('\n')) {
            failure_ = QStringLiteral("Xvfb named no display: %1").arg(QString::fromLocal8Bit(server_.readAllStandardError()));
            End();
            return;
        }
        lock_ = QStringLiteral("/tmp/.X%1-lock").arg(QString::fromLatin1(number.trimmed()));
        const QByteArray path = QFile::encodeName(lock_);
        int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (file < 0 && errno == EEXIST && StaleLock(lock_)) {
            // Left by a server that was killed, as X servers take such a lock over.
            ::unlink(path.constData());
            file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        }
        if (file < 0) {
            failure_ = QStringLiteral("%1: %2").arg(lock_, QString::fromLocal8Bit(std::strerror(errno)));
            lock_.clear();
            End();
            return;
        }
        // The form X servers write and read: the owner's process id in ten columns.
        char owner[16];
        const int length = std::snprintf(owner, sizeof owner, "%10lld\n", static_cast<long long>(server_.processId()));
        locked_ = QByteArray(owner, length);
        const bool written = ::write(file, owner, static_cast<std::size_t>(length)) == length;
        ::close(file);
        if (!written) {
            failure_ = QStringLiteral("%1 could not be written").arg(lock_);
            End();
            return;
        }
        name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }

    // True when the lock names a process that is no more.
    static bool StaleLock(const QString& lock)
    {
        QFile file(lock);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        bool number = false;
        const long long owner = file.readAll().trimmed().toLongLong(&number);
        return number && owner > 0 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
    }

    // Removes the lock while it is still the test's.
    void Unlock()
    {
        if (lock_.isEmpty())
            return;
        QFile file(lock_);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == locked_)
            QFile::remove(lock_);
        lock_.clear();
        locked_.clear();
    }

    QProcess server_;
    QString name_;
    QString lock_;
    QByteArray locked_;
    QString failure_;
};

} // namespace testsupport
