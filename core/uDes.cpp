/*
 * Implements DES on single 8-byte blocks through lookup tables that are built at compile time from
 * the standard tables. DesSetKey runs DesBuildSchedule and DesPackSubkeys twice: once in round
 * order for the enciphering schedule, and once reversed for the deciphering schedule. It stores
 * both schedules in the context, so a key must be set before either block function is called.
 * DesEncryptBlock and DesDecryptBlock both call DesCrypt and differ only in which schedule they
 * pass. DesCrypt applies the initial-permutation byte tables, then sixteen Feistel rounds over the
 * combined S-box and P tables, then the final-permutation byte tables.
 */
#include "core/uDes.h"

#include <array>
#include <cstddef>

// The standard tables are kept as printed (bits numbered from 1, most significant first); the
// fast tables the cipher runs on are derived from them at compile time.
//
// Inside the rounds each 32-bit half is held rotated right by one bit. Then the expansion's
// eight 6-bit groups are plain shifts of the half (groups 0, 2, 4, 6) and of the half rotated
// left by 4 (groups 1, 3, 5, 7), and each round key packs its groups to match.

namespace
{

using std::uint32_t;
using std::uint64_t;

// Output bit i takes input bit kIP[i]. It is read only through initialSource, which turns the
// entries into the 0-based, rotated form that the byte tables need.
constexpr int kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                         62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                         57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                         61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr int kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                         38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                         36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                         34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

constexpr int kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                        2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// The first 28 entries select C and the last 28 select D from the 64-bit key. No entry is a
// multiple of 8, so the parity bits 8, 16, ..., 64 are never read.
constexpr int kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// Picks 48 of the 56 bits of C followed by D, numbered from 1 over the 56-bit value, to form each
// round key.
constexpr int kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// These are the per-round left rotations of C and D. They add up to 28, so after round 16 both
// halves are back where PC1 put them.
constexpr int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr int kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11},
};

constexpr uint32_t rotr1(uint32_t x)
{
    return (x >> 1) | (x << 31);
}
// In rotl4 of a rotated half, expansion group 1 sits in the top six bits, just as group 0 does in
// the rotated half itself. Groups 3, 5 and 7 line up with 2, 4 and 6 in the same way.
constexpr uint32_t rotl4(uint32_t x)
{
    return (x << 4) | (x >> 28);
}

// Bit n (1 = most significant) of a value `width` bits wide.
constexpr uint64_t bitAt(uint64_t value, int width, int n)
{
    // For example, bitAt(k, 64, 57) shifts right by 7 and so reads the eighth bit from the bottom.
    return (value >> (width - n)) & 1;
}

// S-box j followed by P, for every 6-bit input; the result is rotated like the halves.
using SpTables = std::array<std::array<uint32_t, 64>, 8>;
// sp[j][v] is P applied to the output of S-box j for input v, with that output placed in nibble j
// (shift 28 - 4j). P only moves bits, so P of the whole S-box output equals the OR of the eight
// lookups.
constexpr SpTables makeSpTables()
{
    SpTables sp{};
    for (int j = 0; j < 8; ++j) {
        for (uint32_t v = 0; v < 64; ++v) {
            // The outer two bits choose the row and the middle four choose the column. For v =
            // 0b100001, row = 2 | 1 = 3 and column = 0.
            const uint32_t row = ((v >> 4) & 2) | (v & 1);
            const uint32_t column = (v >> 1) & 15;
            const uint32_t s = static_cast<uint32_t>(kS[j][row * 16 + column]) << (28 - 4 * j);
            uint32_t p = 0;
            for (int i = 0; i < 32; ++i)
                p |= static_cast<uint32_t>(bitAt(s, 32, kP[i])) << (31 - i);
            // The result is rotated like the halves, so it can be XORed straight into the rotated
            // left half.
            sp[j][v] = rotr1(p);
        }
    }
    return sp;
}

// A 64-bit permutation as eight byte-indexed tables: output = OR of table[n][input byte n].
// source[i] is the input bit (0-based, most significant first) that output bit i takes.
using ByteTables = std::array<std::array<uint64_t, 256>, 8>;
// Output bit i is set for byte n and value v when its source bit lies in byte n (source[i] - 8n is
// 0..7) and that bit of v, counted from the top, is 1. Every source lies in 0..63, so ORing the
// eight lookups rebuilds the full permutation.
constexpr ByteTables makeByteTables(const std::array<int, 64> &source)
{
    ByteTables tables{};
    for (int n = 0; n < 8; ++n) {
        for (int v = 0; v < 256; ++v) {
            uint64_t out = 0;
            for (int i = 0; i < 64; ++i) {
                const int bit = source[i] - 8 * n;
                if (bit >= 0 && bit < 8 && ((v >> (7 - bit)) & 1))
                    out |= uint64_t{1} << (63 - i);
            }
            tables[n][v] = out;
        }
    }
    return tables;
}

// Initial permutation, each half then rotated right by one.
constexpr std::array<int, 64> initialSource()
{
    std::array<int, 64> source{};
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 32; ++i)
            source[32 * half + i] = kIP[32 * half + (i + 31) % 32] - 1;
    return source;
}

// Final permutation of the rotated halves (right half first, as after the last round).
constexpr std::array<int, 64> finalSource()
{
    std::array<int, 64> source{};
    for (int i = 0; i < 64; ++i) {
        // p is a 0-based bit of the unrotated pre-output, and in its rotated half it sits one
        // place further on, wrapping at 32. For example, kFP[0] = 40 gives p = 39, which is bit 7
        // of half 1 and is found at source 40.
        const int p = kFP[i] - 1;
        source[i] = 32 * (p / 32) + (p % 32 + 1) % 32;
    }
    return source;
}

