#pragma once
// Holder of the logo cropper's canvas: places it on its panel and sizes it to the fitted picture.
#include <memory>

class QWidget;
class TSetPhotoSide;

class TSetingSetPhoto
{
  public:
    TSetingSetPhoto();
    ~TSetingSetPhoto();

    void SetSide(std::unique_ptr<TSetPhotoSide> side);
    // Makes the panel the canvas's parent.
    void SetParentPanel(QWidget *panel);
    // Store the size and give it to the canvas, truncated to whole pixels.
    void SetWidth(double width);
    void SetHeight(double height);

    QWidget *ParentPanel = nullptr;
    double Width = 0;
    double Height = 0;
    std::unique_ptr<TSetPhotoSide> Side; // freed with the holder, before its panel
};
