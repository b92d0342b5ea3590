/*
 * Builds the pieces the shell's borderless windows are made of: the logo and a painted banner,
 * framed edits, link labels, a button that turns bold under the mouse, a title bar with a
 * colour-changing close image, a 1-px window frame and a two-band dialog body. Each maker creates
 * its widgets as children of the given parent, so Qt's parent ownership deletes them with it.
 * Colours come from TColor constants passed to FillWithColor or converted with TColorToQColor.
 * Commands are left to the callers, such as the close image's OnClick.
 */
#include "shell/uShellLook.h"

#include "core/uLook.h"
#include "platform/Product.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWindow>

namespace quillet::shell
{

namespace
{
constexpr TColor kCloseHoverColor = 132062; // the title bar's close image under the mouse
} // namespace

QPixmap productLogo(int size)
{
    // One picture for the program and the desktop's menu entry (the installer copies the file).
    const QPixmap logo(QStringLiteral(":/png/IDP_PNG_PRODUCT_LOGO"));
    // KeepAspectRatio fits a non-square source inside size by size instead of stretching it.
    return logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap loginBanner(int width, int height)
{
    // A new pixmap's content is undefined; the gradient fill over pm.rect() below covers every
    // pixel before anything else is drawn.
    QPixmap pm(width, height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = TColorToQColor(kTitleBarColor);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, base.lighter(115));
    g.setColorAt(1, base.darker(125));
    p.fillRect(pm.rect(), g);
    // Three tilted cards on the right.
    p.setPen(Qt::NoPen);
    // Each card gets its own saved and restored coordinate system. For i = 0, 1 and 2 the centre
    // moves to width - 150, -116 and -82, and the rotation goes -18, -6 and +6 degrees. The card's
    // alpha rises 90, 140 and 190, and the line bars' alpha 60, 100 and 140.
    for (int i = 0; i < 3; ++i) {
        p.save();
        // Integer division keeps the centre on a whole pixel; for a height of 120 it is 66.
        const int centreY = height / 2 + 6; // whole pixels
        p.translate(width - 150 + i * 34, centreY);
        p.rotate(-18 + i * 12);
        p.setBrush(QColor(255, 255, 255, 90 + i * 50));
        p.drawRoundedRect(QRectF(-42, -26, 84, 52), 6, 6);
        p.setBrush(QColor(255, 255, 255, 60 + i * 40));
        p.drawRect(QRectF(-30, -12, 40, 5));
        p.drawRect(QRectF(-30, 0, 56, 4));
        p.drawRect(QRectF(-30, 10, 48, 4));
        p.restore();
    }
    p.setPen(Qt::white);
    p.setFont(yaHeiFont(24, true));
    // Both text rectangles are width - 200 wide, leaving the right part of the banner to the
    // cards.
    p.drawText(QRect(28, 18, width - 200, 40), Qt::AlignLeft | Qt::AlignVCenter,
               platform::productName());
    p.setFont(yaHeiFont(13));
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QRect(30, 58, width - 200, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("单位名片  统一制作  统一分发"));
    return pm;
}

namespace
{

// Colours the edit's frame panel while the edit has the focus.
class FrameFocusFilter : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only focus changes matter; the watched object is the edit, and its parent is the frame
        // panel that makeFramedEdit created.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            if (auto *panel = static_cast<QWidget *>(watched)->parentWidget())
                FillWithColor(panel,
                              event->type() == QEvent::FocusIn ? kEditFocusColor : kEditFrameColor);
        }
        // Returning false lets the edit still handle every event, focus events included.
        return false;
    }
};

// Drags the title bar's window with the left button.

} // namespace

QLineEdit *makeFramedEdit(QWidget *parent, const QString &panelName, const QString &editName,
                          const QRect &geometry)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(panelName);
    panel->setGeometry(geometry);
    FillWithColor(panel, kEditFrameColor);
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(editName);
    edit->setFrame(false);
    // The edit sits 1 px inside the panel on every side, so the panel's colour shows as a 1-px
    // frame; a 200×30 geometry gives a 198×28 edit at (1, 1).
    edit->setGeometry(1, 1, geometry.width() - 2, geometry.height() - 2);
    edit->setTextMargins(4, 0, 4, 0);
    edit->setFont(yaHeiFont(14));
    // The filter is parented to the edit, so it is deleted together with it.
    edit->installEventFilter(new FrameFocusFilter(edit));
    return edit;
}

void setPasswordStars(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // The style property sets the echo character to code 42, the "*" the header names.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

TImage *makeLinkLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new TImage(parent);
    label->setObjectName(name);
    label->setText(text);
    label->setTextFormat(Qt::PlainText);
    label->setCursor(Qt::PointingHandCursor);
    label->setFont(yaHeiFont(13));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, TColorToQColor(kLinkColor));
    label->setPalette(pal);
    // Sized after the text and the 13-px font are set, so the label fits its text.
    label->adjustSize();
    return label;
}

TImageButton::TImageButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(yaHeiFont(17));
    const QColor base = TColorToQColor(kTitleBarColor);
    // All four states derive from one base colour, so changing kTitleBarColor recolours every
    // state of the button.
    setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; border-radius: 3px;"
                                 " background-color: %1; }"
                                 "QPushButton:hover { background-color: %2; }"
                                 "QPushButton:pressed { background-color: %3; }"
                                 "QPushButton:disabled { background-color: %4; }")
                      .arg(base.name(), base.lighter(112).name(), base.darker(120).name(),
                           base.lighter(150).name()));
}

