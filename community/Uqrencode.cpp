/*
 * Turns a text into a QR Code module matrix. Encode checks its arguments. ChooseVersion then
 * splits the text into mode segments and writes the bit stream for each version group until one
 * version's data capacity holds it. TerminateAndPad and AddErrorCorrection fill Codewords with
 * interleaved data and Reed–Solomon ECC. PlaceModules draws the function patterns, lays the
 * codeword bits in a zigzag, picks a mask by penalty and reduces every module to 0 or 1. All steps
 * share fixed member arrays, with Modules indexed [x][y], so they must run in this order on one
 * object.
 */
#include "community/Uqrencode.h"

#include "community/uQrTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// Module byte while the matrix is built: the raw colour (function colour or data bit), the
// colour after masking, and whether the module belongs to a function pattern.
constexpr std::uint8_t kRaw = 0x01;
constexpr std::uint8_t kMasked = 0x02;
constexpr std::uint8_t kFunction = 0x04;

// Penalty rules 1 and 3 along a line, one module at a time. The window holds the latest
// colours, so the finder-like pattern is seen with four light modules before it (0x0BA) or
// after it (0x5D0); the second is not counted again when the first already was.
struct LineState {
    std::uint32_t window = 0; // modules before the line count as light
    // 2 matches neither colour, so the first module of a line always starts a new run.
    std::uint32_t last = 2;
    int run = 0;
};

inline int finderPenalty(std::uint32_t window)
{
    // Bit 0 of the window is the newest module. Twelve bits span a light module, the 1:1:3:1:1
    // pattern and four light modules, on either side.
    const std::uint32_t w = window & 0xFFF;
    // Bits 12–14 all light means the four light modules before the pattern were also there, so
    // 0x0BA already matched four steps earlier.
    return (w == 0x0BA || (w == 0x5D0 && (window & 0x7000) != 0)) ? 40 : 0;
}

inline int lineStep(LineState &s, std::uint32_t colour)
{
    int penalty = 0;
    if (colour == s.last) {
        ++s.run;
    } else {
        // Rule 1: a run of five or more scores run − 2, so a run of 7 adds 5.
        penalty += s.run >= 5 ? s.run - 2 : 0;
        s.run = 1;
        s.last = colour;
    }
    s.window = (s.window << 1) | colour;
    return penalty + finderPenalty(s.window);
}

// The end of the line: its last run, and four light modules beyond the edge.
inline int lineEnd(LineState &s)
{
    // Four light modules are shifted in, so a pattern that touches the edge of the line still
    // matches 0x5D0.
    int penalty = s.run >= 5 ? s.run - 2 : 0;
    for (int k = 0; k < 4; ++k) {
        s.window <<= 1;
        penalty += finderPenalty(s.window);
    }
    return penalty;
}

// Count indicator lengths, [mode][version group].
constexpr int kCountBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
// The mode indicators, and the rows of kCountBits, follow the QR standard's order: numeric,
// alphanumeric, byte, kanji.
constexpr std::uint32_t kModeIndicator[4] = {0x1, 0x2, 0x4, 0x8};

// The count indicator widths change at versions 10 and 27, so a stream fits only the versions of
// the group it was written for.
constexpr int groupOf(int version)
{
    return version <= 9 ? 0 : version <= 26 ? 1 : 2;
}
constexpr int kGroupFirst[3] = {1, 10, 27};
constexpr int kGroupLast[3] = {9, 26, 40};

// Values 0-44 of the alphanumeric characters, -1 for every other byte.
struct AlnumTable {
    std::int8_t value[256] = {};
};

