/*
 * Checks that WriteLog appends each entry to quilletClient.txt in the quilletlog folder under the
 * test state home. Each entry starts with a time stamp, each line ends in CR LF, and text is
 * written in code page 936. SetUp turns logging on through PrintLog, and each test creates the
 * folder itself with makeFolder, because WriteLog writes nothing without it. The entries helper
 * reads the whole file back and splits it into comparable lines.
 */
#include "core/Ulog.h"

#include "common/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

class LogTest : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        // PrintLog is a global switch; 0 turns WriteLog into a no-op, so every test starts with
        // logging on.
        PrintLog = 1;
    }
    QString folder() { return env().stateHome() + "/quilletlog"; }
    QString file() { return folder() + "/quilletClient.txt"; }
    void makeFolder() { ASSERT_TRUE(QDir().mkpath(folder())); }
    QByteArray contents()
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lines of the file (each must end with CR LF), the time stamp removed from those that
    // start an entry; continuation lines of a multi-line entry carry no stamp and stay as they are.
    QList<QByteArray> entries(QList<bool> *stamped = nullptr)
    {
        static const QRegularExpression stamp(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: "));
        QList<QByteArray> lines = contents().split('\n');
        // split leaves an empty last element only when the file ends with '\n'. An empty file
        // gives just that element, and so no lines.
        EXPECT_TRUE(lines.takeLast().isEmpty()) << "the file ends with a line break";
        QList<QByteArray> result;
        for (const QByteArray &line : lines) {
            EXPECT_TRUE(line.endsWith('\r')) << line.constData();
            const bool hasStamp = stamp.match(QString::fromLatin1(line)).hasMatch();
            if (stamped)
                stamped->append(hasStamp);
            // 21 is the stamp's length, 19 characters of date and time plus ": ", so "<stamp>:
            // method:login\r" becomes "method:login".
            result.append(line.mid(hasStamp ? 21 : 0).chopped(line.endsWith('\r') ? 1 : 0));
        }
        return result;
    }
};

TEST_F(LogTest, WritesStampedLinesWithCrLfInCodePage936)
{
    makeFolder();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    WriteLog(QByteArray("method:login"));
    WriteLog(QStringLiteral("签名信息：张三"));
    WriteLog("param:\nline two");
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QList<QByteArray> lines = contents().split('\n');
    ASSERT_GE(lines.size(), 1);
    const QDateTime stamp =
        QDateTime::fromString(QString::fromLatin1(lines[0].left(19)), "yyyy-MM-dd HH:mm:ss");
    // The stamp holds whole seconds, so the lower bound drops the milliseconds of before. Together
    // with the one-second margins, this keeps a write late in a second inside the window.
    EXPECT_TRUE(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after)
        << lines[0].constData();

    // The bytes the QString entry above is expected to become in the file.
    const QByteArray gbk("\xC7\xA9\xC3\xFB\xD0\xC5\xCF\xA2\xA3\xBA\xD5\xC5\xC8\xFD");
    QList<bool> stamped;
    EXPECT_EQ(entries(&stamped), (QList<QByteArray>{"method:login", gbk, "param:", "line two"}));
    EXPECT_EQ(stamped, (QList<bool>{true, true, true, false}));
    EXPECT_TRUE(contents().contains(": param:\r\nline two\r\n"));
}

TEST_F(LogTest, LineBreakIsAddedOnlyWhenMissing)
{
    makeFolder();
    // An empty entry still gives a stamped line with an empty body.
    WriteLog(QByteArray());
    WriteLog("ends with a break\n");
    WriteLog("ends with CR LF\r\n");
    // A trailing "\n" or CR LF is not doubled, so each entry is exactly one line. The bare "\n" is
    // written as CR LF, as entries requires.
    EXPECT_EQ(entries(), (QList<QByteArray>{"", "ends with a break", "ends with CR LF"}));
}

TEST_F(LogTest, AppendsToWhatIsThereAndCreatesTheFilePrivate)
{
    makeFolder();
    WriteLog("first");
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Deleted while the client runs: the next line starts a new file.
    WriteLog("second");
    EXPECT_EQ(entries(), (QList<QByteArray>{"first", "second"}));
    ASSERT_TRUE(QFile::remove(file()));
    WriteLog("third");
    // Once the file is removed, the next write creates it again, holding only that entry.
    EXPECT_EQ(entries(), (QList<QByteArray>{"third"}));
}

TEST_F(LogTest, NothingIsWrittenWhenSwitchedOffOrWithoutTheFolder)
{
    WriteLog("no folder");
    EXPECT_FALSE(QFileInfo::exists(folder())) << "the folder is never created";

    makeFolder();
    PrintLog = 0;
    WriteLog("switched off");
    WriteLog(QStringLiteral("switched off"));
    EXPECT_FALSE(QFileInfo::exists(file()));

    // A log path that cannot be opened is ignored quietly.
    PrintLog = 1;
    // A directory in place of the file makes opening fail. WriteLog must return without throwing
    // and without replacing it.
    ASSERT_TRUE(QDir().mkpath(file()));
    WriteLog("cannot open");
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

TEST_F(LogTest, FolderFollowsXdgStateHome)
{
    EXPECT_EQ(LogFolderPath(), folder());
    EXPECT_EQ(LogFilePath(), file());
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(LogFolderPath(), env().home() + "/.local/state/quilletlog");
    ::setenv("XDG_STATE_HOME", "relative/state", 1); // not absolute: ignored
    EXPECT_EQ(LogFolderPath(), env().home() + "/.local/state/quilletlog");
}

TEST_F(LogTest, LinesOfConcurrentThreadsStayWhole)
{
    makeFolder();
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    // The padding makes each entry over 300 bytes long, so writes from different threads that
    // interleave would tear lines apart and be caught.
    const QByteArray padding(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kLines; ++i)
                WriteLog("thread " + QByteArray::number(t) + " line " + QByteArray::number(i) +
                         " " + padding + "\nsecond half " + QByteArray::number(t));
        });
    for (std::thread &thread : threads)
        thread.join();

    QList<bool> stamped;
    const QList<QByteArray> lines = entries(&stamped);
    // 8 threads × 300 entries × 2 lines = 4800 lines; lines that are split or merged change this
    // count.
    ASSERT_EQ(lines.size(), kThreads * kLines * 2);
    QSet<QByteArray> seen;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QList<QByteArray> words = lines[i].split(' ');
        // The words are "thread", t, "line", i and the padding, which has no blanks.
        ASSERT_EQ(words.size(), 5) << lines[i].left(40).constData();
        EXPECT_EQ(words[4], padding);
        // The second half of each entry follows its first half directly.
        EXPECT_EQ(lines[i + 1], "second half " + words[1]);
        EXPECT_TRUE(stamped[i]);
        EXPECT_FALSE(stamped[i + 1]);
        seen.insert(words[1] + "/" + words[3]);
    }
    // 2400 distinct thread/line pairs show that no entry was lost or written twice.
    EXPECT_EQ(seen.size(), kThreads * kLines);
}

} // namespace
