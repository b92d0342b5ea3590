// A stand-in asked for a port that something else holds: the library and the program say which
// port, main or exhibition, and name it once.
#include "common/LoopbackPorts.h"
#include "common/UiWait.h"
#include "standin/StandIn.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace quillet::standin;
using quillet::test::freeLoopbackPort;
using quillet::test::kEventWaitMs;
using quillet::test::RefusingPort;

namespace
{

// "cannot listen on 127.0.0.1:<taken>: <why>", where the why names neither port again.
::testing::AssertionResult namesTheTakenPortOnce(const std::string &message, int taken, int other)
{
    const std::string address = "cannot listen on 127.0.0.1:" + std::to_string(taken) + ": ";
    if (message.rfind(address, 0) != 0)
        return ::testing::AssertionFailure()
               << "\"" << message << "\" does not begin with \"" << address << "\"";
    const std::string why = message.substr(address.size());
    for (const int port : {taken, other}) {
        if (why.find(std::to_string(port)) != std::string::npos)
            return ::testing::AssertionFailure()
                   << "\"" << message << "\" names port " << port << " again";
    }
    if (why.empty())
        return ::testing::AssertionFailure() << "\"" << message << "\" gives no reason";
    return ::testing::AssertionSuccess();
}

TEST(StandInTakenPort, TheLibraryNamesTheTakenPort)
{
    for (const Service service : {Service::Main, Service::Exhibition}) {
        SCOPED_TRACE(service == Service::Main ? "the main port taken"
                                              : "the exhibition port taken");
        const RefusingPort taken;
        // A port of 0 means RefusingPort could not take one, so the case cannot run.
        ASSERT_NE(taken.port(), 0) << "no loopback port to take";
        const int other = freeLoopbackPort();
        try {
            const StandIn stand(service == Service::Main ? taken.port() : other,
                                service == Service::Main ? other : taken.port());
            ADD_FAILURE() << "listened on " << stand.baseUrl(service);
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(namesTheTakenPortOnce(e.what(), taken.port(), other));
        }
    }
}

TEST(StandInTakenPort, TheProgramNamesTheTakenPort)
{
    const QString program = QStringLiteral(QUILLET_STANDIN_PROGRAM);
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << QUILLET_STANDIN_PROGRAM << " is not built";
    const struct {
        const char *what;
        bool mainTaken;
        bool exhibitionPortGiven; // else the program tries the main port + 1, then any
    } cases[] = {
        {"the main port taken", true, true},
        {"the exhibition port taken", false, true},
        {"the main port taken, no exhibition port given", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const RefusingPort taken;
        ASSERT_NE(taken.port(), 0) << "no loopback port to take";
        const int other = freeLoopbackPort();
        const int mainPort = c.mainTaken ? taken.port() : other;
        QStringList arguments{"--port", QString::number(mainPort)};
        if (c.exhibitionPortGiven)
            arguments << "--exhibition-port" << QString::number(c.mainTaken ? other : taken.port());
        QProcess process;
        process.start(program, arguments);
        // It ends at once; a program that listens instead says so on its first line.
        const bool answered = quillet::test::waitUntil(
            [&] { return process.state() == QProcess::NotRunning || process.canReadLine(); });
        // Still running: kill it, report what it said and go on to the next case.
        if (process.state() != QProcess::NotRunning) {
            const std::string said = process.readAllStandardOutput().toStdString();
            process.kill();
            process.waitForFinished(kEventWaitMs);
            if (answered)
                ADD_FAILURE() << "it did not end, and said: " << said;
            else
                ADD_FAILURE() << "it neither ended nor said anything within " << kEventWaitMs
                              << " ms";
            continue;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit)
            << process.errorString().toStdString();
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(process.readAllStandardOutput().toStdString(), "");
        const std::string error = process.readAllStandardError().toStdString();
        const std::string prefix = "quillet-standin: ";
        ASSERT_EQ(error.rfind(prefix, 0), 0u) << error;
        // The only newline is the last character, so the error is one line.
        ASSERT_EQ(error.find('\n'), error.size() - 1) << "not one line: " << error;
        // The prefix and the trailing newline are stripped before the message is checked.
        EXPECT_TRUE(namesTheTakenPortOnce(
            error.substr(prefix.size(), error.size() - prefix.size() - 1), taken.port(), other));
    }
}

} // namespace
