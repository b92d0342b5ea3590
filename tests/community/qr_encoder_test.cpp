#include "community/Uqrencode.h"
#include "qr_oracles.h"

#include <QByteArray>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using quillet::test::libqrencodeSymbol;
using quillet::test::renderSymbol;
using quillet::test::zbarDecode;

namespace
{

enum { L = 0, M = 1, Q = 2, H = 3 };

// The encoder is large (fixed-size tables for version 40), so tests keep it on the heap.
std::unique_ptr<TQREncode> encoder()
{
    return std::make_unique<TQREncode>();
}

bool encode(TQREncode &qr, const QByteArray &text, int level = L, int version = 0,
            bool allowLarger = true, int mask = -1)
{
    return qr.Encode(level, version, allowLarger, mask, text.constData(),
                     static_cast<int>(text.size()));
}

std::string segments(const TQREncode &qr)
{
    static const char *kNames[4] = {"N", "A", "B", "K"};
    std::string out;
    for (int i = 0; i < qr.SegmentCount; ++i)
        out += std::string(kNames[qr.SegmentModes[i]]) + std::to_string(qr.SegmentLengths[i]) + " ";
    return out;
}

// A text of `length` bytes in one of the sweep's kinds.
QByteArray sweepText(int kind, int length)
{
    static const QByteArray kAlnum = "QUILLET GROUP $%*+-./:0123456789";
    // Shift JIS kanji pairs, GBK bytes, ASCII words and digits mixed.
    static const QByteArray kMixed = QByteArray("http://qr.example/g?id=") + "\x88\x9f\x88\xa0" +
                                     "20240615" + "\xc8\xba\xb6\xfe" + "ab CD-9." + "\x93\xfa";
    QByteArray text;
    text.reserve(length);
    for (int i = 0; text.size() < length; ++i) {
        switch (kind) {
        case 0:
            text += char('0' + (i * 7) % 10);
            break;
        case 1:
            text += kAlnum[i % kAlnum.size()];
            break;
        case 2:
            text += char((i * 37 + 11) % 256);
            break;
        case 3: // kanji pairs 0x8140 upwards and 0xE040 upwards, inside the valid ranges
            text += i % 2 ? char(0xE0 + (i / 2) % 11) : char(0x81 + (i / 2) % 30);
            text += char(0x40 + (i * 13) % 0xBC);
            break;
        default:
            text += kMixed[i % kMixed.size()];
            break;
        }
    }
    // A kanji pair must not be cut in two.
    text.truncate(length);
    return text;
}

// The longest sweep text of the kind that fits the version and level without raising.
int capacity(TQREncode &qr, int kind, int version, int level)
{
    int lo = 0;
    int hi = TQREncode::MaxTextLength;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (encode(qr, sweepText(kind, mid), level, version, false, 0))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace

TEST(QrEncoder, SegmentsFollowTheEncodersOwnRules)
{
    struct Case {
        QByteArray text;
        std::string segments;
    };
    const std::vector<Case> cases = {
        {"01234567", "N8 "},
        {"AB12", "A4 "},
        {"ab12", "B4 "},
        {"hello01234567890123456789world", "B5 N20 B5 "},
        {"HELLO WORLD", "A11 "},
        {"\x88\x9f\x88\xa0", "K4 "},
        // A numeric run next to upper-case letters is written in alphanumeric mode.
        {"ABC123456DEF", "A12 "},
        // A lone byte between digits costs less merged into one 8-bit segment.
        {"1a2", "B3 "},
        // A pair whose second byte leaves the Shift JIS range is two 8-bit bytes.
        {"\xeb\xc0", "B2 "},
    };
    auto qr = encoder();
    for (const Case &c : cases) {
        ASSERT_TRUE(encode(*qr, c.text)) << c.text.toStdString();
        EXPECT_EQ(segments(*qr), c.segments) << c.text.toHex().toStdString();
    }
}

TEST(QrEncoder, EightDigitsMakeVersionOneWithFortyOneBits)
{
    auto qr = encoder();
    ASSERT_TRUE(encode(*qr, "01234567"));
    EXPECT_EQ(qr->Version, 1);
    EXPECT_EQ(qr->Size, 21);
    EXPECT_EQ(qr->DataBits, 41 + 4); // and the terminator
    EXPECT_GE(qr->Mask, 0);
    EXPECT_LE(qr->Mask, 7);
    // Terminator and padding: 0001 0000001000 ... then 0000, then EC 11 EC ...
    EXPECT_EQ(uint8_t(qr->DataCodewords[0]), 0x10);
    EXPECT_EQ(uint8_t(qr->DataCodewords[6]), 0xEC);
    EXPECT_EQ(uint8_t(qr->DataCodewords[7]), 0x11);
}

TEST(QrEncoder, VersionRequestsAndLimits)
{
    auto qr = encoder();
    const QByteArray version2Text(20, 'a'); // 8-bit, 20 bytes: more than version 1-L holds
    EXPECT_FALSE(encode(*qr, version2Text, L, 1, false));
    EXPECT_EQ(qr->Size, 0);
    ASSERT_TRUE(encode(*qr, version2Text, L, 1, true));
    EXPECT_EQ(qr->Version, 2);
    // A requested version is a minimum.
    ASSERT_TRUE(encode(*qr, "1", L, 12, false));
    EXPECT_EQ(qr->Version, 12);
    EXPECT_EQ(qr->Size, 65);

    // Version 40-L holds 7089 digits and 2953 bytes, no more.
    EXPECT_TRUE(encode(*qr, QByteArray(7089, '7')));
    EXPECT_EQ(qr->Version, 40);
    EXPECT_FALSE(encode(*qr, QByteArray(7090, '7')));
    EXPECT_TRUE(encode(*qr, QByteArray(2953, 'z')));
    EXPECT_FALSE(encode(*qr, QByteArray(2954, 'z')));
    EXPECT_FALSE(encode(*qr, QByteArray(1000000, 'z')));
    EXPECT_FALSE(encode(*qr, QByteArray(2953, 'z'), M));
}

TEST(QrEncoder, ArgumentsOutOfRangeOrEmptyTextFail)
{
    auto qr = encoder();
    EXPECT_FALSE(qr->Encode(4, 0, true, -1, "x", 1));
    EXPECT_FALSE(qr->Encode(-1, 0, true, -1, "x", 1));
    EXPECT_FALSE(qr->Encode(0, 41, true, -1, "x", 1));
    EXPECT_FALSE(qr->Encode(0, -1, true, -1, "x", 1));
    EXPECT_FALSE(qr->Encode(0, 0, true, 8, "x", 1));
    EXPECT_FALSE(qr->Encode(0, 0, true, -2, "x", 1));
    EXPECT_FALSE(qr->Encode(0, 0, true, -1, "", 0));
    EXPECT_FALSE(qr->Encode(0, 0, true, -1, nullptr, 3));
    // A length of 0 or less: the text ends at its first zero byte.
    ASSERT_TRUE(qr->Encode(0, 0, true, -1, "AB\0CD", 0));
    EXPECT_EQ(segments(*qr), "A2 ");
    ASSERT_TRUE(qr->Encode(0, 0, true, -1, "AB\0CD", 5));
    EXPECT_EQ(segments(*qr), "B5 ");
}

TEST(QrEncoder, StreamEndingAtCapacityGetsNoTerminatorOrPadding)
{
    // Version 1-L holds 19 data codewords; 17 bytes in 8-bit mode take 4 + 8 + 136 = 148 bits,
    // 4 short of 152: the terminator fills them and no pad byte follows.
    auto qr = encoder();
    ASSERT_TRUE(encode(*qr, QByteArray(17, 'a'), L, 1, false));
    EXPECT_EQ(qr->DataBits, 152);
    // 41 digits: 4 + 10 + 13 x 10 + 4 = 148 bits as well.
    ASSERT_TRUE(encode(*qr, QByteArray(41, '9'), L, 1, false));
    EXPECT_EQ(qr->DataBits, 152);
    // Version 1-M holds 16 codewords: 34 digits take 4 + 10 + 11 x 10 + 4 = 128 bits exactly.
    ASSERT_TRUE(encode(*qr, QByteArray(34, '9'), M, 1, false));
    EXPECT_EQ(qr->DataBits, 128);
    EXPECT_FALSE(encode(*qr, QByteArray(35, '9'), M, 1, false));
}

// With the mask fixed, every module equals libqrencode's symbol for the same segments, version
// and level: every version and level, each mask, texts filled to the version's capacity in each
// mode.
TEST(QrEncoder, ModulesEqualLibqrencodeForEveryVersionLevelAndMask)
{
    auto qr = encoder();
    for (int version = 1; version <= 40; ++version) {
        for (int level = L; level <= H; ++level) {
            const int kind = (version + level) % 5;
            const int length = capacity(*qr, kind, version, level);
            ASSERT_GT(length, 0);
            const QByteArray text = sweepText(kind, length);
            for (int mask = 0; mask < 8; ++mask) {
                SCOPED_TRACE(testing::Message() << "version " << version << " level " << level
                                                << " kind " << kind << " mask " << mask);
                ASSERT_TRUE(encode(*qr, text, level, version, false, mask));
                ASSERT_EQ(qr->Version, version);
                ASSERT_EQ(qr->Mask, mask);
                const auto expected = libqrencodeSymbol(*qr, text);
                ASSERT_TRUE(expected.has_value());
                ASSERT_EQ(int(expected->size()), qr->Size);
                int differing = 0;
                for (int y = 0; y < qr->Size; ++y)
                    for (int x = 0; x < qr->Size; ++x)
                        differing += (*expected)[size_t(y)][size_t(x)] != qr->Modules[x][y];
                ASSERT_EQ(differing, 0);
            }
        }
    }
}

// zbar reads back what was encoded: versions, levels and masks swept, texts near capacity in
// every mode, the mask chosen by the encoder as well as fixed ones.
TEST(QrEncoder, ZbarDecodesTheSymbols)
{
    auto qr = encoder();
    for (int version = 1; version <= 40; version += (version < 10 ? 1 : 3)) {
        for (int kind = 0; kind < 5; ++kind) {
            const int level = (version + kind) % 4;
            const int mask = kind == 0 ? -1 : (version + kind) % 8;
            // Full, and two bytes short of full (a kanji pair stays whole).
            const int length = capacity(*qr, kind, version, level) - (kind % 2) * 2;
            const QByteArray text = sweepText(kind, length);
            SCOPED_TRACE(testing::Message() << "version " << version << " level " << level
                                            << " kind " << kind << " mask " << mask);
            ASSERT_TRUE(encode(*qr, text, level, version, false, mask));
            const auto found = zbarDecode(renderSymbol(*qr, 3));
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].toHex().toStdString(), text.toHex().toStdString());
        }
    }
}

