/*
 * Turns a picture item's file bytes into card XML text and back, and into a drawable picture.
 * EncodePictureBase64 writes base64 in 76-character lines. GetText caches that text against the
 * bytes it came from, and SetText keeps incoming text of that layout as the cache, so a loaded
 * card is written back without encoding again. LoadPicture detects the format and rejects
 * oversized pictures from the header alone; for JPEG and whole PNG files, decoding waits in
 * TLazyPicture until the first paint. Fit and NeedsFit size the item to the side, to the picture's
 * proportions or to a reference size.
 */
#include "card/uCarImage.h"

#include "card/uCardSide.h"
#include "card/uPropFragment.h"
#include "core/Ubase64.h"
#include "core/Uutil.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cstring>

namespace
{

constexpr qsizetype kPictureLine = 76;

// Picture text read back from card XML, whose CR LF became LF, as GetText writes it.
QByteArray lfToCrLf(const QByteArray &text)
{
    // The text must have GetText's layout, as SetText checks: each full line of 76 characters and
    // an LF gains a CR. Two such lines and 8 more characters make 162 bytes, so 162 / 77 = 2 lines
    // and 164 bytes out; what follows the last LF is copied as it is.
    const qsizetype lines = text.size() / (kPictureLine + 1);
    QByteArray out(text.size() + lines, Qt::Uninitialized);
    const char *in = text.constData();
    char *o = out.data();
    for (qsizetype i = 0; i < lines; ++i, in += kPictureLine + 1, o += kPictureLine + 2) {
        std::memcpy(o, in, kPictureLine);
        o[kPictureLine] = '\r';
        o[kPictureLine + 1] = '\n';
    }
    std::memcpy(o, in, static_cast<size_t>(text.constData() + text.size() - in));
    return out;
}

} // namespace

QByteArray EncodePictureBase64(const QByteArray &bytes)
{
    const QByteArray plain = Base64Encode(bytes);
    // Two more bytes per full line: 160 base64 characters become 76 + 2 + 76 + 2 + 8 = 164. A last
    // line of exactly 76 also ends in CR LF, so 152 characters give 156.
    QByteArray out(plain.size() + plain.size() / kPictureLine * 2, Qt::Uninitialized);
    char *o = out.data();
    for (qsizetype i = 0; i < plain.size(); i += kPictureLine) {
        const qsizetype n = qMin(kPictureLine, plain.size() - i);
        std::memcpy(o, plain.constData() + i, static_cast<size_t>(n));
        o += n;
        if (n == kPictureLine) {
            *o++ = '\r';
            *o++ = '\n';
        }
    }
    return out;
}

QByteArray DecodePictureBase64(const QByteArray &text)
{
    return Base64Decode(text);
}

TCarImage::TCarImage()
{
    Kind = 202;
    SetHeightPx(100);
    SetWidthPx(100);
}

QByteArray TCarImage::GetText() const
{
    // While Data is unchanged it shares one buffer with textFrom_; assigning Data or writing to it
    // gives it another buffer, so pointer or size differ and the text is encoded again.
    if (Data.constData() != textFrom_.constData() || Data.size() != textFrom_.size()) {
        text_ = EncodePictureBase64(Data);
        textFrom_ = Data;
        textHasLf_ = false;
    } else if (textHasLf_) {
        // An LF text kept by SetText is turned into CR LF once, on the first call.
        text_ = lfToCrLf(text_);
        textHasLf_ = false;
    }
    return text_;
}

void TCarImage::SetText(const QByteArray &text)
{
    TCardItem::Text = text;
    // Card XML gives back the text GetText wrote, its CR LF read as LF: then the text need not
    // be encoded again when the card is written.
    QByteArray bytes;
    const bool crLf = Base64DecodeExact(text, kPictureLine, "\r\n", bytes);
    const bool lf = !crLf && Base64DecodeExact(text, kPictureLine, "\n", bytes);
    // Text that passes neither check goes to the lenient decoder and is not kept as the cache, so
    // GetText encodes Data afresh.
    LoadPicture(crLf || lf ? bytes : DecodePictureBase64(text), false);
    if (crLf || lf) {
        // Set after LoadPicture has assigned Data, so GetText sees the same buffer and returns
        // this text.
        textFrom_ = Data;
        text_ = text;
        textHasLf_ = lf;
    }
    Changed();
}

