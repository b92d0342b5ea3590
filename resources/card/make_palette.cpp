// Draws the card editor's palette: the two column pictures that carry the buttons' labels, and
// the pictures a button shows under the mouse and while pressed.
// Build and run from the repository root (needs a CJK font for the labels):
//   g++ -std=c++20 -fPIC -I. resources/card/make_palette.cpp -o /tmp/make_palette \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/make_palette
#include "resources/picture_font.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace
{

// The path is relative, so the program has to be started from the repository root or the pictures
// land elsewhere.
const QString kOut = QStringLiteral("resources/card/");
constexpr int kWidth = 157;
constexpr int kHeight = 559;
// Every row of a column is one button, kPitch pixels high; the hover and pressed pictures share
// this height.
constexpr int kPitch = 36;
// Row i starts at kFirstTop + i * kPitch, so the first row begins one pixel above the picture: row
// 0 spans -1 to 35 and its rule lies at y 34.5.
constexpr int kFirstTop = -1;

const QColor kText(0x3E, 0x3A, 0x39);
const QColor kRule(0xE1, 0xE4, 0xE8);
const QColor kIdentity(0x3C, 0x7D, 0xD9); // name, organisation, department, title
const QColor kContact(0x2E, 0x9E, 0x6A);  // address, numbers, mail, web
const QColor kSocial(0x8B, 0x5C, 0xC7);   // accounts of the networks
const QColor kPicture(0xE5, 0x8A, 0x2B);  // logo and pictures
const QColor kShape(0x7A, 0x82, 0x8C);    // line

// Chooses what icon() draws inside a row's coloured square.
enum class Glyph { Text, Line, Picture };

// A default-constructed Row has an empty label, and column() then draws only its rule line.
struct Row {
    QString label;
    QString mark; // drawn in the icon for Glyph::Text
    QColor colour;
    Glyph glyph = Glyph::Text;
};

// Paints a 4-pixel rounded square in the row's colour, then a white glyph on it, with a 2-pixel
// white pen unless the glyph case changes it.
void icon(QPainter &p, const QRectF &r, const Row &row)
{
    p.setPen(Qt::NoPen);
    p.setBrush(row.colour);
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QPen(Qt::white, 2));
    switch (row.glyph) {
    case Glyph::Line:
        // A horizontal line through the square's centre, 5 pixels in from each side.
        p.drawLine(QPointF(r.left() + 5, r.center().y()), QPointF(r.right() - 5, r.center().y()));
        break;
    case Glyph::Picture: {
        // A mountain under a sun.
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(r.right() - 7, r.top() + 7), 2.5, 2.5);
        QPainterPath hill;
        hill.moveTo(r.left() + 4, r.bottom() - 4);
        hill.lineTo(r.left() + 10, r.top() + 9);
        hill.lineTo(r.left() + 14, r.bottom() - 9);
        hill.lineTo(r.left() + 16, r.bottom() - 11);
        hill.lineTo(r.right() - 4, r.bottom() - 4);
        hill.closeSubpath();
        p.drawPath(hill);
        break;
    }
    case Glyph::Text:
        // A mark of two or more characters, such as "LN", is drawn at 10 pixels instead of 13 so
        // that it fits the 22-pixel square.
        p.setFont(pictureFont(row.mark.size() > 1 ? 10 : 13, true));
        p.drawText(r, Qt::AlignCenter, row.mark);
        break;
    }
}

