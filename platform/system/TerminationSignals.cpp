#include "platform/system/System.h"
#include "platform/system/ForcedEnd.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::system {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Whether each of kSignals was ignored when the program started, as whoever started it chose:
// nohup ignores SIGHUP, a script ignores SIGINT for what it runs in the background. Such a signal
// stays ignored, whatever handler the program sets.
struct Inherited {
    bool ignored[std::size(kSignals)] = {};
};

const Inherited& InheritedDispositions()
{
    static const Inherited inherited = [] {
        Inherited found;
        for (std::size_t n = 0; n < std::size(kSignals); ++n) {
            struct sigaction now = {};
            found.ignored[n] = ::sigaction(kSignals[n], nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
        }
        return found;
    }();
    return inherited;
}

// A signal handler may do next to nothing: it writes the signal's number into a socket whose
// other end the event loop watches, and the handler proper runs from there. It writes it into a
// second socket too, watched by a thread of its own, which ends the process when the window
// thread is too busy to take the request up.
int gWakeup[2] = {-1, -1};
int gWatch[2] = {-1, -1};

// Past the run (RunEnding) no handler takes a request up: the window thread shuts the run down
// (kShuttingDown), then ends the process (kShutDown), and a request ends it by its signal once its
// last words are said. All of this is read by signal handlers too, up to the process's last
// instruction, when the statics with destructors may be gone: atomics and plain storage only.
constexpr int kRunning = 0;
constexpr int kShuttingDown = 1;
constexpr int kShutDown = 2;
std::atomic<int> gPastRun{kRunning};
// The first request of the run: none (0), its signal's number, or one of these. Kept from when the
// signal comes, so that one that no thread has taken up yet when the run goes past its end is
// taken up then, wherever its news is on its way.
constexpr int kRequestEnding = -1; // taken past the run: the process is ending by it
constexpr int kRequestAtOnce = -2; // the run is shut down: a request ends the process from its handler
std::atomic<int> gRequest{0};
char gLastWords[4096];
std::atomic<std::size_t> gLastWordsSize{0};
std::atomic<bool> gLastWordsSaid{false};

// Ends the process as the signal does, with nothing left to run and no test's ending.
[[noreturn]] void DefaultEnd(int signal)
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(signal, &sa, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    // A signal whose default action does not end the process still ends it.
    ::_exit(128 + signal);
}

// Ends the process by a request that came past the run, its last words said first; on any thread,
// in a signal handler too. A second end meanwhile waits for the first, which ends the process.
[[noreturn]] void PastRunEnd(int signal)
{
    if (gLastWordsSaid.exchange(true)) {
        for (;;)
            ::pause();
    }
    const char* words = gLastWords;
    std::size_t left = gLastWordsSize.load();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, words, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        words += n;
        left -= static_cast<std::size_t>(n);
    }
    DefaultEnd(signal);
}

void OnSignal(int signal)
{
    const int saved = errno;
    const char number = static_cast<char>(signal);
    int none = 0;
    const bool first = gRequest.compare_exchange_strong(none, signal);
    if (gPastRun.load() == kRunning) {
        [[maybe_unused]] const ssize_t written = ::write(gWakeup[0], &number, 1);
        [[maybe_unused]] const ssize_t watched = ::write(gWatch[0], &number, 1);
    } else if (first) {
        // Kept for the end of the shutdown; the watching thread holds it to its bound.
        [[maybe_unused]] const ssize_t watched = ::write(gWatch[0], &number, 1);
    } else if (none == kRequestAtOnce) {
        PastRunEnd(signal);
    }
    errno = saved;
}

struct Termination {
    TerminationHandler handler;
    QSocketNotifier* notifier = nullptr;
    bool running = false;
    ProcessEnd end;
};

Termination& State()
{
    static Termination state;
    return state;
}

// Which thread has taken a request up: the one that does the clean-up and ends the process. The
// other starts no clean-up of its own, for two removing the same files at once would each find
// the other's half done.
enum class Claim { None, WindowThread, WatchingThread };

// What the watching thread shares with the window thread.
struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    BusyEnd busyEnd;
    Claim claim = Claim::None;
    std::thread::id shuttingDown; // the window thread, once past the run
    bool finished = false; // the window thread's handler returned
    int writes = 0;        // writes in progress (WriteInProgress)
    bool ending = false;   // the watching thread is ending the process
    std::uint64_t lastAbandoned = 0;
    std::map<std::uint64_t, std::string> abandoned; // files removed at the end (AbandonedOnEnd)
};

Watch& Watching()
{
    static Watch watch;
    return watch;
}

