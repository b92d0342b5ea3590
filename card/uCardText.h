#pragma once
// Text item: a name, a title, a number, an address or the label in front of one. It measures
// itself when painted, so the rectangle stored in card XML is the measured one.
#include "card/uCardItem.h"

class QFont;

class TCardText : public TCardItem
{
  public:
    TCardText();

    QByteArray Text;        // the item's text (code page 936); distinct from TCardItem::Text
    QByteArray DisplayText; // the text as last prepared for drawing
    QByteArray FontName;
    int FontSize = 8;
    int Color = 0;
    int Bold = 0;
    bool FitToText = false;

    void SetMode(int m) override { Mode = m; }
    void PaintContent() override;
    QByteArray GetText() const override { return Text; }
    void SetText(const QByteArray &text) override;
    void CloneTo(TCardSide *side) const override;
    bool HasContent() const override;
    bool LoadProps(const QByteArray &fragment) override;
    QByteArray SaveProps() const override;

    void SetItemText(const QByteArray &text);
    void SetFontName(const QByteArray &name);
    void SetFontSize(int size);
    void SetColor(int color);
    void BuildDisplayText();

    // The font the item draws with at its resolution (points scaled by Dpi).
    QFont DrawFont() const;
};
