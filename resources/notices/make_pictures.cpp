// Draws the pictures of the notices and shares windows: the red and the disabled command buttons
// and the row icons of a notice and of a shared file.
// Build and run from the repository root:
//   g++ -std=c++20 -fPIC resources/notices/make_pictures.cpp -o /tmp/make_notice_pictures \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/make_notice_pictures
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace
{

const QString kOut = QStringLiteral("resources/notices/");

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

void save(const QImage &img, const char *name)
{
    img.save(kOut + QString::fromLatin1(name));
}

// The same face as the card page's command buttons, in other colours.
void button(const QColor &fill, const QColor &border, const char *name)
{
    const int w = 68;
    const int h = 24;
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    QLinearGradient shine(0, 0, 0, h / 2.0);
    shine.setColorAt(0, QColor(255, 255, 255, 70));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h / 2.0), 2, 2);
    save(img, name);
}

// A notice: a loudspeaker.
void notice()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0x7A, 0x1E));
    QPainterPath horn;
    horn.moveTo(3, 9);
    horn.lineTo(8, 9);
    horn.lineTo(15, 4);
    horn.lineTo(15, 20);
    horn.lineTo(8, 15);
    horn.lineTo(3, 15);
    horn.closeSubpath();
    p.drawPath(horn);
    p.setPen(QPen(QColor(0xE8, 0x7A, 0x1E), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(13, 8, 6, 8), -60 * 16, 120 * 16);
    p.drawArc(QRectF(13, 5, 9, 14), -60 * 16, 120 * 16);
    save(img, "res_notice.png");
}

// A shared file: a page with a folded corner and an arrow.
void share()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(5.5, 2.5);
    page.lineTo(14.5, 2.5);
    page.lineTo(19.5, 7.5);
    page.lineTo(19.5, 21.5);
    page.lineTo(5.5, 21.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x2F, 0x7E, 0xC8), 1));
    p.setBrush(QColor(0xE6, 0xF1, 0xFB));
    p.drawPath(page);
    p.drawLine(QPointF(14.5, 2.5), QPointF(14.5, 7.5));
    p.drawLine(QPointF(14.5, 7.5), QPointF(19.5, 7.5));
    p.setPen(QPen(QColor(0x2F, 0x7E, 0xC8), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(12.5, 10), QPointF(12.5, 18));
    p.drawLine(QPointF(9.5, 15), QPointF(12.5, 18));
    p.drawLine(QPointF(15.5, 15), QPointF(12.5, 18));
    save(img, "res_share.png");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    button(QColor(0xE0, 0x4B, 0x3A), QColor(0xA8, 0x2A, 0x1E), "redbtn_def.png");
    button(QColor(0xF0, 0x63, 0x52), QColor(0xB8, 0x36, 0x28), "redbtn_on.png");
    button(QColor(0xB8, 0x34, 0x26), QColor(0x80, 0x1C, 0x12), "redbtn_down.png");
    button(QColor(0xE4, 0xE4, 0xE4), QColor(0xC4, 0xC4, 0xC4), "btn_disable.png");
    notice();
    share();
    return 0;
}
