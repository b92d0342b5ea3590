#include "core/uDialogWindow.h"

#include "platform/WindowFrames.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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
    window->setWindowFlags(kDialogTitleBarFlags);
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

void askDialogFrames(std::initializer_list<Qt::WindowFlags> kinds)
{
    for (const Qt::WindowFlags flags : kinds) {
        // The flags as Qt completes them for a window, which the probes must have too.
        const QWidget kind(nullptr, flags);
        for (const bool fixedSize : {true, false})
            quillet::platform::askFrameOfKind(kind.windowFlags(), fixedSize);
    }
}

} // namespace quillet::ui

namespace
{

// Where the owner stands with its frame, also while the window manager is still placing it.
QRectF ownerArea(const QWidget *owner)
{
    const QWindow *handle = owner->windowHandle();
    return handle ? quillet::platform::intendedFrameGeometry(*handle)
                  : QRectF(owner->frameGeometry());
}

void place(QWidget *window, bool onOwner)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen *screen = owner ? owner->screen() : window->screen();
    const QRectF desk = screen ? screen->availableGeometry() : QRectF();
    const QRectF area = onOwner && owner ? ownerArea(owner) : desk;
    const QWindow *handle = window->windowHandle();
    window->move(quillet::platform::centringMove(
        window->geometry(), window->frameGeometry(),
        handle ? quillet::platform::expectedFrame(*handle) : std::nullopt, area, desk));
}

// Qt places a new dialog guessing at a frame, and before a message box has its final size;
// this centres the window itself, once before it handles its showing and again after it, when its
// size and the size hints that shape its frame are final (it is not mapped before the show event
// returns).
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
        const QPointer<QWidget> alive(window);
        watched->event(event);
        if (alive)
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
