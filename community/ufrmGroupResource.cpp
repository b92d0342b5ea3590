/*
 * Shows one page of a group's or department's resources of one kind in a three-column list, with
 * paging arrows, a refresh button, a context menu and a delete mode with tick boxes. Every load
 * goes through LoadPage, which runs a gcListResources job and passes the returned list and total
 * to ShowPage. ShowPage moves the records into Rows and stores each row's index under kIndexRole,
 * so RecordOf maps a list row back to its record. A nonzero Level unlocks the managing actions:
 * the delete toggle, the read list, deletion and recipient editing. Most jobs are followed by
 * CheckSessionAndRelogin.
 */
#include "community/ufrmGroupResource.h"

#include "cardmgmt/uImageLabel.h"
#include "community/uGroupDialogs.h"
#include "community/uResourceRows.h"
#include "community/uThreadGroup.h"
#include "community/ufrmDatumView.h"
#include "community/ufrmGroupAddRes.h"
#include "community/ufrmResAuthView.h"
#include "community/ufrmResourceDetail.h"
#include "core/uLook.h"
#include "core/uMethodBase.h"
#include "core/uUiServices.h"
#include "shell/uSessionCheck.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

namespace ui = quillet::ui;

namespace
{

constexpr TColor kSeparatorColor = 14803425;
constexpr TColor kArrowColor = 16744448;
constexpr TColor kDisabledCaption = 9737364;
constexpr int kRowHeight = 32;
// Column 0 of each row holds its index into Rows under this role. RecordOf reads it back.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kReadListFlag = 259;

// Creates a label owned by parent, left-aligned and vertically centred unless told otherwise.
QLabel *label(QWidget *parent, const QString &text, const QRect &geometry,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setAlignment(align);
    return l;
}

// A paging arrow: bold, and underlined while the mouse is over it.
TImage *arrow(QWidget *parent, const char *name, const QString &text, int left, int width)
{
    auto *a = new TImage(parent);
    a->setObjectName(QString::fromLatin1(name));
    a->setText(text);
    a->setGeometry(left, 12, width, 22);
    a->setAlignment(Qt::AlignCenter);
    a->setCursor(Qt::PointingHandCursor);
    QFont f = a->font();
    f.setBold(true);
    a->setFont(f);
    QPalette pal = a->palette();
    pal.setColor(QPalette::WindowText, TColorToQColor(kArrowColor));
    a->setPalette(pal);
    // Hovering underlines the arrow by swapping its font. Each arrow gets its own copy of this
    // lambda.
    const auto underline = [](TImage *s, bool on) {
        QFont font = s->font();
        font.setUnderline(on);
        s->setFont(font);
    };
    a->OnMouseEnter = [underline](TImage *s) { underline(s, true); };
    a->OnMouseLeave = [underline](TImage *s) { underline(s, false); };
    return a;
}

// The text of a failed job: LastResultCode's, unless that reads as success (code 0 with nothing
// usable, or a job that broke off).
QString failureText(const QString &otherwise)
{
    return LastResultCode != 0 ? ResultText(LastResultCode) : otherwise;
}

} // namespace

