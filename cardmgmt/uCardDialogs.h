#pragma once
// What the card, template and viewer dialogs share: their bottom bar with a group of buttons
// that keeps its relative place, the height limit of the desktop's work area, and card files
// (".QUC") read into or written from card XML through the file dialogs.
#include <QRect>
#include <QString>

class QFrame;
class QPushButton;
class QWidget;

// The grey bar under a dialog's card (50 px, "微软雅黑" 13 px) and, on it, the named group of
// buttons at its design place. When the bar is resized the group keeps its centre at the same
// fraction of the bar's width, as a control without anchors does.
QFrame *MakeBottomBar(QWidget *parent, int designWidth, const QRect &groupGeometry, QFrame **group);
// A button of the group (hand cursor), at its design place.
QPushButton *MakeBarButton(QFrame *group, const char *name, const QString &caption,
                           const QRect &geometry);

// The message of a card validation code (GetCardXml).
QString CardCheckText(int code);

// The card's XML from the local card library, else from the main service; "" when neither has
// it. Runs on the user-interface thread while a wait window with the text disables the owner.
QString FetchCardDataWaiting(QWidget *owner, const QString &cardId, const QString &waitText);

// A window taller than the desktop's work area takes the work area's height.
void LimitHeightToWorkArea(QWidget *window);

// Reads the card or template file at path: 0 with the text (the container's bytes as UTF-8),
// or -1 when the file cannot be read or is not a valid container (text then untouched).
int ReadCardFileText(const QString &path, QString &text);

// "打开" of a template: asks for a card or template file and reads it. False when cancelled, or
// after "无效的Tessel模板文件" when the file is refused; otherwise true with its text, after
// "读取Tessel模板文件失败" when that is empty.
bool OpenTemplateFile(QWidget *owner, QString &text);
// "打开" of a card: asks for a card file and reads it. False when cancelled, or after
// "无效的Tessel文件" when the file is refused; otherwise true with its text (maybe empty).
bool OpenCardFile(QWidget *owner, QString &text);

// Writes the card XML as a card file: the container over its UTF-8 bytes, through a temporary
// file that replaces the target only when every byte was written.
bool WriteCardFileText(const QString &path, const QString &xml);

// "另存为" of a card: asks for a ".QUC" file, asks before replacing an existing one, and writes
// the file. Says so when the file could not be written; false then or when the user gave up.
bool SaveCardXmlAs(QWidget *owner, const QString &xml);
