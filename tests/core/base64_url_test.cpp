#include "core/Ubase64.h"

#include <QRandomGenerator>

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

TEST(Base64Test, EncodesWithPaddingAndReturnsTheLength)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"", ""},        {"a", "YQ=="},        {"ab", "YWI="},
        {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {QByteArray("\xFB\xFF\xBF", 3), "+/+/"},
    };
    for (const auto &[bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text);
        // The raw form writes exactly the text and its NUL into a buffer of the promised size.
        std::vector<char> out(static_cast<size_t>((bytes.size() + 2) / 3 * 4 + 1), '#');
        EXPECT_EQ(Base64Encode(out.data(), bytes.constData(), bytes.size()), text.size());
        EXPECT_STREQ(out.data(), text.constData());
    }
}

TEST(Base64Test, DecodesSkippingForeignCharactersAndStoppingAtPadding)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"YWJj", "abc"},
        {"YW\r\nJj", "abc"}, // line breaks are skipped
        {"YWI=", "ab"},
        {"YQ", "a"}, // two symbols give one byte
        {"YWI", "ab"},
        {"Y", ""}, // a lone symbol gives nothing
        {"", ""},
        {"!!YWJj", "abc"},
        {"YQ==YWJj", "a"},  // "=" at the reading position ends the data
        {"YW\n=Jj", "abc"}, // an "=" met while skipping is skipped too
        {QByteArray("YWJj\0YWJj", 9), "abc"},
        {"+/+/", QByteArray("\xFB\xFF\xBF", 3)},
    };
    for (const auto &[text, bytes] : cases) {
        EXPECT_EQ(Base64Decode(text), bytes) << text.constData();
        // The raw form fits into a buffer of exactly 3 * ceil(length / 4) bytes (ASan checks).
        const size_t length = std::strlen(text.constData());
        std::vector<unsigned char> out((length + 3) / 4 * 3 + (length == 0 ? 1 : 0));
        const int n = Base64Decode(out.data(), text.constData());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(out.data()), n), bytes);
    }
}

TEST(Base64Test, RoundTripsEveryLengthAndMatchesTheStandardForm)
{
    QRandomGenerator random(42);
    for (int length = 0; length < 300; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &c : bytes)
            c = static_cast<char>(random.bounded(256));
        const QByteArray text = Base64Encode(bytes);
        ASSERT_EQ(text, bytes.toBase64()) << length;
        ASSERT_EQ(Base64Decode(text), bytes) << length;

        // Wrapped at 76 characters with CR LF, as mail and some servers send it.
        QByteArray wrapped;
        for (qsizetype i = 0; i < text.size(); i += 76)
            wrapped += text.mid(i, 76) + "\r\n";
        ASSERT_EQ(Base64Decode(wrapped), bytes) << length;
    }
}

// The text laid out with `lineBreak` after every full line of `line` characters.
QByteArray laidOut(const QByteArray &bytes, qsizetype line, const QByteArray &lineBreak)
{
    const QByteArray text = Base64Encode(bytes);
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += line)
        out += text.mid(i, line) + (text.size() - i >= line ? lineBreak : QByteArray());
    return out;
}

TEST(Base64Test, ExactDecodingTakesOnlyTheLayoutItIsGivenAndAgreesWithTheLenientDecoder)
{
    // Every length across several lines, both breaks: the blocks of sixteen and the tail.
    QRandomGenerator random(7);
    for (int length = 0; length < 700; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &c : bytes)
            c = static_cast<char>(random.bounded(256));
        for (const QByteArray &lineBreak : {QByteArray("\r\n"), QByteArray("\n")}) {
            const QByteArray text = laidOut(bytes, 76, lineBreak);
            QByteArray out;
            ASSERT_TRUE(Base64DecodeExact(text, 76, lineBreak, out)) << length;
            ASSERT_EQ(out, bytes) << length;
            // One character changed anywhere: taken only when the result is again exact.
            QByteArray changed = text;
            const qsizetype at = random.bounded(qMax<qsizetype>(1, text.size()));
            if (changed.isEmpty())
                continue;
            changed[at] = static_cast<char>(random.bounded(256));
            const QByteArray lenient = Base64Decode(changed);
            const bool exact = laidOut(lenient, 76, lineBreak) == changed;
            ASSERT_EQ(Base64DecodeExact(changed, 76, lineBreak, out), exact) << length << " " << at;
            if (exact) {
                ASSERT_EQ(out, lenient);
            }
        }
    }
    const std::pair<QByteArray, bool> cases[] = {
        {"YWI=", true},
        {"YWJ=", false}, // stray bits in the last group
        {"YQ==", true},
        {"YR==", false},
        {"YWJj\r\n", false}, // a break after a short line
        {"YW Jj", false},
        {"YQ==YWJj", false},
        {laidOut(QByteArray(57, 'a'), 76, "\r\n").chopped(2),
         false}, // a full line without its break
    };
    for (const auto &[text, exact] : cases) {
        QByteArray out;
        EXPECT_EQ(Base64DecodeExact(text, 76, "\r\n", out), exact) << text.constData();
    }
}

TEST(Base64Test, SingleCharacterCoding)
{
    EXPECT_EQ(Base64EncodeChar(0), 'A');
    EXPECT_EQ(Base64EncodeChar(26), 'a');
    EXPECT_EQ(Base64EncodeChar(63), '/');
    EXPECT_EQ(Base64EncodeChar(64 + 1), 'B'); // only the low 6 bits count
    EXPECT_EQ(Base64DecodeChar('A'), 0);
    EXPECT_EQ(Base64DecodeChar('+'), 62);
    EXPECT_EQ(Base64DecodeChar('/'), 63);
    for (char c : {'=', '\n', ' ', '-', '_', '\0', '\xC3'})
        EXPECT_EQ(Base64DecodeChar(c), 64) << int(c);
}

TEST(EscapeUriTest, EscapesLikeEcmaScriptEscape)
{
    const std::pair<QString, QByteArray> cases[] = {
        {"", ""},
        {"abcXYZ0189", "abcXYZ0189"},
        {"-_.*+@/", "-_.*+@/"},
        {" ", "%20"},
        {",", "%2C"},
        {"~!#$%&'()=:;?[]\"<>", "%7E%21%23%24%25%26%27%28%29%3D%3A%3B%3F%5B%5D%22%3C%3E"},
        {"\n\t", "%0A%09"},
        {QString(QChar(0)), "%00"},
        {QString(QChar(0x7F)), "%7F"},
        {QStringLiteral("\u00E9\u00FF"), "%E9%FF"},
        {QStringLiteral("\u4E2D"), "%u4E2D"},
        {QStringLiteral("\u0100"), "%u100"}, // no leading zeros
        {QStringLiteral("\u0abc"), "%uABC"},
        {QStringLiteral("\U0001F600"), "%uD83D%uDE00"}, // surrogate halves one by one
        {QStringLiteral("北京市海淀区,1号"), "%u5317%u4EAC%u5E02%u6D77%u6DC0%u533A%2C1%u53F7"},
    };
    for (const auto &[text, escaped] : cases)
        EXPECT_EQ(EscapeUri(text), escaped) << text.toStdString();
}

} // namespace