// Draws rows top to bottom. The first column's 14 rows take 14 * 36 = 504 of the 559 pixels, and
// the rest stays background.
void column(const QString &file, const std::vector<Row> &rows)
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32);
    img.fill(QColor(0xFA, 0xFB, 0xFC));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int top = kFirstTop + static_cast<int>(i) * kPitch;
        const Row &row = rows[i];
        if (!row.label.isEmpty()) {
            // The 22-pixel icon sits 7 pixels below the row's top, so 7 + 22 + 7 fills the
            // 36-pixel pitch and centres it.
            icon(p, QRectF(16, top + 7, 22, 22), row);
            p.setPen(kText);
            p.setFont(pictureFont(13));
            // The label starts at x 48, right of the icon, and is kWidth - 52 = 105 pixels wide.
            p.drawText(QRectF(48, top, kWidth - 52, kPitch), Qt::AlignVCenter | Qt::AlignLeft,
                       row.label);
        }
        p.setPen(kRule);
        // The half-pixel offset puts the 1-pixel rule on one pixel row under antialiasing rather
        // than blurring it across two.
        p.drawLine(QPointF(10, top + kPitch - 0.5), QPointF(kWidth - 10, top + kPitch - 0.5));
    }
    // The right edge parts the column from its neighbour.
    p.setPen(QColor(0xD5, 0xD8, 0xDC));
    // Drawn at kWidth - 0.5, so the edge fills the picture's last pixel column, x 156.
    p.drawLine(QPointF(kWidth - 0.5, 0), QPointF(kWidth - 0.5, kHeight));
    p.end();
    img.save(kOut + file);
}

// A 156-pixel strip, one pixel narrower than a column: the tint and its 3-pixel left edge stop
// short of pixel column 156, where the column draws its edge.
void buttonState(const QString &file, const QColor &fill, const QColor &edge)
{
    QImage img(156, kPitch, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 156, kPitch), fill);
    // Painted after the fill, so the left 3 pixels show the edge colour over the tint.
    p.fillRect(QRect(0, 0, 3, kPitch), edge);
    p.end();
    img.save(kOut + file);
}

} // namespace

int main(int argc, char **argv)
{
    // Painting text needs a QGuiApplication. Under the offscreen platform of the build line, no
    // display is needed.
    QGuiApplication app(argc, argv);
    // The labels are UTF-8 literals, so they are converted with fromUtf8 rather than taken as
    // Latin-1.
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    column(QStringLiteral("palette_col1.png"), {
                                                   {s("LOGO"), {}, kPicture, Glyph::Picture},
                                                   {s("单位名称"), s("单"), kIdentity},
                                                   {s("姓名"), s("名"), kIdentity},
                                                   {s("部门"), s("部"), kIdentity},
                                                   {s("头衔"), s("衔"), kIdentity},
                                                   {s("地址"), s("址"), kContact},
                                                   {s("邮编"), s("编"), kContact},
                                                   {s("电话"), s("话"), kContact},
                                                   {s("传真"), s("传"), kContact},
                                                   {s("手机"), s("机"), kContact},
                                                   {s("邮箱"), s("@"), kContact},
                                                   {s("网址"), s("W"), kContact},
                                                   {s("直线"), {}, kShape, Glyph::Line},
                                                   {s("背景图"), {}, kPicture, Glyph::Picture},
                                               });
    // Twelve rows: the last is empty, so its slot keeps only its rule.
    column(QStringLiteral("palette_col2.png"), {
                                                   {s("股票代码"), s("股"), kContact},
                                                   {s("微博"), s("微"), kSocial},
                                                   {s("博客"), s("博"), kSocial},
                                                   {s("Facebook"), s("f"), kSocial},
                                                   {s("Twitter"), s("t"), kSocial},
                                                   {s("QQ"), s("Q"), kSocial},
                                                   {s("微信"), s("信"), kSocial},
                                                   {s("淘宝旺旺"), s("淘"), kSocial},
                                                   {s("Skype"), s("S"), kSocial},
                                                   {s("LINE"), s("LN"), kSocial},
                                                   {s("文字内容"), s("文"), kIdentity},
                                                   {}, // the portrait's button is hidden
                                               });
    // The hover tint has alpha 0x26. The pressed one below doubles it to 0x4C and takes a darker
    // edge.
    buttonState(QStringLiteral("palette_hover.png"), QColor(0x3C, 0x7D, 0xD9, 0x26),
                QColor(0x3C, 0x7D, 0xD9));
    buttonState(QStringLiteral("palette_down.png"), QColor(0x3C, 0x7D, 0xD9, 0x4C),
                QColor(0x2A, 0x5F, 0xB0));
    return 0;
}