TfrmGroupResource::TfrmGroupResource(QWidget *owner, int scope, int kind,
                                     const tagResourceOwner &resourceOwner)
    : TBaseForm(owner, 650, 506), OwnerId(resourceOwner.Id),
      Level(scope == kScopeDepartment ? 10 : resourceOwner.Level), Scope(scope),
      OwnerRecord(resourceOwner), Kind(kind)
{
    setObjectName(QStringLiteral("frmGroupResource"));
    // Loaded once and reused on every paint and by the select-all box.
    tickOff_ = QPixmap(PngResourcePath("IDP_PNG_CHECKBOX"));
    tickOn_ = QPixmap(PngResourcePath("IDP_PNG_CHECKBOXDOWN"));
    noticeIcon_ = QPixmap(PngResourcePath("IDP_PNG_RES_GONGGAO"));
    shareIcon_ = QPixmap(PngResourcePath("IDP_PNG_RES_GONGXIANG"));

    QWidget *body = Body();
    FillWithColor(body, kPaneGreyColor);
    body->setFont(yaHeiFont(13));
    BuildTopBar();

    auto *header = new QFrame(body);
    header->setObjectName(QStringLiteral("Panel3"));
    header->setGeometry(0, 42, 650, 21);
    FillWithColor(header, clSilver);
    Label1 = label(header, ResourceKindText(kind), QRect(10, 0, 280, 21));
    Label1->setObjectName(QStringLiteral("Label1"));
    // Separator bars sit on the column boundaries. Column 0 stretches to 650 − 150 − 200 = 300,
    // and column 1 ends at 300 + 150 = 450. Each bar is 6 wide and starts 2 left of the boundary.
    for (int x : {300, 450}) {
        QLabel *bar = label(header, QStringLiteral("|"), QRect(x - 2, 0, 6, 21));
        bar->setStyleSheet(
            QStringLiteral("color: %1;").arg(TColorToQColor(kSeparatorColor).name()));
    }
    label(header, QStringLiteral("发布时间"), QRect(304, 0, 146, 21), Qt::AlignCenter);
    label(header, QStringLiteral("发布者"), QRect(460, 0, 180, 21));

    ListView1 = new QTreeWidget(body);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(0, 63, 650, 397);
    ListView1->setColumnCount(3);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setIndentation(0);
    ListView1->setFrameShape(QFrame::NoFrame);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont listFont = ListView1->font();
    listFont.setPointSize(10);
    ListView1->setFont(listFont);
    // Column 0 takes the remaining width while columns 1 and 2 stay at 150 and 200, matching the
    // captions in the grey header above.
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView1->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    ListView1->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    ListView1->header()->resizeSection(1, 150);
    ListView1->header()->resizeSection(2, 200);
    // Rows are kRowHeight (32) tall, and every cell is drawn by PaintCell.
    new TRowPainter(ListView1, kRowHeight,
                    [this](QPainter &p, const QRect &cell, QTreeWidgetItem *row, int column) {
                        PaintCell(p, cell, row, column);
                    });
    // A click ticks or unticks a row only in delete mode; otherwise it just selects the row.
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row) {
        if (selectionMode_)
            ToggleRow(row);
    });

    PopupMenu1 = new QMenu(this);
    // Wires each menu action to a member function through a pointer to member.
    const auto entry = [this](const char *name, const QString &text,
                              void (TfrmGroupResource::*f)()) {
        QAction *a = PopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
        return a;
    };
    popmnuDetail =
        entry("popmnuDetail", QStringLiteral("查看详细信息"), &TfrmGroupResource::ShowDetail);
    popmnuReadList =
        entry("popmnuReadList", QStringLiteral("查看阅读情况"), &TfrmGroupResource::ShowReadList);
    popmnuRecipients =
        entry("popmnuRecipients", RecipientsCaption(kind), &TfrmGroupResource::EditRecipients);
    popmnuModify = PopupMenu1->addAction(QStringLiteral("修改"));
    popmnuModify->setObjectName(QStringLiteral("popmnuModify"));
    popmnuDelete =
        entry("popmnuDelete", QStringLiteral("删除"), &TfrmGroupResource::DeleteSelected);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1Popup(pos); });

    BuildBottomBar();

    const QString title =
        ResourceKindText(kind) + QStringLiteral(" - [") + resourceOwner.Name + u']';
    setWindowTitle(title);
    // Only managers see the delete toggle.
    Label7->setVisible(Level != 0);
    // Ordinary members may share files but not publish notices.
    Label6->setVisible(Level != 0 || kind == kResourceShare);
    // The first load waits until the window is first shown. The search edit is still empty then,
    // so page 1 loads unfiltered.
    LoadWhenFirstShown(this, [this] { LoadPage(1, SearchText()); });
}

TfrmGroupResource::~TfrmGroupResource() = default;

