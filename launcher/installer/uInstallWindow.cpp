#include "launcher/installer/uInstallWindow.h"

#include "platform/Product.h"
#include "platform/WindowFrames.h"
#include "platform/WindowSystem.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace quillet::installer
{

namespace
{

constexpr int kSteps = 1000;
// Wide enough for a reason beside the usual path on one line, and room below for the longest
// result (the folder on a line of its own and the menu's name after it) even when a path wraps.
constexpr int kWidth = 560;
constexpr int kDetailLines = 6;

// Text shown as a label shows it, which also wraps inside a word too long for a line (a long
// folder name) and adds nothing to the text for that: a QLabel ends lines only where words end,
// and such a word would run past its edge. Selected with the mouse, copied as it stands.
class WrappingText : public QTextEdit
{
  public:
    explicit WrappingText(QWidget *parent) : QTextEdit(parent)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFocusPolicy(Qt::ClickFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        QPalette colours = palette();
        colours.setBrush(QPalette::Text, colours.windowText());
        setPalette(colours);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    int heightForWidth(int width) const override
    {
        return static_cast<int>(std::ceil(laidOut(*this, width)->size().height()));
    }
    QSize sizeHint() const override
    {
        const int width = QTextEdit::sizeHint().width();
        return {width, heightForWidth(width)};
    }

    // A copy of what `shown` shows, laid out as it lays it out, at `width`.
    static std::unique_ptr<QTextDocument> laidOut(const QTextEdit &shown, int width)
    {
        std::unique_ptr<QTextDocument> copy(shown.document()->clone());
        copy->setDefaultFont(shown.font());
        copy->setTextWidth(width);
        return copy;
    }
};

// What failed and why ("…：reason"): when they do not fit on one line, the reason starts a line of
// its own, so that it is never split with a character or two left alone below.
// Whether it fits is asked of the text laid out as it is shown: a width measured apart, from the
// characters' whole-pixel advances, can differ from the laid-out one by a fraction of a pixel.
QString shownFailure(const QString &why, const QTextEdit &shown, int width)
{
    const qsizetype colon = why.lastIndexOf(u'：');
    if (colon < 0)
        return why;
    const std::unique_ptr<QTextDocument> whole = WrappingText::laidOut(shown, width);
    whole->setPlainText(why);
    whole->size(); // lays it out
    if (whole->blockCount() == 1 && whole->firstBlock().layout()->lineCount() == 1)
        return why;
    return why.left(colon + 1) + u'\n' + why.mid(colon + 1);
}

} // namespace

InstallWindow::InstallWindow(QString source, QWidget *parent)
    : QDialog(parent), source_(std::move(source))
{
    setObjectName(QStringLiteral("InstallWindow"));
    setWindowTitle(QStringLiteral("安装 %1").arg(platform::productName()));

    statusLabel_ = new QLabel(QStringLiteral("正在安装 %1…").arg(platform::productName()), this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    QFont heading = statusLabel_->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    statusLabel_->setFont(heading);

    // Paths and reasons can be selected and copied.
    detailLabel_ = new WrappingText(this);
    detailLabel_->setObjectName(QStringLiteral("detailLabel"));
    showDetail(QStringLiteral("正在准备…"));
    detailLabel_->setMinimumHeight(detailLabel_->fontMetrics().lineSpacing() * kDetailLines);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setRange(0, kSteps);
    progressBar_->setValue(0);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons_->setObjectName(QStringLiteral("buttons"));
    buttons_->setEnabled(false);
    connect(buttons_, &QDialogButtonBox::rejected, this, &InstallWindow::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(12);
    layout->addWidget(statusLabel_);
    layout->addWidget(detailLabel_);
    layout->addWidget(progressBar_);
    layout->addStretch(1);
    layout->addWidget(buttons_);
    // Neither resized nor maximised: there is nothing more to show in a bigger window.
    setFixedSize(kWidth, heightForWidth(kWidth));
}

InstallWindow::~InstallWindow()
{
    // The thread posts to the window: it goes first.
    if (worker_)
        worker_->wait();
}

void InstallWindow::start()
{
    if (worker_)
        return;
    // The thread only reads its own copy of the source folder, posts its progress to the window
    // and leaves the result in result_, which the window reads once the thread has finished.
    worker_.reset(QThread::create([this, source = source_] {
        int shown = -1;
        QString shownFile;
        const auto progress = [&](qint64 written, qint64 total, const QString &file) {
            const int step =
                total > 0 ? static_cast<int>(std::min<qint64>(kSteps, written * kSteps / total))
                          : 0;
            if (step == shown && file == shownFile)
                return;
            shown = step;
            shownFile = file;
            QMetaObject::invokeMethod(
                this, [this, step, file] { showProgress(step, file); }, Qt::QueuedConnection);
        };
        bool told = false;
        const auto keepWaiting = [&](const QString &what) {
            if (!told) {
                told = true;
                QMetaObject::invokeMethod(
                    this, [this, what] { showWaiting(what); }, Qt::QueuedConnection);
            }
            return !givenUp_.load();
        };
        // As the client's job threads do: whatever happens, the window learns the end.
        try {
            result_ = installClient(source, progress, keepWaiting);
        } catch (const std::exception &e) {
            result_.why = QString::fromLocal8Bit(e.what());
        }
    }));
    // Queued to this thread, after the progress the worker posted.
    connect(worker_.get(), &QThread::finished, this, &InstallWindow::showResult,
            Qt::QueuedConnection);
    worker_->start();
}

void InstallWindow::reject()
{
    if (done_) {
        QDialog::reject();
    } else if (waiting_) {
        // The installation gives up within a moment; the window closes when it has.
        givenUp_ = true;
        offerClosing(false);
    }
}

void InstallWindow::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && !testAttribute(Qt::WA_Moved))
        centre();
    QDialog::showEvent(event);
}

void InstallWindow::centre()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRectF desk = screen->availableGeometry();
    const QWindow *handle = windowHandle();
    move(platform::centringMove(geometry(), frameGeometry(),
                                handle ? platform::expectedFrame(*handle) : std::nullopt, desk,
                                desk));
}

void InstallWindow::showWaiting(const QString &what)
{
    waiting_ = true;
    showDetail(what);
    offerClosing(true);
}

void InstallWindow::showProgress(int step, const QString &file)
{
    if (waiting_) {
        waiting_ = false;
        offerClosing(false);
    }
    progressBar_->setValue(step);
    showDetail(QStringLiteral("正在复制 %1").arg(file));
}

void InstallWindow::showResult()
{
    done_ = true;
    waiting_ = false;
    if (givenUp_ && !result_.installed) {
        emit installFinished(result_);
        QDialog::reject();
        return;
    }
    layout()->activate(); // the text has its width, also before the window was shown
    const int width = detailLabel_->contentsRect().width();
    QString detail;
    if (result_.installed) {
        statusLabel_->setText(QStringLiteral("安装完成"));
        detail = QStringLiteral("程序已安装到：\n%1\n\n在应用程序菜单中点击“%2”即可启动。")
                     .arg(result_.folder, platform::productName());
        for (const QString &warning : result_.warnings)
            detail += QStringLiteral("\n\n") + shownFailure(warning, *detailLabel_, width);
        progressBar_->setValue(kSteps);
    } else {
        statusLabel_->setText(QStringLiteral("安装失败"));
        detail = shownFailure(result_.why, *detailLabel_, width);
        if (result_.earlierKept)
            detail += QStringLiteral("\n\n已安装的文件都没有改动。");
        progressBar_->hide();
    }
    showDetail(detail);
    // A text longer than the room kept for it makes the window taller, still centred.
    layout()->activate();
    if (const int needed = heightForWidth(kWidth); needed > height()) {
        // A shown window is centred again once the window system says it has grown: a size Qt
        // only asked for is not yet where the window stands.
        if (isVisible() && windowHandle())
            connect(windowHandle(), &QWindow::heightChanged, this, &InstallWindow::centre,
                    Qt::SingleShotConnection);
        setFixedHeight(needed);
    }
    offerClosing(true);
    emit installFinished(result_);
}

void InstallWindow::showDetail(const QString &text)
{
    detailLabel_->setPlainText(text);
    detailLabel_->updateGeometry(); // its height for the window's width may have changed
}

void InstallWindow::offerClosing(bool offered)
{
    buttons_->setEnabled(offered);
    if (!offered)
        return;
    QPushButton *close = buttons_->button(QDialogButtonBox::Close);
    close->setDefault(true);
    close->setFocus();
}

} // namespace quillet::installer
