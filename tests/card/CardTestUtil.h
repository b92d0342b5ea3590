#pragma once
// Small builders shared by the card tests.
#include "card/uCard.h"
#include "platform/CodePage.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <memory>

namespace cardtest
{

inline QByteArray gbk(const QString &s)
{
    return quillet::platform::toCodePage936(s);
}

inline QByteArray pictureBytes(int w, int h, const char *format = "PNG", QColor color = Qt::red)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A card with one or more default sides (90 x 55 mm, side numbers 1, 2, ...).
inline TECard *addSides(TECard &card, int count)
{
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<TCardSide>();
        s->SideNo = i + 1;
        card.AddSide(std::move(s));
    }
    return &card;
}

// One default side of a detached card, with items added to it.
struct DetachedSide {
    TECard card{nullptr, 1};
    TCardSide *side;
    DetachedSide() : side(addSides(card, 1)->Sides[0]) {}
    template <class Item> Item *add() { return side->AddItem(std::make_unique<Item>()); }
};

} // namespace cardtest
