// Draws the shell's pictures: the program's logo (also its icon in the desktop's menu), the start
// tips, the settings tab and the about box's button.
// Build and run from the repository root (needs a CJK font for the texts):
//   g++ -std=c++20 -fPIC -I. resources/shell/make_pictures.cpp -o /tmp/make_pictures \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/make_pictures
#include "resources/picture_font.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

namespace
{

// Relative to the working directory, like the other generators, so run from the repository root.
const QString kOut = QStringLiteral("resources/shell/");
const QColor kGreen(0x20, 0x8D, 0x15); // the title bar
const QColor kDarkGreen(0x12, 0x61, 0x0A);

// With empty text no font is set, which is why usualButtons can pass 0 as the size.
void roundButton(QPainter &p, const QRectF &r, const QColor &fill, const QString &text, int px)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 4, 4);
    if (!text.isEmpty()) {
        p.setPen(Qt::white);
        p.setFont(pictureFont(px, true));
        p.drawText(r, Qt::AlignCenter, text);
    }
}

struct Step {
    QString title;
    QString text;
};

// main calls this for n from 1 to 4. Pictures 3 and 4 show the same third step and differ only in
// the show-at-start box.
void tip(int n)
{
    const Step steps[3] = {
        {QStringLiteral("第一步：制作模板"),
         QStringLiteral("在“模板”页设计名片模板：放上公司标志、姓名、职务、电话等项目。")},
        {QStringLiteral("第二步：制作名片"),
         QStringLiteral("在“名片”页选择部门，用模板为员工制作名片，也可以从表格批量制作。")},
        {QStringLiteral("第三步：分发名片"),
         QStringLiteral("选中做好的名片，点击“分发”，名片就发送到员工的账号。")},
    };
    // Caps the step at 3, so n = 4 draws the third step's page and steps[step - 1] stays within
    // the three entries.
    const int step = n < 3 ? n : 3;
    QImage img(1280, 720, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The title bar stays visible above the dimmed page.
    p.fillRect(QRect(0, 100, 1280, 620), QColor(0, 0, 0, 150));
    const QRectF panel(240, 150, 800, 470);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(panel, 8, 8);
    p.setPen(kDarkGreen);
    p.setFont(pictureFont(30, true));
    p.drawText(QRectF(240, 180, 800, 44), Qt::AlignCenter, QStringLiteral("轻松上手三步曲"));
    for (int i = 1; i <= 3; ++i) {
        // The three dots are 40 pixels wide and 100 apart, at x 520, 620 and 720. The connector
        // after dot 1 runs from 568 to 612 at y 270, the dots' centre height.
        const QRectF dot(520 + (i - 1) * 100, 250, 40, 40);
        p.setPen(Qt::NoPen);
        // Dots up to and including the current step are green; later ones are grey.
        p.setBrush(i <= step ? kGreen : QColor(0xCC, 0xCC, 0xCC));
        p.drawEllipse(dot);
        p.setPen(Qt::white);
        p.setFont(pictureFont(20, true));
        p.drawText(dot, Qt::AlignCenter, QString::number(i));
        if (i < 3) {
            p.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 3));
            p.drawLine(QPointF(dot.right() + 8, 270), QPointF(dot.right() + 52, 270));
        }
    }
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setFont(pictureFont(24, true));
    p.drawText(QRectF(300, 320, 680, 40), Qt::AlignCenter, steps[step - 1].title);
    p.setFont(pictureFont(17));
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRectF(320, 370, 640, 80), Qt::AlignHCenter | Qt::TextWordWrap,
               steps[step - 1].text);
    // Every step but the last gets the next-step label. Step 3, and with it picture 4, gets the
    // finishing one.
    roundButton(p, QRectF(743, 479, 225, 65), kGreen,
                step < 3 ? QStringLiteral("下一步") : QStringLiteral("完成"), 22);
    // The show-at-start box: ticked on pictures 1 to 3, empty on picture 4.
    const QRectF box(765, 574, 17, 17);
    p.setPen(QPen(QColor(0x88, 0x88, 0x88), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(box);
    if (n != 4) {
        p.setPen(QPen(kGreen, 3));
        // The tick's three points lie inside the 17-pixel box, which spans x 765 to 782 and y 574
        // to 591.
        p.drawPolyline(QPolygonF({QPointF(768, 582), QPointF(773, 588), QPointF(780, 577)}));
    }
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.setFont(pictureFont(14));
    p.drawText(QRectF(790, 566, 122, 33), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("启动时显示"));
    p.end();
    // Written as tip1.png to tip4.png after n, not after the capped step.
    img.save(kOut + QStringLiteral("tip%1.png").arg(n));
}

void settingsTab()
{
    QImage img(100, 63, QImage::Format_ARGB32);
    img.fill(QColor(0xC6, 0xD9, 0xF1));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The white rounded face runs to y 74, below the 63-pixel picture. Its lower corners are cut
    // off, so only the upper corners show rounded.
    p.drawRoundedRect(QRectF(6, 14, 88, 60), 4, 4);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setFont(pictureFont(14, true));
    p.drawText(QRectF(6, 18, 88, 40), Qt::AlignCenter, QStringLiteral("常规"));
    p.end();
    img.save(kOut + QStringLiteral("setting_tab1down.png"));
}

void usualButtons()
{
    // Maps each state's file to its colour: the pressed file gets the lighter green and the hover
    // file the darker one.
    const struct {
        const char *file;
        QColor colour;
    } kinds[] = {{"usualbtn.png", kGreen},
                 {"usualbtn_down.png", QColor(0x2C, 0xA8, 0x1E)},
                 {"usualbtn_on.png", kDarkGreen}};
    for (const auto &k : kinds) {
        QImage img(150, 28, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        roundButton(p, QRectF(0, 0, 150, 28), k.colour, QString(), 0);
        p.end();
        img.save(kOut + QString::fromLatin1(k.file));
    }
}

// A white card with a green corner fold and a bold "Q"; a faint edge keeps the card visible on
// light menus.
void logo()
{
    // All measures below are fractions of s, so changing size scales the whole logo. At 256 the
    // card spans about x 15 to 241 and y 41 to 215.
    const int size = 256;
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A translucent black pen about 5 pixels wide gives the card its faint edge.
    p.setPen(QPen(QColor(0, 0, 0, 48), s * 0.02));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.16, s * 0.88, s * 0.68), s * 0.1, s * 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen.darker(130));
    QPainterPath fold;
    // Closes the card's top-right corner. It runs from 26 % of s down the right side along a
    // diagonal to the top edge, then through a curve that follows the card's rounded corner.
    fold.moveTo(s * 0.94, s * 0.16 + s * 0.26);
    fold.lineTo(s * 0.94 - s * 0.26, s * 0.16);
    fold.lineTo(s * 0.84, s * 0.16);
    fold.quadTo(s * 0.94, s * 0.16, s * 0.94, s * 0.26);
    fold.closeSubpath();
    p.drawPath(fold);
    // Set directly instead of through pictureFont, since the letter needs no CJK font. At 256 it
    // is 128 pixels high.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(s * 0.5));
    f.setBold(true);
    p.setFont(f);
    p.setPen(kGreen);
    p.drawText(QRectF(s * 0.06, s * 0.16, s * 0.88, s * 0.68), Qt::AlignCenter,
               QStringLiteral("Q"));
    p.end();
    img.save(kOut + QStringLiteral("logo.png"));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Each generator writes its own files, so their order does not matter.
    logo();
    for (int n = 1; n <= 4; ++n)
        tip(n);
    settingsTab();
    usualButtons();
    return 0;
}
