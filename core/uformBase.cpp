/*
 * Builds the dialogs' own window chrome and the picture control used on them. The constructor
 * calls BuildFrame, which nests a title bar and body_ inside ClientPanel and sets up a close
 * button whose panel colour follows mouse callbacks. It also installs drag filters on the title
 * bar. On the Polish event, controls a subclass created directly on the dialog are moved into
 * body_ at the same geometry. TImage turns Qt mouse events into std::function callbacks, and
 * LoadPngToImage fills it from the resource pictures. All drag filters share one process-wide
 * SystemMoveRequest.
 */
#include "core/uformBase.h"

#include "core/uLook.h"
#include "core/ufrmShowInfo.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSizePolicy>
#include <QVBoxLayout>
#include <QWindow>
#include <stdexcept>
#include <utility>

namespace
{

constexpr TColor kFrameColor = 0x4B4B4B;
constexpr TColor kTitleColor = 0x208D15;
constexpr TColor kFormTextColor = 0x252725;
constexpr TColor kCloseHover = 0x0202DE;
constexpr TColor kCloseNormal = 0x158D20;
constexpr TColor kCloseDown = 0x0000B2;
constexpr int kTitleHeight = 40;

} // namespace

void FillWithColor(QWidget *w, TColor color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, TColorToQColor(color));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// --- TImage ---

TImage::TImage(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

TImage::~TImage() = default;

void TImage::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TImage::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    // OnMouseDown hears every button, but only a left press can later make a click.
    if (event->button() == Qt::LeftButton)
        pressedInside_ = true;
    if (OnMouseDown)
        OnMouseDown(this, event->button());
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged out and released outside the picture is not a click.
    const bool click = event->button() == Qt::LeftButton && pressedInside_ &&
                       rect().contains(event->position().toPoint());
    // Reset before OnClick runs, because OnClick may delete this image.
    if (event->button() == Qt::LeftButton)
        pressedInside_ = false;
    if (click && OnClick)
        OnClick(this); // may close and free the window: nothing may follow
}

QString PngResourcePath(const QByteArray &name)
{
    // Latin-1 maps each byte to one character, so "IDB_PNG_FRMCLOSE" becomes
    // ":/png/IDB_PNG_FRMCLOSE".
    return QStringLiteral(":/png/") + QString::fromLatin1(name);
}

void LoadPngToImage(TImage *image, const QByteArray &name)
{
    QPixmap picture;
    // The empty name is tested first, so the bare ":/png/" path is never tried.
    if (name.isEmpty() || !picture.load(PngResourcePath(name), "PNG"))
        throw std::runtime_error("no PNG picture named \"" + name.toStdString() + "\"");
    image->setPixmap(picture);
    // Recorded only after the pixmap is set. A failed load throws above and leaves both the
    // picture and this name unchanged.
    image->PictureName = name;
}

// --- TBaseForm ---

namespace
{

SystemMoveRequest &systemMoveRequest()
{
    // A function-local static, built on first use and shared by every drag filter.
    static SystemMoveRequest request;
    return request;
}

bool requestSystemMove(QWindow *window)
{
    // An empty std::function tests false, so the default falls through to Qt's own system move.
    if (const SystemMoveRequest &request = systemMoveRequest())
        return request(window);
    return window->startSystemMove();
}

// The move starts only once the pointer has left the drag distance with the button held. Asked
// for on the press, the window manager takes the pointer after a quick click's release has
// already gone by, and the window then follows the pointer with no button held.
class TitleDragFilter : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWidget *window = static_cast<QWidget *>(watched)->window();
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() != Qt::LeftButton)
                return false;
            state_ = Pressed;
            pressedAt_ = e->globalPosition().toPoint();
            // Following moves the window to pointer minus offset_ so the grabbed point stays under
            // the pointer: window at (100,100), press at (130,110) gives offset (30,10), and a
            // pointer at (200,150) puts the window at (170,140).
            offset_ = pressedAt_ - window->pos();
            // Consuming the press keeps it from the watched widget and its parents.
            return true;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (state_ == Idle)
                return false;
            if (!(e->buttons() & Qt::LeftButton)) {
                state_ = Idle; // the release went elsewhere
                return false;
            }
            const QPoint at = e->globalPosition().toPoint();
            if (state_ == Pressed) {
                // Manhattan distance: a move of (4,3) counts as 7 and stays below a drag distance
                // of 10, so the window does not move yet.
                if ((at - pressedAt_).manhattanLength() < QApplication::startDragDistance())
                    return true;
                // The window system moves the window where it can; elsewhere we follow the mouse.
                if (QWindow *handle = window->windowHandle()) {
                    // The request may end the drag's window, and this filter with it: nothing of
                    // ours is touched once it is asked.
                    state_ = Idle;
                    const QPointer<QObject> alive(this);
                    const bool moving = requestSystemMove(handle);
                    // Whether the window system took the move, or this filter was destroyed during
                    // the request, no member is touched after it.
                    if (moving || !alive)
                        return true;
                }
                // Reached when there is no native window or the request was refused; from here on
                // this filter moves the window itself.
                state_ = Following;
            }
            window->move(at - offset_);
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Only a left release that ends a press or drag of ours is swallowed.
            if (state_ == Idle || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return false;
            state_ = Idle;
            return true;
        default:
            return false;
        }
    }

  private:
    enum State { Idle, Pressed, Following };
    State state_ = Idle;
    QPoint pressedAt_;
    QPoint offset_;
};

} // namespace

