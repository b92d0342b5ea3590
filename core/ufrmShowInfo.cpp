/*
 * Shows a modal wait whose single flag, finished_, decides two things: whether ShowWait enters
 * exec and whether a close event is accepted. WaitForJob creates the dialog, resets threadOk,
 * starts the job and then blocks in ShowWait. The owner's completion handler calls close(), which
 * sets the flag before closing so exec ends.
 */
#include "core/ufrmShowInfo.h"

#include "core/uDialogWindow.h"
#include "core/uLook.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <memory>

TfrmShowInfo::TfrmShowInfo(QWidget *owner) : QDialog(owner, kShowInfoFlags)
{
    setObjectName(QStringLiteral("frmShowInfo"));
    CentreWhenFirstShown(this, true);
    resize(474, 76);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(19, 22, 32, 32);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    movie_ = new QMovie(QStringLiteral(":/ui/wait.gif"), QByteArray(), this);
    movie_->setSpeed(1000); // ten times the picture's own pace
    Image1->setMovie(movie_);
    movie_->start();

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(69, 8, 397, 60);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->setFont(yaHeiFont(13));
    QPalette textPal = Label1->palette();
    textPal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    Label1->setPalette(textPal);
}

TfrmShowInfo::~TfrmShowInfo() = default;

void TfrmShowInfo::ShowWait(const QString &text)
{
    Label1->setText(text);
    if (finished_)
        return;
    exec();
}

bool TfrmShowInfo::close()
{
    // Set before QDialog::close so closeEvent lets this close through.
    finished_ = true;
    return QDialog::close();
}

void TfrmShowInfo::closeEvent(QCloseEvent *event)
{
    if (!finished_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmShowInfo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // no cancelling the wait from the keyboard either
        return;
    }
    QDialog::keyPressEvent(event);
}

void WaitForJob(QWidget *owner, TfrmShowInfo *&waitForm, int &threadOk, TThreadBaseP *job,
                const QString &waitText)
{
    // The unique_ptr frees the dialog on a normal return and when an exception leaves the wait.
    auto dialog = std::make_unique<TfrmShowInfo>(owner);
    waitForm = dialog.get();
    struct Clear {
        TfrmShowInfo *&form;
        ~Clear() { form = nullptr; }
    } clear{waitForm};
    // Reset before Start, so the only value read afterwards is the one the completion handler
    // stored.
    threadOk = 0;
    job->Start();
    dialog->ShowWait(waitText);
}
