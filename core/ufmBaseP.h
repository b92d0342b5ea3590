#pragma once
// Base of the main window's pages: waiting for job threads, and image buttons that show one of
// three pictures (at rest, under the mouse, pressed).
#include "core/uThreadBaseP.h"
#include "core/uformBase.h"

#include <QFrame>
#include <QString>
#include <functional>

class TfrmShowInfo;

// Set by the main window on each page; nothing calls it.
using TMainNotifyEvent = std::function<void(QObject *Sender, int Code, void *Data)>;

class TfmBaseP : public QFrame
{
    Q_OBJECT
  public:
    explicit TfmBaseP(QWidget *owner);
    ~TfmBaseP() override;

    // Stores in the image the picture names of the kind: 1 the close set, 2 the refresh set,
    // any other kind empty names.
    virtual void GetImgBtnFilename(TImage *image, int kind);
    // GetImgBtnFilename and the DEF picture, then the image shows its DOWN picture when
    // pressed, ON when the mouse enters and DEF when it leaves.
    virtual void BindImageButton(TImage *image, int kind);

    // Job completion handler (see TThreadBaseP): ThreadOk = Success, then closes WaitForm.
    void OnThreadDone(TThreadBaseP *Sender, int Command, int Success, int Result, void *Param);
    TThreadDoneEvent ThreadDoneHandler();
    // As TBaseForm::RunJob, with the page as the wait dialog's owner.
    int RunJob(TThreadBaseP *job, const QString &waitText);

    int ThreadOk = 0;
    TfrmShowInfo *WaitForm = nullptr;
    TMainNotifyEvent OnMainNotify;
};