// The window thread's time to take a request up; past it the process ends from the watching
// thread, within about a second of the request as a logout expects. A window thread that takes
// requests up at all does so within a few tenths of a second; the rest of the second is for the
// clean-up, which for the thousands of work files of a long print takes some tenths too.
constexpr auto kGrace = std::chrono::milliseconds(500);
// A handler that has begun cleaning up is given this long to end the process itself.
constexpr auto kHandlerLimit = std::chrono::seconds(3);
// A write in progress is let finish for at most this long, so that it is found whole.
constexpr auto kWriteLimit = std::chrono::seconds(5);

// Where the process ends with no word from the window thread, holding the lock: a write in
// progress is let finish (kWriteLimit at most), no write begins from now on, and output abandoned
// is removed.
void EndingBegin(std::unique_lock<std::mutex>& lock)
{
    Watch& watch = Watching();
    watch.changed.wait_for(lock, kWriteLimit, [&] { return watch.writes == 0; });
    watch.ending = true;
    for (const auto& [id, path] : watch.abandoned)
        ::unlink(path.c_str());
}

// A request past the run: the window thread's shutdown is let finish (kHandlerLimit at most), so
// that what the run made is removed; then whoever takes the request first ends the process by it.
void PastRunRequestEnd(std::unique_lock<std::mutex>& lock)
{
    Watching().changed.wait_for(lock, kHandlerLimit, [] { return gPastRun.load() == kShutDown; });
    int request = gRequest.load();
    if (request <= 0 || !gRequest.compare_exchange_strong(request, kRequestEnding))
        return;
    lock.unlock();
    PastRunEnd(request);
}

void WatchRequests()
{
    Watch& watch = Watching();
    for (;;) {
        char number = 0;
        const ssize_t n = ::read(gWatch[1], &number, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return;
        std::unique_lock lock(watch.mutex);
        watch.changed.wait_for(lock, kGrace, [&] {
            return watch.claim != Claim::None || gPastRun.load() != kRunning;
        });
        if (watch.claim == Claim::None && gPastRun.load() != kRunning) {
            // A request that the window thread did not take up before it went past its run is one
            // past the run.
            PastRunRequestEnd(lock);
            continue;
        }
        const bool taken = watch.claim != Claim::None;
        if (taken) {
            // The window thread cleans up and ends the process; one that has not done so within
            // the limit is cut off, and what its clean-up left goes at the next start.
            if (watch.changed.wait_for(lock, kHandlerLimit, [&] { return watch.finished; })) {
                watch.claim = Claim::None;
                watch.finished = false;
                continue;
            }
        } else {
            if (!watch.busyEnd)
                continue;
            watch.claim = Claim::WatchingThread;
        }
        EndingBegin(lock);
        const BusyEnd busyEnd = taken ? BusyEnd{} : watch.busyEnd;
        lock.unlock();
        if (busyEnd)
            busyEnd(number);
        EndBySignal(number);
        // Only an ending replaced by a test returns here; the program goes on.
        lock.lock();
        watch.ending = false;
        watch.claim = Claim::None;
        watch.finished = false;
        lock.unlock();
        watch.changed.notify_all();
    }
}

void Dispatch()
{
    char number = 0;
    if (::read(gWakeup[1], &number, 1) != 1)
        return;
    Termination& state = State();
    // Past the run the watching thread ends the process.
    if (state.running || gPastRun.load() != kRunning)
        return;
    Watch& watch = Watching();
    {
        std::unique_lock lock(watch.mutex);
        if (watch.claim == Claim::WatchingThread) {
            // The end is under way on the watching thread, clean-up and all: this thread starts
            // nothing more and waits for it, which in a program is for good.
            watch.changed.wait(lock, [&] { return watch.claim != Claim::WatchingThread; });
            return;
        }
        watch.claim = Claim::WindowThread;
    }
    state.running = true;
    watch.changed.notify_all();
    // A copy runs: the handler may install another one while it runs.
    if (const TerminationHandler handler = state.handler)
        handler(number);
    else
        EndBySignal(number);
    {
        const std::lock_guard lock(watch.mutex);
        watch.finished = true;
    }
    watch.changed.notify_all();
    state.running = false;
}

void Install(void (*action)(int))
{
    const Inherited& inherited = InheritedDispositions();
    for (std::size_t n = 0; n < std::size(kSignals); ++n) {
        if (inherited.ignored[n])
            continue;
        struct sigaction sa = {};
        sa.sa_handler = action;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(kSignals[n], &sa, nullptr);
    }
}

} // namespace

