#pragma once
// Picture item: a logo, a background picture, a picture or a portrait. Keeps the file's bytes as
// loaded (what card XML carries) and the picture decoded from them (what is drawn).
#include "card/uCardItem.h"

#include <QImage>

class TCarImage : public TCardItem
{
  public:
    TCarImage();

    QImage Picture;  // empty when the bytes could not be decoded
    QByteArray Data; // the picture file's bytes, unchanged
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
};

// Base64 as picture bytes travel in card XML: CR LF after every 76 characters; the decoder skips
// everything outside the alphabet.
QByteArray EncodePictureBase64(const QByteArray &bytes);
QByteArray DecodePictureBase64(const QByteArray &text);
