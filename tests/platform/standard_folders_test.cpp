/*
 * Checks where the platform layer finds its standard folders and resources. The data folder
 * follows XDG_DATA_HOME, else HOME plus .local/share, and the documents folder follows an absolute
 * XDG_DOCUMENTS_DIR, else HOME plus Documents. The exact lookup refuses a name whose bytes do not
 * decode, and makePrivatePath creates owner-only folders. The tests change the process environment
 * prepared by the QuilletTest fixture.
 */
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
    // The fixture's own environment is honoured first; the fallbacks are checked only after the
    // variables are unset or made invalid.
    EXPECT_EQ(applicationDataFolder(), env().dataHome());
    EXPECT_EQ(documentsFolder(), env().documents());

    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_DOCUMENTS_DIR", "relative/docs", 1); // not absolute: ignored
    EXPECT_EQ(applicationDataFolder(), env().home() + "/.local/share");
    EXPECT_EQ(documentsFolder(), env().home() + "/Documents");

    ::setenv("XDG_DOCUMENTS_DIR", QFile::encodeName(env().root() + "/文档/").constData(), 1);
    // A trailing slash is dropped, and the encoded non-ASCII name comes back as the same text.
    EXPECT_EQ(documentsFolder(), env().root() + QStringLiteral("/文档"));
}

// A name whose bytes are not text in the system's encoding would be read as another folder: a
// setup program that must write where the environment points is refused, with the reason.
TEST_F(StandardFoldersTest, AFolderNameTheSystemCannotReadIsRefusedWhenAsked)
{
    const QByteArray root = QFile::encodeName(env().root());
    const struct {
        const char *what;
        const char *variable;
        QByteArray value;
        // Each case sets one variable, checks the strict lookup, then puts the variable back.
        QString expected; // empty: refused
    } cases[] = {
        {"home", "HOME", root + "/h\xff", {}},
        {"data folder",
         "XDG_DATA_HOME",
         root + "/d\xff"
                "ata",
         {}},
        // A relative data folder does not count, whatever its bytes.
        {"relative data folder", "XDG_DATA_HOME", "rel\xff", env().home() + "/.local/share"},
        {"readable home", "HOME", QFile::encodeName(env().root() + "/家"),
         env().root() + "/家/.local/share"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray saved = qgetenv(c.variable);
        // Changing HOME only matters with XDG_DATA_HOME gone, since otherwise the fixture's data
        // home would still be returned.
        if (qstrcmp(c.variable, "HOME") == 0)
            ::unsetenv("XDG_DATA_HOME");
        ::setenv(c.variable, c.value.constData(), 1);
        QString error;
        EXPECT_EQ(exactApplicationDataFolder(&error), c.expected);
        // On refusal the error must name the variable, while the lenient lookup still returns some
        // folder.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(error.contains(QLatin1StringView(c.variable))) << error.toStdString();
            // The client reads it as well as it can, as before.
            EXPECT_FALSE(applicationDataFolder().isEmpty());
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(applicationDataFolder(), c.expected);
        }
        ::setenv(c.variable, saved.constData(), 1);
        ::setenv("XDG_DATA_HOME", QFile::encodeName(env().dataHome()).constData(), 1);
    }
}

TEST_F(StandardFoldersTest, MakePrivatePathCreatesEachMissingFolderOwnerOnly)
{
    const QString deep = env().root() + "/a/b/c";
    ASSERT_TRUE(makePrivatePath(deep));
    for (const QString &p : {env().root() + "/a", env().root() + "/a/b", deep}) {
        struct stat st {
        };
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
        // Masking with 0777 drops the file-type bits, leaving only the permissions, which must be
        // 0700 at every new level.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p.toStdString();
    }
    // A path that already exists, even with a trailing slash, still counts as success.
    EXPECT_TRUE(makePrivatePath(deep + "/")); // exists already

    QFile blocker(env().root() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    // A regular file named "file" blocks the path, so the first folder that cannot be made is
    // root/file.
    EXPECT_FALSE(makePrivatePath(env().root() + "/file/sub/deeper", &error));
    // Which folder failed, and the system's reason.
    EXPECT_TRUE(error.startsWith("无法创建文件夹“" + env().root() + "/file”："))
        << error.toStdString();
    // The fixed prefix is the root's length plus 15 characters, so being longer than root plus 20
    // proves the system's reason follows it.
    EXPECT_GT(error.size(), env().root().size() + 20);
}

TEST_F(StandardFoldersTest, ResourcesAreFoundByTypeAndName)
{
    // Resources are addressed as ":/" type "/" name; an unknown name gives no value rather than an
    // empty one.
    EXPECT_EQ(resourcePath("QLTDATA", 106), ":/QLTDATA/106");
    const auto config = loadResource("QLTDATA", 106);
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(config->startsWith("[SERVER]\r\n"));
    EXPECT_FALSE(loadResource("QLTDATA", 999).has_value());
}

} // namespace
