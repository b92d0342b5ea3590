/*
 * Builds a template management page: a command bar sits over either a template list with a card
 * preview beside it or an empty-state panel that invites the first template, and a menu offers the
 * same commands. A one-shot timer loads the list from the service once control returns to the
 * event loop. Refresh, select, make, import and delete each keep the list rows, the preview and
 * the visible panel and list-only commands in step. Making, copying and importing all set
 * TemplateText and then go through MakeTemplate, which runs the designer and uploads the result,
 * and failed service calls end in a session check.
 */
#include "cardmgmt/ufmTempManage.h"

#include "card/ufmViewCard.h"
#include "cardmgmt/uCardDialogs.h"
#include "cardmgmt/uCardTreeNode.h"
#include "cardmgmt/uImageLabel.h"
#include "cardmgmt/uMouldList.h"
#include "cardmgmt/ufrmMakeTemp.h"
#include "core/uColor.h"
#include "core/uListRows.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "shell/uSessionCheck.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace quillet;

namespace
{

constexpr TColor kPageColor = 13158855;
constexpr TColor kCommandTextColor = 2434853;
constexpr TColor kSelectedRowColor = 13948885;
constexpr TColor kSelectedTextColor = 8037750;
constexpr TColor kRowTextColor = 2369062;
// Rows are at least 40 px high, and a larger font raises them through sizeHint; the row picture is
// 30 px high and sits on the row's bottom edge.
constexpr int kRowHeight = 40;
constexpr int kRowPictureHeight = 30;

QFrame *panel(QWidget *parent, const char *name)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

// The rows of the page's list: the picture and the name, on the selection colour when selected,
// with a grid line under each row.
class TemplateRowDelegate : public QStyledItemDelegate
{
  public:
    // page_ is read at paint time for the two pictures; the list owns the delegate, and the page
    // owns the list through its panel.
    TemplateRowDelegate(TfmTempManage *page, QObject *parent)
        : QStyledItemDelegate(parent), page_(page)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Width comes from the base delegate; only the height is raised.
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                qMax(kRowHeight, RowHeightForFont(option.font))};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        // save and restore keep the font and pen set below from carrying into the view's later
        // painting.
        p->save();
        p->fillRect(r, selected ? TColorToQColor(kSelectedRowColor)
                                : option.palette.color(QPalette::Base));
        const QPixmap &picture = selected ? page_->SelectedItemPicture : page_->ItemPicture;
        // rect.bottom() is one less than top plus height, so bottom + 1 - 30 puts the picture's
        // last line on the row's last line; in a 40 px row it starts 10 px down.
        p->drawPixmap(r.left() + 13, r.bottom() + 1 - kRowPictureHeight, picture);
        QFont f = option.font;
        f.setPointSize(10);
        p->setFont(f);
        p->setPen(TColorToQColor(selected ? kSelectedTextColor : kRowTextColor));
        // Text starts 44 px in, past the picture drawn at 13 px, and 13 px down; the single-line
        // flag keeps a long name from wrapping.
        p->drawText(QRect(r.left() + 44, r.top() + 13, r.width() - 44, r.height() - 13),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
        p->setPen(TColorToQColor(kLightGreyColor));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
    }

  private:
    TfmTempManage *page_;
};

} // namespace

TfmTempManage::TfmTempManage(QWidget *owner) : TfmBaseP(owner)
{
    setObjectName(QStringLiteral("TfmTempManage"));
    resize(800, 550);
    FillWithColor(this, kPageColor);
    SelectedItemPicture = QPixmap(PngResourcePath("IDB_PNG_TEMPLATESELE"));
    ItemPicture = QPixmap(PngResourcePath("IDB_PNG_TEMPLATEDEF"));

    // The layout is set on the page here and each Build step appends to layout(), so the call
    // order below is the top-to-bottom order: command bar, list area, empty state.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildCommandBar();
    BuildListArea();
    BuildEmptyState();
    BuildMenu();
    BindImageButton(Image7, 2);

    // The first load is deferred: the timer fires after control returns to the event loop, and
    // Timer1Timer stops it so it fires only once.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TfmTempManage::Timer1Timer);
    Timer1->start();
}

TfmTempManage::~TfmTempManage() = default;

// --- layout ---------------------------------------------------------------------------------

