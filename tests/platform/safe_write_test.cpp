// The one file writer: a file is replaced whole or not at all, with the mode asked for.
#include "common/FaultInjection.h"
#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using quillet::platform::kOwnerReadWrite;
using quillet::platform::writeFileSafely;

namespace
{

class SafeWriteTest : public quillet::test::QuilletTest
{
  protected:
    QString path() { return folder() + "/file.bin"; }
    QString folder() { return env().root() + "/out"; }
    void SetUp() override
    {
        QuilletTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(folder()));
    }
    QByteArray content() { return quillet::test::readFile(path()); }
    unsigned mode() { return quillet::test::modeOf(path()); }
    // Every name in the folder: a failed write leaves no temporary file behind.
    QStringList names() { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(SafeWriteTest, WritesAndReplacesWithTheModeAskedFor)
{
    ASSERT_TRUE(writeFileSafely(path(), QByteArray("first")));
    EXPECT_EQ(content(), "first");
    EXPECT_EQ(mode(), 0600u);

    ASSERT_TRUE(writeFileSafely(path(), QByteArray("second, longer"),
                                kOwnerReadWrite | QFileDevice::ExeOwner));
    EXPECT_EQ(content(), "second, longer");
    EXPECT_EQ(mode(), 0700u);

    ASSERT_TRUE(writeFileSafely(path(), QByteArray()));
    EXPECT_EQ(content(), "");
    EXPECT_EQ(names(), QStringList{"file.bin"});
}

TEST_F(SafeWriteTest, FailedWritesKeepTheOldFileAndSayWhy)
{
    ASSERT_TRUE(writeFileSafely(path(), QByteArray("old")));
    {
        quillet::test::ScopedFileSizeLimit limit(1000);
        QString error;
        EXPECT_FALSE(writeFileSafely(path(), QByteArray(4000, 'x'), kOwnerReadWrite, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(content(), "old");
    EXPECT_EQ(names(), QStringList{"file.bin"});

    QString error;
    EXPECT_FALSE(
        writeFileSafely(folder() + "/missing/file.bin", QByteArray("x"), kOwnerReadWrite, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(folder() + "/missing"));
}

TEST_F(SafeWriteTest, StreamedContentIsKeptOnlyWhenComplete)
{
    ASSERT_TRUE(writeFileSafely(path(), QByteArray("old")));
    const auto pieces = [](bool complete) {
        return [complete](QIODevice &out) {
            for (int i = 0; i < 3; ++i)
                if (out.write("piece;") != 6)
                    return false;
            return complete;
        };
    };

    // The producer gives up, the disk fills, or the producer throws: the old file stays.
    QString error;
    EXPECT_FALSE(writeFileSafely(path(), pieces(false), kOwnerReadWrite, &error));
    EXPECT_FALSE(error.isEmpty());
    {
        quillet::test::ScopedFileSizeLimit limit(10);
        EXPECT_FALSE(writeFileSafely(path(), pieces(true)));
    }
    EXPECT_THROW(writeFileSafely(path(),
                                 [](QIODevice &out) -> bool {
                                     out.write("partial");
                                     throw std::runtime_error("connection dropped");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(content(), "old");
    EXPECT_EQ(names(), QStringList{"file.bin"});

    // A producer that ignores a failed write is caught by the byte check all the same.
    {
        quillet::test::ScopedFileSizeLimit limit(10);
        EXPECT_FALSE(writeFileSafely(path(), [](QIODevice &out) {
            out.write(QByteArray(100, 'y'));
            return true;
        }));
    }
    EXPECT_EQ(content(), "old");

    ASSERT_TRUE(writeFileSafely(path(), pieces(true)));
    EXPECT_EQ(content(), "piece;piece;piece;");
}

} // namespace
