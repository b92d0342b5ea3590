#include "card/uCarImage.h"

#include "card/uCardSide.h"
#include "card/uPropFragment.h"
#include "core/Ubase64.h"
#include "core/Uutil.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cstring>

QByteArray EncodePictureBase64(const QByteArray &bytes)
{
    const QByteArray plain = Base64Encode(bytes);
    QByteArray out(plain.size() + plain.size() / 76 * 2, Qt::Uninitialized);
    char *o = out.data();
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        const qsizetype n = qMin<qsizetype>(76, plain.size() - i);
        std::memcpy(o, plain.constData() + i, static_cast<size_t>(n));
        o += n;
        if (n == 76) {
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
    return EncodePictureBase64(Data);
}

void TCarImage::SetText(const QByteArray &text)
{
    TCardItem::Text = text;
    LoadPicture(DecodePictureBase64(text), false);
    Changed();
}

namespace
{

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

bool TCarImage::LoadPicture(const QByteArray &bytes, bool refit)
{
    Data = bytes;
    Picture = QImage();
    QBuffer stream(&Data);
    stream.open(QIODevice::ReadOnly);
    const char *format = readerFormat(GetImageFormat(stream));
    if (!format)
        return false;
    stream.seek(0);
    QImageReader reader(&stream, format);
    reader.setAllocationLimit(256);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxPictureEdge || size.height() > MaxPictureEdge ||
                           qint64(size.width()) * size.height() > MaxPicturePixels))
        return false;
    QImage img = reader.read();
    if (img.isNull())
        return false;
    Picture = std::move(img);
    if (refit)
        Fit(2);
    return true;
}

void TCarImage::FitProportional(int w, int h, int pw, int ph)
{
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
        if (rh < rw) {
            SetHeightPx(h);
            SetWidthPx(static_cast<int>(h * (static_cast<double>(rw) / rh)));
        } else {
            SetWidthPx(w);
            SetHeightPx(static_cast<int>(w * (static_cast<double>(rh) / rw)));
        }
        if (!Side)
            return;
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
    if (InBackground != 0 || Picture.isNull() || !Canvas || r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    StretchDrawHalftone(*Canvas, r.Left, r.Top, r.Right, r.Bottom, Picture);
}

void TCarImage::CloneTo(TCardSide *side) const
{
    auto *p = side->AddItem(std::make_unique<TCarImage>());
    p->Kind = Kind;
    p->SetHeightMm(HeightMm);
    p->SetWidthMm(WidthMm);
    p->SetXMm(XMm);
    p->SetYMm(YMm);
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
    LoadBoxProps(fragment);
    Changed();
    return true;
}
