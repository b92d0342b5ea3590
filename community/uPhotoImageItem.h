#pragma once
// The picture on the logo cropper's canvas: the chosen file's bytes and the picture they hold,
// drawn stretched smoothly into the item's rectangle.
#include <QByteArray>
#include <QImage>
#include <QRect>

class QPainter;

class TPhotoImageItem
{
  public:
    TPhotoImageItem();

    // Keeps a copy of the bytes and loads a BMP, JPEG, GIF or PNG picture; any other format (or
    // a picture that does not load) clears the picture and gives false.
    bool LoadFromStream(const QByteArray &stream);
    // Draws the picture stretched into the item's rectangle; the painter's state is kept.
    void Draw(QPainter &canvas);

    int Left = 0;
    int Top = 0;
    int Width = 400;
    int Height = 400;
    QImage Picture;
    QByteArray Stream;

  private:
    QImage scaled_; // the picture at the rectangle's size, made once per size
};
