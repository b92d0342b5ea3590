/*
 * Factory helpers build the group dialogs' form widgets at fixed geometry, each owned by its
 * parent and tagged with an object name. They include a text box that cuts itself to a length, a
 * read-only report list with an optional grid-line delegate, and a check that the group name is
 * filled in.
 */
#include "community/uGroupForm.h"

#include "community/uRadioGroup.h"
#include "core/uListRows.h"
#include "core/uUiServices.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTreeWidget>

QLabel *RowCaption(QWidget *parent, const QString &name, const QString &text, int right, int top,
                   int height)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(0, top, right, height);
    return label;
}

TRadioGroup *Choices(QWidget *parent, const QString &name, const QStringList &items, int columns,
                     const QRect &geometry, int initial)
{
    auto *group = new TRadioGroup(parent, items, columns);
    group->setObjectName(name);
    group->setGeometry(geometry);
    group->SetItemIndex(initial);
    return group;
}

TLimitedMemo::TLimitedMemo(QWidget *parent, int maxLength)
    : QPlainTextEdit(parent), maxLength_(maxLength)
{
    // Every change, whether typed or pasted, re-checks the length after the text has changed, so
    // an overlong text is cut afterwards rather than refused key by key.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Trim(); });
}

void TLimitedMemo::Trim()
{
    const QString text = toPlainText();
    if (text.size() <= maxLength_)
        return;
    // Blocking signals stops setPlainText from emitting textChanged again and re-entering Trim.
    // The cursor is then put at the end because replacing the text moves it. Example: with a limit
    // of 200, a paste that makes 230 characters keeps the first 200.
    const QSignalBlocker quiet(this);
    setPlainText(text.left(maxLength_));
    moveCursor(QTextCursor::End);
}

QTreeWidget *ReportList(QWidget *parent, const QString &name, const QStringList &columns,
                        const QRect &geometry)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(false);
    FitRowsToFont(list);
    return list;
}

namespace
{

class TGridDelegate : public TFontRowDelegate
{
  public:
    using TFontRowDelegate::TFontRowDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The base paint draws the text, icon and selection first, and the lines go over it. The
        // right edge is drawn as well, so the columns get separators.
        QStyledItemDelegate::paint(painter, option, index);
        DrawGridLines(painter, option.rect, true);
    }
};

} // namespace

void DrawGridLines(QPainter *painter, const QRect &cell, bool rightEdge)
{
    // save and restore keep the pen change out of the painting of later cells. Only the bottom and
    // right edges are drawn, so neighbouring cells share one line instead of drawing it twice.
    painter->save();
    painter->setPen(QColor(0xE0, 0xE0, 0xE0));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    if (rightEdge)
        painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->restore();
}

void ShowGridLines(QTreeWidget *list)
{
    // The delegate is parented to the list, so the list deletes it. It replaces any earlier
    // delegate for every column.
    list->setItemDelegate(new TGridDelegate(list));
}

QPushButton *PushButton(QWidget *parent, const QString &name, const QString &caption,
                        const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

bool HasGroupName(QWidget *owner, QLineEdit *edit)
{
    // Only an entirely empty text fails; a name of spaces alone passes.
    if (!edit->text().isEmpty())
        return true;
    quillet::ui::messageBox(owner, QStringLiteral("请输入群名称"), QStringLiteral("提示"),
                            quillet::ui::MsgIcon::Warning);
    edit->setFocus();
    return false;
}

QLabel *LogoPicture(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setGeometry(geometry);
    picture->setFrameShape(QFrame::Box);
    picture->setScaledContents(true);
    return picture;
}
