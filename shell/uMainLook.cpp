/*
 * Draws the main window's pictures with QPainter on transparent pixmaps. These are the title logo
 * with the product name, the tab pictures chosen by tag, the title-bar button glyphs, and the menu
 * pictures in the title-bar colour. Menu icons wrap their drawing in an icon engine that paints
 * only when the icon is first asked for. A proxy style sets the size at which a menu draws its
 * pictures.
 */
#include "shell/uMainLook.h"

#include "core/uLook.h"
#include "platform/Product.h"
#include "shell/uShellLook.h"

#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QWidget>
#include <functional>
#include <utility>

namespace quillet::shell
{

namespace
{

QPixmap canvas(int w, int h)
{
    // A new QPixmap's pixels are undefined, so it is filled transparent and only the strokes show
    // over the window behind.
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

QPen whitePen(qreal width)
{
    // Round caps and joins keep short strokes from looking cut off at small sizes.
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

class MenuPictureStyle : public QProxyStyle
{
  public:
    explicit MenuPictureStyle(int size) : size_(size) {}
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // Only the small-icon metric is changed; every other metric comes from the base style.
        return metric == PM_SmallIconSize ? size_
                                          : QProxyStyle::pixelMetric(metric, option, widget);
    }

  private:
    int size_;
};

} // namespace

QPixmap titleLogo(QSize size)
{
    QPixmap pm = canvas(size.width(), size.height());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The logo is 60 px square, 20 px from the left and centred vertically: in a 70 px high strip
    // it starts at y 5.
    p.drawPixmap(20, (size.height() - 60) / 2, productLogo(60));
    p.setPen(Qt::white);
    p.setFont(yaHeiFont(19, true));
    // The text box starts at x 86, 6 px right of the logo's edge at 80, and leaves 2 px at the
    // right.
    p.drawText(QRectF(86, 0, size.width() - 88, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
               platform::productName());
    return pm;
}

QPixmap tabIcon(int tag)
{
    QPixmap pm = canvas(40, 40);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(whitePen(2.2));
    p.setBrush(Qt::NoBrush);
    // Tags 1 to 5 each have their own picture; any other tag, 0 and negative ones included, gets
    // the magnifier.
    switch (tag) {
    case 1: // templates: a card with a grid of fields
        p.drawRoundedRect(QRectF(5, 8, 30, 24), 3, 3);
        p.drawLine(QPointF(10, 15), QPointF(22, 15));
        p.drawLine(QPointF(10, 21), QPointF(30, 21));
        p.drawLine(QPointF(10, 27), QPointF(26, 27));
        break;
    case 2: // cards: a card with a person
        p.drawRoundedRect(QRectF(4, 8, 32, 24), 3, 3);
        p.drawEllipse(QRectF(9, 13, 8, 8));
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from 3 o'clock. 180 * 16
        // is therefore the upper half circle, which forms the shoulders.
        p.drawArc(QRectF(7, 21, 12, 10), 0, 180 * 16);
        p.drawLine(QPointF(22, 16), QPointF(31, 16));
        p.drawLine(QPointF(22, 22), QPointF(29, 22));
        break;
    case 3: // groups: two people
        p.drawEllipse(QRectF(8, 8, 10, 10));
        p.drawArc(QRectF(4, 20, 18, 16), 0, 180 * 16);
        p.drawEllipse(QRectF(22, 10, 9, 9));
        p.drawArc(QRectF(19, 22, 16, 13), 0, 180 * 16);
        break;
    case 4: // merchants: a shop front
        p.drawRect(QRectF(8, 18, 24, 15));
        p.drawLine(QPointF(5, 18), QPointF(35, 18));
        p.drawLine(QPointF(8, 9), QPointF(32, 9));
        p.drawLine(QPointF(8, 9), QPointF(5, 18));
        p.drawLine(QPointF(32, 9), QPointF(35, 18));
        break;
    case 5: // exhibitions: a flag
        p.drawLine(QPointF(10, 6), QPointF(10, 34));
        p.drawRect(QRectF(10, 8, 20, 12));
        break;
    default: // exhibition search: a magnifier
        p.drawEllipse(QRectF(7, 7, 18, 18));
        p.drawLine(QPointF(22, 22), QPointF(32, 32));
        break;
    }
    return pm;
}

QPixmap titleButtonIcon(int kind)
{
    // The close button is 40 px wide and the others 30, so cx is 20 or 15 and each glyph is
    // centred in its button.
    const int w = kind == IconClose ? 40 : 30;
    QPixmap pm = canvas(w, 30);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(whitePen(1.6));
    const qreal cx = w / 2.0;
    switch (kind) {
    case IconSettings:
        // Three lines at y 10, 15 and 20.
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(cx - 7, 15 + i * 5), QPointF(cx + 7, 15 + i * 5));
        break;
    case IconMin:
        p.drawLine(QPointF(cx - 6, 16), QPointF(cx + 6, 16));
        break;
    case IconMax:
        p.drawRect(QRectF(cx - 6, 9, 12, 12));
        break;
    case IconRestore:
        p.drawRect(QRectF(cx - 6, 12, 10, 10));
        // The front square spans x cx-6 to cx+4. The polyline draws the visible edges of a second
        // square behind it, moved 3 px right and 3 px up.
        p.drawPolyline(QPolygonF({QPointF(cx - 3, 12), QPointF(cx - 3, 9), QPointF(cx + 7, 9),
                                  QPointF(cx + 7, 19), QPointF(cx + 4, 19)}));
        break;
    // IconClose and any unknown kind draw the cross.
    default:
        p.drawLine(QPointF(cx - 6, 9), QPointF(cx + 6, 21));
        p.drawLine(QPointF(cx + 6, 9), QPointF(cx - 6, 21));
        break;
    }
    return pm;
}

namespace
{

// An icon drawn on first use: the main window's menu is built before the login window shows.
class DrawnOnUseIcon : public QIconEngine
{
  public:
    explicit DrawnOnUseIcon(std::function<QPixmap()> draw) : draw_(std::move(draw)) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // All three overrides go through icon(), so whichever is called first causes the drawing.
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    // The clone copies only the drawing function; the copy draws its own pixmap on its first use.
    QIconEngine *clone() const override { return new DrawnOnUseIcon(draw_); }