void TfrmGroupResource::BuildTopBar()
{
    auto *top = new QFrame(Body());
    top->setObjectName(QStringLiteral("Panel1"));
    top->setGeometry(0, 0, 650, 42);
    FillWithColor(top, kCommandBarColor);
    // All top buttons share one set of template pictures and sit 9 px from the top.
    const auto button = [top](const char *name, const QString &caption, int left) {
        auto *b = new TImageLabel(top, caption, "IDB_PNG_TEMPLATE_BTNON", "IDB_PNG_TEMPLATE_BTNDEF",
                                  "IDB_PNG_TEMPLATE_BTNDOWN");
        b->setObjectName(QString::fromLatin1(name));
        b->move(left, 9);
        return b;
    };
    Label6 = button("Label6", QStringLiteral("新　建"), 12);
    Label6->OnClick = [this](TImage *) { Label6Click(); };
    Label7 = button("Label7", QStringLiteral("删　除"), 88);
    Label7->OnClick = [this](TImage *) { Label7Click(); };

    // The design keeps the title search hidden; its text still filters every load.
    auto *searchFrame = new QFrame(top);
    searchFrame->setGeometry(360, 9, 220, 24);
    FillWithColor(searchFrame, kFrameBlueColor);
    Edit_SearchParam1 = new QLineEdit(searchFrame);
    Edit_SearchParam1->setObjectName(QStringLiteral("Edit_SearchParam1"));
    Edit_SearchParam1->setGeometry(1, 1, 218, 22);
    Edit_SearchParam1->setPlaceholderText(QStringLiteral("请输入标题关键字"));
    Edit_SearchParam1->setToolTip(QStringLiteral("请输入标题关键字"));
    // Enter in the search box always restarts at page 1.
    connect(Edit_SearchParam1, &QLineEdit::returnPressed, this,
            [this] { LoadPage(1, SearchText()); });
    searchFrame->hide();

    Image10 = new TImage(top);
    Image10->setObjectName(QStringLiteral("Image10"));
    Image10->setToolTip(QStringLiteral("刷新"));
    // The three picture names are swapped in on mouse enter, leave and press.
    Image10->BtnFilename = std::make_unique<tagImgBtnFilename>(
        tagImgBtnFilename{"IDB_PNG_REFRESHON", "IDB_PNG_REFRESHDEF", "IDB_PNG_REFRESHDOWN"});
    LoadPngToImage(Image10, "IDB_PNG_REFRESHDEF");
    Image10->setGeometry(614, 9, 24, 24);
    Image10->setCursor(Qt::PointingHandCursor);
    Image10->OnMouseEnter = [](TImage *s) { LoadPngToImage(s, s->BtnFilename->OnName); };
    Image10->OnMouseLeave = [](TImage *s) { LoadPngToImage(s, s->BtnFilename->DefName); };
    Image10->OnMouseDown = [](TImage *s, Qt::MouseButton) {
        LoadPngToImage(s, s->BtnFilename->DownName);
    };
    // A click restores the hover picture and reloads the current page with the current filter,
    // keeping PageNo.
    Image10->OnClick = [this](TImage *s) {
        LoadPngToImage(s, s->BtnFilename->OnName);
        LoadPage(PageNo, SearchText());
    };
}