void TfmTempManage::BuildCommandBar()
{
    Panel2 = panel(this, "Panel2");
    Panel2->setFixedHeight(40);
    FillWithColor(Panel2, kCommandBarColor);
    Panel2->setFont(yaHeiFont(13));
    QPalette text = Panel2->palette();
    text.setColor(QPalette::WindowText, TColorToQColor(kCommandTextColor));
    Panel2->setPalette(text);
    layout()->addWidget(Panel2);

    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(18, 8, 0, 8);
    bar->setSpacing(6);
    // Each button is a frame holding an image label whose click calls the given member; the label
    // is written back through the reference, and the frame is returned so it can be shown or
    // hidden.
    const auto button = [this, bar](const char *panelName, const char *labelName,
                                    const QString &caption, void (TfmTempManage::*handler)(),
                                    TImageLabel *&label) {
        QFrame *p = panel(Panel2, panelName);
        auto *inner = new QHBoxLayout(p);
        inner->setContentsMargins(0, 0, 0, 0);
        label = new TImageLabel(p, caption, "IDB_PNG_TEMPLATE_BTNON", "IDB_PNG_TEMPLATE_BTNDEF",
                                "IDB_PNG_TEMPLATE_BTNDOWN");
        label->setObjectName(QString::fromLatin1(labelName));
        label->OnClick = [this, handler](TImage *) { (this->*handler)(); };
        inner->addWidget(label);
        bar->addWidget(p);
        return p;
    };
    Panel4 = button("Panel4", "Label2", QStringLiteral("已有模板"),
                    &TfmTempManage::mnutempnewexsitsClick, Label2);
    Panel5 = button("Panel5", "Label3", QStringLiteral("新建模板"), &TfmTempManage::mnutempnewClick,
                    Label3);
    Panel3 = button("Panel3", "Label1", QStringLiteral("导入模板"),
                    &TfmTempManage::mnutempinportClick, Label1);
    Panel25 = button("Panel25", "Label7", QStringLiteral("删除"),
                     &TfmTempManage::mnutempdeleteClick, Label7);
    // Copying and deleting need a template, so they stay hidden until ShowTemplateCommands shows
    // them.
    Panel4->hide();
    Panel25->hide();
    bar->addStretch(1);

    Image7 = new TImage(Panel2);
    Image7->setObjectName(QStringLiteral("Image7"));
    Image7->setFixedSize(26, 38);
    Image7->setToolTip(QStringLiteral("刷新"));
    Image7->setCursor(Qt::PointingHandCursor);
    Image7->setAlignment(Qt::AlignCenter);
    Image7->OnClick = [this](TImage *) { mnu_frushtempClick(); };
    bar->addWidget(Image7, 0, Qt::AlignVCenter);
    bar->addSpacing(6);
}

