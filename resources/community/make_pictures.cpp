// Draws the group page's image list: the two roots, managed and joined groups and people,
// 32 x 32 each; organisations and departments take the card page's pictures.
// Build and run from the repository root:
//   g++ -std=c++20 -fPIC resources/community/make_pictures.cpp -o /tmp/make_group_pictures \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/make_group_pictures
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace
{

const QString kOut = QStringLiteral("resources/community/");
const QColor kGreen(0x20, 0x8D, 0x15);
const QColor kBlue(0x3A, 0x7F, 0xCF);
const QColor kDarkBlue(0x22, 0x55, 0x99);

QImage canvas()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// A head and shoulders at (x, y), `scale` 1 for a full-size person.
void person(QPainter &p, double x, double y, double scale, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(x - 4.5 * scale, y, 9 * scale, 9 * scale));
    QPainterPath body;
    body.addRoundedRect(QRectF(x - 8 * scale, y + 10 * scale, 16 * scale, 10 * scale), 5 * scale,
                        5 * scale);
    p.drawPath(body);
}

// Three people: a group.
QImage group(const QColor &front, const QColor &back)
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    person(p, 9, 7, 0.75, back);
    person(p, 23, 7, 0.75, back);
    person(p, 16, 9, 1.0, front);
    return img;
}

// A root: a group on a round badge.
QImage root(const QColor &badge)
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(badge);
    p.drawEllipse(QRectF(1, 1, 30, 30));
    person(p, 10, 9, 0.55, QColor(255, 255, 255, 180));
    person(p, 22, 9, 0.55, QColor(255, 255, 255, 180));
    person(p, 16, 10, 0.75, Qt::white);
    return img;
}

QImage single()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    person(p, 16, 5, 1.15, kBlue);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const struct {
        QImage image;
        const char *name;
    } pictures[] = {
        {root(kGreen), "group_managed_root.png"},
        {group(kGreen, QColor(0x7C, 0xBF, 0x74)), "group_managed.png"},
        {group(kBlue, QColor(0x8D, 0xB6, 0xE6)), "group_joined.png"},
        {single(), "group_person.png"},
        {root(kDarkBlue), "group_joined_root.png"},
    };
    for (const auto &picture : pictures)
        picture.image.save(kOut + QString::fromLatin1(picture.name));
    return 0;
}