void TfrmGroupResource::BuildBottomBar()
{
    auto *bottom = new QFrame(Body());
    bottom->setObjectName(QStringLiteral("Panel2"));
    bottom->setGeometry(0, 460, 650, 46);
    FillWithColor(bottom, kPaneGreyColor);

    Image1 = new TImage(bottom);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The select-all box starts unticked. Both it and the 全选 text run Label5Click.
    Image1->setPixmap(tickOff_);
    Image1->setGeometry(14, 15, 16, 16);
    Image1->OnClick = [this](TImage *) { Label5Click(); };
    Label5 = new TImage(bottom);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setText(QStringLiteral("全选"));
    Label5->setGeometry(34, 11, 36, 24);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->OnClick = [this](TImage *) { Label5Click(); };

    Label8 = new TImageLabel(bottom, QStringLiteral("删　除"), "IDB_PNG_TEMPLATE_REDBTNON",
                             "IDB_PNG_TEMPLATE_REDBTNDEF", "IDB_PNG_TEMPLATE_REDBTNDOWN");
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->move(80, 11);
    // A disabled button keeps its disabled picture under the mouse.
    const auto whenEnabled = [](std::function<void(TImage *)> show) {
        return [show](TImage *s) {
            if (s->isEnabled())
                show(s);
        };
    };
    // Wraps the handlers TImageLabel installed at construction. Each wrapper holds its own copy of
    // the earlier handler.
    Label8->OnMouseEnter = whenEnabled(Label8->OnMouseEnter);
    Label8->OnMouseLeave = whenEnabled(Label8->OnMouseLeave);
    // Clicks are ignored while the button is disabled, which is whenever no row is ticked.
    Label8->OnClick = [this](TImage *s) {
        if (s->isEnabled())
            Label8Click();
    };
    // These stay hidden until Label7 switches delete mode on.
    for (QWidget *w : std::initializer_list<QWidget *>{Image1, Label5, Label8})
        w->hide();

    LabelFirst = arrow(bottom, "LabelFirst", QStringLiteral("|<"), 440, 22);
    LabelFirst->OnClick = [this](TImage *) { FirstPageClick(); };
    LabelPrior = arrow(bottom, "LabelPrior", QStringLiteral("<"), 466, 16);
    LabelPrior->OnClick = [this](TImage *) { PriorPageClick(); };
    Editpageno = new QLineEdit(QStringLiteral("1"), bottom);
    Editpageno->setObjectName(QStringLiteral("Editpageno"));
    Editpageno->setGeometry(486, 12, 40, 22);
    Editpageno->setAlignment(Qt::AlignCenter);
    // Only digits pass, but empty text does too. toInt then fails in EditpagenoEnter and the Enter
    // is ignored.
    Editpageno->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Editpageno));
    connect(Editpageno, &QLineEdit::returnPressed, this, [this] { EditpagenoEnter(); });
    label(bottom, QStringLiteral("/"), QRect(530, 12, 10, 22), Qt::AlignCenter);
    labPageno = label(bottom, QStringLiteral("1"), QRect(542, 12, 34, 22), Qt::AlignCenter);
    labPageno->setObjectName(QStringLiteral("labPageno"));
    LabelNext = arrow(bottom, "LabelNext", QStringLiteral(">"), 580, 16);
    LabelNext->OnClick = [this](TImage *) { NextPageClick(); };
    LabelLast = arrow(bottom, "LabelLast", QStringLiteral(">|"), 602, 22);
    LabelLast->OnClick = [this](TImage *) { LastPageClick(); };
}

QString TfrmGroupResource::SearchText() const
{
    return Edit_SearchParam1->text().trimmed();
}

tagGroupEnumResourceParam *TfrmGroupResource::RecordOf(QTreeWidgetItem *row)
{
    if (!row)
        return nullptr;
    // A negative stored value becomes a huge size_t and fails the bounds check, like any index
    // beyond the current Rows.
    const auto index = static_cast<size_t>(row->data(0, kIndexRole).toInt());
    return index < Rows.size() ? &Rows[index] : nullptr;
}

// --- loading and paging -------------------------------------------------------------------------

bool TfrmGroupResource::JobSucceeded()
{
    // Reads the global LastResultCode left by the last job. On failure it reports and returns
    // false, so callers stop before using the output.
    if (LastResultCode == 0)
        return true;
    ReportFailure(this);
    return false;
}

void TfrmGroupResource::LoadPage(int n, const QString &like)
{
    // Pages outside 1..PageCount are dropped, so "<" on page 1 (n = 0) and ">" on the last page do
    // nothing. The first load needs PageCount to be at least 1.
    if (n < 1 || n > PageCount)
        return;
    tagGroupEnumResourceParam request;
    request.id = OwnerId;
    request.restype = Kind;
    request.pageno = n;
    request.countperpage = PageSize;
    request.like = like;
    request.isdepart = Scope;
    // The manager field is 1 for any nonzero Level, so a department view asks as manager.
    request.manager = Level != 0 ? 1 : 0;
    tagQucardParam param;
    param.Input = request;
    RunGroupJob(this, gcListResources, param, kWaitLoading);
    if (!JobSucceeded())
        return;
    // The job's Flag carries the total record count. A null output list is handled by ShowPage as
    // an empty result.
    ShowPage(OutputOf<TRecordList<tagGroupEnumResourceParam>>(param), n, param.Flag);
    CheckSessionAndRelogin();
}

