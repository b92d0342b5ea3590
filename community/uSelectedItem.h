#pragma once
// The crop frame of the logo cropper: a square kept inside the canvas, drawn in red with eight
// handles, moved and resized by the canvas's mouse handling.
#include <QRect>

class QPainter;
class TSetPhotoSide;

class TSelectedItem
{
  public:
    // Frame parts found by HitTest.
    enum Part {
        Outside = -1,
        Inside = 0,
        TopLeft = 1,
        MiddleLeft = 2,
        BottomLeft = 3,
        TopMiddle = 4,
        BottomMiddle = 5,
        TopRight = 6,
        MiddleRight = 7,
        BottomRight = 8,
    };
    static constexpr int MinSide = 50;

    TSelectedItem();

    // Refreshes Bounds and draws the outline and the eight handles.
    void Draw(QPainter &canvas);
    // The handle points 1-8 within HandleHalfSize (inclusive), then the frame's rectangle with
    // its right and bottom lines (0); -1 elsewhere.
    int HitTest(int x, int y) const;

    // left += dx, kept between 0 and the canvas width less the frame's width.
    void MoveLeft(int dx);
    void MoveTop(int dy);
    // Grows or shrinks the side, keeping the frame square, inside the canvas and at least
    // MinSide (or the canvas's shorter side, when that is less).
    void ResizeWidth(int delta);
    void ResizeHeight(int delta);

    int Left = 0;
    int Top = 0;
    int Width = 110;
    int Height = 110;
    QRect Bounds; // left, top, left + width - 1, top + height - 1
    int HandleHalfSize = 2;
    TSetPhotoSide *Side = nullptr; // its width and height bound the frame
    int LastHit = Outside;

  private:
    int canvasWidth() const;
    int canvasHeight() const;
    int minSide() const;
    // One side grows by delta; the other follows, both clamped to the canvas.
    void resize(int &side, int &other, int pos, int otherPos, int limit, int otherLimit, int delta);
};
