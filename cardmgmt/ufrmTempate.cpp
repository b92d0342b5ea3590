/*
 * A template chooser. A 100 ms timer loads the template list into ListView1 and selects the first
 * row. Each selection shows the template in fmViewCard1, downloading its data first when the row
 * has none. "新建模板", or confirming the prompt when the list is empty, runs the designer; a
 * submitted card with code 0 is uploaded, and its row is appended and selected. A header click
 * flips the sort direction and stably re-sorts the rows by that column's text. After "选中" accepts,
 * GetSelectedTemplate reads the selected row.
 */
#include "cardmgmt/ufrmTempate.h"

#include "card/ufmViewCard.h"
#include "cardmgmt/uCardDialogs.h"
#include "cardmgmt/uCardList.h"
#include "cardmgmt/uCardTreeNode.h"
#include "cardmgmt/uMouldList.h"
#include "cardmgmt/ufrmMakeTemp.h"
#include "core/uListRows.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "shell/uSessionCheck.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace quillet;

namespace
{
// The background colour of the panel behind the card viewer.
constexpr TColor kViewerPanelColor = 10263708;
} // namespace

TfrmTempate::TfrmTempate(QWidget *owner) : TBaseForm(owner, 716, 467)
{
    setObjectName(QStringLiteral("frmTempate"));
    setWindowTitle(QStringLiteral("选择模板"));
    QWidget *body = Body();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    ListView1 = new QTreeWidget(body);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFixedWidth(177);
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({QStringLiteral("模板列表")});
    ListView1->header()->setStretchLastSection(true);
    ListView1->header()->setSectionsClickable(true);
    ListView1->setRootIsDecorated(false);
    FitRowsToFont(ListView1);
    ListView1->setIndentation(0);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With the item rule the style no longer paints the selection: the sheet names its colours.
    ListView1->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: white; } QTreeWidget::item { border-bottom: 1px solid #f0f0f0; "
        "padding: 2px; } QTreeWidget::item:selected { background: palette(highlight); "
        "color: palette(highlighted-text); }"));
    // Every selection notice previews its row, the row losing the selection too.
    connect(ListView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                // The row losing the selection is previewed first and the new current row last, so
                // the viewer ends up showing the current row.
                if (previous)
                    ListView1SelectItem(previous);
                if (current)
                    ListView1SelectItem(current);
            });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int clicked) { ListView1ColumnClick(clicked); });
    row->addWidget(ListView1);

    Panel6 = new QFrame(body);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    FillWithColor(Panel6, kViewerPanelColor);
    auto *viewer = new QVBoxLayout(Panel6);
    viewer->setContentsMargins(0, 0, 0, 0);
    fmViewCard1 = new TfmViewCard(Panel6);
    fmViewCard1->setObjectName(QStringLiteral("fmViewCard1"));
    // The viewer shows the card at 1.2 times its size.
    fmViewCard1->SetZoom(1.2);
    viewer->addWidget(fmViewCard1);
    row->addWidget(Panel6, 1);

    Panel4 = new QFrame(body);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(41);
    FillWithColor(Panel4, kBarGreyColor);
    Panel4->setFont(yaHeiFont(13));
    // Creates a bar button at y 8, 75 by 25 pixels, at the given left edge.
    const auto button = [this](const char *name, const QString &caption, int left) {
        auto *b = new QPushButton(caption, Panel4);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 8, 75, 25);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    BitBtn3 = button("BitBtn3", QStringLiteral("新建模板"), 8);
    BitBtn1 = button("BitBtn1", QStringLiteral("选中"), 320);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    // "选中" accepts without checking the selection; GetSelectedTemplate then reads whatever row is
    // selected.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { accept(); });
    column->addWidget(Panel4);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TfrmTempate::Timer1Timer);
    Timer1->start();
}

TfrmTempate::~TfrmTempate()
{
    // The rows go quietly: a notice now would reach a half-destroyed dialog.
    ClearRows(ListView1);
}

QString TfrmTempate::GetSelectedTemplate() const
{
    return SelectedTemplateData(ListView1);
}

