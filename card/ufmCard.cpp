/*
 * Builds the card editor frame: a palette of item buttons on the left, the scrolling card area in
 * the middle and the property frames on the right, plus the popup menus for items. One card record
 * is held at a time; NewCard and LoadCard release the old one, and StartCard connects the new
 * card's events to this frame. Those events send selections to ShowItemFrame and ShowSideFrame,
 * and menu picks to the current item of menuSide_. CurrentFrame is the one visible property frame.
 * Mouse events on the background picture are passed on to the active side.
 */
#include "card/ufmCard.h"

#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCardModal.h"
#include "card/uCardScrollBox.h"
#include "card/uCardText.h"
#include "card/ufmLine.h"
#include "card/ufmLogo.h"
#include "card/ufmSide.h"
#include "card/ufmText.h"
#include "card/ufrmImageEx.h"
#include "card/ufrmText.h"
#include "core/Udefinedata.h"
#include "core/uLook.h"
#include "core/uformBase.h"
#include "platform/CodePage.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

namespace
{

constexpr TColor kFrameColor = 0xF5F1EC;
constexpr TColor kLineColor = 0xCAC9C7;
constexpr TColor kTextColor = 0x393A3E;
// Width of one palette column; Panel1 is one or two columns wide, depending on Label1.
constexpr int kColumnWidth = 157;

QFrame *panel(QWidget *parent, const QString &name)
{
    auto *p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

// A layout without margins that holds one widget filling the parent.
void fill(QWidget *parent, QWidget *child)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

// The button's object name and the binding handed to its TsuiImageButton.
struct PaletteEntry {
    const char *name;
    tagItemBinding binding;
};

// Top to bottom, in the order of the labels on the column pictures.
const PaletteEntry kColumn1[] = {
    {"suiImageButton1", {202, 10, 20}},    {"suiImageButton2", {102, 185, 55}},
    {"suiImageButton4", {101, 40, 140}},   {"suiImageButton3", {103, 50, 165}},
    {"suiImageButton5", {104, 40, 190}},   {"suiImageButton6", {131, 188, 106}},
    {"suiImageButton15", {132, 190, 126}}, {"suiImageButton7", {181, 186, 148}},
    {"suiImageButton8", {182, 181, 174}},  {"suiImageButton10", {179, 185, 200}},
    {"suiImageButton12", {133, 186, 200}}, {"suiImageButton11", {135, 185, 200}},
    {"suiImageButton13", {201, 10, 185}},  {"suiImageButton14", {203, 154, 74}},
};
// The second column is shown only while the palette is expanded; its last button is hidden after
// the build.
const PaletteEntry kColumn2[] = {
    {"suiImageButton28", {134, 186, 200}}, {"suiImageButton9", {138, 186, 200}},
    {"suiImageButton16", {140, 186, 200}}, {"suiImageButton17", {141, 186, 200}},
    {"suiImageButton18", {142, 186, 200}}, {"suiImageButton19", {137, 186, 200}},
    {"suiImageButton20", {139, 186, 200}}, {"suiImageButton21", {143, 186, 200}},
    {"suiImageButton22", {144, 186, 200}}, {"suiImageButton24", {145, 186, 200}},
    {"suiImageButton23", {106, 185, 55}},  {"suiImageButton25", {205, 154, 74}},
};

struct MenuEntry {
    const char *name;
    const char *caption;
    int kind;
};

// The area menu; the entries from "股票代码" on hang in its sub-menu "更多".
const MenuEntry kAreaMenu[] = {
    {"mnuPop1Logo", "LOGO", 202},           {"mnuPop2Com", "单位名称", 102},
    {"mnuPop4Name", "姓名", 101},           {"mnuPop3Dept", "部门", 103},
    {"mnuPop5Position", "头衔", 104},       {"mnuPop6Address", "地址", 131},
    {"mnuPop15Postcode", "邮编", 132},      {"mnuPop7Tel", "电话", 181},
    {"mnuPop8Flex", "传真", 182},           {"mnuPop10Mobile", "手机", 179},
    {"mnuPop12Email", "邮箱", 133},         {"mnuPop11Weburl", "网址", 135},
    {"mnuPop28Stockcode", "股票代码", 134}, {"mnuPop9Weibo", "微博", 138},
    {"mnuPop16Blog", "博客", 140},          {"mnuPop17Facebook", "Facebook", 141},
    {"mnuPop18Twitter", "Twitter", 142},    {"mnuPop19QQ", "QQ", 137},
    {"mnuPop20Weixin", "微信", 139},        {"mnuPop21Taobao", "淘宝旺旺", 143},
    {"mnuPop22Skype", "Skype", 144},        {"mnuPop23Text", "文字内容", 106},
    {"mnuPop24Sex", "LINE", 145},
};
// Entries 0 to 11 go on PopupMenu2 itself, and from index 12 ("股票代码") on into "更多".
constexpr int kAreaMenuMain = 12;

// "重设类型为" of text items; the entries from "股票代码" on hang in its sub-menu "更多".
const MenuEntry kKindMenu[] = {
    {"MenuItem2", "单位", 102},      {"MenuItem3", "姓名", 101},   {"MenuItem4", "部门", 103},
    {"MenuItem5", "头衔", 104},      {"MenuItem6", "地址", 131},   {"MenuItem7", "邮编", 132},
    {"MenuItem8", "电话", 181},      {"MenuItem9", "传真", 182},   {"MenuItem10", "手机", 179},
    {"MenuItem11", "邮箱", 133},     {"MenuItem12", "网址", 135},  {"MenuItem14", "股票代码", 134},
    {"MenuItem15", "微博", 138},     {"MenuItem16", "博客", 140},  {"MenuItem17", "Facebook", 141},
    {"MenuItem18", "Twitter", 142},  {"MenuItem19", "QQ", 137},    {"MenuItem20", "微信", 139},
    {"MenuItem21", "淘宝旺旺", 143}, {"MenuItem22", "Skype", 144}, {"MenuItem24", "LINE", 145},
    {"MenuItem23", "文字内容", 106},
};
// Entries 0 to 10 go on "重设类型为" itself, and from index 11 ("股票代码") on into its "更多".
constexpr int kKindMenuMain = 11;

QMenu *subMenu(QMenu *parent, const QString &name, const QString &caption)
{
    QMenu *sub = parent->addMenu(caption);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    return sub;
}

QAction *menuEntry(QMenu *menu, const MenuEntry &e)
{
    QAction *a = menu->addAction(QString::fromUtf8(e.caption));
    a->setObjectName(QString::fromLatin1(e.name));
    a->setData(e.kind);
    return a;
}

} // namespace

// MoreCaption is set in the initializer list because BuildPalette already uses it for Label1's
// text.
TfmCard::TfmCard(QWidget *owner) : QFrame(owner), MoreCaption(QStringLiteral("更多"))
{
    setObjectName(QStringLiteral("fmCard1"));
    resize(785, 560);
    FillWithColor(this, kFrameColor);
    setFont(yaHeiFont(13));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, TColorToQColor(kTextColor));
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFixedHeight(1);
    FillWithColor(Label2, kLineColor);
    outer->addWidget(Label2);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addLayout(row, 1);