// Evaluated at compile time. Each byte outside the 45 characters keeps −1, and BuildSegments uses
// that to mark byte mode.
constexpr AlnumTable makeAlnumTable()
{
    AlnumTable t;
    for (int c = 0; c < 256; ++c)
        t.value[c] = -1;
    constexpr char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (int i = 0; i < 45; ++i)
        t.value[static_cast<std::uint8_t>(kChars[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr AlnumTable kAlnum = makeAlnumTable();

int alnumValue(std::uint8_t c)
{
    return kAlnum.value[c];
}

std::uint32_t kanjiValue(std::uint8_t first, std::uint8_t second)
{
    // Shift JIS pair to 13 bits. 0x935F − 0x8140 = 0x121F, and 0x12 × 0xC0 + 0x1F = 3487.
    std::uint32_t code = (std::uint32_t{first} << 8) | second;
    code -= code <= 0x9FFC ? 0x8140 : 0xC140;
    return (code >> 8) * 0xC0 + (code & 0xFF);
}

} // namespace

using namespace quillet::qr;

// The member arrays are sized by the class constants. These checks stop a table change from
// outgrowing them.
static_assert(kMaxSize == TQREncode::MaxSize);
static_assert(kCapacity.total[40] == TQREncode::MaxCodewords);
static_assert(kCapacity.data[0][40] == TQREncode::MaxDataCodewords);
static_assert(maxBlockCodewords() <= TQREncode::MaxBlockCodewords);

TQREncode::TQREncode()
{
    std::memset(Modules, 0, sizeof Modules);
    std::memset(DataCodewords, 0, sizeof DataCodewords);
    std::memset(SegmentModes, 0, sizeof SegmentModes);
    std::memset(SegmentLengths, 0, sizeof SegmentLengths);
    std::memset(Codewords, 0, sizeof Codewords);
    std::memset(EccWork, 0, sizeof EccWork);
}

int TQREncode::DataCodewordCount(int version, int level)
{
    // The capacity tables are indexed by the version itself. Arguments outside 1–40 and 0–3 return
    // 0 rather than read out of range.
    if (version < 1 || version > 40 || level < 0 || level > 3)
        return 0;
    return kCapacity.data[level][version];
}

int TQREncode::TotalCodewordCount(int version)
{
    return version < 1 || version > 40 ? 0 : kCapacity.total[version];
}

int TQREncode::SegmentBits(int mode, int n, int group)
{
    // The header is the 4-bit mode indicator plus the count field for this group. In group 0, 5
    // alphanumeric characters cost 13 + 22 + 6 = 41 bits.
    const int header = 4 + kCountBits[mode][group];
    switch (mode) {
    case ModeNumeric:
        return header + 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
    case ModeAlnum:
        return header + 11 * (n / 2) + 6 * (n % 2);
    case ModeByte:
        return header + 8 * n;
    default:
        // Kanji lengths are counted in bytes, so n / 2 characters at 13 bits each.
        return header + 13 * (n / 2);
    }
}

bool TQREncode::IsKanjiPair(std::uint8_t first, std::uint8_t second)
{
    // Lead bytes 0x81–0x9F and 0xE0–0xEB, with a trail byte of at least 0x40 and the ranges ending
    // at 0x9FFC and 0xEBBF.
    if (!((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xEB)))
        return false;
    if (second < 0x40)
        return false;
    if (first == 0x9F && second > 0xFC)
        return false;
    if (first == 0xEB && second > 0xBF)
        return false;
    return true;
}

bool TQREncode::Encode(int level, int version, bool allowLarger, int mask, const char *text,
                       int length)
{
    // Cleared first, so a failed call leaves Size 0, and SymbolPenalty then reports 0.
    Version = 0;
    Size = 0;
    // A version of 0 asks for the smallest that fits, and a mask of −1 asks for the one with the
    // lowest penalty.
    if (level < 0 || level > 3 || version < 0 || version > 40 || mask < -1 || mask > 7 || !text)
        return false;
    Level = level;
    Mask = mask;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text);
    if (length <= 0) {
        // strnlen: a text longer than any symbol holds need not be walked to its end.
        length = static_cast<int>(strnlen(text, MaxTextLength + 1));
    }
    // Empty text fails, as does text longer than MaxTextLength.
    if (length == 0 || length > MaxTextLength)
        return false;

    // Besides the version, this leaves the finished stream in DataCodewords and DataBits, and
    // TerminateAndPad pads that stream.
    const int needed = ChooseVersion(version, bytes, length);
    if (needed == 0)
        return false;
    int chosen = needed;
    // A requested version of at least the needed one is kept, so needed 3 with version 5 gives 5.
    // Needed 7 with version 5 fails unless allowLarger is set.
    if (version > 0) {
        if (needed <= version)
            chosen = version;
        else if (!allowLarger)
            return false;
    }

    Version = chosen;
    CodewordCount = kCapacity.total[chosen];
    TerminateAndPad();
    AddErrorCorrection();
    // Version 1 is 21 modules wide and version 40 is 177.
    Size = 4 * chosen + 17;
    PlaceModules();
    return true;
}

int TQREncode::ChooseVersion(int requested, const std::uint8_t *text, int length)
{
    // The search starts in the requested version's group, so a kept requested version always
    // shares its group, and its count widths, with the stream.
    for (int group = groupOf(requested == 0 ? 1 : requested); group < 3; ++group) {
        BuildSegments(text, length, group);
        // The segmentation is rebuilt for each group because the header costs differ. A stream
        // that overflows MaxDataBits skips the group.
        if (!WriteStream(text, group))
            continue;
        // Rounded up to whole codewords: 27 bits need 4.
        const int needBytes = (DataBits + 7) / 8;
        for (int v = kGroupFirst[group]; v <= kGroupLast[group]; ++v)
            if (kCapacity.data[Level][v] >= needBytes)
                return v;
    }
    return 0;
}

void TQREncode::BuildSegments(const std::uint8_t *text, int length, int group)
{
    SegmentCount = 0;
    for (int i = 0; i < length;) {
        int mode;
        int width = 1;
        // Kanji pairs are tested before digits, and digits before alphanumerics, so each byte
        // takes the narrowest mode. Equal modes in a row join one segment.
        if (i + 1 < length && IsKanjiPair(text[i], text[i + 1])) {
            mode = ModeKanji;
            width = 2;
        } else if (text[i] >= '0' && text[i] <= '9') {
            mode = ModeNumeric;
        } else if (alnumValue(text[i]) >= 0) {
            mode = ModeAlnum;
        } else {
            mode = ModeByte;
        }
        if (SegmentCount > 0 && SegmentModes[SegmentCount - 1] == mode) {
            SegmentLengths[SegmentCount - 1] += width;
        } else {
            SegmentModes[SegmentCount] = static_cast<std::uint8_t>(mode);
            SegmentLengths[SegmentCount] = width;
            ++SegmentCount;
        }
        i += width;
    }
    MergeNumericAlnum(group);
    MergeIntoByte(group);
}

void TQREncode::RemoveSegment(int index)
{
    // Moves the later segments down by one. Callers must not have advanced past index.
    const int tail = SegmentCount - index - 1;
    std::memmove(SegmentModes + index, SegmentModes + index + 1, tail * sizeof SegmentModes[0]);
    std::memmove(SegmentLengths + index, SegmentLengths + index + 1,
                 tail * sizeof SegmentLengths[0]);
    --SegmentCount;
}

void TQREncode::MergeNumericAlnum(int group)
{
    // Costs use the current group's count widths, and they are recomputed after every merge.
    auto cost = [&](int i) { return SegmentBits(SegmentModes[i], SegmentLengths[i], group); };
    auto byteCost = [&](int n) { return SegmentBits(ModeByte, n, group); };
    int i = 0;
    while (i + 1 < SegmentCount) {
        const int m0 = SegmentModes[i];
        const int m1 = SegmentModes[i + 1];
        const bool pair =
            (m0 == ModeNumeric && m1 == ModeAlnum) || (m0 == ModeAlnum && m1 == ModeNumeric);
        if (!pair) {
            ++i;
            continue;
        }
        const int n0 = SegmentLengths[i];
        const int n1 = SegmentLengths[i + 1];
        const int joined = SegmentBits(ModeAlnum, n0 + n1, group);
        // A numeric–alphanumeric pair is joined only when one alphanumeric segment is cheaper. In
        // group 0, 2 digits (21 bits) plus 1 letter (19 bits) join as 3 alphanumerics for 30 bits.
        if (joined >= cost(i) + cost(i + 1)) {
            ++i;
            continue;
        }

        // Folding the numeric or alphanumeric segment into an adjacent byte segment stays an
        // option only if it beats joining the pair and leaving the byte segment alone.
        bool front = i > 0 && SegmentModes[i - 1] == ModeByte;
        int frontCost = 0;
        if (front) {
            const int nb = SegmentLengths[i - 1];
            frontCost = byteCost(nb + n0) + cost(i + 1);
            if (joined + byteCost(nb) < frontCost)
                front = false;
        }
        bool back = i + 2 < SegmentCount && SegmentModes[i + 2] == ModeByte;
        int backCost = 0;
        if (back) {
            const int nb = SegmentLengths[i + 2];
            backCost = byteCost(nb + n1) + cost(i);
            if (joined + byteCost(nb) < backCost)
                back = false;
        }
        // When both sides qualify, the cheaper one wins, and a tie goes to the back.
        if (front && back) {
            if (frontCost < backCost)
                back = false;
            else
                front = false;
        }

        if (front) {
            SegmentLengths[i - 1] += n0;
            RemoveSegment(i);
        } else if (back) {
            // The later segment becomes byte and takes in the byte segment after it; segment i
            // stays as it was.
            SegmentModes[i + 1] = ModeByte;
            SegmentLengths[i + 1] += SegmentLengths[i + 2];
            RemoveSegment(i + 2);
        } else {
            // After joining, adjacent alphanumeric segments are merged too, so no two segments of
            // the same mode stay side by side.
            SegmentModes[i] = ModeAlnum;
            SegmentLengths[i] = n0 + n1;
            RemoveSegment(i + 1);
            if (i + 1 < SegmentCount && SegmentModes[i + 1] == ModeAlnum) {
                SegmentLengths[i] += SegmentLengths[i + 1];
                RemoveSegment(i + 1);
            }
            if (i > 0 && SegmentModes[i - 1] == ModeAlnum) {
                SegmentLengths[i - 1] += SegmentLengths[i];
                RemoveSegment(i);
            }
        }
        // The same position is looked at again.
    }
}

void TQREncode::MergeIntoByte(int group)
{
    // Each byte neighbour that the merged segment joins loses its own header. That header is taken
    // off the merged cost below.
    const int byteHeader = 4 + kCountBits[ModeByte][group];
    int i = 0;
    while (i + 1 < SegmentCount) {
        const int n0 = SegmentLengths[i];
        const int n1 = SegmentLengths[i + 1];
        const bool byteBefore = i > 0 && SegmentModes[i - 1] == ModeByte;
        const bool byteAfter = i + 2 < SegmentCount && SegmentModes[i + 2] == ModeByte;
        int merged = SegmentBits(ModeByte, n0 + n1, group);
        if (byteBefore)
            merged -= byteHeader;
        if (byteAfter)
            merged -= byteHeader;
        const int apart =
            SegmentBits(SegmentModes[i], n0, group) + SegmentBits(SegmentModes[i + 1], n1, group);
        // Merging happens only when it saves bits.
        if (merged >= apart) {
            ++i;
            continue;
        }
        SegmentModes[i] = ModeByte;
        SegmentLengths[i] = n0 + n1;
        RemoveSegment(i + 1);
        if (i + 1 < SegmentCount && SegmentModes[i + 1] == ModeByte) {
            SegmentLengths[i] += SegmentLengths[i + 1];
            RemoveSegment(i + 1);
        }
        if (byteBefore) {
            SegmentLengths[i - 1] += SegmentLengths[i];
            RemoveSegment(i);
        }
        // Stepping back lets the previous segment be weighed against the now larger byte segment.
        if (i > 0)
            --i;
    }
}

void TQREncode::AppendBits(std::uint32_t value, int count)
{
    // −1 is a sticky overflow mark, and every later append is ignored.
    if (DataBits < 0)
        return;
    if (DataBits + count > MaxDataBits) {
        DataBits = -1;
        return;
    }
    for (int b = count - 1; b >= 0; --b) {
        // Bits go in MSB first and are only ORed in, so the buffer must start at zero. DataBits 10
        // sets byte 1 with 0x20.
        if ((value >> b) & 1)
            DataCodewords[DataBits >> 3] |= static_cast<std::uint8_t>(0x80 >> (DataBits & 7));
        ++DataBits;
    }
}

bool TQREncode::WriteStream(const std::uint8_t *text, int group)
{
    // Zeroed for AppendBits, and because TerminateAndPad counts on the bits past the stream being
    // zero.
    std::memset(DataCodewords, 0, sizeof DataCodewords);
    DataBits = 0;
    int pos = 0;
    for (int s = 0; s < SegmentCount && DataBits >= 0; ++s) {
        const int mode = SegmentModes[s];
        const int n = SegmentLengths[s];
        const std::uint8_t *p = text + pos;
        AppendBits(kModeIndicator[mode], 4);
        // The kanji count field holds characters, not bytes.
        AppendBits(static_cast<std::uint32_t>(mode == ModeKanji ? n / 2 : n),
                   kCountBits[mode][group]);
        switch (mode) {
        case ModeNumeric: {
            int k = 0;
            // Groups of three digits take 10 bits each, and a remainder of 2 or 1 digits takes 7
            // or 4 bits. "12345" becomes 123 in 10 bits and 45 in 7.
            for (; k + 3 <= n; k += 3)
                AppendBits((p[k] - '0') * 100u + (p[k + 1] - '0') * 10u + (p[k + 2] - '0'), 10);
            if (n - k == 2)
                AppendBits((p[k] - '0') * 10u + (p[k + 1] - '0'), 7);
            else if (n - k == 1)
                AppendBits(p[k] - '0', 4);
            break;
        }
        case ModeAlnum: {
            int k = 0;
            // Pairs take 11 bits as value × 45 + value, so "AC" is 10 × 45 + 12 = 462. A lone last
            // character takes 6 bits.
            for (; k + 2 <= n; k += 2)
                AppendBits(static_cast<std::uint32_t>(alnumValue(p[k]) * 45 + alnumValue(p[k + 1])),
                           11);
            if (k < n)
                AppendBits(static_cast<std::uint32_t>(alnumValue(p[k])), 6);
            break;
        }
        case ModeByte:
            for (int k = 0; k < n; ++k)
                AppendBits(p[k], 8);
            break;
        default:
            for (int k = 0; k + 1 < n; k += 2)
                AppendBits(kanjiValue(p[k], p[k + 1]), 13);
            break;
        }
        // Segments cover the text in order, and their lengths are in bytes.
        pos += n;
    }
    return DataBits >= 0;
}

void TQREncode::TerminateAndPad()
{
    const int dataCount = kCapacity.data[Level][Version];
    const int capacityBits = dataCount * 8;
    // Up to four zero bits, fewer when the capacity is closer than that. ChooseVersion made sure
    // the stream fits.
    const int terminator = capacityBits - DataBits < 4 ? capacityBits - DataBits : 4;
    if (terminator > 0)
        DataBits += terminator; // the buffer is already zero there
    std::uint8_t pad = 0xEC;
    // The pad bytes start after the terminator, rounded up to a byte, and alternate 0xEC and 0x11
    // up to the data capacity.
    for (int i = (DataBits + 7) / 8; i < dataCount; ++i) {
        DataCodewords[i] = pad;
        pad = pad == 0xEC ? 0x11 : 0xEC;
    }
}

void TQREncode::AddErrorCorrection()
{
    // For example, 134 codewords in 4 blocks with 18 ECC each give shortBlocks = 4 − 2 = 2 and
    // shortData = 33 − 18 = 15. That makes two blocks of 15 data codewords and two of 16, 62 in
    // all.
    const int blocks = kBlockCount[Level][Version];
    const int ecc = kEccPerBlock[Level][Version];
    const int dataCount = kCapacity.data[Level][Version];
    const int shortBlocks = blocks - CodewordCount % blocks;
    const int shortData = CodewordCount / blocks - ecc;
    // The generator comes in log form with its leading 1 left out. The loop below applies ecc
    // terms, starting just after the current position.
    const std::uint8_t *gen = kGenerators.logCoef[ecc];

    int source = 0;
    for (int b = 0; b < blocks; ++b) {
        const int n = shortData + (b < shortBlocks ? 0 : 1);
        // Interleaved: codeword k of every block in turn, the longer blocks' last at the end.
        for (int k = 0; k < n; ++k) {
            // In the example, codeword k < 15 of block b goes to k × 4 + b. The 16th codewords of
            // blocks 2 and 3 go to 60 and 61.
            const int at = k < shortData ? k * blocks + b : shortData * blocks + (b - shortBlocks);
            Codewords[at] = DataCodewords[source + k];
        }
        // Polynomial division of the block by the generator; the remainder is the ECC.
        std::memcpy(EccWork, DataCodewords + source, static_cast<size_t>(n));
        std::memset(EccWork + n, 0, static_cast<size_t>(ecc));
        for (int k = 0; k < n; ++k) {
            const std::uint8_t coef = EccWork[k];
            if (coef == 0)
                continue;
            // Multiplication by adding logs. exp is indexed by the plain sum, without reducing it
            // mod 255.
            const int logCoef = kGf.log[coef];
            std::uint8_t *out = EccWork + k + 1;
            for (int j = 0; j < ecc; ++j)
                out[j] ^= kGf.exp[logCoef + gen[j]];
        }
        // The ECC codewords follow all the data, interleaved by block in the same way.
        for (int j = 0; j < ecc; ++j)
            Codewords[dataCount + j * blocks + b] = EccWork[n + j];
        source += n;
    }
}

void TQREncode::PlaceFinder(int left, int top)
{
    // The 7×7 finder plus its one-module separator ring, clipped where the ring would leave the
    // symbol.
    for (int dy = -1; dy <= 7; ++dy)
        for (int dx = -1; dx <= 7; ++dx) {
            const int x = left + dx;
            const int y = top + dy;
            if (x < 0 || y < 0 || x >= Size || y >= Size)
                continue;
            // The ring number is the Chebyshev distance from the centre module at (3, 3).
            const int d = std::max(std::abs(dx - 3), std::abs(dy - 3));
            const bool dark = d != 2 && d != 4; // rings 0-1 and 3 dark, 2 and the separator light
            Modules[x][y] = kFunction | (dark ? kRaw : 0);
        }
}

void TQREncode::PlaceAlignment(int cx, int cy)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            // 5×5: the centre and the outer ring are dark, and ring 1 is light.
            const bool dark = std::max(std::abs(dx), std::abs(dy)) != 1;
            Modules[cx + dx][cy + dy] = kFunction | (dark ? kRaw : 0);
        }
}