void TfrmTempate::Timer1Timer()
{
    // The timer is stopped first, so the list loads once.
    Timer1->stop();
    ClearRows(ListView1);
    fmViewCard1->ClearCard();
    std::optional<TRecordList<tagMould>> moulds = LoadTemplateList(this);
    CheckSessionAndRelogin();
    if (moulds) {
        for (tagMould &m : *moulds)
            AppendMould(ListView1, std::move(m));
        // Selecting the first row also previews it through the selection notice.
        if (ListView1->topLevelItemCount() > 0)
            SelectRow(ListView1, ListView1->topLevelItem(0));
    }
    // The prompt appears both when the load failed and when it returned no templates.
    if (ListView1->topLevelItemCount() == 0 &&
        ui::messageBox(this, QStringLiteral("没有名片模板，是否新建模板？"), QString(),
                       ui::MsgIcon::Question, ui::MsgButtons::OkCancel) == ui::MsgAnswer::Ok)
        MakeTemplate();
}

void TfrmTempate::ListView1SelectItem(QTreeWidgetItem *item)
{
    tagMould *mould = MouldOf(item);
    if (!mould)
        return;
    // The data is fetched only when it is empty or whitespace; a row that already has data is
    // shown without a request.
    if (mould->tempdata.trimmed().isEmpty()) {
        DownloadTemplateData(this, *mould);
        CheckSessionAndRelogin();
    }
    ShowTemplate(fmViewCard1, *mould);
    ListView1->setFocus();
}

void TfrmTempate::BitBtn3Click()
{
    MakeTemplate();
}

void TfrmTempate::MakeTemplate()
{
    // TemplateText is cleared so the designer starts from a blank card.
    TemplateText.clear();
    const TDesignedTemplate made = RunTemplateDesigner(this);
    if (!made.Submitted)
        return;
    // A non-zero validation code is shown through CardCheckText, and nothing is uploaded.
    if (made.Code != 0) {
        ui::messageBox(this, CardCheckText(made.Code), QString(), ui::MsgIcon::Warning);
        return;
    }
    // The row keeps the designed XML, so previewing it later needs no download.
    tagMould mould{.name = made.Name, .tempdata = made.Xml};
    mould.tempid =
        UploadTemplate(this, made.Xml, made.Name, QStringLiteral("正在提交，请稍候......"));
    // An empty template id means the upload failed; no row is added.
    if (mould.tempid.isEmpty()) {
        ui::messageBox(this, QStringLiteral("操作失败"), QString(), ui::MsgIcon::Warning);
        CheckSessionAndRelogin();
        return;
    }
    // AppendMould returns the new row. Selecting it previews the new template.
    SelectRow(ListView1, AppendMould(ListView1, std::move(mould)));
}

void TfrmTempate::ListView1ColumnClick(int column)
{
    // Every click flips the direction, whichever column is clicked.
    SortAscending = !SortAscending;
    SortColumn = column;
    QTreeWidgetItem *current = ListView1->currentItem();
    QList<QTreeWidgetItem *> rows;
    {
        // Taking the rows out and back in is no change of selection.
        const QSignalBlocker quiet(ListView1);
        // All rows are taken out while the signals are blocked, then sorted and put back.
        while (ListView1->topLevelItemCount() > 0)
            rows << ListView1->takeTopLevelItem(0);
        // stable_sort with a strict "less than 0" test keeps rows with equal text in their
        // previous order.
        std::stable_sort(rows.begin(), rows.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) {
            return ListView1Compare(a, b) < 0;
        });
        ListView1->addTopLevelItems(rows);
        // The previous current row is restored inside the blocker, so no preview runs for it.
        if (current)
            ListView1->setCurrentItem(current);
    }
}

int TfrmTempate::ListView1Compare(QTreeWidgetItem *item1, QTreeWidgetItem *item2) const
{
    // Column 0 is the caption; a further column would be the sub-item's text.
    const int result = CompareTextAscii(item1->text(SortColumn), item2->text(SortColumn));
    // Descending only negates the result, so equal texts still compare as 0 and keep their order
    // in both directions.
    return SortAscending ? result : -result;
}
