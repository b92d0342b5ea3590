// Draws the pictures of the card and template pages: the command buttons, the large hint button,
// the list's check marks, the tree's node pictures, the list header's check states and the
// template list's row pictures.
// Build and run from the repository root:
//   g++ -std=c++20 -fPIC resources/cardmgmt/make_pictures.cpp -o /tmp/make_card_pictures \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/make_card_pictures
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace
{

const QString kOut = QStringLiteral("resources/cardmgmt/");
const QColor kGreen(0x20, 0x8D, 0x15); // the title bar's green
const QColor kDarkGreen(0x12, 0x61, 0x0A);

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

// A rounded button face: fill, a one-pixel border and a soft highlight on its upper half.
void button(int w, int h, const QColor &fill, const QColor &border, const char *name)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    p.setPen(border);
    p.setBrush(fill);
    p.drawRoundedRect(r, 3, 3);
    QLinearGradient shine(0, 0, 0, h / 2.0);
    shine.setColorAt(0, QColor(255, 255, 255, 70));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h / 2.0), 2, 2);
    save(img, name);
}

// A check box: an empty frame, a partial mark or a tick.
void checkBox(QPainter &p, const QRectF &box, int state, const QColor &mark)
{
    p.setPen(QPen(QColor(0x7A, 0x8A, 0x7A), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 2, 2);
    if (state == 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawRect(box.adjusted(box.width() * 0.28, box.height() * 0.28, -box.width() * 0.28,
                                -box.height() * 0.28));
    } else if (state == 2) {
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.74);
        tick.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.28);
        p.setPen(QPen(mark, box.width() * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
}

void rowCheck(int state, const char *name)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    checkBox(p, QRectF(1.5, 1.5, 13, 13), state, QColor(0x50, 0xA5, 0x52));
    save(img, name);
}

void headerCheck(int state, const char *name)
{
    QImage img = canvas(36, 36);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    checkBox(p, QRectF(3.5, 3.5, 29, 29), state, kGreen);
    save(img, name);
}

// The organisation: a building with windows.
void organisation()
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawRoundedRect(QRectF(6, 4, 20, 25), 2, 2);
    p.setBrush(Qt::white);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(9 + col * 5.5, 7.5 + row * 4.5, 3, 2.5));
    p.setBrush(kDarkGreen);
    p.drawRect(QRectF(13.5, 24, 5, 5));
    save(img, "tree_organisation.png");
}

// A department: a folder.
void department()
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0xA8, 0x30));
    QPainterPath tab;
    tab.addRoundedRect(QRectF(4, 7, 11, 6), 1.5, 1.5);
    p.drawPath(tab);
    p.setBrush(QColor(0xF4, 0xC4, 0x4E));
    p.drawRoundedRect(QRectF(4, 10, 24, 16), 2, 2);
    save(img, "tree_department.png");
}

// A card: a small business card with a portrait and two text lines.
void card()
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5A, 0x7A, 0x9A), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3.5, 8.5, 25, 16), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x90, 0xD9));
    p.drawEllipse(QRectF(6.5, 11.5, 7, 7));
    p.drawRect(QRectF(16, 12.5, 10, 2));
    p.setBrush(QColor(0x9A, 0xB0, 0xC8));
    p.drawRect(QRectF(16, 16.5, 8, 1.5));
    p.drawRect(QRectF(6.5, 20.5, 19, 1.5));
    save(img, "tree_card.png");
}

// A template list row's picture: a card with a frame of dashes for its items; green when the row
// is selected.
void templateRow(const QColor &ink, const char *name)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 4.5, 21, 15), 2, 2);
    p.setPen(QPen(ink, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 7.5, 6, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(13, 8, 7, 1.5));
    p.drawRect(QRectF(13, 11.5, 5, 1.5));
    p.drawRect(QRectF(4.5, 15.5, 15, 1.5));
    save(img, name);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    button(68, 24, QColor(0xF7, 0xF8, 0xF9), QColor(0xB8, 0xC2, 0xCA), "template_btndef.png");
    button(68, 24, QColor(0xDD, 0xF0, 0xDA), QColor(0x6A, 0xB8, 0x62), "template_btnon.png");
    button(68, 24, QColor(0xB6, 0xDD, 0xB0), QColor(0x3E, 0x8E, 0x36), "template_btndown.png");
    button(240, 50, kGreen, kDarkGreen, "button_def.png");
    button(240, 50, QColor(0x2E, 0xA8, 0x22), kDarkGreen, "button_on.png");
    button(240, 50, kDarkGreen, QColor(0x0A, 0x40, 0x05), "button_down.png");
    rowCheck(0, "tessel_checkdef.png");
    rowCheck(2, "tessel_checkdown.png");
    headerCheck(0, "list_check0.png");
    headerCheck(1, "list_check1.png");
    headerCheck(2, "list_check2.png");
    organisation();
    department();
    card();
    templateRow(kGreen, "template_sele.png");
    templateRow(QColor(0x8A, 0x96, 0xA0), "template_def.png");
    return 0;
}
