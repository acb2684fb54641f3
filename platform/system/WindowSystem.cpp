#include "platform/system/System.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMessageLogContext>

#include <cstdio>
#include <mutex>
#include <vector>

#include <unistd.h>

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
        held.swap(start.held);
        previous = start.previous;
        if (!start.quiet)
            qInstallMessageHandler(previous);
    }
    for (const Held& message : held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        previous(message.type, context, message.text);
    }
}

} // namespace platform::system
