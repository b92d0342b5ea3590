#include "core/ufrmWait.h"

#include "core/uDialogWindow.h"
#include "core/uLook.h"
#include "core/udm_transfer.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>

namespace
{
// Window heights are outer heights; the title bar and border take 28 px of them.
constexpr int kNonClientHeight = 28;
// How long a wait window waits to be seen before its work starts.
constexpr int kExposeWaitMs = 500;

int clampToInt(qint64 n)
{
    return static_cast<int>(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
}
} // namespace

TfrmWait::TfrmWait(QWidget *owner) : QDialog(owner, kWaitWindowFlags), owner_(owner)
{
    setObjectName(QStringLiteral("frmWait"));
    CentreWhenFirstShown(this, true);
    resize(474, 92);
    setFont(yaHeiFont(13));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    setPalette(pal);
    setAutoFillBackground(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(rect());
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(32, 20);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(32, 54, 412, 18);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
}

TfrmWait::~TfrmWait() = default;

void TfrmWait::ShowText(const QString &text)
{
    ProgressBar1->hide();
    Present(text, 28, 104);
}

void TfrmWait::ShowProgress(const QString &text)
{
    ProgressBar1->move(32, 54);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Present(text, 20, 120);
}

void TfrmWait::Present(const QString &text, int labelTop, int windowHeight)
{
    Label1->move(32, labelTop);
    resize(width(), windowHeight - kNonClientHeight);
    Panel1->setGeometry(rect());
    Label1->setText(text);
    Label1->adjustSize();
    if (owner_ && !ownerSaved_) {
        // The owner's own flag, not the one inherited from its parents: that is what comes back.
        OwnerWasEnabled = !owner_->testAttribute(Qt::WA_ForceDisabled);
        QWidget *focus = owner_->window()->focusWidget();
        if (focus && (focus == owner_ || owner_->isAncestorOf(focus)))
            ownerFocus_ = focus;
        ownerSaved_ = true;
        owner_->setEnabled(false);
    }
    setEnabled(true); // a window stays usable although its owner is disabled
    show();
    // Under a window manager the window is exposed a moment after show(); the work that follows
    // holds this thread, so the text is painted here once it can be seen (waited for briefly).
    // Events are waited for, not slept through: the timer's end is one, and ends the wait.
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    limit.start(kExposeWaitMs);
    while (!(windowHandle() && windowHandle()->isExposed()) && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    repaint();
    QCoreApplication::processEvents();
}

void TfrmWait::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmWait::SetMax(int n)
{
    ProgressBar1->setRange(0, n);
}

void TfrmWait::SetPosition(int n)
{
    ProgressBar1->setValue(n);
}

void TfrmWait::Finish()
{
    if (owner_ && ownerSaved_) {
        owner_->setEnabled(OwnerWasEnabled);
        // Unless the work put the focus elsewhere meanwhile.
        if (ownerFocus_ && ownerFocus_->isEnabled() && ownerFocus_->isVisible() &&
            !owner_->window()->focusWidget())
            ownerFocus_->setFocus(Qt::OtherFocusReason);
    }
    // Freed by the event loop, not here: Finish may run inside one of the window's own events.
    hide();
    deleteLater();
}

void runBehindWait(QWidget *owner, const QString &text, WaitBar bar,
                   const std::function<void(TfrmWait &wait)> &work)
{
    auto *wait = new TfrmWait(owner);
    TdmTransfer *transfer = bar == WaitBar::Transfers ? CurrentTransfer() : nullptr;
    if (transfer) {
        // A transfer may report after the window went; the guard keeps it from touching it.
        const QPointer<TfrmWait> waitRef(wait);
        transfer->SetProgressHook({[waitRef](qint64 total) {
                                       if (waitRef)
                                           waitRef->SetMax(clampToInt(total));
                                   },
                                   [waitRef](qint64 done) {
                                       if (waitRef)
                                           waitRef->SetPosition(clampToInt(done));
                                   }});
    }
    if (bar == WaitBar::None)
        wait->ShowText(text);
    else
        wait->ShowProgress(text);
    const auto finish = [&] {
        if (transfer)
            transfer->SetProgressHook({});
        wait->Finish();
    };
    try {
        work(*wait);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void runWithWaitText(QWidget *owner, const QString &text, const std::function<void()> &work)
{
    runBehindWait(owner, text, WaitBar::None, [&](TfrmWait &) { work(); });
}

void runWithProgressText(QWidget *owner, const QString &text, const std::function<void()> &work)
{
    runBehindWait(owner, text, WaitBar::Transfers, [&](TfrmWait &) { work(); });
}
