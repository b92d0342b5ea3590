#pragma once
// The look every window shares: the "微软雅黑" font and the named colours of frames, bars, panes
// and lists (blue-green-red TColor values, as the designs give them).
#include "core/uColor.h"

#include <QFont>

// A font of the "微软雅黑" family at the pixel size.
inline QFont yaHeiFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The 1-px outer frame of the borderless windows.
constexpr TColor kWindowFrameColor = 4934475;
// The green title bar of the main window and the shell's windows; the main window's tabs at rest.
constexpr TColor kTitleBarColor = 1412384;
// The darker green of the main window's tab under the mouse or selected.
constexpr TColor kTitleBarActiveColor = 680210;
// The grey of the band under a dialog that holds its buttons, and of a list's header in one.
constexpr TColor kBarGreyColor = 13948884;
// The light grey of a dialog's body, a side pane or tool bar in one, and a list's grid lines.
constexpr TColor kLightGreyColor = 15790320;
// The grey of a page's tree pane, and of the windows and pages laid out like it.
constexpr TColor kPaneGreyColor = 15263976;
// A page's bar of commands above its list.
constexpr TColor kCommandBarColor = 15592165;
// The pale yellow of the lists in the community windows.
constexpr TColor kListColor = 14811135;
// The blue of the small exhibition forms and of the card check's status box.
constexpr TColor kFormBlueColor = 13743257;
// Every second row of a list.
constexpr TColor kEvenRowColor = 15725551;
// The blue frame around a search box or a panel of choices.
constexpr TColor kFrameBlueColor = 11033623;