SystemMoveRequest setSystemMoveRequest(SystemMoveRequest request)
{
    // std::exchange hands back the earlier request, so a test can put it back afterwards.
    return std::exchange(systemMoveRequest(), std::move(request));
}

void EnableTitleDrag(QWidget *handle)
{
    // The filter is parented to the handle and is destroyed with it.
    handle->installEventFilter(new TitleDragFilter(handle));
}

TBaseForm::TBaseForm(QWidget *owner, int clientWidth, int clientHeight) : QDialog(owner)
{
    CentreWhenFirstShown(this, true);
    setFont(yaHeiFont(11));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, TColorToQColor(kFormTextColor));
    setPalette(pal);
    BuildFrame(clientWidth, clientHeight);
}

TBaseForm::~TBaseForm()
{
    // Children first, while the filter on the title bar can still see a whole dialog.
    delete CloseBtnImage;
    // Each pointer is cleared as soon as its widget is deleted, so SetTitle and SetCloseBtnColors,
    // which test for null, see nothing freed.
    CloseBtnImage = nullptr;
    delete CloseBtnPanel;
    CloseBtnPanel = nullptr;
    delete TitleLabel;
    TitleLabel = nullptr;
    delete TitlePanel;
    TitlePanel = nullptr;
    delete ClientPanel;
    ClientPanel = nullptr;
    // body_ is a child of ClientPanel and was deleted with it, so here it is only cleared.
    body_ = nullptr;
}

void TBaseForm::BuildFrame(int clientWidth, int clientHeight)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // One pixel of frame on each side, plus the title bar: the default 651x338 gives a 653x380
    // window.
    resize(clientWidth + 2, clientHeight + kTitleHeight + 2);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The dark panel's 1-px margin is the window's frame.
    ClientPanel = new QFrame(this);
    ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
    FillWithColor(ClientPanel, kFrameColor);
    outer->addWidget(ClientPanel);
    auto *inner = new QVBoxLayout(ClientPanel);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->setSpacing(0);

    TitlePanel = new QFrame(ClientPanel);
    TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
    TitlePanel->setFixedHeight(kTitleHeight);
    FillWithColor(TitlePanel, kTitleColor);
    inner->addWidget(TitlePanel);

    body_ = new QWidget(ClientPanel);
    body_->setObjectName(QStringLiteral("Body"));
    body_->setAutoFillBackground(true);
    // body_ would otherwise take ClientPanel's frame colour as its own Window colour; this gives
    // it the dialog's instead.
    SyncBodyColour();
    inner->addWidget(body_, 1);

    auto *bar = new QHBoxLayout(TitlePanel);
    bar->setContentsMargins(16, 0, 0, 0);
    bar->setSpacing(0);

    // Likely empty this early; changeEvent picks up later setWindowTitle calls.
    TitleLabel = new QLabel(windowTitle(), TitlePanel);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setFont(yaHeiFont(16)); // 12 pt
    QPalette titlePal = TitleLabel->palette();
    titlePal.setColor(QPalette::WindowText, TColorToQColor(clWhite));
    TitleLabel->setPalette(titlePal);
    TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long caption is cut off at the close button; it never widens the dialog's design.
    TitleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(TitleLabel, 1);

    CloseBtnPanel = new QFrame(TitlePanel);
    CloseBtnPanel->setObjectName(QStringLiteral("CloseBtnPanel"));
    CloseBtnPanel->setFixedSize(40, 32);
    // The button sits at the top right of the 40-px bar and keeps a fixed size.
    bar->addWidget(CloseBtnPanel, 0, Qt::AlignRight | Qt::AlignTop);

    CloseBtnImage = new TImage(CloseBtnPanel);
    CloseBtnImage->setObjectName(QStringLiteral("CloseBtnImage"));
    CloseBtnImage->setGeometry(0, 0, 40, 32);
    LoadPngToImage(CloseBtnImage, "IDB_PNG_FRMCLOSE");
    CloseBtnImage->setCursor(Qt::PointingHandCursor);

    // Must come before the handlers run: enter and down repaint nothing while BgColors is null.
    SetCloseBtnColors();

    // The handlers capture this; the image is a child of the dialog and is deleted first in the
    // destructor.
    CloseBtnImage->OnMouseDown = [this](TImage *s, Qt::MouseButton) { CloseBtnMouseDown(s); };
    CloseBtnImage->OnMouseEnter = [this](TImage *s) { CloseBtnMouseEnter(s); };
    CloseBtnImage->OnMouseLeave = [this](TImage *s) { CloseBtnMouseLeave(s); };
    CloseBtnImage->OnClick = [this](TImage *) { CloseBtnClick(); };
    EnableTitleDrag(TitlePanel);
    // The label has its own filter and consumes presses on it, so a drag started over the caption
    // is handled once.
    EnableTitleDrag(TitleLabel);
}

