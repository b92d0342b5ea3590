#pragma once
// The logo cropper "编辑头像": the user opens a picture, moves and sizes a square frame on it, and
// gets the framed area as a 110 x 110 JPEG. The group creation and settings dialogs open it:
//
//     TTfrmSetPhoto cropper(owner);
//     if (cropper.exec() == QDialog::Accepted)
//         logo = cropper.ResultStream;
#include "core/uformBase.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class TSetingSetPhoto;

class TTfrmSetPhoto : public TBaseForm
{
    Q_OBJECT
  public:
    static constexpr int CanvasSide = 400;
    static constexpr int PreviewSide = 110;

    explicit TTfrmSetPhoto(QWidget *owner);
    ~TTfrmSetPhoto() override;

    // "选择图片": opens a picture file and puts it on a new canvas.
    void BitBtn1Click();
    // "确定": the preview as JPEG into ResultStream, then the OK result.
    void BitBtn2Click();
    // The preview of the frame (canvas coordinates, right and bottom exclusive).
    void FrameChanged(int left, int top, int right, int bottom);

    // The fitted size of a picture in the 400 x 400 canvas, aspect ratio kept, at least 1 x 1.
    static QSize FitSize(QSize picture);
    // The area of the full-size picture under the frame; x and y each scaled by their own
    // factor, at least one pixel, inside the picture.
    QRect CropRect(int left, int top, int right, int bottom) const;

    QImage SourceBitmap;
    QImage FullBitmap;
    std::unique_ptr<TSetingSetPhoto> Setting;
    QByteArray FileStream;
    QByteArray ResultStream;
    QImage Preview; // Image1's picture

    QPushButton *BitBtn1 = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel4 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

  private:
    void BuildCanvas();
    void AddFrame();
};
