#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace quillet::platform;

TEST(CodePageTest, GbkTextRoundTripsWithGbkBytes)
{
    const QString text = QStringLiteral("名片abc");
    const QByteArray bytes = toCodePage936(text);
    EXPECT_EQ(bytes, QByteArray("\xC3\xFB\xC6\xAC"
                                "abc"));
    EXPECT_EQ(fromCodePage936(bytes), text);
    EXPECT_EQ(toGbkLossy(text), bytes);
}

TEST(CodePageTest, CharactersOutsideGbkSurviveDataButBecomeQuestionMarksWhenLossy)
{
    const QString text = QStringLiteral("a\u20AC\U0001F600b"); // outside GBK: kept by GB18030
    EXPECT_EQ(fromCodePage936(toCodePage936(text)), text);
    const QByteArray lossy = toGbkLossy(QStringLiteral("a\U0001F600b"));
    EXPECT_EQ(lossy, QByteArray("a?b"));
}

TEST(CodePageTest, UndecodableBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(fromCodePage936(QByteArray("a\xFF"
                                         "b")),
              QStringLiteral("a\uFFFDb"));
    EXPECT_TRUE(fromCodePage936(QByteArray()).isEmpty());
}

TEST(CodePageTest, EveryCharacterRoundTripsPrivateUseOnesIncluded)
{
    // Every character of the Basic Multilingual Plane and of Plane 2, in one text.
    QString all;
    for (char32_t c = 1; c < 0x30000; ++c)
        if ((c < 0xD800 || c > 0xDFFF) && (c < 0x10000 || c >= 0x20000))
            all += QString::fromUcs4(&c, 1);
    const QString back = fromCodePage936(toCodePage936(all));
    ASSERT_EQ(back.size(), all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        ASSERT_EQ(back[i], all[i])
            << "at U+" << std::hex << static_cast<unsigned>(all[i].unicode());

    // GBK's bytes stay GBK's; the private-use characters of Windows' code page 936 whose GBK
    // codes iconv reads as standard characters take codes of their own.
    EXPECT_EQ(toCodePage936(QStringLiteral("\uFE10")), QByteArray("\xA6\xD9"));
    EXPECT_EQ(toCodePage936(QStringLiteral("\uE78D")), QByteArray("\x84\x31\x82\x36"));
    EXPECT_EQ(toCodePage936(QStringLiteral("\uE816")), QByteArray("\xFE\x51"));
    EXPECT_EQ(fromCodePage936(QByteArray("a\xFE\x51"
                                         "b\x82\x35\x91\x34")),
              QStringLiteral("a\uE816b\uE864"));
}

TEST(CodePageTest, ALeadingByteOrderMarkCharacterIsKept)
{
    const QString text = QStringLiteral("\uFEFFx");
    EXPECT_EQ(toCodePage936(text), QByteArray("\x84\x31\x95\x33x"));
    EXPECT_EQ(fromCodePage936(toCodePage936(text)), text);
}
