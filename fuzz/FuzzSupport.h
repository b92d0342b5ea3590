#pragma once
// What the fuzz targets share: a Qt application on the offscreen platform whose message boxes
// answer by themselves, a private folder for files, and the checks that turn a broken property
// into a finding.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace quillet::fuzz
{

// Starts the application once; later calls do nothing.
void startApplication();
// A folder of this run alone, made on first use and removed at exit.
QString scratchFolder();

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A property that must hold for every input; libFuzzer reports the abort as a crash.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace quillet::fuzz
