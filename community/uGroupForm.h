#pragma once
// Building blocks of the group dialogs' forms: a caption at the left of a row, the settings'
// choices, a remark box that stops at its length, and the logo picture.
#include <QPlainTextEdit>
#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QTreeWidget;
class QWidget;
class TRadioGroup;

// The settings' choices, in the order of their codes.
inline const QStringList kMemTypeItems{QStringLiteral("单位"), QStringLiteral("个人"),
                                       QStringLiteral("所有")};
inline const QStringList kAddModeItems{QStringLiteral("不需要认证即可加入该群"),
                                       QStringLiteral("需要认证才可以加入该群"),
                                       QStringLiteral("只能邀请加入该群")};
inline const QStringList kNoYesSupport{QStringLiteral("不支持"), QStringLiteral("支持")};
inline const QStringList kNoYesNeed{QStringLiteral("不需要"), QStringLiteral("需要")};
inline const QStringList kNoYesVisible{QStringLiteral("不可见"), QStringLiteral("可见")};
inline const QStringList kNoYesExchange{QStringLiteral("不交换"), QStringLiteral("交换")};

// A right-aligned caption ending at x = right, vertically centred on a row of the given height.
QLabel *RowCaption(QWidget *parent, const QString &name, const QString &text, int right, int top,
                   int height = 24);

// A row of choices at the rectangle; `columns` 1 puts one item per line.
TRadioGroup *Choices(QWidget *parent, const QString &name, const QStringList &items, int columns,
                     const QRect &geometry, int initial);

// A multi-line text box that keeps at most `maxLength` characters.
class TLimitedMemo : public QPlainTextEdit
{
    Q_OBJECT
  public:
    TLimitedMemo(QWidget *parent, int maxLength);

  private:
    void Trim();
    int maxLength_;
};

// A report list with these column captions: no tree lines, read-only, headers not clickable.
QTreeWidget *ReportList(QWidget *parent, const QString &name, const QStringList &columns,
                        const QRect &geometry);
// Grid lines between a report list's rows and columns.
void ShowGridLines(QTreeWidget *list);
// The lines of one cell: along its bottom, and along its right edge when `rightEdge`.
void DrawGridLines(QPainter *painter, const QRect &cell, bool rightEdge);
QPushButton *PushButton(QWidget *parent, const QString &name, const QString &caption,
                        const QRect &geometry);

// False (the user told, the edit focused) when the group's name is empty.
bool HasGroupName(QWidget *owner, QLineEdit *edit);

// The logo's picture: framed, the picture stretched to its size.
QLabel *LogoPicture(QWidget *parent, const QString &name, const QRect &geometry);
