#include "community/uQrBitmap.h"

#include "community/Uqrencode.h"

#include <QtEndian>

namespace quillet::community
{

namespace
{

constexpr int kQuietZone = 4;
constexpr int kHeaderSize = 62; // file header, information header, two palette entries
constexpr quint32 kPixelsPerMetre = 3780;

QImage blankMono(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    return image;
}

void put16(QByteArray &out, int at, quint16 v)
{
    qToLittleEndian(v, out.data() + at);
}

void put32(QByteArray &out, int at, quint32 v)
{
    qToLittleEndian(v, out.data() + at);
}

} // namespace

QImage qrModuleImage(const TQREncode &symbol)
{
    QImage image = blankMono(symbol.Size + 2 * kQuietZone);
    for (int x = 0; x < symbol.Size; ++x)
        for (int y = 0; y < symbol.Size; ++y)
            if (symbol.Modules[x][y])
                image.setPixel(x + kQuietZone, y + kQuietZone, 0);
    return image;
}

QImage stretchMono(const QImage &mono, int side)
{
    QImage out = blankMono(side);
    const int w = mono.width();
    const int h = mono.height();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out.setPixel(x, y, mono.pixelIndex(x * w / side, y * h / side));
    return out;
}

QByteArray monoBitmapFile(const QImage &mono)
{
    const int width = mono.width();
    const int height = mono.height();
    const int rowBytes = 4 * ((width + 31) / 32);
    const int imageSize = rowBytes * height;
    QByteArray file(kHeaderSize + imageSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, quint32(kHeaderSize + imageSize));
    put32(file, 10, kHeaderSize);
    put32(file, 14, 40);
    put32(file, 18, quint32(width));
    put32(file, 22, quint32(height)); // positive: rows stored bottom-up
    put16(file, 26, 1);
    put16(file, 28, 1);
    put32(file, 34, quint32(imageSize));
    put32(file, 38, kPixelsPerMetre);
    put32(file, 42, kPixelsPerMetre);
    // Palette: entry 0 black (already zero), entry 1 white.
    file[58] = file[59] = file[60] = char(0xFF);
    for (int y = 0; y < height; ++y) {
        char *row = file.data() + kHeaderSize + qsizetype{height - 1 - y} * rowBytes;
        for (int x = 0; x < width; ++x)
            if (mono.pixelIndex(x, y) != 0)
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
    }
    return file;
}

} // namespace quillet::community
