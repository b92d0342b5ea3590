#pragma once
// Pictures and colours of the main window: the title-bar logo, the tab pictures, the window
// buttons and the menu pictures, drawn in code so they stay sharp at any size.
#include "core/uColor.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QMenu;
class QWidget;

namespace quillet::shell
{

enum TitleButtonIcon { IconSettings, IconMin, IconMax, IconRestore, IconClose };

QPixmap titleLogo(QSize size);
QPixmap tabIcon(int tag);
QPixmap titleButtonIcon(int kind);
// 0 password, 1 exit, 2 fonts, 3 tips; 24 x 24, drawn when the menu first shows it.
QIcon menuIcon(int picture);
// Draws the menu's pictures at size x size (menus otherwise shrink them to the small-icon size).
void setMenuPictureSize(QMenu *menu, int size);

} // namespace quillet::shell
