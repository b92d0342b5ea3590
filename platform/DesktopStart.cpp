#include "platform/DesktopStart.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillet::platform
{

namespace
{

// A line Qt logged, with copies of what its context points to (Qt's may not outlive the call).
struct HeldLine {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

struct Watch {
    std::mutex mutex; // Qt may log from threads the platform starts
    bool active = false;
    const char *program = "";
    const char *hint = "";
    QtMessageHandler before = nullptr;
    std::vector<HeldLine> held;
    bool displayUnreached = false;
    QStringList displays; // the ones Qt named
};

// Never freed: a thread of Qt's may still be on its way in as the watch ends.
Watch &watch()
{
    static Watch *const w = new Watch;
    return *w;
}

// What the windowing platforms log when they cannot reach their display.
constexpr QLatin1StringView kXcbUnreached("could not connect to display");
constexpr QLatin1StringView kWaylandUnreached("Failed to create wl_display");

void noteDisplay(Watch &w, const QMessageLogContext &context, const QString &text)
{
    QString name;
    if (qstrcmp(context.category, "qt.qpa.xcb") == 0 && text.startsWith(kXcbUnreached))
        name = text.mid(kXcbUnreached.size()).trimmed();
    else if (text.startsWith(kWaylandUnreached))
        name = qEnvironmentVariable("WAYLAND_DISPLAY");
    else
        return;
    w.displayUnreached = true;
    if (!name.isEmpty() && !w.displays.contains(name))
        w.displays << name;
}

void handOn(QtMessageHandler to, const HeldLine &h)
{
    const QMessageLogContext context(h.file.empty() ? nullptr : h.file.c_str(), h.line,
                                     h.function.empty() ? nullptr : h.function.c_str(),
                                     h.category.c_str());
    to(h.type, context, h.text);
}

[[noreturn]] void endForWantOfADisplay(const char *program, const char *hint,
                                       const QStringList &displays)
{
    const QString why = displays.isEmpty()
                            ? QStringLiteral("没有可用的显示器")
                            : QStringLiteral("无法连接显示器 ") + displays.join(u'、');
    const QString line = QString::fromUtf8(program) + QStringLiteral(": ") + why +
                         QStringLiteral("。本程序需要桌面会话：请在桌面会话的终端中启动") +
                         QString::fromUtf8(hint) + QStringLiteral("。\n");
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(nullptr);
    // Qt is half made: nothing of it may run on the way out.
    ::_exit(1);
}

void holdLine(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Watch &w = watch();
    std::unique_lock lock(w.mutex);
    if (!w.active) {
        const QtMessageHandler before = w.before;
        lock.unlock();
        before(type, context, text);
        return;
    }
    if (type != QtFatalMsg) {
        noteDisplay(w, context, text);
        w.held.push_back({type, context.file ? context.file : "",
                          context.function ? context.function : "",
                          context.category ? context.category : "default", context.line, text});
        return;
    }
    if (w.displayUnreached)
        endForWantOfADisplay(w.program, w.hint, w.displays);
    // Qt ends the program once this returns: what it logged comes out first.
    for (const HeldLine &h : w.held)
        handOn(w.before, h);
    w.held.clear();
    w.before(type, context, text);
}

// The platforms Qt tries, by name without options: those of the last -platform (or --platform)
// argument, else of QT_QPA_PLATFORM; none for Qt's own choice (Wayland, then X, or X alone).
QStringList platformsToTry(int argc, char **argv)
{
    QByteArray list = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            list = argv[i + 1];
    }
    QStringList names;
    for (const QString &entry : QString::fromLocal8Bit(list).split(u';', Qt::SkipEmptyParts))
        names << entry.section(u':', 0, 0);
    return names;
}

bool isAbsolute(const char *variable)
{
    return qEnvironmentVariable(variable).startsWith(u'/');
}

} // namespace

bool environmentLeavesADisplay(int argc, char **argv, QStringList *named)
{
    const QStringList platforms = platformsToTry(argc, argv);
    const auto isWayland = [](const QString &name) { return name.startsWith(u"wayland"); };
    // Other platforms (offscreen, vnc, a framebuffer) need no display of these.
    if (!std::all_of(platforms.begin(), platforms.end(),
                     [&](const QString &name) { return name == u"xcb" || isWayland(name); }))
        return true;
    const bool triesX = platforms.isEmpty() || platforms.contains(u"xcb");
    const bool triesWayland =
        platforms.isEmpty() || std::any_of(platforms.begin(), platforms.end(), isWayland);
    if (triesX && !qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    // libwayland finds a display by a socket it was handed, by an absolute WAYLAND_DISPLAY, or in
    // XDG_RUNTIME_DIR, which it wants absolute: else it says so on stderr before Qt does.
    if (triesWayland && (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET") ||
                         isAbsolute("WAYLAND_DISPLAY") || isAbsolute("XDG_RUNTIME_DIR")))
        return true;
    named->clear();
    if (triesWayland && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        *named << qEnvironmentVariable("WAYLAND_DISPLAY");
    return false;
}

void endIfNoDisplayCanBeReached(int argc, char **argv, const char *program, const char *hint)
{
    QStringList named;
    if (!environmentLeavesADisplay(argc, argv, &named))
        endForWantOfADisplay(program, hint, named);
}

DisplayStartWatch::DisplayStartWatch(const char *program, const char *hint)
{
    Watch &w = watch();
    const std::lock_guard lock(w.mutex);
    Q_ASSERT(!w.active);
    w.active = true;
    w.displayUnreached = false;
    w.displays.clear();
    w.program = program;
    w.hint = hint;
    w.before = qInstallMessageHandler(holdLine);
}

DisplayStartWatch::~DisplayStartWatch()
{
    Watch &w = watch();
    std::vector<HeldLine> held;
    QtMessageHandler before = nullptr;
    {
        const std::lock_guard lock(w.mutex);
        w.active = false;
        held.swap(w.held);
        before = w.before;
        qInstallMessageHandler(before);
    }
    for (const HeldLine &h : held)
        handOn(before, h);
}

} // namespace quillet::platform