    Panel1 = panel(this, QStringLiteral("Panel1"));
    Panel5 = panel(this, QStringLiteral("Panel5"));
    Panel2 = panel(this, QStringLiteral("Panel2"));
    row->addWidget(Panel1);
    row->addWidget(Panel5, 1);
    row->addWidget(Panel2);

    // The builders run in this order, and BuildPalette, BuildCardArea and BuildPropertyPanel each
    // fill a panel created just above.
    BuildPalette();
    BuildCardArea();
    BuildPropertyPanel();
    BuildMenus();
    // Dpi is the zoom times 96, truncated; a zoom of 1.25 gives 120.
    Dpi = static_cast<int>(std::trunc(Zoom * 96.0));
}

TfmCard::~TfmCard()
{
    // The card goes before the panel that hosts its sides and the frames bound to it.
    ClearCard();
}

void TfmCard::BuildPalette()
{
    auto *columns = new QHBoxLayout(Panel1);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    Panel9 = panel(Panel1, QStringLiteral("Panel9"));
    Panel8 = panel(Panel1, QStringLiteral("Panel8"));
    for (QFrame *column : {Panel9, Panel8}) {
        column->setFixedWidth(kColumnWidth);
        columns->addWidget(column);
    }
    columns->addStretch();

    const QPixmap over(QStringLiteral(":/card/palette_hover.png"));
    const QPixmap down(QStringLiteral(":/card/palette_down.png"));
    const auto buildColumn = [&](QFrame *column, const QString &imageName, const QString &picture,
                                 const auto &entries) {
        auto *image = new QLabel(column);
        image->setObjectName(imageName);
        image->setPixmap(QPixmap(picture));
        image->setGeometry(0, 0, kColumnWidth, 559);
        // Buttons are 36 pixels apart starting at -1, so the 14th button of the first column sits
        // at y 467 and ends at 503, above the link at 519.
        int top = -1;
        for (const PaletteEntry &e : entries) {
            auto *button = new TsuiImageButton(column, e.binding);
            button->setObjectName(QString::fromLatin1(e.name));
            button->setGeometry(0, top, 156, 36);
            button->OverPicture = over;
            button->DownPicture = down;
            // Every palette button calls the same handler and passes itself, so the handler can
            // tell which binding was clicked.
            connect(button, &QAbstractButton::clicked, this,
                    [this, button] { suiImageButton5Click(button); });
            PaletteButtons.push_back(button);
            top += 36;
        }
        return image;
    };
    Image1 = buildColumn(Panel9, QStringLiteral("Image1"),
                         QStringLiteral(":/card/palette_col1.png"), kColumn1);
    Image4 = buildColumn(Panel8, QStringLiteral("Image4"),
                         QStringLiteral(":/card/palette_col2.png"), kColumn2);
    // back() is the last button of the second column, because that column is built last.
    PaletteButtons.back()->hide(); // the portrait

    Label1 = new TImage(Panel9);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral(">>") + MoreCaption);
    QFont underlined = Label1->font();
    underlined.setUnderline(true);
    Label1->setFont(underlined);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->move(52, 519);
    Label1->adjustSize();
    Label1->OnClick = [this](TImage *) { Label1Click(); };

    // The palette starts collapsed, one column wide.
    Panel8->hide();
    Panel1->setFixedWidth(kColumnWidth);
}

