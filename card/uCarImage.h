#pragma once
// Picture item: a logo, a background picture, a picture or a portrait. Keeps the file's bytes as
// loaded (what card XML carries) and the picture decoded from them (what is drawn).
#include "card/uCardItem.h"

#include <QImage>
#include <QSize>

// A picture known from its file's header, decoded to pixels when first drawn: reading a card
// should not pay for pictures nobody looks at.
class TLazyPicture
{
  public:
    // Null when no picture was accepted; the size is the header's.
    bool isNull() const { return size_.isEmpty(); }
    QSize size() const { return size_; }
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    // The pixels, decoded on the first call; null when the file fails past its header.
    const QImage &image() const;

    void clear();
    void setImage(const QImage &image);
    // Decodes `bytes` as `format` (a name the image reader knows) when first asked.
    void setPending(const QByteArray &bytes, const char *format, QSize size);

  private:
    mutable QImage image_;
    mutable QByteArray pending_;
    const char *format_ = nullptr;
    QSize size_;
};

class TCarImage : public TCardItem
{
  public:
    TCarImage();

    TLazyPicture Picture; // null when the bytes could not be read
    QByteArray Data;      // the picture file's bytes, unchanged
    int RefWidth = 0;
    int RefHeight = 0;

    void PaintContent() override;
    QByteArray GetText() const override;
    void SetText(const QByteArray &text) override;
    void CloneTo(TCardSide *side) const override;
    bool HasContent() const override { return !Data.isEmpty(); }
    bool LoadProps(const QByteArray &fragment) override;
    void Refit(int) override { Fit(3); }
    QByteArray SaveProps() const override;

    bool LoadPicture(const QByteArray &bytes, bool refit);
    void Fit(int mode);
    bool NeedsFit(int mode);
    qint64 GetDataSize() const { return Data.size(); }
    void SetRefSize(int w, int h)
    {
        RefWidth = w;
        RefHeight = h;
    }

    // Largest picture decoded from card data, in pixels per edge and in total.
    static constexpr int MaxPictureEdge = 10000;
    static constexpr qint64 MaxPicturePixels = 40'000'000;

  private:
    void FitProportional(int w, int h, int pw, int ph);
    // The item's and the picture's pixel sizes; false when a fit has nothing to work with.
    bool FitInputs(int mode, int &w, int &h, int &pw, int &ph);

    // GetText's last result and the bytes it encodes (held, so a changed Data cannot look the
    // same): a card is written far more often than its picture changes.
    mutable QByteArray textFrom_;
    mutable QByteArray text_;
    mutable bool textHasLf_ = false; // text_ still has LF where GetText gives CR LF
};

// Base64 as picture bytes travel in card XML: CR LF after every 76 characters; the decoder skips
// everything outside the alphabet.
QByteArray EncodePictureBase64(const QByteArray &bytes);
QByteArray DecodePictureBase64(const QByteArray &text);
