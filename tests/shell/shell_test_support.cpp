/*
 * Prepares each shell test's environment: a data folder under the test environment's data home,
 * main-window services replaced by lambdas that log each call into `calls` and answer from the
 * fixture's fields, and a terminate hook that only counts. TearDown undoes these in reverse order,
 * restoring the saved hook before the base fixture tears down.
 */
#include "shell_test_support.h"

#include "core/udm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <fcntl.h>
#include <semaphore.h>

namespace quillet::test
{

int closeSignalsWaiting(const std::string &name)
{
    // Opens an existing named semaphore only (oflag 0 creates nothing); POSIX names need the
    // leading slash, and -1 is returned when it does not exist.
    sem_t *s = sem_open(("/" + name).c_str(), 0);
    if (s == SEM_FAILED)
        return -1;
    int value = -1;
    sem_getvalue(s, &value);
    sem_close(s);
    return value;
}

void ShellTest::SetUp()
{
    QuilletTest::SetUp();
    DataDir = env().dataHome() + QStringLiteral("/quilletData/vivedirov/");
    QDir().mkpath(DataDir);
    TMainClientServices &s = MainClientServices();
    // Emptied first, so no lambda set by an earlier test survives into this one.
    s = {};
    s.loggedIn = [this] { return loggedIn; };
    s.reachabilityGrade = [this] {
        calls << QStringLiteral("grade");
        return grade;
    };
    s.fontServiceUrl = [this]() -> std::optional<QString> {
        calls << QStringLiteral("getconfigurl");
        return QStringLiteral("http://127.0.0.1:9/font/");
    };
    s.synchroniseFonts = [this](const QString &url, const TProgressSink &setMax,
                                const TProgressSink &setPosition) {
        calls << QStringLiteral("sync ") + url;
        // setMax gets the number of missing fonts, then setPosition counts 1..n, one step after
        // each logged download; with the two default fonts that is max 2, positions 1 and 2.
        setMax(static_cast<int>(missingFonts.size()));
        for (int i = 0; i < missingFonts.size(); ++i) {
            calls << QStringLiteral("download ") + missingFonts[i];
            setPosition(i + 1);
        }
    };
    shell::resetTermination();
    // The previous hook is kept so TearDown can put it back.
    savedHook_ = shell::setTerminateHook([this] { ++terminated; });
}

void ShellTest::TearDown()
{
    MainClientServices() = {};
    shell::setTerminateHook(savedHook_);
    shell::resetTermination();
    QuilletTest::TearDown();
}

QString ShellTest::configPath() const
{
    return ConfigIniPath();
}

QByteArray ShellTest::configText() const
{
    QFile f(configPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ShellTest::writeConfig(const QByteArray &text)
{
    QFile f(configPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace quillet::test
