// The one file writer: a file is replaced whole or not at all, with the mode asked for.
#include "common/FaultInjection.h"
#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

using quillet::platform::kOwnerReadWrite;
using quillet::platform::StagedFile;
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

// Writes `bytes` whole, as a download or a copy would.
quillet::platform::FileProducer producing(const QByteArray &bytes)
{
    return [bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); };
}

// Several files are written whole first and put in place only later, each with its mode.
TEST_F(SafeWriteTest, StagedFilesReplaceTheirTargetsOnlyWhenCommitted)
{
    ASSERT_TRUE(writeFileSafely(path(), QByteArray("old")));
    const QString other = folder() + "/program";
    QString error;
    auto first =
        StagedFile::write(path(), producing("new file"), quillet::platform::kDocumentMode, &error);
    ASSERT_TRUE(first) << error.toStdString();
    auto second = StagedFile::write(other, producing("#!/bin/sh\n"),
                                    kOwnerReadWrite | QFileDevice::ExeOwner, &error);
    ASSERT_TRUE(second) << error.toStdString();
    EXPECT_EQ(content(), "old");
    EXPECT_FALSE(QFile::exists(other));

    ASSERT_TRUE(first->commit(&error)) << error.toStdString();
    ASSERT_TRUE(second->commit(&error)) << error.toStdString();
    first.reset();
    second.reset();
    EXPECT_EQ(content(), "new file");
    EXPECT_EQ(mode(), 0644u);
    EXPECT_EQ(quillet::test::readFile(other), "#!/bin/sh\n");
    EXPECT_EQ(quillet::test::modeOf(other), 0700u);
    EXPECT_EQ(names(), (QStringList{"file.bin", "program"}));

    // Not committed, or not written whole: the old file stays and nothing is left beside it.
    EXPECT_TRUE(StagedFile::write(path(), producing("dropped"), kOwnerReadWrite));
    {
        quillet::test::ScopedFileSizeLimit limit(10);
        EXPECT_FALSE(
            StagedFile::write(path(), producing(QByteArray(100, 'y')), kOwnerReadWrite, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(StagedFile::write(
        path(), [](QIODevice &) { return false; }, kOwnerReadWrite));
    EXPECT_FALSE(
        StagedFile::write(folder() + "/missing/file.bin", producing("x"), kOwnerReadWrite));
    EXPECT_EQ(content(), "new file");
    EXPECT_EQ(names(), (QStringList{"file.bin", "program"}));
}

// A staged file replaces a link at its name, never what the link points to; writeFileSafely
// writes through a link, as an editor saving a linked file does.
TEST_F(SafeWriteTest, AStagedFileReplacesALinkAndLeavesItsTargetAlone)
{
    const QString target = env().root() + "/someone-elses.txt";
    quillet::test::writeFile(target, "keep me");
    const unsigned targetMode = quillet::test::modeOf(target);
    const QString dangling = env().root() + "/not-there";
    for (const QString &pointsTo : {target, dangling}) {
        SCOPED_TRACE(pointsTo.toStdString());
        QFile::remove(path());
        ASSERT_TRUE(QFile::link(pointsTo, path()));
        auto staged = StagedFile::write(path(), producing("ours"), kOwnerReadWrite);
        ASSERT_TRUE(staged);
        QString error;
        ASSERT_TRUE(staged->commit(&error)) << error.toStdString();

        EXPECT_FALSE(QFileInfo(path()).isSymLink());
        EXPECT_EQ(content(), "ours");
        EXPECT_EQ(mode(), 0600u);
        EXPECT_EQ(quillet::test::readFile(target), "keep me");
        EXPECT_EQ(quillet::test::modeOf(target), targetMode);
        EXPECT_FALSE(QFileInfo::exists(dangling));
    }

    QFile::remove(path());
    ASSERT_TRUE(QFile::link(target, path()));
    ASSERT_TRUE(writeFileSafely(path(), QByteArray("through")));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(quillet::test::readFile(target), "through");
}

// A name a folder holds cannot be replaced by a file; a link there can, whatever it points to.
TEST_F(SafeWriteTest, OnlyAFolderAtTheNameKeepsAStagedFileOut)
{
    ASSERT_TRUE(QDir().mkpath(folder() + "/sub"));
    const struct {
        QString what;
        std::function<void()> prepare;
        bool replaceable;
    } cases[] = {
        {"nothing", [] {}, true},
        {"file", [&] { quillet::test::writeFile(path(), "old"); }, true},
        {"link to a folder", [&] { ASSERT_TRUE(QFile::link(folder() + "/sub", path())); }, true},
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(path() + "/inside")); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        c.prepare();
        QString error;
        EXPECT_EQ(StagedFile::canReplace(path(), &error), c.replaceable);
        EXPECT_EQ(error.isEmpty(), c.replaceable) << error.toStdString();
        QFile::remove(path());
        QDir(path()).removeRecursively();
    }
}

// What a run killed between naming a staged file and renaming it leaves beside the target: those
// names, hidden and marked as ours, go; every other name stays (a user's own copies such as
// "file.bin.backup" among them), and so does what a link there points to.
TEST_F(SafeWriteTest, LeftoversOfStagedFilesGoAndNothingElse)
{
    quillet::test::writeFile(path(), "installed");
    for (int i = 0; i < 20; ++i) {
        QTemporaryFile leftover(folder() + "/.file.bin.quillet-staged.XXXXXX");
        ASSERT_TRUE(leftover.open());
        leftover.setAutoRemove(false);
        ASSERT_FALSE(leftover.fileName().isEmpty());
    }
    const QStringList kept = {"file.bin",
                              "file.bin.backup",
                              "file.bin.Backup",
                              "file.bin.before",
                              ".file.bin.backup",
                              "file.bin.quillet-staged.abcdef",
                              ".file.bin.quillet-staged.abcde",
                              ".file.bin.quillet-staged.abcdefg",
                              ".file.bin.quillet-staged.abc1ef",
                              ".file.bin.quillet-staged-abcdef",
                              ".xfile.bin.quillet-staged.abcdef",
                              ".file.bin.quillet-staged.abcdéf",
                              ".file.bin.quillet-staged.linkAB",
                              ".file.bin.quillet-staged.nobody"};
    for (const QString &name : kept.mid(1, kept.size() - 3))
        quillet::test::writeFile(folder() + "/" + name, "someone's");
    const QString elsewhere = env().root() + "/elsewhere";
    quillet::test::writeFile(elsewhere, "pointed to");
    ASSERT_TRUE(QFile::link(elsewhere, folder() + "/.file.bin.quillet-staged.linkAB"));
    ASSERT_TRUE(QDir().mkpath(folder() + "/.file.bin.quillet-staged.folder/inside"));
    // Another user's file of that name (only root can make one here).
    const QString others = folder() + "/.file.bin.quillet-staged.nobody";
    quillet::test::writeFile(others, "another user's");
    const bool othersFile =
        ::geteuid() == 0 && ::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0;
    if (!othersFile)
        QFile::remove(others);
    // One staged for real, named as a run killed before its rename leaves it: here the rename
    // fails, a folder standing at the name for a moment.
    auto staged = StagedFile::write(path(), producing("staged"), kOwnerReadWrite);
    ASSERT_TRUE(staged);
    ASSERT_TRUE(QFile::rename(path(), path() + ".kept") && QDir().mkdir(path()));
    EXPECT_FALSE(staged->commit());
    ASSERT_TRUE(QDir().rmdir(path()) && QFile::rename(path() + ".kept", path()));
    ASSERT_EQ(names().size(), 21 + kept.size() - (othersFile ? 0 : 1));

    StagedFile::removeLeftovers(path());

    QStringList expected = othersFile ? kept : kept.mid(0, kept.size() - 1);
    QStringList left = names();
    expected.sort();
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFileInfo(folder() + "/.file.bin.quillet-staged.folder/inside").isDir());
    EXPECT_EQ(quillet::test::readFile(elsewhere), "pointed to");
    EXPECT_EQ(content(), "installed");
}

} // namespace
