#pragma once
// The program's own QR Code encoder (model 2: versions 1-40, levels L/M/Q/H, numeric,
// alphanumeric, 8-bit byte and Kanji segments, the eight data masks). The input is taken as raw
// bytes; byte pairs in the Shift JIS ranges are written in Kanji mode. There is no ECI, FNC1 or
// structured append. All working storage lives in the object, so encoding allocates nothing.
#include <cstdint>

class TQREncode
{
  public:
    static constexpr int MaxSize = 177;           // modules per side of version 40
    static constexpr int MaxDataCodewords = 2956; // version 40, level L
    static constexpr int MaxDataBits = MaxDataCodewords * 8;
    static constexpr int MaxCodewords = 3706; // version 40
    // No symbol holds more input bytes than this (version 40-L, all digits), so longer texts are
    // refused before they are classified and the segment table never overflows.
    static constexpr int MaxTextLength = 7089;
    static constexpr int MaxBlockCodewords = 153;

    enum SegmentMode : std::uint8_t { ModeNumeric = 0, ModeAlnum = 1, ModeByte = 2, ModeKanji = 3 };

    TQREncode();
    ~TQREncode() = default;
    TQREncode(const TQREncode &) = delete;
    TQREncode &operator=(const TQREncode &) = delete;

    // level 0 L, 1 M, 2 Q, 3 H; version 0 = the smallest that holds the text, 1-40 a minimum
    // (raised only when allowLarger); mask -1 = the encoder's choice, 0-7 fixed; length <= 0 =
    // the text ends at its first zero byte. False (and no symbol) for an empty or too long text,
    // a version that is too small and may not be raised, or a level, version or mask out of range.
    bool Encode(int level, int version, bool allowLarger, int mask, const char *text, int length);

    int Level = 0;
    int Version = 0;
    int Mask = -1;
    int Size = 0;
    // [column][row]; after a successful Encode 1 = dark, 0 = light.
    std::uint8_t Modules[MaxSize][MaxSize];
    int DataBits = 0; // -1 after an overflow
    std::uint8_t DataCodewords[MaxDataCodewords];
    int SegmentCount = 0;
    std::uint8_t SegmentModes[MaxTextLength];
    int SegmentLengths[MaxTextLength];
    int CodewordCount = 0;
    std::uint8_t Codewords[MaxCodewords];
    std::uint8_t EccWork[MaxBlockCodewords];

    // Exposed for tests and the dialog: the standard's capacities.
    static int DataCodewordCount(int version, int level);
    static int TotalCodewordCount(int version);
    // Bits of a segment of n input bytes, mode and count indicators included; group 0 for
    // versions 1-9, 1 for 10-26, 2 for 27-40.
    static int SegmentBits(int mode, int n, int group);
    static bool IsKanjiPair(std::uint8_t first, std::uint8_t second);
    // Penalty rules 1 (runs of five or more) and 3 (finder-like 1:1:3:1:1 with four light
    // modules on a side) along one row or column of 0/1 colours.
    static int LinePenalty(const std::uint8_t *colours, int n);
    // The mask penalty of the finished symbol (0 when there is none).
    int SymbolPenalty() const;

  private:
    int ChooseVersion(int requested, const std::uint8_t *text, int length);
    void BuildSegments(const std::uint8_t *text, int length, int group);
    void MergeNumericAlnum(int group);
    void MergeIntoByte(int group);
    void RemoveSegment(int index);
    bool WriteStream(const std::uint8_t *text, int group);
    void AppendBits(std::uint32_t value, int count);
    void TerminateAndPad();
    void AddErrorCorrection();
    void PlaceModules();
    void PlaceFunctionPatterns();
    void PlaceFinder(int left, int top);
    void PlaceAlignment(int cx, int cy);
    void PlaceVersionInfo();
    void PlaceFormatInfo(int mask);
    void PlaceCodewords();
    void ApplyMask(int mask);
    int MaskPenalty() const;
    // Penalty of the colours held in `bit` (at `shift`) of the module bytes.
    int Penalty(std::uint8_t bit, int shift) const;
};
