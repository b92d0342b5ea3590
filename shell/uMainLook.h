#pragma once
// Pictures and colours of the main window: the title-bar logo, the tab pictures, the window
// buttons and the menu pictures, drawn in code so they stay sharp at any size.
#include "core/uColor.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

namespace quillet::shell
{

// The product's title: the main window's caption and the about box's heading.
QString mainTitle();

// Gives the widget a solid background of that colour.
void setPanelColour(QWidget *panel, TColor color);
// A font of the "微软雅黑" family (its stand-in where it is missing) at a pixel size.
QFont yaHei(int pixelSize, bool bold = false);

enum TitleButtonIcon { IconSettings, IconMin, IconMax, IconRestore, IconClose };

// The program's logo: a white tile with the green mark.
QPixmap logoMark(int size);
QPixmap titleLogo(QSize size);
QPixmap tabIcon(int tag);
QPixmap titleButtonIcon(int kind);
// 0 password, 1 exit, 2 fonts, 3 tips; 24 x 24.
QIcon menuIcon(int picture);

} // namespace quillet::shell