void TfrmGroupResource::ShowPage(TRecordList<tagGroupEnumResourceParam> *list, int n, int total)
{
    // Rows are rebuilt from scratch, so all ticks, the select-all state and the delete count are
    // reset too.
    SetDeleteButton(false, QStringLiteral("删　除"));
    ListView1->clear();
    Rows.clear();
    allTicked_ = false;
    Image1->setPixmap(tickOff_);
    // A missing list or a total of 0 resets paging to page 1 of 1, with an empty list.
    if (list && total != 0) {
        // ResourcePageCount turns the total into a page count. PageNo only changes when a load
        // yields records.
        PageCount = ResourcePageCount(total);
        PageNo = n;
        // The job's records are moved into Rows. Each row stores its position i in Rows, not in
        // the server list.
        Rows = std::move(*list);
        for (size_t i = 0; i < Rows.size(); ++i) {
            auto *row = new QTreeWidgetItem(
                ListView1, {Rows[i].title, ResourceTimeText(Rows[i].uploaddate), Rows[i].sendname});
            row->setData(0, kIndexRole, static_cast<int>(i));
        }
    } else {
        PageNo = 1;
        PageCount = 1;
    }
    labPageno->setText(QString::number(PageCount));
    Editpageno->setText(QString::number(PageNo));
    ListView1->viewport()->update();
}

void TfrmGroupResource::FirstPageClick()
{
    // Skips the reload when already on page 1.
    if (PageNo >= 2)
        LoadPage(1, SearchText());
}

void TfrmGroupResource::PriorPageClick()
{
    // LoadPage's range check does the bounds work here, and in NextPageClick.
    LoadPage(PageNo - 1, SearchText());
}

void TfrmGroupResource::NextPageClick()
{
    LoadPage(PageNo + 1, SearchText());
}

void TfrmGroupResource::LastPageClick()
{
    if (PageNo < PageCount)
        LoadPage(PageCount, SearchText());
}

void TfrmGroupResource::EditpagenoEnter()
{
    bool ok = false;
    int n = Editpageno->text().toInt(&ok);
    if (!ok)
        return;
    // Clamps to 1..PageCount and shows the clamped value. With 3 pages, typing 7 loads page 3 and
    // typing 0 loads page 1. The current page is reloaded too.
    n = std::max(std::min(n, PageCount), 1);
    Editpageno->setText(QString::number(n));
    LoadPage(n, SearchText());
}

// --- rows ---------------------------------------------------------------------------------------

void TfrmGroupResource::PaintCell(QPainter &painter, const QRect &cell, QTreeWidgetItem *row,
                                  int column)
{
    // Column 0 lays out left to right from 10 px in: a tick box in delete mode, the kind icon,
    // then the title. Each picture's returned x plus 4 px is where the next part starts.
    if (column == 0) {
        int x = cell.left() + 10;
        if (selectionMode_)
            x = DrawRowPicture(painter, cell, x, IsTicked(row) ? tickOn_ : tickOff_) + 4;
        x = DrawRowPicture(painter, cell, x, Kind == kResourceNotice ? noticeIcon_ : shareIcon_) +
            4;
        DrawRowText(painter, cell, x, cell.right() - x, row->text(0), Qt::black);
        return;
    }
    // The other columns draw their text inset by 10 px.
    DrawRowText(painter, cell, cell.left() + 10, cell.width() - 10, row->text(column), Qt::black);
}

void TfrmGroupResource::PopupMenu1Popup(const QPoint &pos)
{
    // A right-click first makes the row under the cursor current, so the menu acts on that row.
    if (QTreeWidgetItem *under = ListView1->itemAt(pos))
        ListView1->setCurrentItem(under);
    // Every entry is hidden first. A click on empty space, an unselected row or a row with no
    // record shows no menu at all.
    for (QAction *a : PopupMenu1->actions())
        a->setVisible(false);
    QTreeWidgetItem *row = ListView1->currentItem();
    if (!row || !row->isSelected() || !RecordOf(row))
        return;
    popmnuDetail->setVisible(true);
    // Managers also get the read list and delete. Recipient editing appears only for notices.
    if (Level != 0) {
        popmnuReadList->setVisible(true);
        popmnuDelete->setVisible(true);
        popmnuRecipients->setVisible(Kind == kResourceNotice);
    }
    PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos));
}