void TfmCard::BuildCardArea()
{
    Panel7 = panel(Panel5, QStringLiteral("Panel7"));
    fill(Panel5, Panel7);
    ScrollBox1 = new TCardScrollBox(Panel7);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    fill(Panel7, ScrollBox1);

    // Image2 is created without a parent and handed to the scroll box. Mouse tracking delivers
    // moves without a pressed button, and the event filter lets this frame pass those events on to
    // the active side.
    Image2 = new QLabel;
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QPixmap(QStringLiteral(":/card/viewcard_bg.png")));
    Image2->setScaledContents(true);
    Image2->setMouseTracking(true);
    Image2->installEventFilter(this);
    ScrollBox1->SetBackground(Image2);

    // Panel10 hosts the card's sides; its initial 412 by 254 size is placed by ScrollBox1Resize.
    Panel10 = new QFrame;
    Panel10->setObjectName(QStringLiteral("Panel10"));
    FillWithColor(Panel10, clWhite);
    Panel10->setGeometry(3, 3, 412, 254);
    ScrollBox1->SetHostPanel(Panel10);
    ScrollBox1->OnResize = [this] { ScrollBox1Resize(); };
}

void TfmCard::BuildPropertyPanel()
{
    Panel2->setFixedWidth(246);
    FillWithColor(Panel2, kLineColor);
    auto *margin = new QVBoxLayout(Panel2);
    // The 1-pixel left margin lets Panel2's line colour show as a divider beside suiPanel2.
    margin->setContentsMargins(1, 0, 0, 0);
    margin->setSpacing(0);
    suiPanel2 = panel(Panel2, QStringLiteral("suiPanel2"));
    FillWithColor(suiPanel2, kFrameColor);
    margin->addWidget(suiPanel2);

    auto *frames = new QVBoxLayout(suiPanel2);
    frames->setContentsMargins(0, 0, 0, 0);
    frames->setSpacing(0);
    fmText1 = new TfmText(suiPanel2);
    fmLogo1 = new TfmLogo(suiPanel2);
    fmLine1 = new TfmLine(suiPanel2);
    fmSide1 = new TfmSide(suiPanel2);
    // All four frames start hidden; ShowFrame later shows exactly one and records it in
    // CurrentFrame.
    for (QWidget *frame : {static_cast<QWidget *>(fmText1), static_cast<QWidget *>(fmLogo1),
                           static_cast<QWidget *>(fmLine1), static_cast<QWidget *>(fmSide1)}) {
        frame->hide();
        frames->addWidget(frame);
    }
    fmSide1->OnDeleteBackSide = [this] { DeleteBackSide(); };
}

