#pragma once

// A program run to its end as a script runs it, its standard error kept.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgramEnd {
    bool ended = false;  // false: it had not ended within a minute and was killed
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString said;  // on standard error
};

inline ProgramEnd RunToEnd(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramEnd end;
    if (!process.waitForStarted(30000))
        return end;
    end.ended = process.waitForFinished(60000);
    if (!end.ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    end.status = process.exitStatus();
    end.code = process.exitCode();
    end.said = QString::fromUtf8(process.readAllStandardError());
    return end;
}

} // namespace testsupport