// "1A1A..." starts as one segment per character: 3000 of them, more than the data codeword
// count, before they merge into one alphanumeric segment.
TEST(QrEncoder, TextOfManyShortSegmentsEncodes)
{
    auto qr = encoder();
    QByteArray text;
    for (int i = 0; i < 1500; ++i)
        text += "1A";
    ASSERT_TRUE(encode(*qr, text));
    EXPECT_EQ(segments(*qr), "A3000 ");
    const auto found = zbarDecode(renderSymbol(*qr, 3));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], text);
}

TEST(QrEncoder, LinePenaltyRules)
{
    struct Case {
        const char *line;
        int penalty;
    };
    const std::vector<Case> cases = {
        {"0101", 0},
        {"1111", 0},
        {"11111", 3},
        {"0111111", 4},
        {"1111100000", 6},
        // 1:1:3:1:1 with four light modules (or the edge) on one side: 40, counted once.
        {"1011101", 40},
        {"00001011101", 40},
        {"101110100000", 40 + 3},
        {"0000101110100000", 40 + 3},
        // Only three light modules on each side, or a dark neighbour: no finder penalty.
        {"100010111010001", 0},
        {"0000110111010000", 0},
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> colours;
        for (const char *p = c.line; *p; ++p)
            colours.push_back(*p == '1');
        EXPECT_EQ(TQREncode::LinePenalty(colours.data(), int(colours.size())), c.penalty) << c.line;
    }
}

// The encoder's choice is the first mask with the lowest penalty, its format information included.
TEST(QrEncoder, ChosenMaskIsTheFirstWithTheLowestPenalty)
{
    auto qr = encoder();
    int ties = 0;
    for (int kind = 0; kind < 5; ++kind) {
        for (int length : {1, 9, 40, 150, 700}) {
            const QByteArray text = sweepText(kind, length);
            std::vector<int> penalties;
            for (int mask = 0; mask < 8; ++mask) {
                ASSERT_TRUE(encode(*qr, text, (kind + length) % 4, 0, true, mask));
                penalties.push_back(qr->SymbolPenalty());
            }
            const int best =
                int(std::min_element(penalties.begin(), penalties.end()) - penalties.begin());
            ties += std::count(penalties.begin(), penalties.end(), penalties[size_t(best)]) > 1;
            ASSERT_TRUE(encode(*qr, text, (kind + length) % 4, 0, true, -1));
            EXPECT_EQ(qr->Mask, best) << "kind " << kind << " length " << length;
        }
    }
    // The sweep holds a tie, so the rule that the lower mask number wins is exercised too.
    EXPECT_GT(ties, 0);
}