  private:
    const QIcon &icon()
    {
        // A null icon means it has not been drawn yet.
        if (icon_.isNull())
            icon_ = QIcon(draw_());
        return icon_;
    }
    std::function<QPixmap()> draw_;
    QIcon icon_;
};

QPixmap menuPicture(int picture)
{
    QPixmap pm = canvas(24, 24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Menu pictures use the title-bar colour, not white.
    const QColor green = TColorToQColor(kTitleBarColor);
    p.setPen(QPen(green, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (picture) {
    case 0: // a key
        p.drawEllipse(QRectF(3, 8, 8, 8));
        p.drawLine(QPointF(11, 12), QPointF(21, 12));
        p.drawLine(QPointF(18, 12), QPointF(18, 16));
        break;
    case 1: // switch off
        // The arc starts at 120 degrees and runs 300 degrees, which leaves a 60-degree gap at the
        // top. The line from y 3 to 12 stands in that gap.
        p.drawArc(QRectF(4, 5, 16, 16), 120 * 16, 300 * 16);
        p.drawLine(QPointF(12, 3), QPointF(12, 12));
        break;
    case 2: // fonts
        p.setFont(QFont(QStringLiteral("Serif"), 14, QFont::Bold));
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
        break;
    // Picture 3 and any other number draw the tips picture.
    default: // tips
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setFont(yaHeiFont(13, true));
        p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    return pm;
}

} // namespace

QIcon menuIcon(int picture)
{
    // The picture number is captured by value, so the engine and each of its clones carry it.
    return QIcon(new DrawnOnUseIcon([picture] { return menuPicture(picture); }));
}

void setMenuPictureSize(QMenu *menu, int size)
{
    // Each call makes a new style. setStyle does not take ownership, so the style is given a
    // parent that deletes it.
    auto *style = new MenuPictureStyle(size);
    // Owned by the menu's window when it has one, made after the menu and so freed after it.
    style->setParent(menu->parentWidget() ? static_cast<QObject *>(menu->parentWidget()) : menu);
    menu->setStyle(style);
}

} // namespace quillet::shell
