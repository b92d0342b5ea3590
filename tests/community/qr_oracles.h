#pragma once
// The two outside oracles of the QR encoder's tests: zbar reads a symbol back, and libqrencode
// builds the same segments at the same version, level and mask for a module-by-module compare.
#include "community/Uqrencode.h"

#include <QByteArray>
#include <QImage>
#include <optional>
#include <vector>

namespace quillet::test
{

// The symbol drawn with a quiet zone of 4 modules, `scale` pixels per module, 8-bit grey.
QImage renderSymbol(const TQREncode &qr, int scale);

// Every QR symbol zbar finds in the picture, its data as raw bytes (no character conversion).
std::vector<QByteArray> zbarDecode(const QImage &picture);

// libqrencode's symbol for the encoder's own segments of `text` at its version, level and mask,
// as rows of 0/1; nothing when libqrencode refuses the input.
std::optional<std::vector<std::vector<int>>> libqrencodeSymbol(const TQREncode &qr,
                                                               const QByteArray &text);

} // namespace quillet::test
