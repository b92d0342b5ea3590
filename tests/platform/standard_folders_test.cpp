#include "common/TestEnv.h"
#include "platform/Resources.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quillet::platform;

namespace
{

class StandardFoldersTest : public quillet::test::QuilletTest
{
};

TEST_F(StandardFoldersTest, FoldersFollowTheEnvironmentWithHomeDefaults)
{
    EXPECT_EQ(applicationDataFolder(), env().dataHome());
    EXPECT_EQ(documentsFolder(), env().documents());

    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_DOCUMENTS_DIR", "relative/docs", 1); // not absolute: ignored
    EXPECT_EQ(applicationDataFolder(), env().home() + "/.local/share");
    EXPECT_EQ(documentsFolder(), env().home() + "/Documents");

    ::setenv("XDG_DOCUMENTS_DIR", QFile::encodeName(env().root() + "/文档/").constData(), 1);
    EXPECT_EQ(documentsFolder(), env().root() + QStringLiteral("/文档"));
}

TEST_F(StandardFoldersTest, MakePrivatePathCreatesEachMissingFolderOwnerOnly)
{
    const QString deep = env().root() + "/a/b/c";
    ASSERT_TRUE(makePrivatePath(deep));
    for (const QString &p : {env().root() + "/a", env().root() + "/a/b", deep}) {
        struct stat st {
        };
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p.toStdString();
    }
    EXPECT_TRUE(makePrivatePath(deep + "/")); // exists already

    QFile blocker(env().root() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(makePrivatePath(env().root() + "/file/sub"));
}

TEST_F(StandardFoldersTest, ResourcesAreFoundByTypeAndName)
{
    EXPECT_EQ(resourcePath("QLTDATA", 106), ":/QLTDATA/106");
    const auto config = loadResource("QLTDATA", 106);
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(config->startsWith("[SERVER]\r\n"));
    EXPECT_FALSE(loadResource("QLTDATA", 999).has_value());
}

} // namespace
