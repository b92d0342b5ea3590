#pragma once
// The form in which quillet-xlsreader hands the first sheet of a workbook to the client, on its
// standard output. Plain C++ (the reader links no Qt); numbers are little-endian.
//
//   "QXLS" 0x01                        magic and version
//   'F' failure:u8 'E'                 the workbook cannot be read (Failure below); or
//   'S' rows:u32 columns:u32           the sheet's used rows and columns, then
//   'C' row:u32 column:u32 kind:u8 ... one per non-empty cell, row by row, left to right:
//        Integer i64 | Number IEEE double as u64 | Text, Date, DateTime, Time length:u32 and
//        that many bytes of UTF-8 | Unreadable (freexl could not read it) nothing
//   'E'                                the end; nothing follows it
//
// A reader that dies part-way leaves no 'E', so a cut output is never taken for a whole one.
#include <cstdint>

namespace quillet::xlsframes
{

inline constexpr char kMagic[] = {'Q', 'X', 'L', 'S', 1};

enum Tag : std::uint8_t {
    kFailure = 'F',
    kSheet = 'S',
    kCell = 'C',
    kEnd = 'E',
};

enum Failure : std::uint8_t {
    kMissing = 1,
    kEncrypted = 2,
    kNotWorkbook = 3,
};

enum CellKind : std::uint8_t {
    kInteger = 1,
    kNumber = 2,
    kText = 3,
    kDate = 4,
    kDateTime = 5,
    kTime = 6,
    kUnreadable = 7,
};

// BIFF8's rows; freexl counts columns in 16 bits.
inline constexpr std::uint32_t kMaxRows = 65536;
inline constexpr std::uint32_t kMaxColumns = 65535;

} // namespace quillet::xlsframes
