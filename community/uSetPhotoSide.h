#pragma once
// The logo cropper's canvas: draws the picture and the crop frame through an off-screen buffer
// and lets the mouse move the frame or resize it by its handles.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

class TPhotoImageItem;
class TSelectedItem;

class TSetPhotoSide : public QWidget
{
    Q_OBJECT
  public:
    // Movements below this many pixels leave the frame where it is until they add up.
    static constexpr int DragThreshold = 4;

    explicit TSetPhotoSide(QWidget *parent = nullptr);
    ~TSetPhotoSide() override;

    // Takes the frame; the canvas's size bounds it.
    void SetFrame(std::unique_ptr<TSelectedItem> frame);
    void SetPictureItem(std::unique_ptr<TPhotoImageItem> item);

    // Moves or resizes the frame by the part DownHit; returns whether the x and the y change
    // were applied, and reports the frame's rectangle to OnFrameChanged.
    std::pair<bool, bool> DragFrame(int dx, int dy);

    QImage Buffer;
    std::unique_ptr<TSelectedItem> Frame;
    std::unique_ptr<TPhotoImageItem> PictureItem;
    int HoverHit = -1;
    int DownHit = -1;
    bool Dragging = false;
    int LastX = 0;
    int LastY = 0;
    // left, top, right, bottom with right = left + width and bottom = top + height.
    std::function<void(int, int, int, int)> OnFrameChanged;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void updateCursor();
};
