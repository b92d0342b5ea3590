// What Qt logs while a program's application object is made: held back, so that a missing display
// can be told in one line, and handed on once the object is made; a fatal message for another
// reason goes on as Qt's own. Before that, what the environment alone tells of the displays.
// (The programs' ends for want of a display are tried on the programs themselves.)
#include "common/ScopedEnvironment.h"
#include "platform/DesktopStart.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace
{

Q_LOGGING_CATEGORY(lcPlugin, "qt.qpa.plugin")

struct Logged {
    QtMsgType type;
    QString category;
    QString text;
    bool operator==(const Logged &) const = default;
    friend void PrintTo(const Logged &l, std::ostream *out)
    {
        *out << '{' << l.type << ", " << l.category.toStdString() << ", " << l.text.toStdString()
             << '}';
    }
};

std::vector<Logged> &logged()
{
    static std::vector<Logged> lines;
    return lines;
}

void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    logged().push_back({type, QString::fromUtf8(context.category), text});
}

// The handler in place now.
QtMessageHandler currentHandler()
{
    const QtMessageHandler handler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(handler);
    return handler;
}

class DesktopStart : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        logged().clear();
        before_ = qInstallMessageHandler(record);
    }
    void TearDown() override { qInstallMessageHandler(before_); }

  private:
    QtMessageHandler before_ = nullptr;
};

} // namespace

TEST_F(DesktopStart, WhatQtLogsMeanwhileComesOutInOrderOnceTheApplicationIsMade)
{
    {
        const quillet::platform::DisplayStartWatch watch("program", "");
        qWarning("first");
        qCWarning(lcPlugin, "second");
        EXPECT_TRUE(logged().empty());
    }
    EXPECT_EQ(logged(), (std::vector<Logged>{{QtWarningMsg, "default", "first"},
                                             {QtWarningMsg, "qt.qpa.plugin", "second"}}));
    EXPECT_EQ(currentHandler(), &record) << "the handler before was not put back";
}

// A platform named that Qt does not have is no missing display: Qt's own lines, and Qt then ends
// the program as it does.
TEST_F(DesktopStart, AFatalMessageForAnotherReasonGoesOnAsQtsOwn)
{
    const quillet::platform::DisplayStartWatch watch("program", "");
    qCWarning(lcPlugin, "Could not find the Qt platform plugin \"nosuch\" in \"\"");
    const QString fatal = QStringLiteral(
        "This application failed to start because no Qt platform plugin could be initialized.");
    // As qFatal calls it, short of the abort after it.
    currentHandler()(QtFatalMsg, QMessageLogContext(), fatal);
    EXPECT_EQ(logged(),
              (std::vector<Logged>{{QtWarningMsg, "qt.qpa.plugin",
                                    "Could not find the Qt platform plugin \"nosuch\" in \"\""},
                                   {QtFatalMsg, "", fatal}}));
}

// Only where no display Qt would try can be reached is Qt not started: a program that could open
// its window must never be stopped here. Nothing else of a desktop session is set.
TEST(DesktopStartEnvironment, LeavesADisplayWhereOneMayBeReached)
{
    using Variables = std::map<std::string, std::optional<std::string>>;
    const struct {
        const char *what;
        Variables set;
        std::vector<const char *> arguments;
        bool leavesADisplay;
        QStringList named;
    } cases[] = {
        {"an X display named", {{"DISPLAY", ":5"}}, {}, true, {}},
        {"an X display, where Qt tries Wayland first",
         {{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {},
         true,
         {}},
        {"a platform that needs no display", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true, {}},
        {"a platform that needs no display, among others",
         {{"QT_QPA_PLATFORM", "xcb;offscreen"}},
         {},
         true,
         {}},
        {"a platform that needs no display, as an argument",
         {{"QT_QPA_PLATFORM", "xcb"}},
         {"-platform", "offscreen"},
         true,
         {}},
        {"a Wayland display by its full path",
         {{"WAYLAND_DISPLAY", "/run/user/1000/wayland-0"}},
         {},
         true,
         {}},
        {"a Wayland socket handed over", {{"WAYLAND_SOCKET", "3"}}, {}, true, {}},
        {"XDG_RUNTIME_DIR, where a Wayland session's display may be",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"XDG_SESSION_TYPE", "wayland"}},
         {},
         true,
         {}},
        {"nothing", {}, {}, false, {}},
        {"a Wayland display named, without XDG_RUNTIME_DIR",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         {},
         false,
         {"wayland-0"}},
        {"a Wayland display named, with XDG_RUNTIME_DIR not a full path",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "run"}},
         {},
         false,
         {"wayland-0"}},
        {"an X display named, where only Wayland is tried",
         {{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {"--platform", "wayland"},
         false,
         {"wayland-0"}},
        {"a Wayland display named, where only X is tried",
         {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {},
         false,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Variables variables;
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE"})
            variables[name] = std::nullopt;
        for (const auto &[name, value] : c.set)
            variables[name] = value;
        const quillet::test::ScopedEnvironment environment(variables);
        std::vector<char *> argv{const_cast<char *>("program")};
        for (const char *argument : c.arguments)
            argv.push_back(const_cast<char *>(argument));
        QStringList named{"untouched"};
        EXPECT_EQ(quillet::platform::environmentLeavesADisplay(static_cast<int>(argv.size()),
                                                               argv.data(), &named),
                  c.leavesADisplay);
        if (!c.leavesADisplay) {
            EXPECT_EQ(named, c.named);
        }
    }
}