void TBaseForm::SetCloseBtnColors()
{
    if (!CloseBtnImage)
        return;
    CloseBtnImage->BgColors = std::make_unique<tagImgBtnBgColor>();
    CloseBtnImage->BgColors->HoverColor = kCloseHover;
    CloseBtnImage->BgColors->NormalColor = kCloseNormal;
    CloseBtnImage->BgColors->DownColor = kCloseDown;
}

void TBaseForm::SetTitle(const QString &text)
{
    if (TitleLabel)
        TitleLabel->setText(text);
}

void TBaseForm::CloseBtnMouseEnter(TImage *sender)
{
    if (auto *panel = sender->parentWidget(); panel && sender->BgColors)
        FillWithColor(panel, sender->BgColors->HoverColor);
}

void TBaseForm::CloseBtnMouseDown(TImage *sender)
{
    if (auto *panel = sender->parentWidget(); panel && sender->BgColors)
        FillWithColor(panel, sender->BgColors->DownColor);
}

void TBaseForm::CloseBtnMouseLeave(TImage *sender)
{
    // The panel shows the title bar's green through again.
    if (auto *panel = sender->parentWidget())
        panel->setAutoFillBackground(false);
}

void TBaseForm::CloseBtnClick()
{
    close(); // the dialog's own close rules apply; a modal one returns Rejected
}

bool TBaseForm::event(QEvent *event)
{
    // Polish comes before the dialog is first shown, after a subclass constructor has made its
    // controls.
    if (event->type() == QEvent::Polish)
        MoveControlsIntoBody();
    return QDialog::event(event);
}

void TBaseForm::MoveControlsIntoBody()
{
    // A copy, because setParent changes children() while the loop runs.
    const QObjectList kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto *w = qobject_cast<QWidget *>(*it);
        // ClientPanel holds body_ itself, and child windows such as wait dialogs stay top-level.
        // Layouts and other non-widget children fail the cast and are skipped.
        if (!w || w == ClientPanel || w->isWindow())
            continue;
        const QRect g = w->geometry();
        const bool shown = !w->isHidden();
        // setParent hides the widget and does not keep its placement, so geometry and visibility
        // were saved first and are restored afterwards.
        w->setParent(body_);
        w->setGeometry(g);
        if (shown)
            w->show();
    }
}

void TBaseForm::keyPressEvent(QKeyEvent *event)
{
    // Cancel is the platform's Escape binding.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept(); // never QDialog's reject
        if (escapeCloses_)
            CloseBtnClick(); // may free the window: nothing may follow
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBaseForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange)
        SetTitle(windowTitle());
    else if (event->type() == QEvent::PaletteChange)
        SyncBodyColour();
}

void TBaseForm::SyncBodyColour()
{
    if (!body_)
        return;
    QPalette pal = body_->palette();
    // Only the Window role is copied; body_ keeps every other colour it inherits.
    pal.setColor(QPalette::Window, palette().color(QPalette::Window));
    body_->setPalette(pal);
}

void TBaseForm::OnThreadDone(TThreadBaseP *, int, int Success, int, void *)
{
    EndJobWait(ThreadOk, WaitForm, Success);
}

TThreadDoneEvent TBaseForm::ThreadDoneHandler()
{
    return ThreadDoneHandlerOf(this);
}

int TBaseForm::RunJob(TThreadBaseP *job, const QString &waitText)
{
    return RunJobOf(this, job, waitText);
}