void TfmCard::BuildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N11 = PopupMenu1->addAction(QStringLiteral("按原比例显示"));
    N11->setObjectName(QStringLiteral("N11"));
    N21 = PopupMenu1->addAction(QStringLiteral("布满Tessel区域"));
    N21->setObjectName(QStringLiteral("N21"));
    // N1 starts hidden and without text; PopupMenu1Popup sets its text and shows it for some
    // picture kinds.
    N1 = PopupMenu1->addAction(QString());
    N1->setObjectName(QStringLiteral("N1"));
    N1->setVisible(false);
    connect(N11, &QAction::triggered, this, [this] { N11Click(); });
    connect(N21, &QAction::triggered, this, [this] { N21Click(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QMenu *more = nullptr;
    for (int i = 0; i < static_cast<int>(std::size(kAreaMenu)); ++i) {
        // The sub-menu is made when index 12 is reached, and every entry from then on goes into
        // it.
        if (i == kAreaMenuMain)
            more = subMenu(PopupMenu2, QStringLiteral("N15"), QStringLiteral("更多"));
        QAction *a = menuEntry(more ? more : PopupMenu2, kAreaMenu[i]);
        // Each area entry passes its own action, which carries the kind in its data.
        connect(a, &QAction::triggered, this, [this, a] { mnuPop5PositionClick(a); });
        // The kind 145 entry is added but hidden in this menu, while the kind menu shows its own
        // entry for it.
        if (kAreaMenu[i].kind == 145)
            a->setVisible(false);
    }

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    QMenu *reset = subMenu(PopupMenu3, QStringLiteral("N2"), QStringLiteral("重设类型为"));
    QMenu *resetMore = nullptr;
    for (int i = 0; i < static_cast<int>(std::size(kKindMenu)); ++i) {
        if (i == kKindMenuMain)
            resetMore = subMenu(reset, QStringLiteral("MenuItem13"), QStringLiteral("更多"));
        QAction *a = menuEntry(resetMore ? resetMore : reset, kKindMenu[i]);
        // Every kind entry goes to MenuItem2Click, which reads the new kind from the action's
        // data.
        connect(a, &QAction::triggered, this, [this, a] { MenuItem2Click(a); });
    }
}

// --- The card ---------------------------------------------------------------------------------

void TfmCard::ReleaseCard()
{
    // With no record nothing happens, and CurrentFrame is left as it is.
    if (!CardRecord)
        return;
    // The card is detached from Panel10 before the record that owns it is destroyed.
    if (CardRecord->Card)
        CardRecord->Card->SetHostPanel(nullptr);
    CardRecord.reset();
    // The visible frame may be bound to the card that was just destroyed, so it is hidden.
    if (CurrentFrame)
        CurrentFrame->hide();
}

TECard *TfmCard::StartCard(bool withSideSelected)
{
    auto record = std::make_unique<tagECardList>();
    record->Card = std::make_unique<TECard>(nullptr, 0);
    TECard *card = record->Card.get();
    card->SetDpi(Dpi);
    card->SetReadOnly(false);
    // The record holds the card before it is given the host panel and its handlers.
    CardRecord = std::move(record);
    card->SetHostPanel(Panel10);
    card->OnSideMouseUp = [this](TCardSide *side, Qt::MouseButton button,
                                 Qt::KeyboardModifiers shift, int x,
                                 int y) { SideMouseUp(side, button, shift, x, y); };
    card->OnItemDblClick = [this](QObject *control, bool isItem) { EditItem(control, isItem); };
    card->OnSelectionChanged = [this](QObject *control, bool isItem) {
        SelectionChanged(control, isItem);
    };
    card->OnChange = OnChange;
    card->OnLayout = [this](QObject *sender, int code) { CardLayout(sender, code); };
    // Only NewCard passes true, so a card opened by LoadCard reports no side selection.
    if (withSideSelected)
        card->OnSideSelected = [this](TCardSide *side, bool isBack) { SideSelected(side, isBack); };
    return card;
}

void TfmCard::ClearCard()
{
    ReleaseCard();
    // Repaints the card area now that the card is gone.
    ScrollBox1->update();
}

void TfmCard::NewCard()
{
    ReleaseCard();
    TECard *card = StartCard(true);
    auto side = std::make_unique<TCardSide>();
    side->SetDpi(Dpi);
    // A new card starts with one side numbered 1, and that side is shown in the side frame.
    side->SideNo = 1;
    TCardSide *front = card->AddSide(std::move(side));
    ShowSideFrame(front);
    ScrollBox1Resize();
}

void TfmCard::LoadCard(const QString &xml)
{
    ReleaseCard();
    TECard *card = StartCard(false);
    // What the reader cannot read is left out; the sides read so far stay.
    card->LoadFromXml(xml, false);
    // With no side loaded, no frame is shown, because ReleaseCard has already hidden the last one.
    if (card->GetSideCount() > 0)
        ShowSideFrame(card->Sides.first());
    card->Redraw(nullptr);
    ScrollBox1Resize();
}

int TfmCard::GetCardXml(bool strict, QString &xml)
{
    TECard *card = Card();
    // Without a card the text is empty; the code page 936 round trip below is applied to it either
    // way.
    QString text = card ? card->SaveToXml(strict) : QString();
    // Card texts are code page 936 texts.
    text = quillet::platform::fromCodePage936(quillet::platform::toCodePage936(text));
    // Returns 0 with xml set; otherwise xml keeps its value and the result is the card's
    // ErrorCode, or 100 when there is no card.
    if (!text.isEmpty()) {
        xml = text;
        return 0;
    }
    return card ? card->ErrorCode : 100;
}

void TfmCard::AddBackSide()
{
    TECard *card = Card();
    // A back side is added only to a single-sided card, so it always gets SideNo 2.
    if (!card || card->GetSideCount() != 1)
        return;
    auto side = std::make_unique<TCardSide>();
    side->SetDpi(Dpi);
    TCardSide *back = card->AddSide(std::move(side));
    back->SideNo = card->GetSideCount();
    ShowSideFrame(back);
    ScrollBox1Resize();
    ScrollBox1->update();
    // Adding a side reports a change, while NewCard and LoadCard do not.
    FireChange();
}

void TfmCard::DeleteBackSide()
{
    TECard *card = Card();
    if (!card)
        return;
    card->DeleteSide(1);
    // After the delete the host panel is refitted, and ScrollBox1Resize re-centres it.
    card->FitHostPanel();
    ScrollBox1Resize();
    // The side frame must not stay bound to the side that is gone.
    if (CurrentFrame == fmSide1 && !fmSide1->BoundSide() && card->GetSideCount() > 0)
        ShowSideFrame(card->Sides.first());
}

void TfmCard::SetZoom(double factor)
{
    // A factor of 1.5 gives 144 and 1.333 gives 127. Without a card only Dpi changes, and
    // StartCard passes it to the next card.
    Dpi = static_cast<int>(std::trunc(factor * 96.0));
    if (TECard *card = Card()) {
        card->SetDpi(Dpi);
        card->Redraw(nullptr);
        ScrollBox1Resize();
    }
}

void TfmCard::FireChange()
{
    // Every change this frame reports uses code 1 with the frame as sender.
    if (OnChange)
        OnChange(this, 1);
}

TCardSide *TfmCard::GetActiveSide() const
{
    TECard *card = Card();
    if (!card || card->Sides.isEmpty())
        return nullptr;
    // The first side marked current wins; when none is marked, the last side is used.
    for (TCardSide *side : card->Sides)
        if (side->IsCurrent)
            return side;
    return card->Sides.last();
}

// --- Card events ------------------------------------------------------------------------------

void TfmCard::PopupAt(QMenu *menu, TCardSide *side, int x, int y)
{
    // menuSide_ is recorded so the menu handlers act on that side's current item when an entry is
    // clicked. The point is mapped from the side's window to the screen, and the cursor position
    // is used when the side has no window.
    menuSide_ = side;
    const QWidget *window = side->Window();
    ExecPopup(*menu, window ? window->mapToGlobal(QPoint(x, y)) : QCursor::pos());
}

void TfmCard::SideMouseUp(TCardSide *side, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                          int x, int y)
{
    if (!side)
        return;
    // The QPointer turns null if the side is deleted while a modal menu runs; the Shift check for
    // the area menu runs after the right-click menus and uses this guard.
    const QPointer<TCardSide> guard(side);
    if (button == Qt::RightButton && side->CurrentItem) {
        const int kind = side->CurrentItem->Kind;
        // Kinds above 201 (pictures) get PopupMenu1, after PopupMenu1Popup has set up N1; kinds
        // 101 to 199 get PopupMenu3; kinds 100, 200 and 201 get no right-click menu.
        if (kind > 201) {
            // Set before PopupMenu1Popup because that method reads the item through MenuItem().
            menuSide_ = side;
            PopupMenu1Popup();
            PopupAt(PopupMenu1, side, x, y);
        } else if (kind > 100 && kind < 200) {
            PopupAt(PopupMenu3, side, x, y);
        }
    }
    // A menu entry may have replaced what was under the pointer.
    if (guard && (shift & Qt::ShiftModifier) && guard->CurrentItem &&
        guard->CurrentItem->Kind > 201)
        PopupAt(PopupMenu2, guard, x, y);
}

void TfmCard::EditItem(QObject *control, bool isItem)
{
    if (!isItem)
        return;
    auto *item = dynamic_cast<TCardItem *>(control);
    if (!item)
        return;
    // Kinds below 200 open the text editor and kinds from 202 open the picture picker; 200 and 201
    // open nothing. Each cast also checks the item's class, so a kind that does not match its
    // class does nothing.
    if (item->Kind < 200) {
        if (auto *text = dynamic_cast<TCardText *>(item))
            EditTextItem(text);
    } else if (item->Kind >= 202) {
        if (auto *picture = dynamic_cast<TCarImage *>(item))
            ReplacePicture(picture);
    }
}

void TfmCard::EditTextItem(TCardText *item)
{
    // The guard drops the result if the item is deleted while the dialog is open; the palette is
    // disabled during the dialog.
    const QPointer<TCardText> guard(item);
    TfrmText dialog(this);
    dialog.SetMemoText(item->Text);
    Panel1->setEnabled(false);
    if (ExecModal(dialog) == QDialog::Accepted && guard) {
        guard->SetItemText(dialog.GetResultText());
        guard->RedrawSide();
    }
    Panel1->setEnabled(true);
}

void TfmCard::ReplacePicture(TCarImage *item)
{
    const QPointer<TCarImage> guard(item);
    TfrmImageEx picker(this);
    picker.SetPictureData(item->Data);
    picker.SetCard(Card());
    const int result = ExecModal(picker);
    // Panel1 is enabled again on every path before the method returns.
    Panel1->setEnabled(false);
    // A picture the picker emptied (over the limit, or cleared) keeps the picture there was.
    if (result == QDialog::Accepted && guard && !picker.PictureData.isEmpty()) {
        guard->LoadPicture(picker.PictureData, true);
        guard->RedrawSide();
    }
    Panel1->setEnabled(true);
}

void TfmCard::SelectionChanged(QObject *control, bool isItem)
{
    if (isItem) {
        auto *item = dynamic_cast<TCardItem *>(control);
        ShowItemFrame(item);
        // The item's frame is shown first, and ShowSelectionFrame may then hide it or bind it to
        // the whole selection.
        ShowSelectionFrame(item);
    } else {
        // If the control is not a side, the cast gives null and ShowSideFrame does nothing.
        ShowSideFrame(dynamic_cast<TCardSide *>(control));
    }
}

void TfmCard::CardLayout(QObject *, int code)
{
    // Only layout code 1 re-centres the card.
    if (code == 1)
        ScrollBox1Resize();
}

void TfmCard::SideSelected(TCardSide *side, bool isBack)
{
    if (OnSideSelected)
        OnSideSelected(side, isBack);
}

// --- Property frames --------------------------------------------------------------------------

void TfmCard::ShowFrame(QWidget *frame)
{
    // The old frame is hidden only when it is a different one, so showing the same frame again
    // leaves it visible.
    if (CurrentFrame && CurrentFrame != frame)
        CurrentFrame->hide();
    frame->show();
    CurrentFrame = frame;
}

void TfmCard::ShowSideFrame(TCardSide *side)
{
    if (!side)
        return;
    ShowFrame(fmSide1);
    fmSide1->BindSide(side);
}

void TfmCard::ShowItemFrame(TCardItem *item)
{
    if (!item)
        return;
    // Category 0 uses the text frame, 1 the line frame, and 2 and 3 share the logo frame; other
    // categories leave the visible frame unchanged.
    switch (GetItemCategory(item->Kind)) {
    case 0:
        ShowFrame(fmText1);
        fmText1->BindItem(dynamic_cast<TCardText *>(item), Card());
        break;
    case 1:
        ShowFrame(fmLine1);
        fmLine1->BindItem(dynamic_cast<TCarLine *>(item), Card());
        break;
    case 2:
    case 3:
        ShowFrame(fmLogo1);
        fmLogo1->BindItem(dynamic_cast<TCarImage *>(item), Card());
        break;
    default:
        break;
    }
}

void TfmCard::ShowSelectionFrame(TCardItem *item)
{
    TECard *card = Card();
    if (!card || card->Selection.isEmpty())
        return;
    // The first selected item sets the category; a text item selected together with a picture
    // hides the frame and binds nothing.
    const int category = GetItemCategory(card->Selection.first()->Kind);
    for (const TCardItem *selected : card->Selection) {
        if (GetItemCategory(selected->Kind) != category) {
            // No frame while the selection mixes kinds of items.
            if (CurrentFrame)
                CurrentFrame->hide();
            return;
        }
    }
    ShowItemFrame(item);
    // The text frame is also bound to the card's selection when every selected item is text.
    if (category == 0 && CurrentFrame == fmText1)
        fmText1->BindSelection(card);
}

// --- Menus of the items -----------------------------------------------------------------------

TCardItem *TfmCard::MenuItem() const
{
    // The item is read when an entry is clicked, not when the menu opened, and the QPointer gives
    // null if it has been deleted.
    return menuSide_ ? menuSide_->CurrentItem.data() : nullptr;
}

void TfmCard::PopupMenu1Popup()
{
    // N1 stays hidden unless the kind is 203 ("取消背景", tag 0) or 204 ("设为背景", tag 1).
    N1->setVisible(false);
    const TCardItem *item = MenuItem();
    if (!item)
        return;
    if (item->Kind == 203) {
        N1->setText(QStringLiteral("取消背景"));
        N1->setVisible(true);
        N1Tag = 0;
    } else if (item->Kind == 204) {
        N1->setText(QStringLiteral("设为背景"));
        N1->setVisible(true);
        N1Tag = 1;
    }
}

void TfmCard::N11Click()
{
    if (auto *picture = dynamic_cast<TCarImage *>(MenuItem())) {
        // N11 calls Fit(2) and N21 calls Fit(1); each then redraws the side and reports a change.
        picture->Fit(2);
        picture->RedrawSide();
        FireChange();
    }
}

void TfmCard::N21Click()
{
    if (auto *picture = dynamic_cast<TCarImage *>(MenuItem())) {
        picture->Fit(1);
        picture->RedrawSide();
        FireChange();
    }
}

void TfmCard::N1Click()
{
    TCardItem *item = MenuItem();
    if (!item)
        return;
    // Tag 0 (kind 203) turns the item into 204, and tag 1 turns 204 into 203, so the entry
    // switches between the two. The frame is shown again because the kind changed.
    item->Kind = N1Tag == 0 ? 204 : 203;
    ShowItemFrame(item);
    item->RedrawSide();
    FireChange();
}

void TfmCard::MenuItem2Click(QAction *entry)
{
    TCardItem *item = MenuItem();
    // An action without a kind in its data yields 0; picking the item's current kind changes
    // nothing and reports no change.
    const int kind = entry ? entry->data().toInt() : 0;
    if (!item || kind == item->Kind)
        return;
    item->Kind = kind;
    ShowItemFrame(item);
    item->RedrawSide();
    FireChange();
}

// --- Card area and palette --------------------------------------------------------------------

void TfmCard::ScrollBox1Resize()
{
    // Centred horizontally, with the top at 30% of the spare height, and neither below 5. A 600 by
    // 400 box with the 412 by 254 panel gives left 94 and top trunc(146 × 0.3) = 43; a box smaller
    // than the panel gives 5.
    const int left = (ScrollBox1->width() - Panel10->width()) / 2;
    const int top = static_cast<int>(std::trunc((ScrollBox1->height() - Panel10->height()) * 0.3));
    Panel10->move(std::max(left, 5), std::max(top, 5));
    // Scrolls back to the origin after every placement.
    ScrollBox1->ScrollHome();
}

void TfmCard::ForwardMouse(QEvent *event)
{
    TCardSide *side = GetActiveSide();
    QWidget *window = side ? side->Window() : nullptr;
    if (!window)
        return;
    // The cast is valid because eventFilter forwards only mouse event types. The point is mapped
    // from Image2 to the side's window through screen coordinates.
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = window->mapFromGlobal(Image2->mapToGlobal(mouse->position().toPoint()));
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A double click reaches the side as another MouseDown.
        side->MouseDown(mouse->button(), mouse->modifiers(), at.x(), at.y());
        break;
    case QEvent::MouseMove:
        // Moves pass the set of held buttons, while presses and releases pass the one button that
        // changed.
        side->MouseMove(mouse->buttons(), mouse->modifiers(), at.x(), at.y());
        break;
    case QEvent::MouseButtonRelease:
        side->MouseUp(mouse->button(), mouse->modifiers(), at.x(), at.y());
        break;
    default:
        break;
    }
}

bool TfmCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image2) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            ForwardMouse(event);
            // Returning true keeps Image2 from also handling these mouse events; all other events
            // go to QFrame.
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TfmCard::Label1Click()
{
    // Label1Tag 1 means expanded: clicking hides the second column and shows ">>"; otherwise the
    // second column is shown, the palette becomes two columns wide and "<<" is shown.
    if (Label1Tag == 1) {
        Panel8->hide();
        Panel1->setFixedWidth(kColumnWidth);
        Label1Tag = 0;
        Label1->setText(QStringLiteral(">>") + MoreCaption);
    } else {
        Panel8->show();
        Panel1->setFixedWidth(2 * kColumnWidth);
        Label1Tag = 1;
        Label1->setText(QStringLiteral("<<") + MoreCaption);
    }
    // The label is resized to fit its new text.
    Label1->adjustSize();
}
