#pragma once
// A transparent picture button of the card editor's palette: at rest it shows nothing, so the
// label painted on the column's background picture shows through; under the mouse and while
// pressed it shows a picture of its own over it. It carries the kind it adds and where.
#include <QAbstractButton>
#include <QPixmap>

// What a palette button or an area-menu entry adds: the kind and its default place in side
// pixels.
struct tagItemBinding {
    int Kind = 0;
    int Left = 0;
    int Top = 0;
};

class TsuiImageButton : public QAbstractButton
{
  public:
    TsuiImageButton(QWidget *parent, const tagItemBinding &binding);

    const tagItemBinding Binding;
    QPixmap OverPicture;
    QPixmap DownPicture;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
