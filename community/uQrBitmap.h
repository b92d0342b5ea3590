#pragma once
// The QR code as a picture: one pixel per module inside a quiet zone of four modules, stretched
// to a square side, and written as a bottom-up 1-bit Windows bitmap (palette black then white,
// 3780 pixels per metre), the form "qrcode.bmp" and the saved files take.
#include <QByteArray>
#include <QImage>

class TQREncode;

namespace quillet::community
{

// (Size + 8) pixels square, index 0 black (dark module), 1 white.
QImage qrModuleImage(const TQREncode &symbol);

// The picture stretched to side x side by nearest neighbour, as a stretching blit does: each
// module becomes a block of floor or ceil of side / (Size + 8) pixels.
QImage stretchMono(const QImage &mono, int side);

// The whole .bmp file of a 1-bit picture whose colour index 0 is black.
QByteArray monoBitmapFile(const QImage &mono);

} // namespace quillet::community