void TQREncode::PlaceVersionInfo()
{
    if (Version < 7)
        return;
    // The 12-bit remainder of the version number under the generator 0x1F25, by shifting and
    // XORing, one step per bit.
    std::uint32_t rem = static_cast<std::uint32_t>(Version);
    for (int i = 0; i < 12; ++i)
        rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    const std::uint32_t bits = static_cast<std::uint32_t>(Version) << 12 | rem;
    for (int i = 0; i < 18; ++i) {
        const std::uint8_t v = kFunction | (((bits >> i) & 1) ? kRaw : 0);
        // A 3-wide, 6-high block beside the top-right finder, and its transpose beside the
        // bottom-left finder.
        const int a = Size - 11 + i % 3;
        const int b = i / 3;
        Modules[a][b] = v;
        Modules[b][a] = v;
    }
}

void TQREncode::PlaceFormatInfo(int mask)
{
    static constexpr int kLevelBits[4] = {1, 0, 3, 2}; // L 01, M 00, Q 11, H 10
    const std::uint32_t data = static_cast<std::uint32_t>(kLevelBits[Level] << 3 | mask);
    std::uint32_t rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    // The 10-bit remainder under 0x537, then the whole 15 bits XORed with 0x5412.
    const std::uint32_t bits = ((data << 10) | rem) ^ 0x5412;
    auto set = [this](int x, int y, std::uint32_t bit) {
        // Format bits are written after ApplyMask during each trial, so the masked colour is set
        // here directly.
        const std::uint8_t v = bit ? (kFunction | kRaw | kMasked) : kFunction;
        Modules[x][y] = v;
    };
    // The first copy wraps the top-left finder and skips row and column 6 of the timing patterns.
    // The second copy is split between the other two finders.
    for (int i = 0; i <= 5; ++i)
        set(8, i, (bits >> i) & 1);
    set(8, 7, (bits >> 6) & 1);
    set(8, 8, (bits >> 7) & 1);
    set(7, 8, (bits >> 8) & 1);
    for (int i = 9; i < 15; ++i)
        set(14 - i, 8, (bits >> i) & 1);
    for (int i = 0; i < 8; ++i)
        set(Size - 1 - i, 8, (bits >> i) & 1);
    for (int i = 8; i < 15; ++i)
        set(8, Size - 15 + i, (bits >> i) & 1);
    set(8, Size - 8, 1); // the dark module
}

