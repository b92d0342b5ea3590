/*
 * Draws the front of a typical business card and saves it as a JPEG through the side: a coloured
 * company line, a name, a title, a rule, three contact lines and a generated logo. The checks look
 * at regions and single colours instead of exact bytes, because JPEG compression changes pixels.
 * They expect dark ink where the name is, no ink in a strip of paper, and blue at a point inside
 * the logo's ring. Setting QUILLET_KEEP_SNAPSHOT to a path keeps a copy of the image to look at.
 */
#include "../common/TestEnv.h"
#include "CardTestUtil.h"
#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCardText.h"
#include "core/Uutil.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using cardtest::gbk;

namespace
{

// Adds a text item of the given kind, point size, colour and weight at a millimetre position, and
// asks it to fit its box to the text when it is next painted.
TCardText *text(TCardSide *side, int kind, const QString &value, double x, double y, int size,
                int color = 0, int bold = 0)
{
    auto *t = side->AddItem(std::make_unique<TCardText>());
    t->Kind = kind;
    t->SetText(gbk(value));
    t->SetFontSize(size);
    t->SetColor(color);
    t->Bold = bold;
    t->SetXMm(x);
    t->SetYMm(y);
    t->FitToText = true;
    return t;
}

// A 120 px white square with a blue disc of diameter 100 set 10 px in and a white hole of diameter
// 40 at the centre, encoded as PNG bytes for LoadPicture.
QByteArray logoPng()
{
    QImage img(120, 120, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1F, 0x5F, 0xA8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(10, 10, 100, 100);
    p.setBrush(Qt::white);
    p.drawEllipse(40, 40, 40, 40);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

class CardSnapshot : public quillet::test::QuilletTest
{
};

// Front side of a typical card drawn to a JPEG: logo top right, name and title, a rule, then
// the contact lines.
TEST_F(CardSnapshot, FrontSideDrawsLikeABusinessCard)
{
    TECard card(nullptr, 0);
    cardtest::addSides(card, 1);
    card.SetReadOnly(true);
    TCardSide *front = card.Sides[0];
    text(front, 102, QStringLiteral("青羽科技有限公司"), 6, 5, 9, 0xA85F1F, 1);
    text(front, 101, QStringLiteral("张三"), 6, 16, 16, 0, 1);
    text(front, 104, QStringLiteral("产品经理"), 30, 19, 9, 0x555555);
    auto *rule = front->AddItem(std::make_unique<TCarLine>());
    rule->MoveToXMm(6);
    rule->MoveToYMm(28);
    rule->SetLengthMm(78);
    rule->SetLineWidthMm(0.4);
    rule->SetColor(0xA85F1F);
    text(front, 179, QStringLiteral("手机: 138 0000 0000"), 6, 32, 7);
    text(front, 133, QStringLiteral("邮箱: zhangsan@example.com"), 6, 38, 7);
    text(front, 131, QStringLiteral("地址: 北京市海淀区中关村大街 1 号"), 6, 44, 7);
    auto *logo = front->AddItem(std::make_unique<TCarImage>());
    logo->LoadPicture(logoPng(), false);
    logo->SetWidthMm(16);
    logo->SetHeightMm(16);
    logo->SetXMm(70);
    logo->SetYMm(4);

    const QString path = env().temp() + "/front.jpg";
    // The same 412 by 254 pixels as a bare side: 91 by 56 mm at 115 dpi.
    ASSERT_TRUE(front->SaveJpegFile(path));
    QImage shot(path);
    if (const char *keep = std::getenv("QUILLET_KEEP_SNAPSHOT")) // to look at the drawing
        shot.save(QString::fromLocal8Bit(keep));
    ASSERT_EQ(shot.size(), QSize(412, 254));
    // Ink where the name is, paper between the lines, the logo's blue ring.
    auto dark = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += qGray(shot.pixel(x, y)) < 96;
        return n;
    };
    // The name sits at 6 mm, 16 mm, which is about 27, 72 px at 115 dpi, so this box covers its
    // first glyphs.
    EXPECT_GT(dark(27, 72, 90, 100), 40);
    // y 60 to 70 px is about 13 to 15.5 mm, between the company line at 5 mm and the name at 16
    // mm. x 150 to 300 px is about 33 to 66 mm, clear of the logo at 70 mm.
    EXPECT_EQ(dark(150, 60, 300, 70), 0);
    // The logo is 16 mm wide, about 72 px, so its 120 px source is scaled by 0.6. The point 15, 36
    // px into the logo maps to 25, 60 in the source, which is 35 px from the centre at 60, 60.
    // That is outside the 20 px hole and inside the 50 px disc, so the pixel is blue.
    const QColor centre = shot.pixelColor(MmToPixel(70, 115) + 15, MmToPixel(4, 115) + 36);
    EXPECT_GT(centre.blue(), centre.red() + 60);
}
