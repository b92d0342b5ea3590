/*
 * Holds the cropper canvas, attaches it to a panel and passes stored sizes to it as whole pixels.
 * Call SetSide first: the panel and the sizes reach only a canvas that is already set.
 */
#include "community/uSetingSetPhoto.h"

#include "community/uSetPhotoSide.h"

TSetingSetPhoto::TSetingSetPhoto() = default;

TSetingSetPhoto::~TSetingSetPhoto() = default;

void TSetingSetPhoto::SetSide(std::unique_ptr<TSetPhotoSide> side)
{
    Side = std::move(side);
}

void TSetingSetPhoto::SetParentPanel(QWidget *panel)
{
    ParentPanel = panel;
    if (Side) {
        Side->setParent(panel);
        Side->show();
    }
}

void TSetingSetPhoto::SetWidth(double width)
{
    Width = width;
    if (Side)
        Side->resize(static_cast<int>(width), Side->height());
}

void TSetingSetPhoto::SetHeight(double height)
{
    Height = height;
    if (Side)
        Side->resize(Side->width(), static_cast<int>(height));
}
