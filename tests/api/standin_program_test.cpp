// quillet-standin, the program: it starts from its seed on the port it is given and keeps what
// the wrappers change for as long as it runs.
#include "api/uctrlGroup.h"
#include "api_test_support.h"
#include "common/UiWait.h"

#include <QBuffer>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

// Runs the quillet-standin executable as its own process on a free loopback port and points the
// wrappers' service URLs at it. The tests then check that changes made through the wrappers are
// kept across calls. SetUp finds the binary through QUILLET_BINARY_DIR and skips every test when
// it is not executable. Each test starts the process before setting the URLs and making wrapper
// calls, and TearDown kills a process that is still running.
class StandinProgram : public QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        program = qEnvironmentVariable("QUILLET_BINARY_DIR") + "/tests/standin/quillet-standin";
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "quillet-standin is not built";
    }
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kEventWaitMs);
        }
        QuilletTest::TearDown();
    }
    // Starts the program; true once it says it listens.
    bool start(int port, const QString &seed)
    {
        process.start(program, {"--port", QString::number(port), "--seed", seed});
        if (!process.waitForStarted(kEventWaitMs))
            return false;
        QByteArray out;
        // Output may arrive in several pieces, so it is gathered until the word appears or nothing
        // more arrives within kEventWaitMs.
        while (!out.contains("listening") && process.waitForReadyRead(kEventWaitMs))
            out += process.readAllStandardOutput();
        return out.contains("listening");
    }

    QString program;
    QProcess process;
};

TEST_F(StandinProgram, KeepsWhatTheWrappersChange)
{
    const int port = freeLoopbackPort();
    ASSERT_TRUE(start(port, fixturePath("standin/organisation.json")));
    TdmTransfer transfer;
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(port);
    // Both service bases point at the one process, so every wrapper call below goes to it.
    transfer.SetServiceUrls(base + "/qu/", base + "/zhanhui/manage/");

    const QString dept = AddDept("org-demo", "客服部", "");
    ASSERT_FALSE(dept.isEmpty());
    const auto depts = DeptList("org-demo");
    ASSERT_TRUE(depts);
    // Two seeded top-level departments plus the one just added.
    EXPECT_EQ(depts->size(), 3u);
    const QString card =
        Upload("<C><S><NO>1</NO><I><TP>101</TP><T>赵七</T></I></S></C>", "赵七", dept, 100, 0);
    ASSERT_FALSE(card.isEmpty());
    const auto cards = CardService(dept, 0);
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->at(0).name, "赵七");
    // The last call, the card listing, succeeded.
    EXPECT_EQ(LastResultCode, 0);
}

TEST_F(StandinProgram, KeepsTheRawBytesOfAnAttachment)
{
    const int port = freeLoopbackPort();
    ASSERT_TRUE(start(port, fixturePath("standin/organisation.json")));
    TdmTransfer transfer;
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(port);
    transfer.SetServiceUrls(base + "/qu/", base + "/zhanhui/manage/");

    const QString datum = GroupAddResource("g-partners", "资料", "", kResourceShare, 1);
    ASSERT_FALSE(datum.isEmpty());
    const auto file = GroupUploadGroupfile(datum, "a.bin", "");
    ASSERT_TRUE(file);
    // The length 9 is passed because the literal begins with a zero byte, which would otherwise
    // end it; the bytes mix that zero, CR LF pairs, dashes and 0xff, and must come back identical.
    QByteArray bytes("\0\r\n--x\r\n\xff", 9);
    QBuffer body(&bytes);
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    EXPECT_EQ(UploadGroupFileData(file->resid, "0", body), 200);
    QByteArray received;
    QBuffer out(&received);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The download goes into a second buffer so that it can be compared with the upload byte for
    // byte.
    EXPECT_EQ(DownloadGroupFileData(file->resid, "0", out), 200);
    EXPECT_EQ(received, bytes);
}

TEST_F(StandinProgram, RefusesASeedItCannotRead)
{
    process.start(program, {"--port", QString::number(freeLoopbackPort()), "--seed",
                            env().temp() + "/missing.json"});
    // On a seed it cannot read, the program ends by itself with exit code 1 and a message on
    // standard error.
    ASSERT_TRUE(process.waitForFinished(kEventWaitMs));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("cannot read the seed"));
}

} // namespace
} // namespace quillet::test
