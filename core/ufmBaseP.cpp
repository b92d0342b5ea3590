/*
 * Gives the main window's pages image buttons whose pictures follow the mouse, and the same
 * job-wait path the dialogs use. BindImageButton first fills the image's BtnFilename through the
 * virtual GetImgBtnFilename, so a subclass can add kinds, then installs handlers that read the
 * picture names from the sender when each event arrives. RunJob, ThreadDoneHandler and
 * OnThreadDone forward to the templates and EndJobWait of ufrmShowInfo.h, which work on this
 * page's WaitForm and ThreadOk.
 */
#include "core/ufmBaseP.h"

#include "core/ufrmShowInfo.h"

TfmBaseP::TfmBaseP(QWidget *owner) : QFrame(owner)
{
    resize(320, 240);
}

TfmBaseP::~TfmBaseP() = default;

void TfmBaseP::GetImgBtnFilename(TImage *image, int kind)
{
    // A new record on every call; moving it into the image frees any record from an earlier
    // binding.
    auto names = std::make_unique<tagImgBtnFilename>();
    switch (kind) {
    case 1:
        names->OnName = "IDB_PNG_TESSELVIEWCLOSEON";
        names->DefName = "IDB_PNG_TESSELVIEWCLOSEDEF";
        names->DownName = "IDB_PNG_TESSELVIEWCLOSEDOWN";
        break;
    case 2:
        names->OnName = "IDB_PNG_REFRESHON";
        names->DefName = "IDB_PNG_REFRESHDEF";
        names->DownName = "IDB_PNG_REFRESHDOWN";
        break;
    default:
        break;
    }
    image->BtnFilename = std::move(names);
}

void TfmBaseP::BindImageButton(TImage *image, int kind)
{
    GetImgBtnFilename(image, kind);
    // A kind without pictures keeps its picture rather than failing inside a mouse event.
    auto show = [](TImage *sender, const QByteArray &name) {
        if (!name.isEmpty())
            LoadPngToImage(sender, name);
    };
    // Pages are built in code, so the resting picture is put in here rather than by a design.
    show(image, image->BtnFilename->DefName);
    // The handlers capture only the loader, not the page, so they keep working on whatever image
    // raised the event.
    image->OnMouseDown = [show](TImage *sender, Qt::MouseButton) {
        show(sender, sender->BtnFilename->DownName);
    };
    image->OnMouseEnter = [show](TImage *sender) { show(sender, sender->BtnFilename->OnName); };
    image->OnMouseLeave = [show](TImage *sender) { show(sender, sender->BtnFilename->DefName); };
}

void TfmBaseP::OnThreadDone(TThreadBaseP *, int, int Success, int, void *)
{
    EndJobWait(ThreadOk, WaitForm, Success);
}

TThreadDoneEvent TfmBaseP::ThreadDoneHandler()
{
    return ThreadDoneHandlerOf(this);
}

int TfmBaseP::RunJob(TThreadBaseP *job, const QString &waitText)
{
    return RunJobOf(this, job, waitText);
}
