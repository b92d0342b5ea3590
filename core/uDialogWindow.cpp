#include "core/uDialogWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace quillet::ui
{

QWidget *dialogOwner(QWidget *requested)
{
    QWidget *window = requested ? requested->window() : nullptr;
    // A hidden window may be on its way out, and a dialog dies with its parent.
    if (window && window->isVisible())
        return window;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return window;
}

void useDialogTitleBar(QWidget *window)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

void neverDefault(QPushButton *button)
{
    button->setDefault(false);
    button->setAutoDefault(false);
}

QString shownCaption(const QWidget *window)
{
    // Qt adds the display name to every caption it hands the window manager, once one is set.
    const QString title = window->windowTitle();
    const QString product = QGuiApplication::applicationDisplayName();
    if (product.isEmpty() || product == QCoreApplication::applicationName())
        return title.isEmpty() ? QCoreApplication::applicationName() : title;
    if (title.isEmpty())
        return product;
    return title.endsWith(product) ? title : title + QStringLiteral(" \u2014 ") + product;
}

int widthForCaption(const QWidget *window)
{
    // Title bars use a bold face of about the widgets' size, whose Chinese glyphs may come out a
    // little wider there (a quarter to spare); beside the caption sit the window icon and up to
    // three buttons, each about a line high and wide.
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(shownCaption(window)) * 5 / 4 + 6 * metrics.height();
}

} // namespace quillet::ui

namespace
{

QMargins frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The frame the window manager will put around a window not yet shown: that of a shown window
// with a system frame, none for a frameless one.
QMargins expectedFrame(const QWidget *window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() ||
            (other->windowFlags() & Qt::FramelessWindowHint))
            continue;
        if (const QMargins m = frameOf(other); !m.isNull())
            return m;
    }
    return {};
}

void place(QWidget *window, bool onOwner)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen *screen = owner ? owner->screen() : window->screen();
    const QRect desk = screen ? screen->availableGeometry() : QRect();
    const QRect area = onOwner && owner ? owner->frameGeometry() : desk;
    const QMargins frame = expectedFrame(window);
    const int width = window->width() + frame.left() + frame.right();
    const int height = window->height() + frame.top() + frame.bottom();
    QPoint pos(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    if (desk.isValid()) {
        pos.setX(qBound(desk.left(), pos.x(), qMax(desk.left(), desk.right() + 1 - width)));
        pos.setY(qBound(desk.top(), pos.y(), qMax(desk.top(), desk.bottom() + 1 - height)));
    }
    // A window's position is that of its frame once Qt knows the frame. Before the window manager
    // framed it, Qt puts the window itself at the position, and the frame would sit above it.
    const bool frameKnown = window->frameGeometry() != window->geometry();
    window->move(frameKnown ? pos : pos + QPoint(frame.left(), frame.top()));
}

// Qt places a new dialog guessing at a frame, and before a message box has its final size;
// this centres the window itself, once before it handles its showing and again when that changed
// its size (it is not mapped before the show event returns).
class CentreOnFirstShow : public QObject
{
  public:
    CentreOnFirstShow(QWidget *window, bool onOwner) : QObject(window), onOwner_(onOwner) {}
    void setOnOwner(bool onOwner) { onOwner_ = onOwner; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || done_)
            return false;
        done_ = true;
        auto *window = static_cast<QWidget *>(watched);
        if (window->testAttribute(Qt::WA_Moved))
            return false; // placed by its caller
        place(window, onOwner_);
        const QSize before = window->size();
        const QPointer<QWidget> alive(window);
        watched->event(event);
        if (!alive)
            return true;
        if (window->size() != before)
            place(window, onOwner_);
        return true;
    }

  private:
    bool onOwner_;
    bool done_ = false;
};

} // namespace

void CentreWhenFirstShown(QWidget *window, bool onOwner)
{
    for (QObject *child : window->children()) {
        if (auto *placer = dynamic_cast<CentreOnFirstShow *>(child)) {
            placer->setOnOwner(onOwner);
            return;
        }
    }
    window->installEventFilter(new CentreOnFirstShow(window, onOwner));
}
