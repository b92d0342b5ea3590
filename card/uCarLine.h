#pragma once
// Line item: a straight rule of a given length, thickness and colour. Mode is the orientation
// (0 horizontal, 1 vertical); the length is the width or, for a vertical line, the height.
#include "card/uCardItem.h"

class TCarLine : public TCardItem
{
  public:
    TCarLine();

    double LineWidthMm = 0.2;
    int LineWidthPx = 1;
    int Color = 0;

    void SetMode(int m) override;
    void PaintContent() override;
    void CloneTo(TCardSide *side) const override;
    bool LoadProps(const QByteArray &fragment) override;
    QByteArray SaveProps() const override;

    void SetLineWidthMm(double mm);
    int SyncLineWidthPx();
    void SetLengthMm(double mm);
    double GetLengthMm() const { return Mode == 1 ? HeightMm : WidthMm; }
    void MoveToXMm(double mm);
    void MoveToYMm(double mm);
    void SetColor(int color);
    double GetXMm() const { return XMm; }
    double GetYMm() const { return YMm; }
};
