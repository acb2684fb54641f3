#include "app/shell/AppMain.h"

#include "app/shell/ShellProgramLink.h"

#include "app/canvas/BoxEditing.h"
#include "app/canvas/CanvasLifecycle.h"
#include "app/canvas/CopyAndPaste.h"
#include "app/canvas/HistoryControl.h"
#include "app/canvas/PageSetting.h"
#include "app/diagram/BoxList.h"
#include "app/diagram/FileInterface.h"
#include "app/diagram/FontAndColor.h"
#include "app/diagram/TagTable.h"
#include "app/diagram/SearchEngine.h"
#include "app/diagram/ReportSetting.h"
#include "app/core/AddOnHooks.h"
#include "app/core/ApplicationGlobals.h"
#include "app/core/DebugLog.h"
#include "app/core/FirstFailure.h"
#include "app/core/IniFile.h"
#include "app/core/LayoutRecords.h"
#include "app/core/PrintRecords.h"
#include "app/core/Processing.h"
#include "app/core/Utilities.h"
#include "platform/msgbox/MsgBox.h"
#include "platform/printer/PrintSystem.h"
#include "platform/system/EndedCopies.h"
#include "platform/system/System.h"
#include "platform/vbrt/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <chrono>
#include <exception>
#include <mutex>
#include <optional>