namespace
{

// Megabytes the image reader may allocate for one picture.
constexpr int kAllocationLimitMb = 256;

// Whole chunks from the signature to IEND, one of them image data: a PNG cut short fails here
// rather than when it is first drawn. Neither the data nor the checksums are read.
bool pngChunksComplete(const QByteArray &png)
{
    const auto *b = reinterpret_cast<const unsigned char *>(png.constData());
    const qsizetype n = png.size();
    bool imageData = false;
    // Chunks start after the 8-byte signature. Each one is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte checksum: 12 bytes plus the length. An IHDR of length 13 moves
    // at from 8 to 33.
    for (qsizetype at = 8; at + 12 <= n;) {
        const quint32 length = quint32(b[at]) << 24 | quint32(b[at + 1]) << 16 |
                               quint32(b[at + 2]) << 8 | quint32(b[at + 3]);
        // The 64-bit sum keeps length + 12 from overflowing; a chunk running past the end fails.
        if (length > 0x7FFFFFFFu || qint64(length) + 12 > n - at)
            return false;
        const QByteArrayView type(png.constData() + at + 4, 4);
        if (type == "IEND")
            return imageData;
        imageData = imageData || type == "IDAT";
        at += 12 + qsizetype(length);
    }
    return false;
}

// Formats whose header pass tells whether the file is whole enough to draw.
bool headerSuffices(const char *format, const QByteArray &bytes, QSize size)
{
    // A header without a size sends every format to a full decode.
    if (size.isEmpty())
        return false;
    // JPEG is taken on its header alone; formats other than JPEG and PNG are decoded at once.
    if (std::strcmp(format, "jpeg") == 0)
        return true;
    return std::strcmp(format, "png") == 0 && pngChunksComplete(bytes);
}

QImage decode(const QByteArray &bytes, const char *format)
{
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    QImageReader reader(&stream, format);
    reader.setAllocationLimit(kAllocationLimitMb);
    return reader.read();
}

const char *readerFormat(int code)
{
    switch (code) {
    case 0:
        return "bmp";
    case 1:
        return "jpeg";
    case 2:
        return "gif";
    case 3:
        return "png";
    case 9:
        return "ico";
    default:
        return nullptr;
    }
}

} // namespace

const QImage &TLazyPicture::image() const
{
    // A decode is tried once: the pending bytes are dropped even when it fails, and later calls
    // return the null image.
    if (!pending_.isNull()) {
        image_ = decode(pending_, format_);
        pending_ = QByteArray();
    }
    return image_;
}

void TLazyPicture::clear()
{
    *this = TLazyPicture();
}

void TLazyPicture::setImage(const QImage &image)
{
    // Clearing first drops bytes still pending, which would otherwise replace this image on the
    // next image() call.
    clear();
    image_ = image;
    size_ = image.size();
}

void TLazyPicture::setPending(const QByteArray &bytes, const char *format, QSize size)
{
    clear();
    pending_ = bytes;
    format_ = format;
    size_ = size;
}

bool TCarImage::LoadPicture(const QByteArray &bytes, bool refit)
{
    // Data keeps the bytes even when loading fails; Picture stays null then.
    Data = bytes;
    Picture.clear();
    QBuffer stream(&Data);
    stream.open(QIODevice::ReadOnly);
    const char *format = readerFormat(GetImageFormat(stream));
    if (!format)
        return false;
    // The stream is rewound, since GetImageFormat may have read from it.
    stream.seek(0);
    QImageReader reader(&stream, format);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QSize size = reader.size();
    // Limits are checked on the header's size before any pixels are allocated: 12000 by 100 fails
    // on the edge, 8000 by 6000 (48 million) on the total. An invalid size skips this check, and
    // the allocation limit bounds the read.
    if (size.isValid() && (size.width() > MaxPictureEdge || size.height() > MaxPictureEdge ||
                           qint64(size.width()) * size.height() > MaxPicturePixels))
        return false;
    if (headerSuffices(format, Data, size)) {
        Picture.setPending(Data, format, size);
    } else {
        // A PNG cut short, other formats and a header without a size are decoded now, so a failure
        // rejects the load.
        const QImage img = reader.read();
        if (img.isNull())
            return false;
        Picture.setImage(img);
    }
    if (refit)
        Fit(2);
    return true;
}

void TCarImage::FitProportional(int w, int h, int pw, int ph)
{
    // In a 200 by 100 box, a 300 by 600 picture (r 0.5) first gets width 200 and height 400; that
    // is too tall, so it becomes 100 high and 50 wide. A 400 by 200 picture (r 2) in 100 by 100
    // gets height 100 and width 200, then width 100 and height 50.
    const double r = static_cast<double>(pw) / ph;
    if (pw < ph) {
        SetWidthPx(w);
        SetHeightPx(static_cast<int>(w / r));
        if (HeightPx > h) {
            SetHeightPx(h);
            SetWidthPx(static_cast<int>(h * r));
        }
    } else {
        SetHeightPx(h);
        SetWidthPx(static_cast<int>(h * r));
        if (WidthPx > w) {
            SetWidthPx(w);
            SetHeightPx(static_cast<int>(w / r));
        }
    }
}

