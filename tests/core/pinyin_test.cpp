/*
 * Checks the syllable table that the pinyin lookups are built on, and the lookups GetPinyin and
 * GetPinyinInitials themselves. The table is compiled from an include file into the local array
 * kTable of Row. The tests first check its shape, then sample rows against a character expected to
 * spell each one, then whole strings run through both lookups. Those strings include mixed text,
 * characters on range edges, and characters the lookups cannot spell.
 */
#include "core/Udefinedata.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>

namespace
{

// One table entry: seven chars hold a syllable of up to six letters plus its terminating zero, and
// startKey opens the key range the syllable covers, as the KnownRows checks read it.
struct Row {
    char syllable[7];
    int startKey;
};

constexpr Row kTable[] = {
#include "core/pinyin_table.inc"
};

} // namespace

TEST(PinyinTable, HoldsOneRowPerSyllableInIncreasingOrder)
{
    // Exactly 396 rows; KnownRows takes row 395 as the last.
    ASSERT_EQ(std::size(kTable), 396u);
    for (size_t i = 1; i < std::size(kTable); ++i) {
        // EXPECT_LT also fails on equal neighbours, so no two rows share a start key and each
        // range is non-empty.
        EXPECT_LT(kTable[i - 1].startKey, kTable[i].startKey) << i;
        // Only neighbours are compared, so this catches a syllable repeated on consecutive rows.
        EXPECT_STRNE(kTable[i - 1].syllable, kTable[i].syllable) << i;
    }
    for (const Row &row : kTable) {
        // strlen relies on the terminator inside the seven chars; a six-letter syllable uses six
        // of them.
        const size_t length = std::strlen(row.syllable);
        EXPECT_GE(length, 1u);
        EXPECT_LE(length, 6u);
        for (size_t i = 0; i < length; ++i)
            EXPECT_TRUE(row.syllable[i] >= 'a' && row.syllable[i] <= 'z') << row.syllable;
    }
}

TEST(PinyinTable, KnownRows)
{
    struct Known {
        size_t row;
        const char *syllable;
        int startKey;
        const char *firstCharacter;
    };
    // The first six rows, three from the middle and the last two; each firstCharacter must spell
    // its own row's syllable, so the start key and the lookup are checked against each other.
    const Known known[] = {
        {0, "a", -20319, "啊"},      {1, "ai", -20317, "埃"},    {2, "an", -20304, "鞍"},
        {3, "ang", -20295, "肮"},    {4, "ao", -20292, "凹"},    {5, "ba", -20283, "芭"},
        {100, "guan", -17961, "棺"}, {200, "na", -15165, "拿"},  {300, "sui", -13340, "虽"},
        {394, "zun", -10256, "尊"},  {395, "zuo", -10254, "昨"},
    };
    for (const Known &k : known) {
        SCOPED_TRACE(k.syllable);
        EXPECT_STREQ(kTable[k.row].syllable, k.syllable);
        EXPECT_EQ(kTable[k.row].startKey, k.startKey);
        EXPECT_EQ(GetPinyin(QString::fromUtf8(k.firstCharacter)), QByteArray(k.syllable));
    }
}

TEST(Pinyin, SpellsChineseAndKeepsEverythingElse)
{
    struct Case {
        const char *text, *full, *initials;
    };
    // Each case checks the full spelling and the initials; anything that is not spelled passes
    // through unchanged in both, e.g. "Li 明" keeps "Li " and adds "ming" or "m".
    const Case cases[] = {
        {"张三", "zhangsan", "zs"},
        {"Li 明", "Li ming", "Li m"},
        {"a1 B2-明天", "a1 B2-mingtian", "a1 B2-mt"},
        {"啊", "a", "a"},
        {"昨", "zuo", "z"},
        {"座", "zuo", "z"}, // last character of level 1
        {"亍", "zuo", "z"}, // level 2 is ordered by radical: all of it comes out as the last row
        {"齄", "zuo", "z"}, // last character of level 2
        {"爱", "ai", "a"},  // between two start codes: the lower one
        {"驴女", "lvnv", "ln"},
        {"掠虐", "luenue", "ln"},
        {"癅", "bao", "b"},      // GBK extension, second byte below 0x80: read 256 higher
        {"丂", "", ""},          // GBK extension before level 1: nothing
        {"，张", "zhang", "z"},  // full-width punctuation: nothing
        {"😀张", "?zhang", "?z"}, // outside GBK: "?"
        {"𠀀", "?", "?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetPinyin(QString::fromUtf8(c.text)), QByteArray(c.full));
        EXPECT_EQ(GetPinyinInitials(QString::fromUtf8(c.text)), QByteArray(c.initials));
    }
}

TEST(Pinyin, EmptyResultIsNull)
{
    // A null QByteArray, not merely an empty one, whenever nothing comes out, including for input
    // made only of punctuation.
    EXPECT_TRUE(GetPinyin(QString()).isNull());
    EXPECT_TRUE(GetPinyin(QStringLiteral("，")).isNull());
    EXPECT_TRUE(GetPinyinInitials(QStringLiteral("，、。")).isNull());
    EXPECT_FALSE(GetPinyin(QStringLiteral("a")).isNull());
}

TEST(Pinyin, TextEndsAtZeroCharacter)
{
    // Seven bytes are 张 (3), the zero character (1) and 三 (3), so the QString does hold the zero,
    // and only "zhang" comes out.
    EXPECT_EQ(GetPinyin(QString::fromUtf8("张\0三", 7)), QByteArray("zhang"));
}
