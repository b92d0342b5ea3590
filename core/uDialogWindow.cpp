#include "core/uDialogWindow.h"

#include "platform/WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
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

// The frame the window manager will put around a window not yet shown: as the window manager
// says where it can be asked, else that of a shown window with a system frame; none for a
// frameless one.
QMargins expectedFrame(const QWidget *window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QWindow *handle = window->windowHandle()) {
        if (const std::optional<QMargins> frame = quillet::platform::windowManagerFrame(*handle))
            return *frame;
    }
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
    const bool frameKnown = window->frameGeometry() != window->geometry();
    const QMargins frame = frameKnown ? frameOf(window) : expectedFrame(window);
    window->move(quillet::platform::centredPosition(area, desk, window->size(), frame, frameKnown));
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

namespace
{

// Qt can lose where a new top-level window stands. It reads a window's place from the display
// server when it handles a move of the window; when that move (our own placing before the window
// is mapped) is handled just after the window manager has put the window into its frame but
// before it has moved the frame into place, Qt reads the frame's interim place (0,0), and no later
// event tells it otherwise. Menus then open at the pointer less the window's place, and dialogs
// centre on the wrong spot. So each top-level window, once shown and mapped, has its place checked
// with the display server; where Qt's differs, Qt is told the place the window already has, which
// moves nothing.
class WindowPlaceKeeper : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Expose)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !window->isTopLevel())
            return false;
        if (type == QEvent::Show) {
            window->setProperty(kToCheck, true);
        } else if (window->isExposed() && window->property(kToCheck).toBool()) {
            window->setProperty(kToCheck, QVariant());
            const std::optional<QPoint> origin = quillet::platform::windowSystemOrigin(*window);
            if (origin && *origin != window->position())
                window->setPosition(*origin);
        }
        return false;
    }

  private:
    static constexpr char kToCheck[] = "quilletPlaceToCheck";
};

// Every window of the program's, from its first: installed as the application object is made.
void keepWindowPlaces()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->installEventFilter(new WindowPlaceKeeper(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(keepWindowPlaces)