bool TCarImage::FitInputs(int mode, int &w, int &h, int &pw, int &ph)
{
    w = SyncWidthPx();
    h = SyncHeightPx();
    pw = Picture.width();
    ph = Picture.height();
    return pw > 0 && ph > 0 && w != 0 && h != 0 && mode != 0;
}

void TCarImage::Fit(int mode)
{
    int w, h, pw, ph;
    if (!FitInputs(mode, w, h, pw, ph))
        return;
    // Marked changed before the mode is looked at, even when mode 3 returns early.
    Changed();
    if (mode == 1) {
        SetLeftPx(0);
        SetTopPx(0);
        if (Side) {
            SetWidthPx(Side->SyncWidthPx());
            SetHeightPx(Side->SyncHeightPx());
        }
    } else if (mode == 2) {
        FitProportional(w, h, pw, ph);
    } else if (mode == 3) {
        const int rw = RefWidth;
        const int rh = RefHeight;
        if (rw <= 0 || rh <= 0) // no drag began: keep the rectangle
            return;
        // Mode 3 keeps the height for a wide reference and the width otherwise: a 400 by 200
        // reference with height 50 gives width 100.
        if (rh < rw) {
            SetHeightPx(h);
            SetWidthPx(static_cast<int>(h * (static_cast<double>(rw) / rh)));
        } else {
            SetWidthPx(w);
            SetHeightPx(static_cast<int>(w * (static_cast<double>(rh) / rw)));
        }
        if (!Side)
            return;
        // Extents past the side's right or bottom edge are cut back to it, and the other extent is
        // recomputed from the reference ratio.
        if (SyncLeftPx() + SyncWidthPx() > Side->SyncWidthPx()) {
            SetWidthPx(Side->SyncWidthPx() - SyncLeftPx());
            SetHeightPx(static_cast<int>(static_cast<double>(WidthPx * rh) / rw));
        }
        if (SyncTopPx() + SyncHeightPx() > Side->SyncHeightPx()) {
            SetHeightPx(Side->SyncHeightPx() - SyncTopPx());
            SetWidthPx(static_cast<int>(static_cast<double>(HeightPx * rw) / rh));
        }
    }
}

bool TCarImage::NeedsFit(int mode)
{
    int w, h, pw, ph;
    if (!FitInputs(mode, w, h, pw, ph))
        return false;
    if (mode == 1) {
        if (!Side)
            return false;
        return !(SyncLeftPx() == 0 && SyncTopPx() == 0 && SyncWidthPx() == Side->SyncWidthPx() &&
                 SyncHeightPx() == Side->SyncHeightPx());
    }
    if (mode != 2)
        return false;
    // Fits, compares with the sizes from before, then puts those sizes back, so the item ends as
    // it began.
    FitProportional(w, h, pw, ph);
    const bool changed = WidthPx != w || HeightPx != h;
    if (WidthPx != w)
        SetWidthPx(w);
    if (HeightPx != h)
        SetHeightPx(h);
    return changed;
}

void TCarImage::PaintContent()
{
    const TRectI r = PixelRect();
    // Background items and empty rectangles are not drawn; the first paint decodes a pending
    // picture.
    if (InBackground != 0 || Picture.isNull() || !Canvas || r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    // A picture that fails past its header draws as nothing.
    StretchDrawHalftone(*Canvas, r.Left, r.Top, r.Right, r.Bottom, Picture.image());
}

void TCarImage::CloneTo(TCardSide *side) const
{
    auto *p = side->AddItem(std::make_unique<TCarImage>());
    p->Kind = Kind;
    p->SetHeightMm(HeightMm);
    p->SetWidthMm(WidthMm);
    p->SetXMm(XMm);
    p->SetYMm(YMm);
    // The picture is copied through its text: the cached layout lets the clone keep it without
    // encoding again, while the clone decodes its own picture.
    p->SetText(GetText());
    p->Id = Id;
    p->ParentId = ParentId;
    p->Align = Align;
    p->SetMode(Mode);
    p->InBackground = InBackground;
}

QByteArray TCarImage::SaveProps() const
{
    TPropFragment f;
    SaveBoxProps(f);
    return f.Text();
}

bool TCarImage::LoadProps(const QByteArray &fragment)
{
    // Only box properties travel in the fragment, not the picture; loading always reports success.
    LoadBoxProps(TPropValues(fragment));
    Changed();
    return true;
}
