/*
 * Checks conversion between QString and code page 936 bytes. The data conversion must keep every
 * character through a round trip. The lossy conversion writes '?' for what GBK cannot hold. Bytes
 * that cannot be decoded come back as U+FFFD.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace quillet::platform;

TEST(CodePageTest, GbkTextRoundTripsWithGbkBytes)
{
    const QString text = QStringLiteral("名片abc");
    const QByteArray bytes = toCodePage936(text);
    // The two CJK characters take four bytes between them, and the ASCII letters follow unchanged,
    // one byte each.
    EXPECT_EQ(bytes, QByteArray("\xC3\xFB\xC6\xAC"
                                "abc"));
    EXPECT_EQ(fromCodePage936(bytes), text);
    // For text that GBK holds in full, the lossy conversion gives the same bytes as the data
    // conversion.
    EXPECT_EQ(toGbkLossy(text), bytes);
}

TEST(CodePageTest, CharactersOutsideGbkSurviveDataButBecomeQuestionMarksWhenLossy)
{
    const QString text = QStringLiteral("a\u20AC\U0001F600b"); // outside GBK: kept by GB18030
    EXPECT_EQ(fromCodePage936(toCodePage936(text)), text);
    const QByteArray lossy = toGbkLossy(QStringLiteral("a\U0001F600b"));
    // The emoji is two UTF-16 units, yet it becomes a single '?'.
    EXPECT_EQ(lossy, QByteArray("a?b"));
}

TEST(CodePageTest, UndecodableBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(fromCodePage936(QByteArray("a\xFF"
                                         "b")),
              QStringLiteral("a\uFFFDb"));
    EXPECT_TRUE(fromCodePage936(QByteArray()).isEmpty());
}