void TImageButton::enterEvent(QEnterEvent *event)
{
    // The font is changed on a copy and set back, so only the bold flag toggles; the base handler
    // still runs afterwards.
    QFont f = font();
    f.setBold(true);
    setFont(f);
    QPushButton::enterEvent(event);
}

void TImageButton::leaveEvent(QEvent *event)
{
    QFont f = font();
    f.setBold(false);
    setFont(f);
    QPushButton::leaveEvent(event);
}

TitleBar makeTitleBar(QWidget *parent, const QString &title, const TitleBarNames &names,
                      const QSize &closeSize)
{
    TitleBar t;
    // The bar, title and close panel are placed with fixed geometry from this width, so the parent
    // needs its final width before the call.
    const int w = parent->width();
    t.bar = new QFrame(parent);
    t.bar->setObjectName(names.bar);
    t.bar->setGeometry(0, 0, w, 40);
    FillWithColor(t.bar, kTitleBarColor);
    auto *logo = new QLabel(t.bar);
    logo->setObjectName(names.logo);
    logo->setGeometry(10, 5, 30, 30);
    logo->setPixmap(productLogo(30));
    t.title = new QLabel(title, t.bar);
    t.title->setObjectName(names.title);
    t.title->setTextFormat(Qt::PlainText);
    t.title->setFont(yaHeiFont(17));
    // The title fills what remains between the 48-px logo area and the close panel; a 400-px bar
    // with a 40-px close gives a 312-px title.
    t.title->setGeometry(48, 0, w - 48 - closeSize.width(), 40);
    QPalette pal = t.title->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    t.title->setPalette(pal);
    EnableTitleDrag(t.bar);

    t.closePanel = new QFrame(t.bar);
    t.closePanel->setObjectName(names.closePanel);
    t.closePanel->setGeometry(w - closeSize.width(), 0, closeSize.width(), closeSize.height());
    t.close = new TImage(t.closePanel);
    t.close->setObjectName(names.close);
    t.close->setGeometry(QRect(QPoint(0, 0), closeSize));
    t.close->setCursor(Qt::PointingHandCursor);
    t.close->setAlignment(Qt::AlignCenter);
    // When the close picture cannot be loaded, the exception is caught and the image shows a "×"
    // text instead.
    try {
        LoadPngToImage(t.close, "IDB_PNG_FRMCLOSE");
    } catch (const std::exception &) {
        t.close->setText(QStringLiteral("×"));
    }
    t.close->BgColors = std::make_unique<tagImgBtnBgColor>();
    t.close->BgColors->HoverColor = kCloseHoverColor;
    t.close->BgColors->NormalColor = kTitleBarColor;
    t.close->BgColors->DownColor = 433;
    QFrame *panel = t.closePanel;
    // The handlers colour the panel behind the image, captured by pointer. Enter and down read
    // BgColors at event time, so a window may change those colours later. Leave always restores
    // kTitleBarColor, whatever NormalColor holds.
    t.close->OnMouseEnter = [panel](TImage *s) {
        if (s->BgColors)
            FillWithColor(panel, s->BgColors->HoverColor);
    };
    t.close->OnMouseDown = [panel](TImage *s, Qt::MouseButton) {
        if (s->BgColors)
            FillWithColor(panel, s->BgColors->DownColor);
    };
    t.close->OnMouseLeave = [panel](TImage *) { FillWithColor(panel, kTitleBarColor); };
    return t;
}

QFrame *makeFramedClient(QWidget *window, int clientWidth, int clientHeight)
{
    window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    window->setFixedSize(clientWidth, clientHeight);
    // The window's own background is the frame colour; the white client 1 px inside leaves it
    // showing as the border, so 400×300 gives a 398×298 client at (1, 1).
    FillWithColor(window, kWindowFrameColor);
    auto *client = new QFrame(window);
    client->setObjectName(QStringLiteral("Panel1"));
    client->setGeometry(1, 1, clientWidth - 2, clientHeight - 2);
    FillWithColor(client, clWhite);
    return client;
}

DialogBands makeDialogBands(QWidget *body)
{
    // Laid out, not placed: the body gets its size only when the dialog is first laid out.
    DialogBands b;
    FillWithColor(body, kLightGreyColor);
    auto *bands = new QVBoxLayout(body);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);
    b.upper = new QFrame(body);
    b.upper->setObjectName(QStringLiteral("Panel1"));
    FillWithColor(b.upper, clWhite);
    // Stretch 1 gives the upper panel all height beyond the bottom bar's fixed 41 px.
    bands->addWidget(b.upper, 1);
    b.bottom = new QFrame(body);
    b.bottom->setObjectName(QStringLiteral("Panel2"));
    b.bottom->setFixedHeight(41);
    FillWithColor(b.bottom, kBarGreyColor);
    bands->addWidget(b.bottom);
    auto *bar = new QHBoxLayout(b.bottom);
    // Margins of 8 above and 7 below leave 26 px in the 41-px bar, exactly the button's height;
    // the stretch pushes the button to the right, 16 px from the edge.
    bar->setContentsMargins(0, 8, 16, 7);
    bar->addStretch(1);
    b.submit = new QPushButton(QStringLiteral("提交"), b.bottom);
    b.submit->setObjectName(QStringLiteral("Button1"));
    b.submit->setFixedSize(84, 26);
    // As the default button it is triggered by Enter in the dialog.
    b.submit->setDefault(true);
    bar->addWidget(b.submit);
    return b;
}

} // namespace quillet::shell
