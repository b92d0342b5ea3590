// What Qt logs while a program's application object is made: held back, so that a missing display
// can be told in one line, and handed on once the object is made; a fatal message for another
// reason goes on as Qt's own. (The programs' ends for want of a display are tried on the programs
// themselves.)
#include "platform/DesktopStart.h"

#include <QLoggingCategory>
#include <QString>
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
