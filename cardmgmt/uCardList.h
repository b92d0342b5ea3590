#pragma once
// The card page's card list: one row per card with a check mark, name, mobile, e-mail, status
// and signature state, painted by the list itself. A row only points to the card record of its
// tree node; the list never owns a record.
#include "core/uCardInfo.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QTreeView>
#include <functional>
#include <vector>

// Status text of a card status in the full or the simplified workflow; "" for unknown codes.
QString CardStatusText(int status, bool simplifiedFlow);
// "已签名" for a signed card, else "未签名".
QString CardSignText(const tagCARDINFO &card);
// The list's text order: case folded for ASCII letters only, every other character by its
// code; negative, zero or positive.
int CompareTextAscii(const QString &a, const QString &b);

class TCardListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    enum Column { ColCheck, ColName, ColMobile, ColEmail, ColStatus, ColSign, ColumnCount };

    explicit TCardListModel(QObject *parent = nullptr);
    ~TCardListModel() override;

    // Replaces every row; the new rows are unchecked.
    void SetRows(const std::vector<tagCARDINFO *> &cards);
    void Clear();
    int Count() const { return static_cast<int>(rows_.size()); }
    tagCARDINFO *Card(int row) const;
    // The row showing the card; -1 when none does.
    int RowOf(const tagCARDINFO *card) const;

    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    bool AnyChecked() const;

    // The text a cell shows (the check column shows none).
    QString Text(int row, int column) const;
    bool SimplifiedFlow() const { return simplified_; }
    // Status texts follow the workflow at once.
    void SetSimplifiedFlow(bool simplified);

    // Picture of the check column's header: 0 none checked, 1 some, 2 all by the header.
    int HeaderImageIndex() const { return headerImage_; }
    void SetHeaderImageIndex(int index);

    // Orders the rows by the texts of a column (column 0 keeps the order).
    void SortBy(int column, bool ascending);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    struct Row {
        tagCARDINFO *card;
        bool checked;
    };
    std::vector<Row> rows_;
    bool simplified_ = true;
    int headerImage_ = 0;
};

// ListView1: the view of the rows, painted row by row.
class TCardListView : public QTreeView
{
    Q_OBJECT
  public:
    static constexpr int RowHeight = 36;      // the row pictures' height
    static constexpr int CheckZoneWidth = 50; // a click up to here toggles the check mark

    explicit TCardListView(QWidget *parent = nullptr);
    ~TCardListView() override;

    TCardListModel *Model() const { return model_; }

    // Whether rows show check marks (turned on by the tree's selection).
    bool ShowCheckBoxes() const { return showChecks_; }
    void SetShowCheckBoxes(bool show);
    void SetCheckPictures(const QPixmap &off, const QPixmap &on);

    // The row under the mouse; -1 when none.
    int HoverItem() const { return hover_; }
    void ClearHover() { hover_ = -1; }
    // The row at a point of the list's client area; -1 when none.
    int RowAt(const QPoint &pos) const;
    // Repaints one row.
    void PaintRow(int row);

    // A click released on a row: its index and the point in the client area.
    std::function<void(int row, const QPoint &pos)> OnRowClick;
    // A click on a column header.
    std::function<void(int column)> OnColumnClick;

  protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

  private:
    void KeepMinimumWidth(int column, int oldSize, int newSize);

    TCardListModel *model_;
    bool showChecks_ = false;
    int hover_ = -1;
    int pressedRow_ = -1;
    QPixmap checkOff_;
    QPixmap checkOn_;
};
