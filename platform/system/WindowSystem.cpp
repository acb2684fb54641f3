#include "platform/system/System.h"
#include "platform/system/ForcedEnd.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMessageLogContext>
#include <QtGui/qguiapplication_platform.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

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

} // namespace

WindowSystemStart::WindowSystemStart(bool windowless, std::function<void()> unreachable)
{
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

} // namespace platform::system