void TfmTempManage::BuildListArea()
{
    Panel7 = panel(this, "Panel7");
    layout()->addWidget(Panel7);
    auto *row = new QHBoxLayout(Panel7);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    ListView1 = new QTreeWidget(Panel7);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFixedWidth(266);
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({QStringLiteral("模板列表")});
    ListView1->setHeaderHidden(true);
    ListView1->header()->setStretchLastSection(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setIndentation(0);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setFont(yaHeiFont(13));
    QPalette white = ListView1->palette();
    white.setColor(QPalette::Base, Qt::white);
    ListView1->setPalette(white);
    ListView1->setItemDelegate(new TemplateRowDelegate(this, ListView1));
    // Every change of the current row, including a change to no row, goes to ListView1SelectItem.
    connect(ListView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { ListView1SelectItem(current); });
    row->addWidget(ListView1);

    fmViewCard1 = new TfmViewCard(Panel7);
    fmViewCard1->setObjectName(QStringLiteral("fmViewCard1"));
    // The preview takes all the width the fixed 266 px list leaves.
    row->addWidget(fmViewCard1, 1);
}

void TfmTempManage::BuildEmptyState()
{
    Panel8 = panel(this, "Panel8");
    FillWithColor(Panel8, clWhite);
    layout()->addWidget(Panel8);
    auto *column = new QVBoxLayout(Panel8);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(40);
    // Stretch 2 above and 3 below puts the text and button a little above the middle.
    column->addStretch(2);
    Label4 = new QLabel(
        QStringLiteral("你可以在这里制作公司名片模板,添加员工名片时直接调用此模板就可以了"),
        Panel8);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(yaHeiFont(20));
    Label4->setAlignment(Qt::AlignCenter);
    column->addWidget(Label4, 0, Qt::AlignHCenter);

    Panel9 = panel(Panel8, "Panel9");
    Panel9->setFixedSize(240, 50);
    Label5 = new TImageLabel(Panel9, QStringLiteral("新建模板"), "IDB_PNG_BUTTONON",
                             "IDB_PNG_BUTTONDEF", "IDB_PNG_BUTTONDOWN");
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(yaHeiFont(17));
    QPalette whiteText = Label5->palette();
    whiteText.setColor(QPalette::WindowText, Qt::white);
    Label5->setPalette(whiteText);
    Label5->OnClick = [this](TImage *) { mnutempnewClick(); };
    column->addWidget(Panel9, 0, Qt::AlignHCenter);
    column->addStretch(3);
    // Stays hidden until a load, upload or delete finds the list empty.
    Panel8->hide();
}

QAction *TfmTempManage::AddEntry(const char *name, const QString &caption,
                                 void (TfmTempManage::*handler)())
{
    // mnu_tempmanage must exist before this runs, which BuildMenu ensures by creating it first.
    QAction *a = mnu_tempmanage->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(caption);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
}

void TfmTempManage::BuildMenu()
{
    mnu_tempmanage = new QMenu(QStringLiteral("模板"), this);
    mnu_tempmanage->setObjectName(QStringLiteral("mnu_tempmanage"));
    AddEntry("mnu_frushtemp", QStringLiteral("刷新模板列表"), &TfmTempManage::mnu_frushtempClick);
    mnu_tempmanage->addSeparator();
    AddEntry("mnutempnew", QStringLiteral("制作新模板"), &TfmTempManage::mnutempnewClick);
    AddEntry("mnutempnewexsits", QStringLiteral("从已有模板制作"),
             &TfmTempManage::mnutempnewexsitsClick);
    AddEntry("mnutempinport", QStringLiteral("导入模板"), &TfmTempManage::mnutempinportClick);
    AddEntry("mnutempdelete", QStringLiteral("删除模板"), &TfmTempManage::mnutempdeleteClick);
}

void TfmTempManage::ShowTemplateCommands(bool shown)
{
    // Only the copy and delete buttons depend on there being templates; new and import are never
    // hidden by this.
    Panel4->setVisible(shown);
    Panel25->setVisible(shown);
}

void TfmTempManage::ShowListState(bool hasTemplates)
{
    // Exactly one of the list area and the empty state is visible after this.
    Panel7->setVisible(hasTemplates);
    Panel8->setVisible(!hasTemplates);
    ShowTemplateCommands(hasTemplates);
}

// --- commands -------------------------------------------------------------------------------

void TfmTempManage::Timer1Timer()
{
    Timer1->stop();
    mnu_frushtempClick();
}

QString TfmTempManage::GetSelectedTemplate() const
{
    return SelectedTemplateData(ListView1);
}

void TfmTempManage::mnu_frushtempClick()
{
    // List and preview are cleared before loading, so a failed load leaves the list empty even if
    // it had rows.
    ClearRows(ListView1);
    fmViewCard1->ClearCard();
    std::optional<TRecordList<tagMould>> moulds = LoadTemplateList(this);
    // The session check runs whatever the outcome.
    CheckSessionAndRelogin();
    if (!moulds)
        return; // the list stays empty and the panels as they were
    // A successful but empty result switches to the empty state; nullopt is taken as a failed
    // load.
    if (moulds->empty()) {
        ShowListState(false);
        return;
    }
    for (tagMould &m : *moulds)
        AppendMould(ListView1, std::move(m));
    // The first row is selected only after all rows are in.
    SelectRow(ListView1, ListView1->topLevelItem(0));
    ShowListState(true);
}

void TfmTempManage::ListView1SelectItem(QTreeWidgetItem *item)
{
    tagMould *mould = MouldOf(item);
    if (!mould)
        return;
    // Template text that is empty or only whitespace is fetched into the mould when its row is
    // selected.
    if (mould->tempdata.trimmed().isEmpty()) {
        DownloadTemplateData(this, *mould);
        CheckSessionAndRelogin();
    }
    // The preview is shown even when the download failed.
    ShowTemplate(fmViewCard1, *mould);
    ListView1->setFocus();
}

void TfmTempManage::mnutempnewClick()
{
    TemplateText.clear();
    MakeTemplate();
}

void TfmTempManage::mnutempnewexsitsClick()
{
    TemplateText = GetSelectedTemplate();
    // No selection, or a selection with empty template text, stops here before the designer opens.
    if (TemplateText.isEmpty()) {
        ui::messageBox(this, QStringLiteral("请在模板列表选择一个模板"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        return;
    }
    MakeTemplate();
}

void TfmTempManage::mnutempinportClick()
{
    QString text;
    if (!OpenTemplateFile(this, text))
        return;
    TemplateText = text;
    // A file that opens but yields empty text does not start the designer, though TemplateText is
    // already emptied.
    if (!TemplateText.isEmpty())
        MakeTemplate();
}

void TfmTempManage::MakeTemplate()
{
    const TDesignedTemplate made = RunTemplateDesigner(this);
    // A cancelled designer only refocuses the list.
    if (made.Submitted) {
        // A non-zero Code is a check failure shown through CardCheckText; this path returns before
        // the refocus at the end.
        if (made.Code != 0) {
            ui::messageBox(this, CardCheckText(made.Code), QStringLiteral("提示"),
                           ui::MsgIcon::Warning);
            return;
        }
        tagMould mould{.name = made.Name, .tempdata = made.Xml};
        // The new mould gets the id the upload returns; an empty id means the upload failed and no
        // row is added.
        mould.tempid =
            UploadTemplate(this, made.Xml, made.Name, QStringLiteral("正在上载模板，请稍候......"));
        if (mould.tempid.isEmpty()) {
            ui::messageBox(this, QStringLiteral("上载模板失败"), QStringLiteral("失败"),
                           ui::MsgIcon::Warning);
            CheckSessionAndRelogin();
            // After a failed upload the list-only commands are hidden when the list has no rows.
            if (ListView1->topLevelItemCount() == 0)
                ShowTemplateCommands(false);
        } else {
            // Success switches straight to the list view, which matters when the first template is
            // made from the empty state, and selects the new row.
            Panel8->hide();
            Panel7->show();
            SelectRow(ListView1, AppendMould(ListView1, std::move(mould)));
            ShowTemplateCommands(true);
        }
    }
    ListView1->setFocus();
}

void TfmTempManage::mnutempdeleteClick()
{
    QTreeWidgetItem *item = SelectedRow(ListView1);
    if (!item) {
        ui::messageBox(this, QStringLiteral("请再模板列表选择一个要删除的模板"),
                       QStringLiteral("提示"), ui::MsgIcon::Warning);
        return;
    }
    tagMould *mould = MouldOf(item);
    if (!mould) {
        ui::messageBox(this, QStringLiteral("模板不存在请刷新模板列表"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        return;
    }
    // Only an explicit No cancels; any other answer goes on to the delete.
    if (ui::messageBox(
            this, QStringLiteral("您确定要删除模板[ ") + mould->name + QStringLiteral(" ]吗？"),
            QStringLiteral("提示"), ui::MsgIcon::Warning,
            ui::MsgButtons::YesNo) == ui::MsgAnswer::No)
        return;
    // The row is removed only after the service deletes the template; on failure it stays.
    if (RunTemplateJob(this, tcDeleteTemplate, mould, QStringLiteral("正在删除，请稍候......"))) {
        {
            // The row chosen next is announced below, not the one the list picks itself.
            const QSignalBlocker quiet(ListView1);
            delete item;
        }
        // The preview is cleared; the selection below refills it when rows remain.
        fmViewCard1->ClearCard();
    } else {
        ui::messageBox(this, QStringLiteral("删除失败"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        CheckSessionAndRelogin();
    }
    ListView1->setFocus();
    // Both outcomes end here: an empty list switches to the empty state, otherwise the first row
    // is selected, which also happens after a failed delete.
    if (ListView1->topLevelItemCount() == 0) {
        Panel7->hide();
        Panel8->show();
        ShowTemplateCommands(false);
    } else {
        SelectRow(ListView1, ListView1->topLevelItem(0));
        ShowTemplateCommands(true);
    }
}
