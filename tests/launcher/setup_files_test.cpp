#include "common/FaultInjection.h"
#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "launcher/uSetupFiles.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xdgDataHome ? c.xdgDataHome : "(unset)");
        if (c.xdgDataHome)
            ::setenv("XDG_DATA_HOME", c.xdgDataHome, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", QFile::encodeName(c.homeValue).constData(), 1);
        EXPECT_EQ(clientDataFolder(), c.expected);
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
        const quillet::test::ScopedFileSizeLimit fullDisk(8);
        replaced = replaceFile(path, QByteArray(300, 'x'),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner, &why);
    }

    EXPECT_FALSE(replaced);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(readFile(path), "[SERVER]\r\nURL=http://mine/\r\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
}

TEST_F(SetupFilesTest, ReplaceGivesAnOwnerOnlyFileWithTheExactBytes)
{
    const QString path = env().root() + "/config.ini";
    writeFile(path, "old and longer than the new text");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
    QString why;
    ASSERT_TRUE(replaceFile(path, "a\r\nb", QFileDevice::ReadOwner | QFileDevice::WriteOwner, &why))
        << why.toStdString();
    EXPECT_EQ(readFile(path), "a\r\nb");
    EXPECT_EQ(modeOf(path), 0600u);
}

// The installer's own script, run as the unpacked archive runs it: from a folder holding the
// client, its reader, its web view module and its icon, for a data folder whose name needs
// quoting in a desktop entry.
TEST_F(SetupFilesTest, InstallScriptPutsTheClientAndItsMenuEntryInTheUsersFolders)
{
    const QString stage = env().root() + "/stage";
    ASSERT_TRUE(QDir().mkpath(stage));
    writeFile(stage + "/QuilletClient", "client program");
    writeFile(stage + "/quillet-xlsreader", "reader program");
    writeFile(stage + "/libquillet_webview.so", "web view module");
    const QByteArray logo =
        readFile(QDir::cleanPath(quillet::test::fixturePath("../../resources/shell/logo.png")));
    ASSERT_FALSE(logo.isEmpty());
    writeFile(stage + "/quillet-client.png", logo);
    const QString script =
        QDir::cleanPath(quillet::test::fixturePath("../../launcher/installer/install.sh"));
    const QString iconFolder = "/icons/hicolor/256x256/apps";

    const struct {
        QString xdgDataHome;
        QString dataFolder;
        QString execLine;
        QString iconLine;
    } cases[] = {
        {"relative", env().home() + "/.local/share",
         "Exec=\"" + env().home() + "/.local/share/quillet/QuilletClient\"",
         "Icon=" + env().home() + "/.local/share" + iconFolder + "/quillet-client.png"},
        {env().root() + "/my da$ta\"`x\\%", env().root() + "/my da$ta\"`x\\%",
         "Exec=\"" + env().root() + "/my da\\\\$ta\\\\\"\\\\`x\\\\\\\\%%/quillet/QuilletClient\"",
         "Icon=" + env().root() + "/my da$ta\"`x\\\\%" + iconFolder + "/quillet-client.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xdgDataHome.toStdString());
        QProcess sh;
        sh.setWorkingDirectory(stage);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_DATA_HOME", c.xdgDataHome);
        sh.setProcessEnvironment(e);
        sh.start("/bin/sh", {script});
        ASSERT_TRUE(sh.waitForFinished(30000));
        ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();

        const QString program = c.dataFolder + "/quillet/QuilletClient";
        EXPECT_EQ(readFile(program), "client program");
        EXPECT_EQ(modeOf(program), 0755u);
        // The spreadsheet reader the client starts from its own folder.
        const QString reader = c.dataFolder + "/quillet/quillet-xlsreader";
        EXPECT_EQ(readFile(reader), "reader program");
        EXPECT_EQ(modeOf(reader), 0755u);
        const QString module = c.dataFolder + "/quillet/libquillet_webview.so";
        EXPECT_EQ(readFile(module), "web view module");
        EXPECT_EQ(modeOf(module), 0644u);
        const QString entry =
            QString::fromUtf8(readFile(c.dataFolder + "/applications/quillet-client.desktop"));
        EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n")) << entry.toStdString();
        EXPECT_TRUE(entry.split('\n').contains(c.execLine)) << entry.toStdString();
        // The menu shows the client's logo, from a file of the user's icon theme folder.
        EXPECT_TRUE(entry.split('\n').contains(c.iconLine)) << entry.toStdString();
        const QString icon = c.dataFolder + iconFolder + "/quillet-client.png";
        EXPECT_EQ(readFile(icon), logo);
        EXPECT_EQ(modeOf(icon), 0644u);
        EXPECT_EQ(QDir(c.dataFolder + iconFolder).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Nothing half-made is left beside the installed files.
        EXPECT_EQ(QDir(c.dataFolder + "/quillet").entryList(QDir::Files | QDir::Hidden).size(), 3);
        EXPECT_EQ(QDir(c.dataFolder + "/applications").entryList(QDir::Files | QDir::Hidden).size(),
                  1);
    }
}