// --- publishing and deleting --------------------------------------------------------------------

void TfrmGroupResource::Label6Click()
{
    TfrmGroupAddRes dialog(this, Scope, Kind, OwnerRecord);
    // The list reloads only when the publish dialog is accepted. The filter is cleared first so
    // the new entry can show on page 1.
    if (dialog.exec() != QDialog::Accepted)
        return;
    Edit_SearchParam1->clear();
    LoadPage(1, QString());
}

void TfrmGroupResource::SetDeleteButton(bool enabled, const QString &caption)
{
    Label8->setEnabled(enabled);
    Label8->SetCaption(caption);
    // Enabled uses the button's own default picture and a white caption; disabled uses the shared
    // disabled picture and a grey caption.
    LoadPngToImage(Label8, enabled ? Label8->BtnFilename->DefName
                                   : QByteArray("IDB_PNG_TEMPLATE_BTNDISABLE"));
    QPalette pal = Label8->palette();
    pal.setColor(QPalette::WindowText,
                 enabled ? QColor(Qt::white) : TColorToQColor(kDisabledCaption));
    Label8->setPalette(pal);
}

void TfrmGroupResource::Label7Click()
{
    // Entering delete mode clears every tick and disables the delete button. Leaving it only hides
    // the controls; PaintCell draws ticks only in delete mode.
    selectionMode_ = !selectionMode_;
    Label7->SetCaption(selectionMode_ ? QStringLiteral("取　消") : QStringLiteral("删　除"));
    for (QWidget *w : std::initializer_list<QWidget *>{Image1, Label5, Label8})
        w->setVisible(selectionMode_);
    if (selectionMode_) {
        SetDeleteButton(false, QStringLiteral("删　除"));
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
            SetTicked(ListView1->topLevelItem(i), false);
    }
    ListView1->viewport()->update();
}

void TfrmGroupResource::Label5Click()
{
    // Flips the select-all state and applies it to every row on the page, then recounts.
    allTicked_ = !allTicked_;
    Image1->setPixmap(allTicked_ ? tickOn_ : tickOff_);
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        SetTicked(ListView1->topLevelItem(i), allTicked_);
    CountTicks();
}

void TfrmGroupResource::ToggleRow(QTreeWidgetItem *row)
{
    SetTicked(row, !IsTicked(row));
    CountTicks();
}

void TfrmGroupResource::CountTicks()
{
    // Counts the ticked rows for the caption. For example, 3 ticked rows give 删除 (3), and 0
    // disables the button.
    int ticked = 0;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ticked += IsTicked(ListView1->topLevelItem(i)) ? 1 : 0;
    if (ticked == 0)
        SetDeleteButton(false, QStringLiteral("删　除"));
    else
        SetDeleteButton(true, QStringLiteral("删除 (%1)").arg(ticked));
    ListView1->viewport()->update();
}

bool TfrmGroupResource::DeleteResources(const QStringList &ids, const QString &failureCaption)
{
    // Nothing is sent unless the user confirms with OK.
    if (ui::messageBox(this, QStringLiteral("删除确认"), kHintCaption, ui::MsgIcon::None,
                       ui::MsgButtons::OkCancel) != ui::MsgAnswer::Ok)
        return false;
    tagQucardParam param;
    param.Input = ids;
    // Flag carries Scope. The ids travel as the job input.
    param.Flag = Scope;
    // RunGroupJob's nonzero result counts as deleted. failureText falls back to 删除失败 when
    // LastResultCode reads as success.
    const bool deleted = RunGroupJob(this, gcDeleteResources, param, kWaitSubmitting) != 0;
    if (!deleted) {
        ui::messageBox(this, failureText(QStringLiteral("删除失败")), failureCaption,
                       ui::MsgIcon::Warning);
        // The session is checked on both the failure and the success path.
        CheckSessionAndRelogin();
        return false;
    }
    CheckSessionAndRelogin();
    ui::messageBox(this, QStringLiteral("删除成功"), QString());
    // After a deletion the list restarts at page 1 without the search filter, even though the
    // search edit keeps its text.
    LoadPage(1, QString());
    return true;
}