constexpr SpTables kSp = makeSpTables();
constexpr ByteTables kInitial = makeByteTables(initialSource());
constexpr ByteTables kFinal = makeByteTables(finalSource());

// The 16 round keys (48 bits each) of one direction.
void DesBuildSchedule(const unsigned char *key, bool decipher, uint64_t (&roundKeys)[16])
{
    // The eight key bytes become one big-endian value, with byte 0 on top.
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i)
        k = (k << 8) | key[i];
    uint32_t c = 0;
    uint32_t d = 0;
    // Each half is built from its most significant selected bit downwards, so it fills the low 28
    // bits of its word.
    for (int i = 0; i < 28; ++i) {
        c = (c << 1) | static_cast<uint32_t>(bitAt(k, 64, kPC1[i]));
        d = (d << 1) | static_cast<uint32_t>(bitAt(k, 64, kPC1[28 + i]));
    }
    for (int round = 0; round < 16; ++round) {
        const int s = kShifts[round];
        // This is a 28-bit left rotation by s; the mask drops the bits shifted above bit 27.
        c = ((c << s) | (c >> (28 - s))) & 0x0FFFFFFF;
        d = ((d << s) | (d >> (28 - s))) & 0x0FFFFFFF;
        const uint64_t cd = (uint64_t{c} << 28) | d;
        uint64_t subkey = 0;
        for (int i = 0; i < 48; ++i)
            subkey = (subkey << 1) | bitAt(cd, 56, kPC2[i]);
        // Deciphering uses the same keys in reverse order: round 0 fills slot 15, round 1 fills
        // slot 14, and so on.
        roundKeys[decipher ? 15 - round : round] = subkey;
    }
}

// Two words per round: the 6-bit groups 0, 2, 4, 6 and 1, 3, 5, 7, each at shifts 26, 18, 10, 2.
void DesPackSubkeys(const uint64_t (&roundKeys)[16], uint32_t (&schedule)[32])
{
    // A 48-bit round key holds group g, counted from the top, at shift 42 - 6g. The even groups
    // come from shifts 42, 30, 18 and 6, the odd groups from 36, 24, 12 and 0. Each goes to shift
    // 26, 18, 10 or 2, which are exactly the positions DesCrypt extracts.
    for (std::size_t round = 0; round < 16; ++round) {
        uint32_t even = 0;
        uint32_t odd = 0;
        for (int g = 0; g < 4; ++g) {
            const int shift = 26 - 8 * g;
            even |= static_cast<uint32_t>((roundKeys[round] >> (42 - 12 * g)) & 0x3F) << shift;
            odd |= static_cast<uint32_t>((roundKeys[round] >> (36 - 12 * g)) & 0x3F) << shift;
        }
        schedule[2 * round] = even;
        schedule[2 * round + 1] = odd;
    }
}

void DesCrypt(const uint32_t (&schedule)[32], const unsigned char *in, unsigned char *out)
{
    uint64_t block = 0;
    // The eight lookups together perform the initial permutation and rotate both halves.
    for (int n = 0; n < 8; ++n)
        block |= kInitial[n][in[n]];
    uint32_t left = static_cast<uint32_t>(block >> 32);
    uint32_t right = static_cast<uint32_t>(block);
    for (std::size_t round = 0; round < 16; ++round) {
        // x holds expansion groups 0, 2, 4 and 6 XORed with their key groups, and y holds groups
        // 1, 3, 5 and 7. The rotated halves make a separate expansion step unnecessary.
        const uint32_t x = right ^ schedule[2 * round];
        const uint32_t y = rotl4(right) ^ schedule[2 * round + 1];
        const uint32_t f = kSp[0][(x >> 26) & 0x3F] | kSp[2][(x >> 18) & 0x3F] |
                           kSp[4][(x >> 10) & 0x3F] | kSp[6][(x >> 2) & 0x3F] |
                           kSp[1][(y >> 26) & 0x3F] | kSp[3][(y >> 18) & 0x3F] |
                           kSp[5][(y >> 10) & 0x3F] | kSp[7][(y >> 2) & 0x3F];
        const uint32_t next = left ^ f;
        left = right;
        right = next;
    }
    // Putting right first performs the swap after the last round that the final permutation
    // expects.
    const uint64_t preOutput = (uint64_t{right} << 32) | left;
    uint64_t result = 0;
    for (int n = 0; n < 8; ++n)
        result |= kFinal[n][(preOutput >> (56 - 8 * n)) & 0xFF];
    // Output bytes are written only after every input byte has been read, which is why in and out
    // may be the same buffer.
    for (int n = 0; n < 8; ++n)
        out[n] = static_cast<unsigned char>(result >> (56 - 8 * n));
}

} // namespace

int DesSetKey(const unsigned char *key, int keyLength, int mode, TDesContext &context)
{
    // The mode is checked before the key length and is not used afterwards, so modes 0 and 16
    // build the same schedules.
    if (mode != 0 && mode != 16)
        return 4;
    if (keyLength != 8)
        return 3;
    // This is scratch space for the unpacked keys; the context is written only after both checks
    // have passed.
    uint64_t roundKeys[16];
    DesBuildSchedule(key, false, roundKeys);
    DesPackSubkeys(roundKeys, context.encipher);
    DesBuildSchedule(key, true, roundKeys);
    DesPackSubkeys(roundKeys, context.decipher);
    return 0;
}

void DesEncryptBlock(const unsigned char *in, unsigned char *out, const TDesContext &context)
{
    DesCrypt(context.encipher, in, out);
}

void DesDecryptBlock(const unsigned char *in, unsigned char *out, const TDesContext &context)
{
    DesCrypt(context.decipher, in, out);
}
