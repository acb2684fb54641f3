#include "platform/system/System.h"
#include "platform/system/ForcedEnd.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageLogContext>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

// Last: the X11 headers define macros (None, True, Bool, ...) that Qt's headers use as names.
#include <X11/Xlib.h>

namespace platform::system {

namespace {

// A message of the toolkit held back while the window system starts.
struct Held {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

struct Start {
    std::mutex mutex;
    QtMessageHandler previous = nullptr;
    std::function<void()> unreachable;
    bool starting = false;
    bool quiet = false; // the offscreen platform of a run without windows
    std::vector<Held> held;
    xcb_connection_t* connection = nullptr; // the display's, once the run has one on X
    DisplayLost lost;
    int lostStatus = 1;
};

Start& State()
{
    static Start start;
    return start;
}

// How often the watch looks at the connections: a display gone is found within a moment.
constexpr auto kConnectionLook = std::chrono::milliseconds(200);

// The connections the watch looks at, and the handler Xlib had before the program's. Never
// destroyed: the watch runs until the process's last instruction.
struct Connections {
    std::mutex mutex;
    xcb_connection_t* toolkit = nullptr;
    std::vector<int> sockets; // the toolkit's and the program's own
    bool watching = false;
    std::atomic<XIOErrorHandler> previous{nullptr};
};

Connections& Watched()
{
    static Connections* connections = new Connections;
    return *connections;
}

// True when the connection's peer has gone or shut it: what is read on it is not taken.
bool SocketBroken(int socket)
{
    pollfd looked{socket, POLLRDHUP, 0};
    return ::poll(&looked, 1, 0) == 1 && (looked.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool DisplayLostHandled()
{
    Start& start = State();
    const std::lock_guard lock(start.mutex);
    return static_cast<bool>(start.lost);
}

void WatchConnections()
{
    Connections& watched = Watched();
    for (;;) {
        bool broken = false;
        {
            const std::lock_guard lock(watched.mutex);
            broken = (watched.toolkit && xcb_connection_has_error(watched.toolkit) != 0) ||
                     std::any_of(watched.sockets.begin(), watched.sockets.end(), SocketBroken);
        }
        // Without a handler of the program's the toolkit ends the run its own way.
        if (broken && DisplayLostHandled())
            DisplayLostEnd();
        std::this_thread::sleep_for(kConnectionLook);
    }
}

void Watch(int socket)
{
    Connections& watched = Watched();
    const std::lock_guard lock(watched.mutex);
    watched.sockets.push_back(socket);
    if (!std::exchange(watched.watching, true))
        std::thread(WatchConnections).detach();
}

// Xlib's I/O error handler, for every connection of the process: the handler must not return.
int OnConnectionBroken(Display* display)
{
    Start& start = State();
    std::unique_lock lock(start.mutex);
    if (start.starting) {
        // The display went between the look for it and the start of the toolkit: as unreachable.
        if (start.unreachable)
            start.unreachable();
        std::fflush(stderr);
        ::_exit(1);
    }
    const bool handled = static_cast<bool>(start.lost);
    lock.unlock();
    if (handled)
        DisplayLostEnd();
    const XIOErrorHandler previous = Watched().previous.load();
    return previous ? previous(display) : 0;
}

// Makes the program's handler the one in place: before the first connection is opened, and again
// once the toolkit has set its own.
void ConnectionBreaksHandle()
{
    const XIOErrorHandler was = XSetIOErrorHandler(OnConnectionBroken);
    if (was != OnConnectionBroken)
        Watched().previous.store(was);
}

// The toolkit ends the process (exit) where its own I/O error handler ran while it started, before
// the program's was set again: the end says why, as the toolkit's abort at its start does.
void OnExitWhileStarting()
{
    Start& start = State();
    const std::lock_guard lock(start.mutex);
    if (!start.starting)
        return;
    if (start.unreachable)
        start.unreachable();
    std::fflush(stderr);
    ::_exit(1);
}

// The toolkit closes its connection when the application object goes, after this.
void ToolkitConnectionGone()
{
    {
        Connections& watched = Watched();
        const std::lock_guard lock(watched.mutex);
        if (watched.toolkit)
            std::erase(watched.sockets, xcb_get_file_descriptor(watched.toolkit));
        watched.toolkit = nullptr;
    }
    Start& start = State();
    const std::lock_guard lock(start.mutex);
    start.connection = nullptr;
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Start& start = State();
    std::unique_lock lock(start.mutex);
    if (start.starting) {
        if (type == QtFatalMsg) {
            // The toolkit gives up on its window system and would abort: the run ends as a
            // failure saying so, with no core and none of the toolkit's own words.
            if (start.unreachable)
                start.unreachable();
            std::fflush(stderr);
            ::_exit(1);
        }
        start.held.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    if (start.quiet && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    // The toolkit says so, in some words of its own, before it ends the process on a connection
    // it lost: whatever it says then, the run ends as its display's loss ends it.
    if (start.lost && start.connection && xcb_connection_has_error(start.connection) != 0) {
        lock.unlock();
        DisplayLostEnd();
    }
    const QtMessageHandler previous = start.previous;
    lock.unlock();
    previous(type, context, text);
}

// Whether the X display the environment names takes a connection now: a name alone may be stale,
// or the server may refuse this user.
bool DisplayReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

void OnBrokenPipe(int) {}

// A write on a connection whose peer has gone (the display's, the print system's, a closed
// standard error) fails with an error instead of ending the process by SIGPIPE with nothing said:
// the loss is then found and said as any other. A handler, not SIG_IGN, so that the programs this
// one starts begin with the usual SIGPIPE; one ignored by whoever started the program stays so.
void BrokenPipesFail()
{
    struct sigaction now {};
    if (::sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
        return;
    struct sigaction quiet {};
    quiet.sa_handler = OnBrokenPipe;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &quiet, nullptr);
}

} // namespace

WindowSystemStart::WindowSystemStart(bool windowless, std::function<void()> unreachable)
{
    BrokenPipesFail();
    ConnectionBreaksHandle();
    // Registered after the state is made, so that it runs before the state goes.
    State();
    [[maybe_unused]] static const bool exitSeen = std::atexit(OnExitWhileStarting) == 0;
    if (windowless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !DisplayReachable())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Start& start = State();
    const std::lock_guard lock(start.mutex);
    start.unreachable = std::move(unreachable);
    start.starting = true;
    start.quiet = windowless;
    start.held.clear();
    start.previous = qInstallMessageHandler(OnMessage);
}

WindowSystemStart::~WindowSystemStart()
{
    Start& start = State();
    std::vector<Held> held;
    QtMessageHandler previous = nullptr;
    {
        const std::lock_guard lock(start.mutex);
        start.starting = false;
        start.unreachable = nullptr;
        start.quiet = start.quiet && QGuiApplication::platformName() == QLatin1String("offscreen");
        if (const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            start.connection = x11->connection();
        held.swap(start.held);
        previous = start.previous;
    }
    ConnectionBreaksHandle();
    if (start.connection) {
        {
            const std::lock_guard lock(Watched().mutex);
            Watched().toolkit = start.connection;
        }
        Watch(xcb_get_file_descriptor(start.connection));
        qAddPostRoutine(ToolkitConnectionGone);
    }
    for (const Held& message : held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        previous(message.type, context, message.text);
    }
}

void SetDisplayLost(DisplayLost lost, int status)
{
    Start& start = State();
    const std::lock_guard lock(start.mutex);
    start.lost = std::move(lost);
    start.lostStatus = status;
}

void DisplayLostEnd()
{
    // Once: another thread that finds the display gone meanwhile waits for the end.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;)
            ::pause();
    }
    // Read once the end may begin: a shutdown let finish first may have changed them.
    EndWithoutWindowThread([] {
        DisplayLost lost;
        int status = 1;
        {
            Start& start = State();
            const std::lock_guard lock(start.mutex);
            lost = start.lost;
            status = start.lostStatus;
        }
        if (lost)
            lost();
        return status;
    });
}

void DisplayConnectionWatch(int socket)
{
    ConnectionBreaksHandle();
    Watch(socket);
}

void DisplayConnectionUnwatch(int socket)
{
    Connections& watched = Watched();
    const std::lock_guard lock(watched.mutex);
    if (const auto found = std::find(watched.sockets.begin(), watched.sockets.end(), socket);
        found != watched.sockets.end())
        watched.sockets.erase(found);
}

} // namespace platform::system
