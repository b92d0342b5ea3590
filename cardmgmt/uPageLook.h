#pragma once
// What the main window's pages share of their look: panels filled with a colour, and the tree on
// their left.
#include "core/uColor.h"

#include <QPoint>
#include <functional>

class QFrame;
class QTreeWidget;
class QWidget;

QFrame *PagePanel(QWidget *parent, const char *name, TColor color);

// The page's tree: one column without a header, indent 35, 32 x 32 pictures, no frame,
// read-only, hot tracking, the background colour, and the selection shown also while the tree
// has no focus. A right click first makes the node under the mouse the selected one, then calls
// `popup` with the point in global coordinates.
QTreeWidget *MakePageTree(QWidget *parent, TColor background, int fontPixels,
                          std::function<void(const QPoint &global)> popup);
