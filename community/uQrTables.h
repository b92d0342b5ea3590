#pragma once
// The QR Code standard's tables, computed at compile time where the standard gives a rule:
// capacities and error-correction blocks per version and level, alignment pattern centres,
// GF(256) arithmetic, the Reed-Solomon generator polynomials and the eight data masks.
#include <cstdint>

namespace quillet::qr
{

inline constexpr int kMaxSize = 177;

// Error-correction codewords per block and number of blocks, [level L M Q H][version].
inline constexpr std::uint8_t kEccPerBlock[4][41] = {
    {0,  7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0,  13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
inline constexpr std::uint8_t kBlockCount[4][41] = {
    {0, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0,  1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0,  1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

constexpr int alignmentCount(int version)
{
    return version == 1 ? 0 : version / 7 + 2;
}

// Modules left for codewords and remainder bits once the function patterns are placed.
constexpr int rawDataModules(int version)
{
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int n = alignmentCount(version);
        modules -= (25 * n - 10) * n - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules;
}

struct Capacities {
    int total[41] = {};
    int data[4][41] = {};
};

constexpr Capacities makeCapacities()
{
    Capacities c;
    for (int v = 1; v <= 40; ++v) {
        c.total[v] = rawDataModules(v) / 8;
        for (int l = 0; l < 4; ++l)
            c.data[l][v] = c.total[v] - kEccPerBlock[l][v] * kBlockCount[l][v];
    }
    return c;
}
inline constexpr Capacities kCapacity = makeCapacities();
static_assert(kCapacity.data[0][1] == 19 && kCapacity.data[3][1] == 9);

constexpr int maxBlockCodewords()
{
    int most = 0;
    for (int v = 1; v <= 40; ++v)
        for (int l = 0; l < 4; ++l) {
            const int longest = (kCapacity.total[v] + kBlockCount[l][v] - 1) / kBlockCount[l][v];
            most = longest > most ? longest : most;
        }
    return most;
}

// Alignment pattern centres along one axis (the same list for rows and columns).
struct AlignmentList {
    int count = 0;
    int pos[7] = {};
};

constexpr AlignmentList alignmentPositions(int version)
{
    AlignmentList a;
    const int n = alignmentCount(version);
    if (n == 0)
        return a;
    const int size = 4 * version + 17;
    const int step = version == 32 ? 26 : (version * 4 + n * 2 + 1) / (n * 2 - 2) * 2;
    a.count = n;
    a.pos[0] = 6;
    for (int i = n - 1, p = size - 7; i >= 1; --i, p -= step)
        a.pos[i] = p;
    return a;
}
static_assert(alignmentPositions(7).pos[1] == 22);
static_assert(alignmentPositions(32).pos[1] == 34 && alignmentPositions(40).pos[1] == 30);

// GF(256) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1.
struct Galois {
    std::uint8_t exp[512] = {};
    std::uint8_t log[256] = {};
};

constexpr Galois makeGalois()
{
    Galois g;
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        g.exp[i] = static_cast<std::uint8_t>(x);
        g.log[x] = static_cast<std::uint8_t>(i);
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i)
        g.exp[i] = g.exp[i - 255];
    return g;
}
inline constexpr Galois kGf = makeGalois();

// Generator polynomials (x - a^0)...(x - a^(n-1)) for n up to 30: coefficients of x^(n-1) down
// to x^0 (the leading 1 left out), as logarithms.
struct Generators {
    std::uint8_t logCoef[31][30] = {};
    bool allNonZero = true; // a zero coefficient would have no logarithm
};

constexpr Generators makeGenerators()
{
    Generators g;
    for (int n = 1; n <= 30; ++n) {
        std::uint8_t poly[31] = {1}; // poly[i] = coefficient of x^i
        for (int k = 0; k < n; ++k) {
            // multiply by (x + a^k)
            const std::uint8_t root = kGf.exp[k];
            for (int i = k + 1; i >= 0; --i) {
                std::uint8_t v = i > 0 ? poly[i - 1] : 0;
                if (poly[i] != 0)
                    v ^= kGf.exp[kGf.log[poly[i]] + kGf.log[root]];
                poly[i] = v;
            }
        }
        for (int j = 0; j < n; ++j) {
            g.allNonZero = g.allNonZero && poly[n - 1 - j] != 0;
            g.logCoef[n][j] = kGf.log[poly[n - 1 - j]];
        }
    }
    return g;
}
inline constexpr Generators kGenerators = makeGenerators();
static_assert(kGenerators.allNonZero);

// Data mask conditions with i = row, j = column; each repeats every 12 rows and columns.
constexpr bool maskCondition(int mask, int i, int j)
{
    switch (mask) {
    case 0:
        return (i + j) % 2 == 0;
    case 1:
        return i % 2 == 0;
    case 2:
        return j % 3 == 0;
    case 3:
        return (i + j) % 3 == 0;
    case 4:
        return (i / 2 + j / 3) % 2 == 0;
    case 5:
        return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default:
        return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// Per mask and column modulo 12, whether each row of the column flips (1) or not (0).
struct MaskTable {
    std::uint8_t flip[8][12][kMaxSize] = {};
};

constexpr MaskTable makeMaskTable()
{
    MaskTable t;
    for (int m = 0; m < 8; ++m)
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < kMaxSize; ++i)
                t.flip[m][j][i] = maskCondition(m, i, j) ? 1 : 0;
    return t;
}
inline constexpr MaskTable kMaskTable = makeMaskTable();

} // namespace quillet::qr
