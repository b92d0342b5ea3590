/*
 * Checks that PrivateEnvironment points HOME, the generic data folder and the temp path into its
 * own folders while it lives, then restores HOME.
 */
#include "common/TestEnv.h"

#include <QDir>
#include <QStandardPaths>
#include <cstdlib>

using quillet::test::PrivateEnvironment;

TEST(PrivateEnvironmentTest, RedirectsHomeAndXdgFoldersAndRestoresThem)
{
    const char *before = std::getenv("HOME");
    // An unset HOME is saved as "", so unset and empty compare alike afterwards.
    const std::string saved = before ? before : "";
    {
        PrivateEnvironment env;
        EXPECT_EQ(QString::fromLocal8Bit(std::getenv("HOME")), env.home());
        EXPECT_TRUE(QDir(env.dataHome()).exists());
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                  env.dataHome());
        EXPECT_TRUE(QDir::tempPath().startsWith(env.root()));
    }
    EXPECT_EQ(std::string(std::getenv("HOME") ? std::getenv("HOME") : ""), saved);
}
