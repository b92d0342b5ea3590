#include "launcher/installer/uInstallWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace quillet::installer
{

namespace
{

constexpr int kSteps = 1000;

} // namespace

InstallWindow::InstallWindow(QString source, QWidget *parent)
    : QDialog(parent), source_(std::move(source))
{
    setObjectName(QStringLiteral("InstallWindow"));
    setWindowTitle(QStringLiteral("安装 %1").arg(menuName()));
    setMinimumWidth(460);

    statusLabel_ = new QLabel(QStringLiteral("正在安装 %1…").arg(menuName()), this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    QFont heading = statusLabel_->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    statusLabel_->setFont(heading);

    // Paths and reasons can be selected and copied.
    detailLabel_ = new QLabel(QStringLiteral("正在准备…"), this);
    detailLabel_->setObjectName(QStringLiteral("detailLabel"));
    detailLabel_->setWordWrap(true);
    detailLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the result from the start, so the window keeps its size when it comes.
    detailLabel_->setMinimumHeight(detailLabel_->fontMetrics().lineSpacing() * 4);
    detailLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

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
}

InstallWindow::~InstallWindow()
{
    if (worker_.joinable())
        worker_.join();
}

void InstallWindow::start()
{
    if (worker_.joinable() || done_)
        return;
    // The thread only reads its own copy of the source folder and posts to the window, which
    // waits for it before it goes.
    worker_ = std::thread([this, source = source_] {
        int shown = -1;
        QString shownFile;
        const InstallResult result =
            installClient(source, [&](qint64 written, qint64 total, const QString &file) {
                const int step =
                    total > 0 ? static_cast<int>(std::min<qint64>(kSteps, written * kSteps / total))
                              : 0;
                if (step == shown && file == shownFile)
                    return;
                shown = step;
                shownFile = file;
                QMetaObject::invokeMethod(
                    this, [this, step, file] { showProgress(step, file); }, Qt::QueuedConnection);
            });
        QMetaObject::invokeMethod(
            this, [this, result] { showResult(result); }, Qt::QueuedConnection);
    });
}

void InstallWindow::reject()
{
    if (done_)
        QDialog::reject();
}

void InstallWindow::showProgress(int step, const QString &file)
{
    progressBar_->setValue(step);
    detailLabel_->setText(QStringLiteral("正在复制 %1").arg(file));
}

void InstallWindow::showResult(const InstallResult &result)
{
    worker_.join(); // its last act was to post this
    done_ = true;
    result_ = result;
    if (result.installed) {
        statusLabel_->setText(QStringLiteral("安装完成"));
        detailLabel_->setText(
            QStringLiteral("程序已安装到：\n%1\n\n在应用程序菜单中点击“%2”即可启动。")
                .arg(result.folder, menuName()));
        progressBar_->setValue(kSteps);
    } else {
        statusLabel_->setText(QStringLiteral("安装失败"));
        QString text = result.why;
        if (result.earlierKept)
            text += QStringLiteral("\n\n已安装的文件都没有改动。");
        detailLabel_->setText(text);
        progressBar_->hide();
    }
    // A wrapped line more is not asked of the window by its layout: it grows here.
    layout()->activate();
    if (const int needed = heightForWidth(width()); needed > height())
        resize(width(), needed);
    buttons_->setEnabled(true);
    QPushButton *close = buttons_->button(QDialogButtonBox::Close);
    close->setDefault(true);
    close->setFocus();
    emit installFinished(result_);
}

} // namespace quillet::installer
