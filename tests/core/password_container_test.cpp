/*
 * Checks the stored password format and the saved login. EncodeStoredPassword turns a text into
 * upper-case hexadecimal of a container: a magic, the text's MD5 digest, reserved bytes, then the
 * enciphered text in 8-byte blocks. DecodeStoredPassword reverses this and gives empty text on any
 * mismatch. WriteTextContainer and ReadTextContainer handle the container on a QIODevice, tried on
 * a QBuffer and on a FailingDevice that stops after a byte budget. LoadSavedLogin reads the
 * account and the still-encoded password from a config.ini.
 */
#include "core/uDigest.h"
#include "core/uLoginParam.h"
#include "core/uPasswordContainer.h"

#include "common/FaultInjection.h"
#include "common/TestEnv.h"
#include "platform/CodePage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using quillet::platform::toCodePage936;

namespace
{

// Code page 936 bytes of a UTF-8 literal, the form the stored texts and config.ini hold.
QByteArray gbk(const char *utf8)
{
    return toCodePage936(QString::fromUtf8(utf8));
}

// Stored values made outside this code base (MD5 and DES-ECB of another implementation), as
// config.ini files in the field hold them.
struct Stored {
    QByteArray plain;
    QByteArray hex;
};
// A function-local static, built on first use and shared by the tests that alter copies of it.
const Stored &abc123()
{
    static const Stored s{"abc123", "7175696C6C6574E99A18C428CB38D5F260853678922E030000000000000000"
                                    "00B45FD42DBBD4328C"};
    return s;
}
std::vector<Stored> knownStored()
{
    return {
        abc123(),
        {gbk("密码Test8"), "7175696C6C6574ECCB09DA233AC2AA0B85D62D34729B2400000000000000000"
                           "0ED29BEB75BBEB1907FFB515507F64C98"},
        {"12345678", "7175696C6C657425D55AD283AA400AF464C76D713C07AD000000000000000000EFD3C8F1E5"
                     "55855B"},
        {"123456789", "7175696C6C657425F9E794323B453885F5181F1B624D0B000000000000000000F5586BA302"
                      "3E1BFDAA3C7156EC0A373B"},
    };
}

// Replaces hex digit i with another hexadecimal digit.
QByteArray withDigitChanged(QByteArray hex, qsizetype i)
{
    // Any digit but '0' becomes '0' and '0' becomes '1', so the digit always changes and stays
    // hexadecimal.
    hex[i] = hex[i] == '0' ? '1' : '0';
    return hex;
}

} // namespace

TEST(PasswordContainer, MatchesStoredValuesByteForByte)
{
    for (const Stored &s : knownStored()) {
        SCOPED_TRACE(s.hex.constData());
        EXPECT_EQ(EncodeStoredPassword(s.plain), s.hex);
        EXPECT_EQ(DecodeStoredPassword(s.hex), s.plain);
        // Decoding accepts lower-case digits, although encoding writes upper case.
        EXPECT_EQ(DecodeStoredPassword(s.hex.toLower()), s.plain);
    }
}

TEST(PasswordContainer, RoundTripsAndGrowsByBlocks)
{
    struct Case {
        QByteArray plain;
        qsizetype storedLength;
    };
    // Lengths in hex digits: 64 for the 32-byte head plus 16 for each 8-byte block, with no extra
    // block when the length is a multiple of 8. For example, 9 bytes need two blocks, 64 + 32 =
    // 96. The text with the full-width colon is 20 bytes in code page 936, so three blocks give
    // 112.
    const Case cases[] = {
        {"a", 80},
        {"12345678", 80},
        {"123456789", 96},
        {"0123456789abcdef", 96},
        {"0123456789abcdefg", 112},
        {gbk("中文密码"), 80},
        {gbk("记住密码：p@ss w0rd!"), 112},
        {QByteArray(200, 'x'), 64 + 16 * 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plain.constData());
        const QByteArray stored = EncodeStoredPassword(c.plain);
        EXPECT_EQ(stored.size(), c.storedLength);
        EXPECT_EQ(stored, stored.toUpper());
        EXPECT_EQ(DecodeStoredPassword(stored), c.plain);
    }
}