void TQREncode::PlaceFunctionPatterns()
{
    PlaceFinder(0, 0);
    PlaceFinder(Size - 7, 0);
    PlaceFinder(0, Size - 7);
    PlaceFormatInfo(0); // reserves the areas; the real bits come with the mask
    PlaceVersionInfo();
    const AlignmentList align = alignmentPositions(Version);
    for (int i = 0; i < align.count; ++i)
        for (int j = 0; j < align.count; ++j) {
            const int cx = align.pos[i];
            const int cy = align.pos[j];
            // Centres that fall on a finder are already function modules, so those alignment
            // patterns are skipped. This needs the finders placed first.
            if (!(Modules[cx][cy] & kFunction))
                PlaceAlignment(cx, cy);
        }
    for (int p = 8; p <= Size - 9; ++p) {
        // Timing modules at even positions are dark.
        const std::uint8_t v = kFunction | (p % 2 == 0 ? kRaw : 0);
        Modules[p][6] = v;
        Modules[6][p] = v;
    }
}

void TQREncode::PlaceCodewords()
{
    const int totalBits = CodewordCount * 8;
    int bit = 0;
    // Column pairs are filled from the right. Size − 1 is even because Size is odd.
    for (int right = Size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5; // the vertical timing column is skipped
        // The direction alternates with each pair, starting upward. Jumping from 6 to 5 keeps the
        // alternation, so column 8 goes up and column 5 goes down.
        const bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < Size; ++vert) {
            const int y = upward ? Size - 1 - vert : vert;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (Modules[x][y] & kFunction)
                    continue;
                // Codeword bits go in MSB first. Modules left after the last bit stay light.
                if (bit < totalBits && ((Codewords[bit >> 3] >> (7 - (bit & 7))) & 1))
                    Modules[x][y] = kRaw;
                bit += bit < totalBits ? 1 : 0;
            }
        }
    }
}

