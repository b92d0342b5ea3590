/*
 * Renders an encoded symbol to a grey image, reads images back with zbar, and has libqrencode
 * build the same symbol so the two can be compared module by module. renderSymbol's picture is
 * what zbarDecode reads, so together they check that the bytes survive a round trip.
 * libqrencodeSymbol takes the encoder's own Version, Level, Mask and segment split rather than
 * choosing its own. That way any difference left in the modules comes from placement, error
 * correction or masking. The encoder stores Modules column first ([x][y]), while the libqrencode
 * result is returned row first ([y][x]).
 */
#include "qr_oracles.h"

#include <cstring>
#include <memory>
#include <qrencode.h>
#include <zbar.h>

// Exported by libqrencode but left out of its public header: encoding with a fixed mask.
extern "C" QRcode *QRcode_encodeMask(QRinput *input, int mask);

namespace quillet::test
{

QImage renderSymbol(const TQREncode &qr, int scale)
{
    // Four modules of quiet zone on each side: a version 1 symbol at scale 3 is (21 + 8) x 3 = 87
    // pixels square.
    const int side = (qr.Size + 8) * scale;
    QImage picture(side, side, QImage::Format_Grayscale8);
    // White fill covers the quiet zone and every light module; only dark modules are drawn below.
    picture.fill(255);
    for (int x = 0; x < qr.Size; ++x)
        for (int y = 0; y < qr.Size; ++y) {
            if (!qr.Modules[x][y])
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                // The 4-module quiet-zone offset applies to both axes.
                uchar *row = picture.scanLine((y + 4) * scale + dy);
                for (int dx = 0; dx < scale; ++dx)
                    row[(x + 4) * scale + dx] = 0;
            }
        }
    return picture;
}

std::vector<QByteArray> zbarDecode(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width();
    const int h = grey.height();
    // QImage rows may be padded, so they are copied one by one into a tightly packed w x h buffer,
    // which is the layout Y800 expects.
    QByteArray pixels(qsizetype{w} * h, '\0');
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + qsizetype{y} * w, grey.constScanLine(y), size_t(w));

    std::unique_ptr<zbar::zbar_image_scanner_t, void (*)(zbar::zbar_image_scanner_t *)> scanner(
        zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
    // Every symbology is switched off and then only QR is enabled; BINARY stops zbar from
    // converting the data to text.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    std::unique_ptr<zbar::zbar_image_t, void (*)(zbar::zbar_image_t *)> image(
        zbar::zbar_image_create(), zbar::zbar_image_destroy);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), unsigned(w), unsigned(h));
    // With no cleanup handler, zbar does not free the buffer. `pixels` is declared before `image`,
    // so it outlives it.
    zbar::zbar_image_set_data(image.get(), pixels.constData(), size_t(pixels.size()), nullptr);

    std::vector<QByteArray> found;
    // A result of zero or less (no symbol or an error) leaves the list empty.
    if (zbar::zbar_scan_image(scanner.get(), image.get()) > 0) {
        for (const zbar::zbar_symbol_t *s = zbar::zbar_image_first_symbol(image.get()); s;
             s = zbar::zbar_symbol_next(s))
            found.emplace_back(zbar::zbar_symbol_get_data(s),
                               qsizetype(zbar::zbar_symbol_get_data_length(s)));
    }
    return found;
}

std::optional<std::vector<std::vector<int>>> libqrencodeSymbol(const TQREncode &qr,
                                                               const QByteArray &text)
{
    // Both tables are indexed by the encoder's own numbers: levels L to Q to H as 0..3, and modes
    // numeric, alphanumeric, 8-bit and kanji as 0..3.
    static constexpr QRecLevel kLevels[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q,
                                             QR_ECLEVEL_H};
    static constexpr QRencodeMode kModes[4] = {QR_MODE_NUM, QR_MODE_AN, QR_MODE_8, QR_MODE_KANJI};
    // Fixing the version and level here keeps libqrencode from picking its own.
    std::unique_ptr<QRinput, void (*)(QRinput *)> input(QRinput_new2(qr.Version, kLevels[qr.Level]),
                                                        QRinput_free);
    if (!input)
        return std::nullopt;
    // Segments are consecutive slices of `text`, so `pos` advances by each segment's length.
    int pos = 0;
    for (int s = 0; s < qr.SegmentCount; ++s) {
        const auto *data = reinterpret_cast<const unsigned char *>(text.constData()) + pos;
        if (QRinput_append(input.get(), kModes[qr.SegmentModes[s]], qr.SegmentLengths[s], data) !=
            0)
            return std::nullopt;
        pos += qr.SegmentLengths[s];
    }
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(QRcode_encodeMask(input.get(), qr.Mask),
                                                     QRcode_free);
    if (!code)
        return std::nullopt;
    std::vector<std::vector<int>> rows(size_t(code->width), std::vector<int>(size_t(code->width)));
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            rows[size_t(y)][size_t(x)] = code->data[y * code->width + x] & 1;
    return rows;
}

} // namespace quillet::test