void SetTerminationHandler(TerminationHandler handler, BusyEnd busyEnd)
{
    Termination& state = State();
    state.handler = std::move(handler);
    {
        const std::lock_guard lock(Watching().mutex);
        Watching().busyEnd = state.handler ? std::move(busyEnd) : BusyEnd{};
        Watching().shuttingDown = {};
        gPastRun.store(kRunning);
        gRequest.store(0);
        gLastWordsSize.store(0);
        gLastWordsSaid.store(false);
    }
    if (!state.handler) {
        Install(SIG_DFL);
        return;
    }
    if (gWakeup[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gWakeup) != 0) {
        gWakeup[0] = gWakeup[1] = -1;
        return;
    }
    if (gWatch[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gWatch) != 0) {
            gWatch[0] = gWatch[1] = -1;
        } else {
            // Left running until the process ends; it only waits for requests.
            std::thread(WatchRequests).detach();
        }
    }
    if (!state.notifier) {
        state.notifier = new QSocketNotifier(gWakeup[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(state.notifier, &QSocketNotifier::activated, state.notifier, [] { Dispatch(); });
        // The notifier goes with the application object; the handler must not outlive it, but
        // for a run past its end, whose requests no handler takes up.
        QObject::connect(state.notifier, &QObject::destroyed, [] {
            State().notifier = nullptr;
            if (gPastRun.load() == kRunning)
                Install(SIG_DFL);
        });
    }
    Install(OnSignal);
}

void EndBySignal(int signal)
{
    if (const ProcessEnd& end = State().end) {
        end(signal);
        return;
    }
    DefaultEnd(signal);
}

void SetProcessEnd(ProcessEnd end)
{
    State().end = std::move(end);
}

void EndWithoutWindowThread(const std::function<int()>& cleanUp)
{
    Watch& watch = Watching();
    std::unique_lock lock(watch.mutex);
    if (watch.shuttingDown != std::this_thread::get_id())
        watch.changed.wait_for(lock, kHandlerLimit, [] { return gPastRun.load() != kShuttingDown; });
    // One clean-up at a time: that of an end from outside already under way on the watching thread
    // is let finish (the process ends with it), and a request from now on waits for this one.
    watch.changed.wait(lock, [&] { return watch.claim != Claim::WatchingThread; });
    watch.claim = Claim::WatchingThread;
    EndingBegin(lock);
    lock.unlock();
    const int status = cleanUp ? cleanUp() : 1;
    std::fflush(stderr);
    ::_exit(status);
}

void RunEnding(const QByteArray& lastWords)
{
    Watch& watch = Watching();
    std::unique_lock lock(watch.mutex);
    // An end under way on the watching thread ends the process, clean-up and all.
    watch.changed.wait(lock, [&] { return watch.claim != Claim::WatchingThread; });
    const std::size_t size = std::min(sizeof gLastWords, static_cast<std::size_t>(lastWords.size()));
    std::memcpy(gLastWords, lastWords.constData(), size);
    gLastWordsSize.store(size);
    watch.shuttingDown = std::this_thread::get_id();
    gPastRun.store(kShuttingDown);
    lock.unlock();
    watch.changed.notify_all();
}

void RunShutDown()
{
    {
        const std::lock_guard lock(Watching().mutex);
        gPastRun.store(kShutDown);
    }
    Watching().changed.notify_all();
    int request = gRequest.load();
    while (request >= 0) {
        if (request == 0 && gRequest.compare_exchange_weak(request, kRequestAtOnce))
            return;
        if (request > 0 && gRequest.compare_exchange_weak(request, kRequestEnding))
            PastRunEnd(request);
    }
    // Another thread ends the process by a request, or ends it already.
    if (request == kRequestEnding) {
        for (;;)
            ::pause();
    }
}

namespace {

// Waits, holding the lock, until no end is under way on the watching thread.
void EndingAwait(std::unique_lock<std::mutex>& lock)
{
    Watching().changed.wait(lock, [] { return !Watching().ending; });
}

} // namespace

void ForcedEndAwait()
{
    std::unique_lock lock(Watching().mutex);
    EndingAwait(lock);
}

WriteInProgress::WriteInProgress()
{
    std::unique_lock lock(Watching().mutex);
    // A write begun now would be cut by the end: it does not begin.
    EndingAwait(lock);
    ++Watching().writes;
}

WriteInProgress::~WriteInProgress()
{
    {
        const std::lock_guard lock(Watching().mutex);
        --Watching().writes;
    }
    Watching().changed.notify_all();
}

AbandonedOnEnd::AbandonedOnEnd(const QString& path)
{
    if (path.isEmpty())
        return;
    Watch& watch = Watching();
    const std::lock_guard lock(watch.mutex);
    id_ = ++watch.lastAbandoned;
    watch.abandoned.emplace(id_, QFile::encodeName(path).toStdString());
}

AbandonedOnEnd::~AbandonedOnEnd()
{
    if (id_ == 0)
        return;
    const std::lock_guard lock(Watching().mutex);
    Watching().abandoned.erase(id_);
}

} // namespace platform::system
