#pragma once
// Base of the client's dialogs: a borderless window with a green title bar of its own, a close
// button that changes colour under the mouse, dragging by the title bar and a 1-px dark frame.
// Also the picture control of the dialogs and pages, and loading the program's PNG pictures.
#include "core/uColor.h"
#include "core/uDialogWindow.h"
#include "core/uThreadBaseP.h"

#include <QByteArray>
#include <QDialog>
#include <QLabel>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QFrame;
class QWindow;
class TfrmShowInfo;

// Paints the widget's background in a colour of the class library's form.
void FillWithColor(QWidget *w, TColor color);

// Dragging `handle` with the left button moves its top-level window once the pointer has gone
// the drag distance: through the window system where it can, else by following the mouse. A
// click without that movement moves nothing.
void EnableTitleDrag(QWidget *handle);

// How a drag asks the window system to move the window: answers whether it took the move. Tests
// put in their own to see the requests; an empty one asks QWindow::startSystemMove. Returns the
// one set before.
using SystemMoveRequest = std::function<bool(QWindow *)>;
SystemMoveRequest setSystemMoveRequest(SystemMoveRequest request);

// Background colours of an image button's panel (close button of the dialogs).
struct tagImgBtnBgColor {
    TColor HoverColor = clWhite;
    TColor NormalColor = clWhite;
    TColor DownColor = clWhite;
};

// Names of the three PNG pictures of an image button (see LoadPngToImage).
struct tagImgBtnFilename {
    QByteArray OnName;   // under the mouse
    QByteArray DefName;  // at rest
    QByteArray DownName; // pressed
    int Reserved1 = 0;
    int Reserved2 = 0;
};

// A picture that reports the mouse like the pictures of the dialogs and pages: enter, leave,
// press and click (a press and release of the left button inside it).
class TImage : public QLabel
{
    Q_OBJECT
  public:
    explicit TImage(QWidget *parent = nullptr);
    ~TImage() override;

    std::function<void(TImage *Sender, Qt::MouseButton Button)> OnMouseDown;
    std::function<void(TImage *Sender)> OnMouseEnter;
    std::function<void(TImage *Sender)> OnMouseLeave;
    std::function<void(TImage *Sender)> OnClick;

    // Image-button records; each lives as long as the image.
    std::unique_ptr<tagImgBtnBgColor> BgColors;
    std::unique_ptr<tagImgBtnFilename> BtnFilename;

    // Name of the PNG picture shown last through LoadPngToImage.
    QByteArray PictureName;

  protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    bool pressedInside_ = false;
};

// The program's PNG pictures are Qt resources under ":/png/<name>".
QString PngResourcePath(const QByteArray &name);

// Loads the program's PNG picture of that name into the image. A name that is not a picture of
// the program throws std::runtime_error and leaves the image as it was.
void LoadPngToImage(TImage *image, const QByteArray &name);

class TBaseForm : public QDialog
{
    Q_OBJECT
  public:
    // clientWidth x clientHeight is the dialog's own design; the window grows by the title bar
    // and the frame. Controls of the dialog go into Body(), at design coordinates; controls made
    // directly on the dialog are moved there, at the same coordinates, before it first shows.
    explicit TBaseForm(QWidget *owner, int clientWidth = 651, int clientHeight = 338);
    ~TBaseForm() override;

    // The title bar's text. The window title sets it too, so a dialog may use setWindowTitle.
    void SetTitle(const QString &text);

    // Job completion handler (see TThreadBaseP): ThreadOk = Success, then closes WaitForm.
    void OnThreadDone(TThreadBaseP *Sender, int Command, int Success, int Result, void *Param);
    // OnThreadDone as a closure for a job's OnDone; does nothing once the dialog is gone.
    TThreadDoneEvent ThreadDoneHandler();
    // Starts the job (its OnDone set to ThreadDoneHandler() when empty), waits for it in a modal
    // TfrmShowInfo with the text, and frees the wait dialog. Returns ThreadOk.
    int RunJob(TThreadBaseP *job, const QString &waitText);

    // The area below the title bar, inside the frame, of the design's size.
    QWidget *Body() const { return body_; }

    int ThreadOk = 0; // Success of the last job; a few jobs put a result code there
    QFrame *ClientPanel = nullptr;
    QLabel *TitleLabel = nullptr;
    QFrame *CloseBtnPanel = nullptr;
    QFrame *TitlePanel = nullptr;
    TImage *CloseBtnImage = nullptr;
    TfrmShowInfo *WaitForm = nullptr;

  protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Escape does what the close button does, unless SetEscapeCloses(false).
    void keyPressEvent(QKeyEvent *event) override;
    // Off for a dialog whose closing throws work away: Escape then closes nothing, wherever the
    // focus is, and only the dialog's buttons end it.
    void SetEscapeCloses(bool closes) { escapeCloses_ = closes; }

  private:
    void BuildFrame(int clientWidth, int clientHeight);
    void SetCloseBtnColors();
    void CloseBtnMouseEnter(TImage *sender);
    void CloseBtnMouseDown(TImage *sender);
    void CloseBtnMouseLeave(TImage *sender);
    void CloseBtnClick();
    void SyncBodyColour();
    void MoveControlsIntoBody();

    QWidget *body_ = nullptr;
    bool escapeCloses_ = true;
};