void TQREncode::ApplyMask(int mask)
{
    for (int x = 0; x < Size; ++x) {
        std::uint8_t *column = Modules[x];
        // The mask table is indexed by x % 12, so it holds only twelve columns per mask.
        const std::uint8_t *flip = kMaskTable.flip[mask][x % 12];
        for (int y = 0; y < Size; ++y) {
            // Function modules keep their colour; data modules flip where the mask says.
            const std::uint8_t m = column[y];
            // kMasked for data modules and 0 for function modules. A function module's masked bit
            // is then a copy of its raw colour, and a data module's is its raw colour XOR the
            // flip.
            const std::uint8_t dataOnly =
                static_cast<std::uint8_t>(((m & kFunction) ^ kFunction) >> 1);
            column[y] = static_cast<std::uint8_t>(
                (m & (kRaw | kFunction)) | (((m & kRaw) << 1) ^ ((flip[y] << 1) & dataOnly)));
        }
    }
}

void TQREncode::PlaceModules()
{
    // Cleared, because a previous Encode may have left a larger symbol or stale flags.
    std::memset(Modules, 0, sizeof Modules);
    PlaceFunctionPatterns();
    PlaceCodewords();

    int chosen = Mask;
    // Each trial rebuilds kMasked from kRaw, so trials do not build on each other.
    if (chosen < 0) {
        int best = 0;
        for (int m = 0; m < 8; ++m) {
            ApplyMask(m);
            PlaceFormatInfo(m);
            const int penalty = MaskPenalty();
            // Strictly lower wins, so a tie keeps the lower mask number.
            if (m == 0 || penalty < best) {
                best = penalty;
                chosen = m;
            }
        }
    }
    ApplyMask(chosen);
    PlaceFormatInfo(chosen);
    Mask = chosen;

    // Only the colour is left in bit 0, which is what SymbolPenalty reads.
    for (int x = 0; x < Size; ++x)
        for (int y = 0; y < Size; ++y)
            Modules[x][y] = (Modules[x][y] & kMasked) ? 1 : 0;
}

