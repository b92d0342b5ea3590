#pragma once
// The font the picture generators draw their texts with: the client's "微软雅黑", and the CJK font
// of a Linux machine where that one is missing, so the pictures come out the same there.
#include "core/uLook.h"

#include <QStringList>

inline QFont pictureFont(int pixelSize, bool bold = false)
{
    QFont f = yaHeiFont(pixelSize, bold);
    f.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei")});
    return f;
}