void TfrmGroupResource::Label8Click()
{
    QStringList ids;
    // Collects ids of ticked rows in list order. Rows that RecordOf cannot map are skipped.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ListView1->topLevelItem(i);
        if (IsTicked(row))
            if (const tagGroupEnumResourceParam *r = RecordOf(row))
                ids << r->datumid;
    }
    if (ids.isEmpty()) {
        ui::messageBox(this, QStringLiteral("请勾选要删除的") + ResourceKindText(Kind), QString());
        return;
    }
    DeleteResources(ids, QStringLiteral("删除失败"));
}

void TfrmGroupResource::DeleteSelected()
{
    // The context-menu delete acts on the current row alone, with the generic hint caption.
    if (const tagGroupEnumResourceParam *r = RecordOf(ListView1->currentItem()))
        DeleteResources({r->datumid}, kHintCaption);
}

// --- details, readers and recipients ------------------------------------------------------------

void TfrmGroupResource::ShowDetail()
{
    const tagGroupEnumResourceParam *r = RecordOf(ListView1->currentItem());
    if (!r)
        return;
    tagQucardParam param;
    param.Text = r->datumid;
    // This request takes its flag from ResourceFrom(Scope), not from Scope directly.
    param.Flag = ResourceFrom(Scope);
    RunGroupJob(this, gcGetResourceInfo, param, kWaitLoading);
    const auto *detail = OutputOf<tagGroupGetResourceInfoParam>(param);
    // A job error and a missing detail both fail. failureText supplies the fallback text when the
    // code is 0 but nothing usable came back.
    if (LastResultCode != 0 || !detail) {
        ui::messageBox(this, failureText(QStringLiteral("获取详细信息失败")), kHintCaption,
                       ui::MsgIcon::Warning);
        CheckSessionAndRelogin();
        return;
    }
    CheckSessionAndRelogin();
    TfrmResourceDetail dialog(this, *detail);
    dialog.exec();
}

void TfrmGroupResource::ShowReadList()
{
    const tagGroupEnumResourceParam *r = RecordOf(ListView1->currentItem());
    if (!r)
        return;
    tagAuthDatumParam request;
    request.id = OwnerId;
    request.datumid = r->datumid;
    request.flag = kReadListFlag;
    tagQucardParam param;
    param.Input = request;
    param.Flag = Scope;
    RunGroupJob(this, gcListDatumViews, param, kWaitLoading);
    if (!JobSucceeded())
        return;
    CheckSessionAndRelogin();
    // views stays empty when the job returned no list. The dialog receives a pointer to the
    // optional either way.
    std::optional<TRecordList<tagEnumDatumViewParam>> views;
    if (auto *list = OutputOf<TRecordList<tagEnumDatumViewParam>>(param))
        views = std::move(*list);
    TfrmDatumView dialog(this, &views);
    dialog.exec();
}

void TfrmGroupResource::EditRecipients()
{
    const tagGroupEnumResourceParam *r = RecordOf(ListView1->currentItem());
    if (!r)
        return;
    tagAuthDatumParam request;
    request.id = OwnerId;
    request.datumid = r->datumid;
    tagQucardParam param;
    param.Input = request;
    param.Flag = Scope;
    RunGroupJob(this, gcListDatumRights, param, kWaitLoading);
    if (!JobSucceeded())
        return;
    CheckSessionAndRelogin();
    // rights may be null, and it is passed to the dialog as it is.
    const auto *rights = OutputOf<TRecordList<tagAuthDatumIdsParam>>(param);
    TfrmResAuthView dialog(this, Scope, Kind, rights, r->datumid, OwnerRecord);
    dialog.exec();
}

void OpenGroupResource(QWidget *owner, int kind, const tagResourceOwner &resourceOwner)
{
    // The scope comes from the owner record. The window runs modally and is destroyed when exec
    // returns.
    TfrmGroupResource window(owner, resourceOwner.Scope, kind, resourceOwner);
    window.exec();
}