int TQREncode::LinePenalty(const std::uint8_t *colours, int n)
{
    LineState state;
    int penalty = 0;
    // Colours are taken from bit 0, as in a finished matrix.
    for (int k = 0; k < n; ++k)
        penalty += lineStep(state, colours[k] & 1u);
    return penalty + lineEnd(state);
}

int TQREncode::SymbolPenalty() const
{
    // Scores the finished 0/1 matrix, or gives 0 when no symbol has been made.
    return Size == 0 ? 0 : Penalty(1, 0);
}

int TQREncode::MaskPenalty() const
{
    // Used during mask trials, when the colour sits in the kMasked bit.
    return Penalty(kMasked, 1);
}

int TQREncode::Penalty(std::uint8_t bit, int shift) const
{
    // bit selects the colour flag for the 2×2 test, and shift moves that same flag down to bit 0
    // for the line rules.
    int penalty = 0;
    int dark = 0;
    // Columns one after the other; rows all at once, a column at a time, so both passes read
    // the matrix in memory order.
    LineState rows[MaxSize];
    for (int x = 0; x < Size; ++x) {
        const std::uint8_t *column = Modules[x];
        LineState state;
        for (int y = 0; y < Size; ++y) {
            const std::uint32_t colour = (column[y] >> shift) & 1u;
            dark += static_cast<int>(colour);
            penalty += lineStep(state, colour);
            // rows[y] keeps each row's state from one column to the next.
            penalty += lineStep(rows[y], colour);
        }
        penalty += lineEnd(state);
    }
    for (int y = 0; y < Size; ++y)
        penalty += lineEnd(rows[y]);

    int squares = 0;
    for (int x = 0; x + 1 < Size; ++x) {
        const std::uint8_t *a = Modules[x];
        const std::uint8_t *b = Modules[x + 1];
        for (int y = 0; y + 1 < Size; ++y) {
            // Zero on the colour bit means a and b agree on both rows and a agrees with the row
            // below, so the 2×2 block is one colour. Rule 2 scores 3 for each such block.
            const int differs = (a[y] ^ b[y]) | (a[y + 1] ^ b[y + 1]) | (a[y] ^ a[y + 1]);
            squares += (differs & bit) == 0;
        }
    }
    penalty += 3 * squares;

    const int total = Size * Size;
    const int lightCount = total - dark;
    // Rule 4 scores 10 for each full 5% that the dark share is from 50%. With 441 modules, 180 of
    // them dark, light is 261 and 26100 / 441 = 59, so d = −9 and the penalty is 10.
    const int d = 50 - (100 * lightCount) / total;
    penalty += 10 * (std::abs(d) / 5);
    return penalty;
}
