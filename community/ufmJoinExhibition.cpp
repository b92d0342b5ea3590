/*
 * Searches exhibitions page by page. The query button copies the name, date range, province and
 * city into stored criteria and fetches page 1. The four pager labels call GoToPage, which reruns
 * those stored criteria for another page, so edits made without pressing the button do not affect
 * paging. CurrentPage and PageCount, set only through ShowPageNo, bound the pages the pager may
 * request. Each list row owns its record; the context menu offers details only on such a row and
 * opens the details dialog on its record.
 */
#include "community/ufmJoinExhibition.h"

#include "cardmgmt/uPageLook.h"
#include "community/uExhibitionCommon.h"
#include "community/uExhibitionSheet.h"
#include "community/ufrmExhbShowinfo.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace ui = quillet::ui;

namespace
{

constexpr TColor kMaroon = 0x000080; // RGB 128, 0, 0 as BGR

// A list row that owns its match's record.
class TMatchItem : public QTreeWidgetItem
{
  public:
    // The distinct item type lets RecordOf tell match rows from any other item.
    static constexpr int Type = QTreeWidgetItem::UserType + 8;
    explicit TMatchItem(std::unique_ptr<tagExhibitinfoParam> record)
        : QTreeWidgetItem(Type), Record(std::move(record))
    {
        setText(0, Record->name);
        setSizeHint(0, QSize(0, 32));
    }
    // The record is deleted with its row. Clearing the list frees every record, so pointers from
    // RecordOf are not kept across a search or page change.
    std::unique_ptr<tagExhibitinfoParam> Record;
};

QFont tahoma(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    // The size is set in pixels, not points.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The pager label's look: at rest, under the mouse, pressed.
void pagerLook(TImage *label, int state)
{
    // States are 0 at rest, 1 under the mouse and 2 pressed. Text is bold only when pressed and
    // underlined in states 1 and 2. It is maroon when pressed and blue otherwise, with a pointing
    // cursor except at rest.
    QFont font = tahoma(12, state == 2);
    font.setUnderline(state != 0);
    label->setFont(font);
    label->setStyleSheet(state == 2
                             ? QStringLiteral("color: %1;").arg(TColorToQColor(kMaroon).name())
                             : QStringLiteral("color: blue;"));
    label->setCursor(state == 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

} // namespace

TfmJoinExhibition::TfmJoinExhibition(QWidget *owner) : TfmBaseP(owner)
{
    setObjectName(QStringLiteral("TfmJoinExhibition"));
    resize(658, 504);
    FillWithColor(this, clWhite);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel1"));
    left->setFixedWidth(257);
    outer->addWidget(left);
    // BuildLeft and BuildRight must run before EnablePager and the date setters below, because
    // they create the pager labels and the date pickers.
    BuildLeft(left);
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("Panel2"));
    outer->addWidget(right, 1);
    BuildRight(right);

    // The pager stays disabled until a search returns a list.
    EnablePager(false);
    CurrentPage = 1;
    PageCount = 1;
    edtstartdate->setDateTime(ExhibitionToday());
    // The default search range runs from today to 30 days later.
    edtenddate->setDateTime(ExhibitionToday().addDays(30));
}

TfmJoinExhibition::~TfmJoinExhibition() = default;

void TfmJoinExhibition::BuildLeft(QWidget *panel)
{
    auto *heading = new QLabel(QStringLiteral("会展查询"), panel);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setFont(tahoma(27, true));
    heading->setGeometry(20, 16, 220, 40);
    // The helper places a right-aligned caption in x 10 to 100 and the control at x 104. The rows
    // are 35 pixels apart.
    const auto row = [&](const QString &text, int top, QWidget *control) {
        auto *label = new QLabel(text, panel);
        label->setGeometry(10, top, 90, 24);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        control->setGeometry(104, top, 140, 24);
    };
    edtname = new QLineEdit(panel);
    edtname->setObjectName(QStringLiteral("edtname"));
    row(QStringLiteral("名称："), 80, edtname);
    const auto picker = [&](const char *name) {
        auto *p = new QDateTimeEdit(panel);
        p->setObjectName(QString::fromLatin1(name));
        p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        p->setCalendarPopup(true);
        p->setMinimumDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
        return p;
    };
    edtstartdate = picker("edtstartdate");
    row(QStringLiteral("开始时间："), 115, edtstartdate);
    edtenddate = picker("edtenddate");
    row(QStringLiteral("结束时间："), 150, edtenddate);
    edtsheng = new QLineEdit(panel);
    edtsheng->setObjectName(QStringLiteral("edtsheng"));
    row(QStringLiteral("主办所在省："), 185, edtsheng);
    edtcity = new QLineEdit(panel);
    edtcity->setObjectName(QStringLiteral("edtcity"));
    row(QStringLiteral("所在市："), 220, edtcity);
    Button1 = new QPushButton(QStringLiteral("查询"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(169, 262, 75, 27);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TfmJoinExhibition::BuildRight(QWidget *panel)
{
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    ListView1 = new QTreeWidget(panel);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("会展列表")});
    ListView1->header()->resizeSection(0, 500);
    ListView1->header()->setSectionsClickable(false);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setFont(tahoma(13));
    ListView1->setStyleSheet(
        QStringLiteral("QTreeWidget#ListView1 { background: %1; } "
                       "QTreeWidget#ListView1::item { border-bottom: 1px solid #c0c0c0; }")
            .arg(TColorToQColor(kListColor).name()));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    popmnuexhbdetail = PopupMenu2->addAction(QStringLiteral("查看详细"));
    popmnuexhbdetail->setObjectName(QStringLiteral("popmnuexhbdetail"));
    connect(popmnuexhbdetail, &QAction::triggered, this, [this] { popmnuexhbdetailClick(); });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A right-click first makes the row under the cursor current, so the pop-up and the detail
        // command act on that row. A click on empty space keeps the previous current item.
        if (QTreeWidgetItem *item = ListView1->itemAt(at))
            ListView1->setCurrentItem(item);
        PopupMenu2Popup();
        PopupMenu2->popup(ListView1->viewport()->mapToGlobal(at));
    });
    box->addWidget(ListView1, 1);

    auto *bar = new QWidget(panel);
    bar->setObjectName(QStringLiteral("Panel3"));
    bar->setFixedHeight(50);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(14);
    labPageno = new QLabel(QStringLiteral("第1/1页"), bar);
    labPageno->setObjectName(QStringLiteral("labPageno"));
    labPageno->setFont(tahoma(12));
    row->addWidget(labPageno);
    row->addStretch(1);
    // The target is worked out at click time from CurrentPage and PageCount. For example, on page
    // 3 of 5 "previous" asks for 2 and "last" asks for 5. On page 1 "previous" asks for 0, which
    // GoToPage ignores.
    const auto link = [&](TImage *&label, const char *name, const QString &text,
                          std::function<int()> target) {
        label = new TImage(bar);
        label->setObjectName(QString::fromLatin1(name));
        label->setText(text);
        pagerLook(label, 0);
        label->OnMouseEnter = [](TImage *s) { pagerLook(s, 1); };
        label->OnMouseLeave = [](TImage *s) { pagerLook(s, 0); };
        label->OnMouseDown = [](TImage *s, Qt::MouseButton) { pagerLook(s, 2); };
        label->OnClick = [this, target](TImage *s) {
            // After the click, the look returns to hover or rest depending on whether the mouse is
            // still over the label.
            pagerLook(s, s->underMouse() ? 1 : 0);
            GoToPage(target());
        };
        row->addWidget(label);
    };
    link(labPagefirst, "labPagefirst", QStringLiteral("首页"), [] { return 1; });
    link(labPagePre, "labPagePre", QStringLiteral("上一页"), [this] { return CurrentPage - 1; });
    link(labPageNext, "labPageNext", QStringLiteral("下一页"), [this] { return CurrentPage + 1; });
    link(labPageend, "labPageend", QStringLiteral("尾页"), [this] { return PageCount; });
    box->addWidget(bar);
}

tagExhibitinfoParam *TfmJoinExhibition::RecordOf(QTreeWidgetItem *item)
{
    return item && item->type() == TMatchItem::Type ? static_cast<TMatchItem *>(item)->Record.get()
                                                    : nullptr;
}

void TfmJoinExhibition::EnablePager(bool on)
{
    for (TImage *label : {labPagefirst, labPagePre, labPageNext, labPageend})
        label->setEnabled(on);
}

int TfmJoinExhibition::PagesFor(int total)
{
    // A total of zero or less, or one below kPageSize, gives one page. Otherwise the division
    // rounds up: with a page size of 10, a total of 25 gives 3 pages.
    return total <= 0 || total < kPageSize ? 1 : (total + kPageSize - 1) / kPageSize;
}

void TfmJoinExhibition::ShowPageNo(int page, int count)
{
    CurrentPage = page;
    PageCount = count;
    labPageno->setText(QStringLiteral("第%1/%2页").arg(page).arg(count));
}

void TfmJoinExhibition::FillList(TRecordList<tagExhibitinfoParam> &list)
{
    // Each record is moved into a row-owned copy, leaving the elements of the passed list
    // moved-from.
    for (tagExhibitinfoParam &record : list)
        ListView1->addTopLevelItem(
            new TMatchItem(std::make_unique<tagExhibitinfoParam>(std::move(record))));
}

void TfmJoinExhibition::Button1Click()
{
    // The criteria are stored so that later pages reuse exactly this query.
    SearchName = edtname->text();
    SearchStart = ExhibitionUnixMs(edtstartdate->dateTime());
    SearchEnd = ExhibitionUnixMs(edtenddate->dateTime());
    SearchProvince = edtsheng->text();
    SearchCity = edtcity->text();
    int total = 0;
    std::optional<TRecordList<tagExhibitinfoParam>> list;
    runWithWaitText(this, kWaitLoading, [&] {
        // The login is revalidated only for a new search, not for page changes.
        RevalidateExhibitionLogin();
        list = SearchExhibitinfo(total, SearchStart, SearchEnd, SearchName, SearchProvince,
                                 SearchCity, 1, kPageSize);
    });
    CheckSessionAndRelogin();
    ListView1->clear();
    // Any returned list counts as success, even an empty one, which enables the pager at 1/1. Only
    // a missing list shows the "no match" message.
    if (list) {
        EnablePager(true);
        FillList(*list);
        ShowPageNo(1, PagesFor(total));
        return;
    }
    EnablePager(false);
    ShowPageNo(1, 1);
    ui::messageBox(this, QStringLiteral("没有查询到符合条件展会"), kHintCaption);
}

void TfmJoinExhibition::GoToPage(int n)
{
    // Out-of-range requests are ignored. This bound is what stops "previous" on page 1 and "next"
    // on the last page.
    if (n <= 0 || n > PageCount)
        return;
    // The list is cleared before fetching. A failed fetch leaves it empty and resets the pager to
    // 1/1, which blocks further paging until a new search.
    ListView1->clear();
    int total = 0;
    std::optional<TRecordList<tagExhibitinfoParam>> list;
    runWithWaitText(this, kWaitLoading, [&] {
        list = SearchExhibitinfo(total, SearchStart, SearchEnd, SearchName, SearchProvince,
                                 SearchCity, n, kPageSize);
    });
    CheckSessionAndRelogin();
    if (!list) {
        ShowPageNo(1, 1);
        return;
    }
    FillList(*list);
    // A total of 0 resets the label to page 1 of 1, whatever page was asked for.
    if (total != 0)
        ShowPageNo(n, PagesFor(total));
    else
        ShowPageNo(1, 1);
}

void TfmJoinExhibition::PopupMenu2Popup()
{
    // The detail entry is shown only when the current item is a match row.
    popmnuexhbdetail->setVisible(RecordOf(ListView1->currentItem()) != nullptr);
}

void TfmJoinExhibition::popmnuexhbdetailClick()
{
    const tagExhibitinfoParam *record = RecordOf(ListView1->currentItem());
    if (!record)
        return;
    TfrmExhbShowinfo dialog(this, *record);
    dialog.exec();
}