TEST(PasswordContainer, EmptyTexts)
{
    EXPECT_TRUE(EncodeStoredPassword(QByteArray()).isEmpty());
    EXPECT_TRUE(DecodeStoredPassword(QByteArray()).isEmpty());

    // The container of an empty text is one block of zeros; it reads back as the empty text.
    QByteArray container;
    QBuffer buffer(&container);
    buffer.open(QIODevice::ReadWrite);
    WriteTextContainer(buffer, QByteArray());
    // A 32-byte head plus one 8-byte block; even empty text gets a block.
    EXPECT_EQ(container.size(), 40);
    QByteArray out = "junk";
    // 0 means success, and out is overwritten rather than appended to.
    EXPECT_EQ(ReadTextContainer(buffer, out), 0);
    EXPECT_TRUE(out.isEmpty());
}

TEST(PasswordContainer, DamagedValuesDecodeToEmpty)
{
    const QByteArray hex = abc123().hex;
    // 78 digits are 39 bytes, one short of the smallest 40-byte container; 64 digits are the head
    // alone.
    EXPECT_TRUE(DecodeStoredPassword(hex.left(78)).isEmpty()); // shorter than one block
    EXPECT_TRUE(DecodeStoredPassword(hex.left(64)).isEmpty());
    EXPECT_TRUE(DecodeStoredPassword("not hexadecimal at all").isEmpty());
    // Digits 0-13 magic, 14-45 digest, 46-63 reserved, 64- ciphertext.
    for (qsizetype digit : {0, 13, 14, 45, 64, 79})
        EXPECT_TRUE(DecodeStoredPassword(withDigitChanged(hex, digit)).isEmpty()) << digit;
    for (qsizetype digit : {46, 50, 63}) // the reserved bytes are not examined
        EXPECT_EQ(DecodeStoredPassword(withDigitChanged(hex, digit)), abc123().plain) << digit;
    // Another build's magic.
    QByteArray otherMagic = hex;
    // Changing only the first byte of the magic is enough for the value to be rejected.
    otherMagic.replace(0, 2, "51"); // "Quillet"
    EXPECT_TRUE(DecodeStoredPassword(otherMagic).isEmpty());
}

TEST(PasswordContainer, HexReadingStopsAtFirstNonHexPair)
{
    const QByteArray hex = abc123().hex;
    // Reading stops at "ZZ", so the digits after it are ignored and the full value before it
    // decodes.
    EXPECT_EQ(DecodeStoredPassword(hex + "ZZ0011"), abc123().plain);
    EXPECT_EQ(DecodeStoredPassword(hex + "A"), abc123().plain); // odd last digit dropped
    // The bad pair at digits 70 and 71 stops reading after 35 bytes, less than a container, so
    // nothing decodes.
    EXPECT_TRUE(DecodeStoredPassword(hex.left(70) + "G0" + hex.mid(72)).isEmpty());
}

TEST(PasswordContainer, TextWithZeroByteDoesNotReadBack)
{
    // The text ends at its first zero byte on reading, so the digest no longer matches.
    const QByteArray plain("ab\0cd", 5);
    // Five bytes still take one 8-byte block.
    EXPECT_EQ(EncodeStoredPassword(plain).size(), 80);
    EXPECT_TRUE(DecodeStoredPassword(EncodeStoredPassword(plain)).isEmpty());
}

TEST(PasswordContainer, LayoutOfTheContainer)
{
    QByteArray container;
    QBuffer buffer(&container);
    buffer.open(QIODevice::WriteOnly);
    WriteTextContainer(buffer, "secret");
    ASSERT_EQ(container.size(), 40);
    // The seven-byte magic, then the MD5 digest of the text, then nine zero bytes that fill the
    // head to 32.
    EXPECT_EQ(container.left(7), QByteArray("quillet"));
    const Md5Digest digest = Md5(QByteArray("secret"));
    EXPECT_EQ(container.mid(7, 16), QByteArray(reinterpret_cast<const char *>(digest.data()), 16));
    EXPECT_EQ(container.mid(23, 9), QByteArray(9, '\0'));
}

