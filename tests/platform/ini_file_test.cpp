/*
 * Tests IniFile against raw bytes that each test first writes to a file under the test
 * environment's root. On reads, section and key names match in any letter case, and values are
 * trimmed, unquoted and decoded from code page 936. A missing file, section or key yields the
 * caller's default. On writes, only the target line changes, and a new key goes after the last
 * non-blank line of its section. A new section goes at the file's end. An existing file keeps its
 * mode, a new one gets 0600, and a failed write reports false and leaves the old bytes.
 */
#include "common/FaultInjection.h"
#include "common/TestEnv.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using quillet::platform::IniFile;
using quillet::platform::toCodePage936;

namespace
{

// Returns the permission bits, setuid, setgid and sticky included, or 0 when stat fails, so a
// missing file never matches an expected mode.
unsigned fileMode(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class IniFileTest : public quillet::test::QuilletTest
{
  protected:
    QString path() { return env().root() + "/config.ini"; }

    void writeBytes(const QByteArray &bytes)
    {
        QFile f(path());
        // ASSERT_TRUE in a void helper only returns from the helper; the test goes on and fails on
        // its later checks.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readBytes()
    {
        QFile f(path());
        // A file that cannot be opened reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, ReadsGbkFileWithWindowsRules)
{
    writeBytes(toCodePage936(QStringLiteral("[SERVER]\r\n"
                                            "URL=http://h/qu/\r\n"
                                            "[user]\r\n"
                                            "  username  =  张三  \r\n"
                                            "QUOTED=\"a b\"\r\n"
                                            "EMPTY=\r\n"
                                            "[Other]\r\n"
                                            "URL=elsewhere")));
    IniFile ini(path());
    EXPECT_EQ(ini.readString("server", "url", "d"), "http://h/qu/");
    // Blanks around both the key and the value are dropped, and the value's bytes are decoded from
    // code page 936.
    EXPECT_EQ(ini.readString("USER", "USERNAME", "d"), QStringLiteral("张三"));
    EXPECT_EQ(ini.readString("USER", "QUOTED", "d"), "a b");
    EXPECT_EQ(ini.readString("USER", "EMPTY", "d"), ""); // present but empty: not the default
    EXPECT_EQ(ini.readString("USER", "URL", "d"), "d");  // keys belong to their own section
    EXPECT_EQ(ini.readString("Other", "URL", "d"), "elsewhere");
    EXPECT_EQ(ini.readString("NOSECTION", "URL", "d"), "d");
    EXPECT_TRUE(ini.sectionExists("other"));
    EXPECT_FALSE(ini.sectionExists("SETTINGS"));
    // Key names come back in file order, with the case they have in the file.
    EXPECT_EQ(ini.readSection("USER"), QStringList({"username", "QUOTED", "EMPTY"}));

    // No file exists at this path, so every read gives the default and nothing is reported
    // present.
    IniFile missing(env().root() + "/none.ini");
    EXPECT_EQ(missing.readString("SERVER", "URL", "x"), "x");
    EXPECT_EQ(missing.readInteger("SETTINGS", "PRINTLOG", 7), 7);
    EXPECT_FALSE(missing.valueExists("SERVER", "URL"));
}

TEST_F(IniFileTest, IntegersFallBackToTheDefaultWhenNotNumbers)
{
    // The default is -1, so -1 marks every rejected text. "$1F" reads as hex 31, and "2147483648",
    // one above the int maximum, is rejected. The minimum is written as -2147483647 - 1 so that
    // the expression stays an int.
    const struct {
        const char *text;
        int expected;
    } cases[] = {{"12", 12},
                 {"2", 2},
                 {"-5", -5},
                 {"+3", 3},
                 {"$1F", 31},
                 {"0x10", 16},
                 {"abc", -1},
                 {"", -1},
                 {"1.5", -1},
                 {"12abc", -1},
                 {"99999999999", -1},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"2147483648", -1},
                 {"\xEF\xBC\x91", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(IniFile::toInteger(QString::fromUtf8(c.text), -1), c.expected) << c.text;

    // "yes" is no number, so the default 0 comes back. " 0 " is trimmed to 0, which differs from
    // the default 1 and so proves it was parsed.
    writeBytes("[SETTINGS]\r\nSHOWTIPSONSTART=2\r\nPRINTLOG=yes\r\nOPENPRIMARYFUNC= 0 ");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("SETTINGS", "SHOWTIPSONSTART", 1), 2);
    EXPECT_EQ(ini.readInteger("SETTINGS", "PRINTLOG", 0), 0);
    EXPECT_EQ(ini.readInteger("SETTINGS", "OPENPRIMARYFUNC", 1), 0);
}

TEST_F(IniFileTest, ImportColumnsEndAtTheFirstMissingKeyAndKeepEmptyValues)
{
    writeBytes("[IMPORTSTYLE]\r\nCOLUMN_1=102\r\nCOLUMN_2=\r\nCOLUMN_3=103\r\nCOLUMN_5=104");
    IniFile ini(path());
    QStringList columns;
    // COLUMN_4 is absent, so the loop stops there and never reaches COLUMN_5. COLUMN_2 exists but
    // is empty, so it gives "" rather than "101".
    for (int n = 1; ini.valueExists("IMPORTSTYLE", QString("COLUMN_%1").arg(n)); ++n)
        columns << ini.readString("IMPORTSTYLE", QString("COLUMN_%1").arg(n), "101");
    EXPECT_EQ(columns, QStringList({"102", "", "103"}));
}

TEST_F(IniFileTest, WritesChangeOneKeyAndLeaveEveryOtherByteAlone)
{
    // A line that does not decode cleanly must survive a write elsewhere untouched.
    const QByteArray odd = "ODD=\x81\x20\xFF";
    // The file's mode is set to 0640 so that the later check can show the rewrite kept it.
    writeBytes("[SERVER]\r\nURL=u\r\n" + odd + "\r\n\r\n[USER]\r\nUSERNAME=old\r\n\r\n[X]\r\nA=1");
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    IniFile ini(path());

    // The existing USERNAME line is replaced in place, with the key spelled as the caller gave it.
    ASSERT_TRUE(ini.writeString("USER", "username", QStringLiteral("李四")));
    // ISNEW goes after the ODD line, the section's last non-blank line, and before the blank line
    // that separates sections.
    ASSERT_TRUE(ini.writeInteger("SERVER", "ISNEW", 1));
    // SETTINGS does not exist, so it is added at the end, and the unterminated "A=1" line first
    // gets its CRLF.
    ASSERT_TRUE(ini.writeString("SETTINGS", "SHOWTIPSONSTART", "0"));

    const QByteArray expected = "[SERVER]\r\nURL=u\r\n" + odd + "\r\nISNEW=1\r\n\r\n[USER]\r\n" +
                                "username=" + toCodePage936(QStringLiteral("李四")) +
                                "\r\n\r\n[X]\r\nA=1\r\n[SETTINGS]\r\nSHOWTIPSONSTART=0\r\n";
    EXPECT_EQ(readBytes(), expected);
    EXPECT_EQ(ini.readString("USER", "USERNAME", ""), QStringLiteral("李四"));
    // The file keeps its mode across the replacement.
    EXPECT_EQ(fileMode(path()), 0640u);
}

TEST_F(IniFileTest, DeleteKeyRemovesOnlyThatLine)
{
    const QByteArray odd = "ODD=\x81\x20\xFF";
    writeBytes("[SERVER]\r\nPASSWORD=keep\r\n[USER]\r\nUSERNAME=a\r\npassword=ABCD\r\n" + odd +
               "\r\n\r\n[X]\r\nA=1\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    IniFile ini(path());

    // The section and key match in any case, so USER's lower-case password line goes, while
    // SERVER's PASSWORD stays.
    ASSERT_TRUE(ini.deleteKey("user", "PASSWORD"));
    const QByteArray expected =
        "[SERVER]\r\nPASSWORD=keep\r\n[USER]\r\nUSERNAME=a\r\n" + odd + "\r\n\r\n[X]\r\nA=1\r\n";
    EXPECT_EQ(readBytes(), expected);
    EXPECT_FALSE(ini.valueExists("USER", "PASSWORD"));
    EXPECT_EQ(fileMode(path()), 0640u);

    // Nothing to remove: true, and the file stays as it is; no file is made for it either.
    EXPECT_TRUE(ini.deleteKey("USER", "PASSWORD"));
    // A missing section is treated like a missing key.
    EXPECT_TRUE(ini.deleteKey("NOSECTION", "A"));
    EXPECT_EQ(readBytes(), expected);
    IniFile absent(env().root() + "/absent.ini");
    EXPECT_TRUE(absent.deleteKey("USER", "PASSWORD"));
    // Deleting from a file that does not exist reports success without creating the file.
    EXPECT_FALSE(QFile::exists(absent.fileName()));
}

TEST_F(IniFileTest, NewFileIsPrivateAndFailedWriteReportsFalse)
{
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("USER", "ISJZPWD", "1"));
    EXPECT_EQ(readBytes(), QByteArray("[USER]\r\nISJZPWD=1\r\n"));
    // A file created by a write gets owner-only access.
    EXPECT_EQ(fileMode(path()), 0600u);

    IniFile nowhere(env().root() + "/missing-folder/config.ini");
    // The parent folder does not exist, so the write cannot succeed.
    EXPECT_FALSE(nowhere.writeString("USER", "ISJZPWD", "1"));
}

TEST_F(IniFileTest, WriteCutShortKeepsTheOldFile)
{
    // The old file is over 1200 bytes, longer than the 1000 given to the limit, so the rewrite
    // cannot finish.
    const QByteArray old = "[USER]\r\nUSERNAME=" + QByteArray(1200, 'u') + "\r\n";
    writeBytes(old);
    {
        // The limit lasts only for this inner scope, so the file is read back after it has ended.
        quillet::test::ScopedFileSizeLimit limit(1000);
        EXPECT_FALSE(IniFile(path()).writeString("USER", "ISJZPWD", "1"));
    }
    EXPECT_EQ(readBytes(), old);
}

} // namespace