namespace vellumora {

namespace {

MainWindowRunner& Runner()
{
    static MainWindowRunner runner;
    return runner;
}

// Runs a clean-up step of an abandoned start-up; its own failure must not hide the first one.
void CleanUp(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

// Removes what a start-up that failed has made: the work folder and work files of the run,
// the log file handle and the services object. started lists the steps that began.
void StartupAbandon(const QSet<QString>& started)
{
    if (CommonServices) {
        if (started.contains(QStringLiteral("FileInterfaceInit")))
            CleanUp(FileInterfaceTerm);
        if (started.contains(QStringLiteral("UtilitiesInitialize")))
            CleanUp(UtilitiesTerminate);
    }
    CleanUp(DebugLogClose);
    CleanUp(BasicDefineTerminate);
}

// What a print of the command line says of its job at its end, as it stands once a hand-over under
// way has had up to settle for its answer: that the print system took it, or may have; empty when
// no job was handed over.
QString JobLine(std::chrono::milliseconds settle)
{
    using namespace platform::printer;
    if (const auto job = HandOverSettle(settle))
        return job->answer == PrintAnswer::Ready ? JobTakenText(*job) : PrintAnswerText(*job);
    return {};
}

// The job's line is said once, by whichever end says it first: the run's own (a failure that says
// the job may have been taken), a request from outside, or the display going away.
struct JobLineSaid {
    std::mutex mutex;
    bool said = false;
};

JobLineSaid& JobLineState()
{
    static JobLineSaid state;
    return state;
}

// A print of the command line ended before its end once the print system has taken its job, or
// may have taken it, says so: a script that prints again on a failure status must not print it
// twice. A hand-over under way is given a moment for its answer. notHandedOver: what to say when
// no job was handed over (nothing when empty). Touches nothing of the window thread's.
void JobTakenSay(const QString& notHandedOver = {})
{
    JobLineSaid& state = JobLineState();
    const std::lock_guard lock(state.mutex);
    if (state.said)
        return;
    const QString line = JobLine(std::chrono::seconds(2));
    if (line.isEmpty() && notHandedOver.isEmpty())
        return;
    platform::msgbox::StandardErrorWrite(QStringLiteral("Vellumora"), line.isEmpty() ? notHandedOver : line);
    state.said = true;
}

// What a request from outside says once the run is past its end: the job's line, unless the run
// said it already, as standard error takes it.
QByteArray JobLastWords()
{
    JobLineSaid& state = JobLineState();
    const std::lock_guard lock(state.mutex);
    const QString line = state.said ? QString() : JobLine(std::chrono::milliseconds(0));
    return line.isEmpty() ? QByteArray() : platform::msgbox::StandardErrorText(QStringLiteral("Vellumora"), line);
}

// Removes what this copy made, as the usual end removes it, where the window thread can do no
// more: never an entry of the user's because of its name. The slot the copy holds is given up
// too, whenever start-up took it: it must not outlive the process.
void WorkOfThisCopyRemove()
{
    platform::system::RemoveWorkOfThisCopy();
    AddOnInstanceLockRemove();
}

// The run ends with its display as a failure: a print of the command line says whether its job
// was handed over, so that a script knows whether to print it again.
void EndOnDisplayLoss(bool commandLinePrint)
{
    platform::system::SetDisplayLost([commandLinePrint] {
        platform::msgbox::StandardErrorWrite(QStringLiteral("Vellumora"), QStringLiteral("画面との接続が切れました。"));
        if (commandLinePrint)
            JobTakenSay(QStringLiteral("印刷はﾌﾟﾘﾝﾀｰに渡されていません。"));
        WorkOfThisCopyRemove();
    });
}

// A request from outside while the run starts up ends it by its signal, and what start-up made so
// far goes with it, as with a display that goes away: no shutdown runs on a run half made.
void EndOnTerminationRequestWhileStarting()
{
    platform::system::SetTerminationHandler(
        [](int signal) {
            WorkOfThisCopyRemove();
            platform::system::EndBySignal(signal);
        },
        [](int) { WorkOfThisCopyRemove(); });
}

bool CommandLinePrint()
{
    return CommandLineRead(QCoreApplication::arguments()).option == QLatin1String("/P");
}

} // namespace

std::vector<LifecycleStep> StartupSequence()
{
    std::vector<LifecycleStep> steps = CanvasStartupSteps();
    // The shell's own steps, where the program's order puts them.
    LifecycleStepInsert(steps, QStringLiteral("CatalogVolatileSection"),
                        {QStringLiteral("RegistryRenewal"), RegistryRenewal});
    steps.push_back({QStringLiteral("CommandLineSplit"), [] { CommandLineSplit(QCoreApplication::arguments().mid(1)); }});
    return steps;
}

std::vector<LifecycleStep> ShutdownSequence()
{
    std::vector<LifecycleStep> steps = DocumentShutdownSteps();
    steps.insert(steps.begin(), {QStringLiteral("LastFolder"), [] {
                                     if (!ApplicationGlobals.LastFolder.isEmpty())
                                         CommonServices->SetRegistry(QStringLiteral("File"), QStringLiteral("Path"),
                                                                     ApplicationGlobals.LastFolder);
                                 }});
    return steps;
}

void AppInitialize()
{
    SetProgramLink(&ShellProgramLink());
    for (const LifecycleStep& step : StartupSequence())
        step.run();
}

void AppTerminate()
{
    // Every step runs even when an earlier one fails, so that no work file, open file or
    // services object outlives the run; the first error is passed on afterwards.
    FirstFailure failure;
    for (const LifecycleStep& step : ShutdownSequence())
        failure.Run(step.run);
    failure.Rethrow();
}

int Main()
{
    SetProgramLink(&ShellProgramLink());
    // A print from the command line waits for nobody from the very start: a start-up that fails
    // says why on standard error too.
    const bool commandLinePrint = CommandLinePrint();
    std::optional<CommandLinePrintScope> unattended;
    if (commandLinePrint)
        unattended.emplace();
    // What start-up makes goes with the display too, and with a request from outside.
    EndOnDisplayLoss(commandLinePrint);
    EndOnTerminationRequestWhileStarting();
    QSet<QString> started;
    const bool startedUp = Guarded([&] {
        for (const LifecycleStep& step : StartupSequence()) {
            started.insert(step.name);
            step.run();
        }
    });
    if (!startedUp) {
        StartupAbandon(started);
        // What start-up made is gone: nothing is left for an end to remove.
        platform::system::SetTerminationHandler({});
        platform::system::SetDisplayLost([] {}, 1);
        return 1;
    }

    EndOnTerminationRequest();
    int code = 0;
    if (!Guarded([&] { code = Runner() ? Runner()() : 0; }))
        code = 1;
    return RunEnd(code);
}

int RunEnd(int code)
{
    platform::system::RunEnding(CommandLinePrint() ? JobLastWords() : QByteArray());
    const int status = Guarded(AppTerminate) ? code : 1;
    // Past shutdown the run has done all it does and removed its files: a display that goes away
    // while the toolkit closes changes nothing of it, and the process ends as it would have.
    platform::system::SetDisplayLost([] {}, status);
    platform::system::RunShutDown();
    return status;
}

void EndOnTerminationRequest()
{
    // Taken now, on the window thread: the end of a busy program runs on another thread and may
    // read nothing the window thread changes (the slot's lock file guards itself).
    const bool commandLinePrint = CommandLinePrint();
    platform::system::SetTerminationHandler(
        [commandLinePrint](int signal) {
            if (commandLinePrint)
                JobTakenSay();
            ApplicationGlobals.ApplicationClosing = true;
            try {
                AppTerminate();
            } catch (const std::exception&) {
                // Ending goes on: the process must not outlive the request.
            }
            platform::system::EndBySignal(signal);
        },
        [commandLinePrint](int) {
            if (commandLinePrint)
                JobTakenSay();
            WorkOfThisCopyRemove();
        });
    EndOnDisplayLoss(commandLinePrint);
}

void SetMainWindowRunner(MainWindowRunner runner)
{
    Runner() = std::move(runner);
}

void RegistryRenewal()
{
    const QString section = QStringLiteral("Initialize");
    const QString marker = QStringLiteral("S") + CommonServices->GetInitFile(section, QStringLiteral("Post"));
    try {
        if (marker != CommonServices->GetRegistry(QStringLiteral("Model"), QStringLiteral("Post"))) {
            CommonServices->SetRegistry(QStringLiteral("Model"), QStringLiteral("Post"), marker);
            for (const IniListEntry& subKey : IniList(IniSubKeys)) {
                const QString& entry = subKey.value;
                const qsizetype cut = entry.lastIndexOf(QLatin1Char('\\'));
                if (cut < 0)
                    break;
                const QString parent = entry.left(cut);
                const QString leaf = entry.mid(cut + 1);
                if (parent.isEmpty() || leaf.isEmpty())
                    continue;
                CommonServices->SetForcibleName(parent);
                const std::int32_t handle = CommonServices->RegistryOpen();
                if (handle >= 0) {
                    CommonServices->RegistrySubKeyDelete(handle, leaf);
                    CommonServices->RegistryClose(handle);
                }
            }
        }
    } catch (...) {
        // Later registry calls must address the program's own key again, whatever happened.
        CommonServices->SetForcibleName(QString());
        throw;
    }
    CommonServices->SetForcibleName(QString());
}

namespace {

void LogArguments()
{
    const QStringList& arguments = ApplicationGlobals.CommandArguments;
    for (qsizetype n = 1; n < arguments.size(); ++n)
        DebugLogWrite(QStringLiteral("引数") + QString::number(n), arguments.at(n), 0, 2);
}

// The box a command-line print did not show is kept in the debug log whichever classes are on:
// nobody switches them on for a run nobody watches. Before start-up has named the log there is
// none to write.
void LogUnattendedBox(const platform::msgbox::Shown& box)
{
    {
        // A failure that says what became of the job says the job's line.
        JobLineSaid& state = JobLineState();
        const std::lock_guard lock(state.mutex);
        const QString line = JobLine(std::chrono::milliseconds(0));
        if (!line.isEmpty() && box.prompt.contains(line))
            state.said = true;
    }
    if (!DebugLog.DebugFileName.isEmpty())
        DebugLogWrite(box.title, box.prompt, 0, -1);
}

} // namespace

CommandLineChoice CommandLineRead(const QStringList& arguments)
{
    CommandLineChoice choice;
    for (qsizetype n = 1; n < arguments.size(); ++n) {
        const QString& argument = arguments.at(n);
        if (argument.size() == 2 && argument.startsWith(QLatin1Char('/')))
            choice.option = argument.toUpper();
        else
            choice.file = argument;
    }
    if (choice.option != QLatin1String("/O") && choice.option != QLatin1String("/P") &&
        choice.option != QLatin1String("/V"))
        choice.file.clear();
    return choice;
}

CommandLinePrintScope::CommandLinePrintScope()
    : unattended_(platform::msgbox::Unattended()), commandLinePrint_(ApplicationGlobals.CommandLinePrint)
{
    platform::msgbox::SetUnattended(true, LogUnattendedBox);
    ApplicationGlobals.CommandLinePrint = true;
}

CommandLinePrintScope::~CommandLinePrintScope()
{
    platform::msgbox::SetUnattended(unattended_, LogUnattendedBox);
    ApplicationGlobals.CommandLinePrint = commandLinePrint_;
}

void CommandLineSplit(const QString& commandLine)
{
    QStringList arguments{QString()};
    bool insideQuotes = false;
    bool insideToken = false;
    for (const QChar c : commandLine) {
        if (!insideQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            insideToken = false;
            continue;
        }
        if (!insideToken) {
            arguments.append(QString());
            insideToken = true;
        }
        if (c == QLatin1Char('"')) {
            insideQuotes = !insideQuotes;
            continue;
        }
        arguments.last().append(c);
    }
    ApplicationGlobals.CommandArguments = arguments;
    LogArguments();
}

void CommandLineSplit(const QStringList& arguments)
{
    ApplicationGlobals.CommandArguments = QStringList{QString()} + arguments;
    LogArguments();
}

} // namespace vellumora