TEST(PasswordContainer, StreamsThatFailPartwayAreReported)
{
    QByteArray whole;
    QBuffer buffer(&whole);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteTextContainer(buffer, "secret"));
    ASSERT_EQ(whole.size(), 40);

    // Reading takes the magic, the digest and the body: 31 of the 40 bytes.
    for (const qint64 budget : {0, 7, 39}) {
        // FailingDevice accepts only the given number of bytes; a write cut short anywhere in the
        // 40 must report false.
        quillet::test::FailingDevice out(budget);
        EXPECT_FALSE(WriteTextContainer(out, "secret")) << budget;
    }
    for (const qint64 budget : {0, 7, 30}) {
        quillet::test::FailingDevice in(budget, whole);
        QByteArray text;
        // Reads that end before the 31 bytes needed must give -1.
        EXPECT_EQ(ReadTextContainer(in, text), -1) << budget;
    }
    // Exactly 31 readable bytes are enough.
    quillet::test::FailingDevice in(31, whole);
    QByteArray text;
    EXPECT_EQ(ReadTextContainer(in, text), 0);
    EXPECT_EQ(text, "secret");
}

TEST(LoginParam, NewRecordAndGlobals)
{
    const tagLoginParam login;
    EXPECT_TRUE(login.aid.isEmpty() && login.password.isEmpty() && login.version.isEmpty() &&
                login.userid.isEmpty() && login.name.isEmpty() && login.updateurl.isEmpty() &&
                login.updatecontent.isEmpty());
    EXPECT_EQ(login.tries, 0);
    EXPECT_EQ(login.type, 0);
    EXPECT_EQ(login.userno, 0);
    // The same version the login request body carries.
    EXPECT_EQ(QString(ClientVersion), QStringLiteral("2.0.2.0.12"));
    EXPECT_EQ(ClientLang, 0);
}

class SavedLogin : public quillet::test::QuilletTest
{
  protected:
    // Writes the bytes unconverted to config.ini in the test's temporary folder and returns its
    // path.
    QString writeConfig(const QByteArray &bytes)
    {
        const QString path = QDir(env().temp()).filePath(QStringLiteral("config.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(SavedLogin, ReadsTheStoredPairAsStored)
{
    // CR LF line ends, a SERVER section before USER, and the stored hex as PASSWORD.
    const QString path = writeConfig("[SERVER]\r\nURL=http://127.0.0.1/\r\n"
                                     "[USER]\r\nUSERNAME=org@example.com\r\nPASSWORD=" +
                                     abc123().hex + "\r\nISJZPWD=1\r\nISAUTOLOGIN=0\r\n");
    const tagLoginParam login = LoadSavedLogin(path);
    EXPECT_EQ(login.aid, QStringLiteral("org@example.com"));
    EXPECT_EQ(login.password, QString::fromLatin1(abc123().hex)); // still the container text
    EXPECT_EQ(DecodeStoredPassword(login.password.toLatin1()), abc123().plain);
    // LoadSavedLogin sets type 10, although the file holds no type.
    EXPECT_EQ(login.type, 10);
    EXPECT_TRUE(login.version.isEmpty() && login.userid.isEmpty() && login.name.isEmpty());
    EXPECT_EQ(login.tries, 0);
    EXPECT_EQ(login.userno, 0);
}

TEST_F(SavedLogin, AccountInCodePage936AndNamesWithoutCase)
{
    const QString path =
        writeConfig("[user]\nusername = " + gbk("测试单位") + "\nPassword=\n[IMPORTSTYLE]\n");
    const tagLoginParam login = LoadSavedLogin(path);
    // The account is turned from code page 936 into a QString.
    EXPECT_EQ(login.aid, QString::fromUtf8("测试单位"));
    EXPECT_TRUE(login.password.isEmpty());
}

TEST_F(SavedLogin, MissingFileOrSectionGivesEmptyPair)
{
    for (const QString &path :
         {QDir(env().temp()).filePath(QStringLiteral("absent.ini")),
          writeConfig("[SETTINGS]\nUSERNAME=elsewhere\nPASSWORD=" + abc123().hex + "\n")}) {
        // Neither an absent file nor keys in another section give an account, yet type is still
        // 10.
        const tagLoginParam login = LoadSavedLogin(path);
        EXPECT_TRUE(login.aid.isEmpty());
        EXPECT_TRUE(login.password.isEmpty());
        EXPECT_EQ(login.type, 10);
    }
}
