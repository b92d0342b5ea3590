/*
 * Tests two launcher helpers. clientDataFolder must agree with the platform data folder under
 * varied XDG_DATA_HOME and HOME values. replaceFile must either leave the old file whole on a
 * failed write or leave exactly the new bytes with the requested permissions.
 */
#include "common/FaultInjection.h"
#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "launcher/uSetupFiles.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace quillet::launcher;

using quillet::test::modeOf;
using quillet::test::readFile;
using quillet::test::writeFile;

namespace
{

class SetupFilesTest : public quillet::test::QuilletTest
{
};

} // namespace

// The launcher and the client must meet in the same folder, whatever the environment says.
TEST_F(SetupFilesTest, DataFolderIsTheClientsOwnInEveryEnvironment)
{
    const QString home = env().home();
    const struct {
        const char *xdgDataHome; // nullptr: unset
        QString homeValue;
        QString expected;
    } cases[] = {
        {nullptr, home, home + "/.local/share/quilletData/vivedirov/"},
        {"", home, home + "/.local/share/quilletData/vivedirov/"},
        {"relative/share", home, home + "/.local/share/quilletData/vivedirov/"},
        {"/srv//data/", home, "/srv/data/quilletData/vivedirov/"},
        {nullptr, home + "//sub/../", home + "/.local/share/quilletData/vivedirov/"},
    };
    // An empty or relative XDG_DATA_HOME falls back to HOME/.local/share, while an absolute one is
    // cleaned, so "/srv//data/" becomes "/srv/data/".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xdgDataHome ? c.xdgDataHome : "(unset)");
        if (c.xdgDataHome)
            ::setenv("XDG_DATA_HOME", c.xdgDataHome, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", QFile::encodeName(c.homeValue).constData(), 1);
        EXPECT_EQ(clientDataFolder(), c.expected);
        // The launcher's folder must equal the platform folder plus the client's subpath, so the
        // launcher and the client read the same config.ini.
        EXPECT_EQ(clientDataFolder(),
                  quillet::platform::applicationDataFolder() + "/quilletData/vivedirov/");
    }
}

TEST_F(SetupFilesTest, FailedReplaceLeavesTheOldFileWholeAndNoTemporaryFile)
{
    const QString folder = env().root() + "/data";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/config.ini";
    writeFile(path, "[SERVER]\r\nURL=http://mine/\r\n");

    QString why;
    bool replaced = true;
    {
        // The limit holds only inside this block: the 300-byte write exceeds the limit of 8, and
        // the checks after the block run without it.
        const quillet::test::ScopedFileSizeLimit fullDisk(8);
        replaced = replaceFile(path, QByteArray(300, 'x'),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner, &why);
    }

    EXPECT_FALSE(replaced);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(readFile(path), "[SERVER]\r\nURL=http://mine/\r\n");
    // Hidden files are listed too, so a temporary file left by the failed write would show up
    // here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
}

TEST_F(SetupFilesTest, ReplaceGivesAnOwnerOnlyFileWithTheExactBytes)
{
    const QString path = env().root() + "/config.ini";
    // The old text is longer than the new one, so any leftover bytes from it would show in the
    // read below.
    writeFile(path, "old and longer than the new text");
    // Adding ReadOther first lets the 0600 check show that replaceFile sets the mode it is given
    // instead of keeping the old one.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
    QString why;
    ASSERT_TRUE(replaceFile(path, "a\r\nb", QFileDevice::ReadOwner | QFileDevice::WriteOwner, &why))
        << why.toStdString();
    EXPECT_EQ(readFile(path), "a\r\nb");
    EXPECT_EQ(modeOf(path), 0600u);
}
