/*
 * Builds and runs the frameless main window: a 100-px title bar holding tab buttons and window
 * buttons, a content panel for the selected tab's page, a settings menu and an overlay for the
 * start tips. Pictures wait in firstShowPictures_ until the first show paints them all; a queued
 * FormShow then checks the login, may update fonts, opens the card tab and starts Timer1, whose
 * one tick snapshots the title bar and may show the tips. ShowPage creates pages only on first
 * request, through PageSlot, which maps a tab tag to its member pointer. Closing the window in any
 * way ends the program.
 */
#include "shell/ufrmMainClient.h"

#include "core/Ulog.h"
#include "core/uLook.h"
#include "core/uSettings.h"
#include "core/uUiServices.h"
#include "core/ufmBaseP.h"
#include "core/ufrmWait.h"
#include "platform/Product.h"
#include "shell/uApplication.h"
#include "shell/uCloseListener.h"
#include "shell/uMainLook.h"
#include "shell/uMainServices.h"
#include "shell/uPageFactory.h"
#include "shell/uShellApp.h"
#include "shell/uShellLook.h"
#include "shell/ufrmAbout.h"
#include "shell/ufrmModifyPwd.h"
#include "shell/ufrmSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <iterator>
#include <utility>

TfrmMainClient *frmMainClient = nullptr;

namespace
{

// The size the window starts at and the size the tip overlay and its pictures are laid out for.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The title bar's buttons under the mouse and pressed.
constexpr TColor kCloseHoverColor = 131806;
constexpr TColor kCloseDownColor = 178;
constexpr TColor kButtonHoverColor = 4696912;
constexpr TColor kButtonDownColor = 812820;
constexpr char kFontWaitText[] = "正在更新字体，请稍候..... ";
// The four tip pictures, indexed by TipPage from 0 to 3.
constexpr const char *kTipResources[] = {"IDP_RCDATA_BGIMG_TIP1", "IDP_RCDATA_BGIMG_TIP2",
                                         "IDP_RCDATA_BGIMG_TIP3", "IDP_RCDATA_BGIMG_TIP4"};

QFrame *newPanel(QWidget *parent, const QString &name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    return panel;
}

QHBoxLayout *rowLayout(QWidget *w)
{
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

// Tab labels carry their tab number in a dynamic "Tag" property set by InitTabs; an object without
// it reads as 0.
int tagOf(const QObject *o)
{
    return o->property("Tag").toInt();
}

} // namespace

TfrmMainClient::TfrmMainClient(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    // Tabs at rest take the title bar's green, the tab under the mouse or selected a darker one.
    // The pages are made only when their tab is first shown.
    TabColorNormal = kTitleBarColor;
    TabColorHover = kTitleBarActiveColor;
    TabColorSelected = kTitleBarActiveColor;
    BuildForm();
    InitTabs();
    // Centred on the screen; on a work area lower than the window, at its top, so that the title
    // bar stays in reach.
    resize(kWidth, kHeight);
    if (QScreen *s = screen())
        move(FirstPosition(s->availableGeometry(), s->geometry(), size()));
    LoadTipImages();
    FormCreate();
}

TfrmMainClient::~TfrmMainClient()
{
    if (frmMainClient == this)
        frmMainClient = nullptr;
    // Clears the exception hook FormCreate installed.
    SetApplicationExceptionHook({});
}

QPoint TfrmMainClient::FirstPosition(const QRect &workArea, const QRect &screen,
                                     const QSize &window)
{
    // When the window fits the work area's height it is centred on the whole screen, so 1280×720
    // on 1920×1080 lands at (320, 180); otherwise y is 0 and x is centred on the work area's width
    // alone.
    if (workArea.height() >= window.height())
        return {screen.x() + (screen.width() - window.width()) / 2,
                screen.y() + (screen.height() - window.height()) / 2};
    return {(workArea.width() - window.width()) / 2, 0};
}

void TfrmMainClient::BuildForm()
{
    setObjectName(QStringLiteral("frmMainClient"));
    setWindowTitle(quillet::platform::productName());
    setMinimumSize(620, 500);
    setFont(QFont(QStringLiteral("Tahoma")));
    FillWithColor(this, kWindowFrameColor);

    Panel13 = newPanel(this, QStringLiteral("Panel13"));
    auto *column = new QVBoxLayout(Panel13);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanelWndTitle = newPanel(Panel13, QStringLiteral("PanelWndTitle"));
    PanelWndTitle->setFixedHeight(100);
    FillWithColor(PanelWndTitle, kTitleBarColor);
    PanelContent = newPanel(Panel13, QStringLiteral("PanelContent"));
    FillWithColor(PanelContent, clWhite);
    auto *content = new QVBoxLayout(PanelContent);
    content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(PanelWndTitle);
    column->addWidget(PanelContent, 1);

    auto *title = rowLayout(PanelWndTitle);
    ImageTitleBg = new QLabel(PanelWndTitle);
    ImageTitleBg->setObjectName(QStringLiteral("ImageTitleBg"));
    ImageTitleBg->setFixedSize(300, 100);
    WhenFirstShown([this] { ImageTitleBg->setPixmap(quillet::shell::titleLogo(QSize(300, 100))); });
    title->addWidget(ImageTitleBg);

    Panel9 = newPanel(PanelWndTitle, QStringLiteral("Panel9"));
    auto *tabs = rowLayout(Panel9);
    tabs->addWidget(BuildTab(QStringLiteral("Panel5"), QStringLiteral("LabeltabTemp"),
                             QStringLiteral("模板"), TabTemplate, LabeltabTemp));
    tabs->addWidget(BuildTab(QStringLiteral("Panel10"), QStringLiteral("Labeltabqucard"),
                             QStringLiteral("名片"), TabCard, Labeltabqucard));
    tabs->addWidget(BuildTab(QStringLiteral("Panel6"), QStringLiteral("Labeltabgroup"),
                             QStringLiteral("群"), TabGroup, Labeltabgroup));
    tabs->addWidget(BuildTab(QStringLiteral("Panel1"), QStringLiteral("Labeltabshangjia"),
                             QStringLiteral("商家"), TabMerchant, Labeltabshangjia));
    tabs->addWidget(BuildTab(QStringLiteral("Panel2"), QStringLiteral("Labeltabexhb"),
                             QStringLiteral("发布会展"), TabExhibitions, Labeltabexhb));
    tabs->addWidget(BuildTab(QStringLiteral("Panel3"), QStringLiteral("Labeltabjoinexhb"),
                             QStringLiteral("会展查询"), TabJoinExhibition, Labeltabjoinexhb));
    // BuildTab returns the panel and sets the label through its reference argument, so each panel
    // is taken back as its label's parent.
    Panel5 = qobject_cast<QFrame *>(LabeltabTemp->parentWidget());
    Panel10 = qobject_cast<QFrame *>(Labeltabqucard->parentWidget());
    Panel6 = qobject_cast<QFrame *>(Labeltabgroup->parentWidget());
    Panel1 = qobject_cast<QFrame *>(Labeltabshangjia->parentWidget());
    Panel2 = qobject_cast<QFrame *>(Labeltabexhb->parentWidget());
    Panel3 = qobject_cast<QFrame *>(Labeltabjoinexhb->parentWidget());
    // Nothing in the client shows these three.
    Panel1->hide();
    Panel2->hide();
    Panel3->hide();
    title->addWidget(Panel9);

    Panel18 = newPanel(PanelWndTitle, QStringLiteral("Panel18"));
    title->addWidget(Panel18, 1);

    Panel7 = newPanel(PanelWndTitle, QStringLiteral("Panel7"));
    auto *buttons = rowLayout(Panel7);
    buttons->setAlignment(Qt::AlignTop);
    Imagebtnsettings = BuildTitleButton(Panel7, QStringLiteral("Imagebtnsettings"), 30,
                                        quillet::shell::IconSettings);
    Imagebtnmin =
        BuildTitleButton(Panel7, QStringLiteral("Imagebtnmin"), 30, quillet::shell::IconMin);
    Imagebtnmax =
        BuildTitleButton(Panel7, QStringLiteral("Imagebtnmax"), 30, quillet::shell::IconMax);
    // The restore button shares the maximise button's place.
    Imagebtnmaxfull = new TImage(Imagebtnmax->parentWidget());
    Imagebtnmaxfull->setObjectName(QStringLiteral("Imagebtnmaxfull"));
    Imagebtnmaxfull->setGeometry(0, 0, 30, 30);
    Imagebtnmaxfull->setAlignment(Qt::AlignCenter);
    WhenFirstShown([this] {
        Imagebtnmaxfull->setPixmap(quillet::shell::titleButtonIcon(quillet::shell::IconRestore));
    });
    Imagebtnmaxfull->setCursor(Qt::PointingHandCursor);
    Imagebtnmaxfull->hide();
    Imagebtnclose =
        BuildTitleButton(Panel7, QStringLiteral("Imagebtnclose"), 40, quillet::shell::IconClose);
    for (TImage *b : {Imagebtnsettings, Imagebtnmin, Imagebtnmax, Imagebtnmaxfull, Imagebtnclose})
        buttons->addWidget(b->parentWidget(), 0, Qt::AlignTop);
    title->addWidget(Panel7, 0, Qt::AlignTop);

    Imagebtnsettings->OnClick = [this](TImage *) { ImagebtnsettingsClick(); };
    Imagebtnmin->OnClick = [this](TImage *) { ImagebtnminClick(); };
    Imagebtnmax->OnClick = [this](TImage *) { ImagebtnmaxClick(); };
    Imagebtnmaxfull->OnClick = [this](TImage *) { ImagebtnmaxfullClick(); };
    Imagebtnclose->OnClick = [this](TImage *) { ImagebtncloseClick(); };
    // All five window buttons share these handlers, which take their colours from each button's
    // BgColors.
    for (TImage *b : {Imagebtnsettings, Imagebtnmin, Imagebtnmax, Imagebtnmaxfull, Imagebtnclose}) {
        b->OnMouseDown = [this](TImage *s, Qt::MouseButton) { ImagebtncloseMouseDown(s); };
        b->OnMouseEnter = [this](TImage *s) { ImagebtncloseMouseEnter(s); };
        b->OnMouseLeave = [this](TImage *s) { ImagebtncloseMouseLeave(s); };
    }
    for (QWidget *w : {static_cast<QWidget *>(PanelWndTitle), static_cast<QWidget *>(ImageTitleBg),
                       static_cast<QWidget *>(Panel9), static_cast<QWidget *>(Panel7),
                       static_cast<QWidget *>(Panel18)}) {
        // Through eventFilter, a left double-click on any of these parts maximises or restores the
        // window.
        w->installEventFilter(this);
        // Dragging the title bar moves the window (through the window manager when there is one).
        EnableTitleDrag(w);
    }

    BuildOverlay();
    BuildMenu();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A 10-ms interval, but Timer1Timer stops the timer on its first tick, so it fires only once
    // per start.
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TfrmMainClient::Timer1Timer);
}

QFrame *TfrmMainClient::BuildTab(const QString &panelName, const QString &labelName,
                                 const QString &caption, int tag, TImage *&label)
{
    QFrame *panel = newPanel(Panel9, panelName);
    panel->setFixedSize(82, 100);
    auto *picture = new QLabel(panel);
    picture->setObjectName(panelName + QStringLiteral("Picture"));
    picture->setGeometry(0, 14, 82, 48);
    picture->setAlignment(Qt::AlignCenter);
    WhenFirstShown([picture, tag] { picture->setPixmap(quillet::shell::tabIcon(tag)); });
    label = new TImage(panel);
    label->setObjectName(labelName);
    label->setText(caption);
    // Made after the picture and covering its area from y 20 to 93 with the caption at the bottom,
    // so clicks on the icon reach the label too.
    label->setGeometry(0, 20, 82, 73);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    label->setFont(yaHeiFont(13));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setCursor(Qt::PointingHandCursor);
    label->OnClick = [this](TImage *s) { LabeltabqucardClick(s); };
    label->OnMouseEnter = [this](TImage *s) { LabeltabqucardMouseEnter(s); };
    label->OnMouseLeave = [this](TImage *s) { LabeltabqucardMouseLeave(s); };
    return panel;
}

TImage *TfrmMainClient::BuildTitleButton(QWidget *row, const QString &name, int width, int kind)
{
    QFrame *panel = newPanel(row, name + QStringLiteral("Panel"));
    panel->setFixedSize(width, 30);
    auto *image = new TImage(panel);
    image->setObjectName(name);
    image->setGeometry(0, 0, width, 30);
    image->setAlignment(Qt::AlignCenter);
    WhenFirstShown([image, kind] { image->setPixmap(quillet::shell::titleButtonIcon(kind)); });
    image->setCursor(Qt::PointingHandCursor);
    return image;
}

void TfrmMainClient::BuildOverlay()
{
    Panel4 = newPanel(this, QStringLiteral("Panel4"));
    Panel4->hide();
    Image_bgcor = new QLabel(Panel4);
    Image_bgcor->setObjectName(QStringLiteral("Image_bgcor"));
    Image_bgcor->setGeometry(0, 0, kWidth, kHeight);
    Image_bgcor->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = new QLabel(Panel4);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image2 = new TImage(Panel4);
    Image2->setObjectName(QStringLiteral("Image2"));
    // Fixed spots on the 1280×720 tip picture: Image2 advances the tips and Image3 toggles whether
    // they show at start.
    Image2->setGeometry(743, 479, 225, 65);
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->OnClick = [this](TImage *) { Image2Click(); };
    Image3 = new TImage(Panel4);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(759, 566, 153, 33);
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->OnClick = [this](TImage *) { Image3Click(); };
}

void TfrmMainClient::BuildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    quillet::shell::setMenuPictureSize(PopupMenu1, 24);
    // Adds one action; a negative picture number leaves it without an icon.
    auto add = [this](const char *name, const QString &text, int picture, auto handler) {
        QAction *a = PopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (picture >= 0)
            a->setIcon(quillet::shell::menuIcon(picture));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    popmnumodifypwd = add("popmnumodifypwd", QStringLiteral("修改密码"), 0,
                          &TfrmMainClient::popmnumodifypwdClick);
    popmnuupdatefont = add("popmnuupdatefont", QStringLiteral("更新字体"), 2,
                           &TfrmMainClient::popmnuupdatefontClick);
    popmnuoprationtips = add("popmnuoprationtips", QStringLiteral("操作提示"), 3,
                             &TfrmMainClient::popmnuoprationtipsClick);
    popmnusettings =
        add("popmnusettings", QStringLiteral("选项"), -1, &TfrmMainClient::popmnusettingsClick);
    popmnu_about =
        add("popmnu_about", QStringLiteral("关于"), -1, &TfrmMainClient::popmnu_aboutClick);
    PopupMenu1->addSeparator();
    popmnuexit = add("popmnuexit", QStringLiteral("退出"), 1, &TfrmMainClient::popmnuexitClick);
}

void TfrmMainClient::InitTabs()
{
    LabeltabTemp->setProperty("Tag", TabTemplate);
    Labeltabqucard->setProperty("Tag", TabCard);
    Labeltabgroup->setProperty("Tag", TabGroup);
    Labeltabshangjia->setProperty("Tag", TabMerchant);
    Labeltabexhb->setProperty("Tag", TabExhibitions);
    Labeltabjoinexhb->setProperty("Tag", TabJoinExhibition);
    TabLabels = {Labeltabqucard,   LabeltabTemp, Labeltabgroup,
                 Labeltabshangjia, Labeltabexhb, Labeltabjoinexhb};
    // The close button gets its own hover and press colours; every button uses the title bar's
    // colour at rest, and that colour is painted on its panel straight away.
    Imagebtnclose->BgColors.reset(
        new tagImgBtnBgColor{kCloseHoverColor, kTitleBarColor, kCloseDownColor});
    for (TImage *b : {Imagebtnmin, Imagebtnmax, Imagebtnmaxfull, Imagebtnsettings})
        b->BgColors.reset(
            new tagImgBtnBgColor{kButtonHoverColor, kTitleBarColor, kButtonDownColor});
    for (TImage *b : {Imagebtnmin, Imagebtnmax, Imagebtnmaxfull, Imagebtnsettings, Imagebtnclose})
        FillWithColor(b->parentWidget(), b->BgColors->NormalColor);
    PaintTabs(0);
}

void TfrmMainClient::LoadTipImages()
{
    // Decoding the large tip pictures would delay the login window: each waits for its first
    // showing.
    TipImages.assign(std::size(kTipResources), QPixmap());
}

void TfrmMainClient::WhenFirstShown(std::function<void()> paint)
{
    firstShowPictures_.push_back(std::move(paint));
}

const QPixmap &TfrmMainClient::TipImage(int page)
{
    // at() throws for a page outside 0 to 3; a null pixmap is loaded on first use and kept from
    // then on.
    QPixmap &tip = TipImages.at(static_cast<size_t>(page));
    if (tip.isNull())
        tip = QPixmap(PngResourcePath(kTipResources[page]));
    return tip;
}

void TfrmMainClient::FormCreate()
{
    SetApplicationExceptionHook(&TfrmMainClient::OnAppException);
}

void TfrmMainClient::OnAppException(const QString &message)
{
    WriteLog(QStringLiteral("Except:") + message);
}

bool TfrmMainClient::event(QEvent *e)
{
    // This close request ends the program directly, without the confirmation the close button asks
    // for.
    if (e->type() == kCloseRequestEvent) {
        OnCloseRequest();
        return true;
    }
    return QWidget::event(e);
}

void TfrmMainClient::OnCloseRequest()
{
    quillet::shell::terminateApplication();
}

void TfrmMainClient::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (FirstShowDone)
        return;
    FirstShowDone = true;
    // std::exchange empties the list as it runs, so each picture is painted only on the first
    // show.
    for (const auto &paint : std::exchange(firstShowPictures_, {}))
        paint();
    // The work runs once the window is on screen, outside the show itself.
    QMetaObject::invokeMethod(this, &TfrmMainClient::FormShow, Qt::QueuedConnection);
}

void TfrmMainClient::FormShow()
{
    // A main window shown without a completed login ends the program.
    if (!ClientLoggedIn()) {
        quillet::shell::terminateApplication();
        return;
    }
    // Lets the newly shown window handle pending events, such as painting, before the wait below.
    QCoreApplication::processEvents();

    bool near = false;
    // MainServiceGrade runs behind the wait window; only grades 1 and 2 lead to the font update
    // before the card tab opens.
    runBehindWait(this, QString::fromUtf8(kFontWaitText), WaitBar::ByWork, [&](TfrmWait &) {
        const int grade = MainServiceGrade();
        near = grade == 1 || grade == 2;
    });
    if (near)
        UpdateFonts();
    ShowPage(TabCard);
    // Its single tick comes after this returns to the event loop.
    Timer1->start();
}

void TfrmMainClient::Timer1Timer()
{
    Timer1->stop();
    // Only the value 1 shows the tips; any other value skips them.
    const int showTips = quillet::config::ShowTipsOnStart.get();
    // The overlay shows a picture of the title bar above the dimmed tip picture.
    Image_bgcor->setPixmap(grab(QRect(1, 1, kWidth - 2, 100)));
    Image_bgcor->setGeometry(0, 0, kWidth, kHeight);
    if (showTips == 1)
        ShowStartTips();
}

void TfrmMainClient::ShowStartTips()
{
    // Back to the designed size and out of the maximised state, so the overlay's fixed coordinates
    // match the window.
    resize(kWidth, kHeight);
    ImagebtnmaxfullClick();
    Panel4->setGeometry(0, 0, kWidth, kHeight);
    TipPage = 0;
    Image1->setPixmap(TipImage(0));
    // Reread here because it decides which picture serves as the last tip page.
    ShowTipsOnStart = quillet::config::ShowTipsOnStart.get();
    Panel4->show();
    Panel4->raise();
    Panel13->hide();
}

void TfrmMainClient::Image2Click()
{
    // Pages 0 and 1, then a last page shown as picture 2 while tips show at start and picture 3
    // when they don't; the click after it closes the overlay. With ShowTipsOnStart 0: 0, 1, 3,
    // closed.
    ++TipPage;
    if (TipPage > 2) {
        Panel13->show();
        Panel4->hide();
        return;
    }
    if (TipPage == 2 && ShowTipsOnStart == 0)
        TipPage = 3;
    Image1->setPixmap(TipImage(TipPage));
}

void TfrmMainClient::Image3Click()
{
    // Flips the setting, shows the matching last-page picture and saves the new value at once.
    if (ShowTipsOnStart == 1) {
        ShowTipsOnStart = 0;
        TipPage = 3;
    } else {
        ShowTipsOnStart = 1;
        TipPage = 2;
    }
    Image1->setPixmap(TipImage(TipPage));
    quillet::config::ShowTipsOnStart.set(ShowTipsOnStart);
}

TfmBaseP *&TfrmMainClient::PageSlot(int tag)
{
    // Any tag outside the named tabs lands on JoinExhibitionPage; Page and ShowPage test the range
    // themselves before relying on this.
    switch (tag) {
    case TabTemplate:
        return TemplatePage;
    case TabCard:
        return CardPage;
    case TabGroup:
        return GroupPage;
    case TabMerchant:
        return MerchantPage;
    case TabExhibitions:
        return ExhibitionsPage;
    default:
        return JoinExhibitionPage;
    }
}

TfmBaseP *TfrmMainClient::Page(int tag) const
{
    // const_cast only to reuse PageSlot; the slot is read, never written, here.
    return tag >= TabTemplate && tag <= TabJoinExhibition
               ? const_cast<TfrmMainClient *>(this)->PageSlot(tag)
               : nullptr;
}

void TfrmMainClient::ShowPage(int tag)
{
    const bool hasPage = tag >= TabTemplate && tag <= TabJoinExhibition;
    // A page is made on first request and kept hidden until it is placed in PanelContent below.
    if (hasPage && !PageSlot(tag)) {
        TfmBaseP *page = CreatePage(tag, this);
        page->hide();
        PageSlot(tag) = page;
    }
    // Reselecting the current tab stops here, after the page was made if it was new.
    if (tag == CurrentTab)
        return;
    PaintTabs(tag);
    CurrentTab = tag;
    for (int t = TabTemplate; t <= TabJoinExhibition; ++t)
        if (TfmBaseP *p = PageSlot(t))
            p->hide();
    // A tag with no page still repaints the tabs with none selected and hides every page.
    if (!hasPage)
        return;
    TfmBaseP *page = PageSlot(tag);
    // Hidden before any reparenting, since setParent hides a widget; show() comes once it sits in
    // the layout.
    page->hide();
    if (page->parentWidget() != PanelContent) {
        page->setParent(PanelContent);
        PanelContent->layout()->addWidget(page);
    }
    page->show();
}

void TfrmMainClient::PaintTabs(int tag)
{
    for (TImage *label : TabLabels)
        FillWithColor(label->parentWidget(),
                      tagOf(label) == tag ? TabColorSelected : TabColorNormal);
}

void TfrmMainClient::LabeltabqucardClick(TImage *sender)
{
    ShowPage(tagOf(sender));
}

void TfrmMainClient::LabeltabqucardMouseEnter(TImage *sender)
{
    // Hover recolours only tabs other than the current one, so the selected colour stays.
    if (tagOf(sender) != CurrentTab)
        FillWithColor(sender->parentWidget(), TabColorHover);
}

void TfrmMainClient::LabeltabqucardMouseLeave(TImage *sender)
{
    if (tagOf(sender) != CurrentTab)
        FillWithColor(sender->parentWidget(), TabColorNormal);
}

void TfrmMainClient::UpdateFonts()
{
    runBehindWait(this, QString::fromUtf8(kFontWaitText), WaitBar::ByWork, [](TfrmWait &wait) {
        try {
            // Without the client configuration there is no font service to ask.
            if (const std::optional<QString> fontUrl = FontServiceUrl())
                SynchroniseClientFonts(
                    *fontUrl, [&wait](int n) { wait.SetMax(n); },
                    [&wait](int n) { wait.SetPosition(n); });
            else
                WriteLog(QStringLiteral("fonts: the configuration gave no font service"));
        } catch (const std::exception &e) {
            // A failed update must not keep the first showing from opening the card tab.
            OnAppException(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            // Anything other than a std::exception is logged with an empty message.
            OnAppException(QString());
        }
    });
}

void TfrmMainClient::ImagebtncloseClick()
{
    using namespace quillet::ui;
    // Only Yes closes the window, and closeEvent then ends the program.
    if (messageBox(this, QStringLiteral("您真的要关闭吗？"), QStringLiteral("提示"),
                   MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
        close();
}

void TfrmMainClient::ImagebtnminClick()
{
    showMinimized();
}

void TfrmMainClient::ImagebtnmaxClick()
{
    showMaximized();
    Imagebtnmaxfull->show();
    Imagebtnmax->hide();
}

void TfrmMainClient::ImagebtnmaxfullClick()
{
    // When the window is not maximised this only swaps the two buttons back.
    if (isMaximized())
        showNormal();
    Imagebtnmax->show();
    Imagebtnmaxfull->hide();
}

void TfrmMainClient::ImagebtnsettingsClick()
{
    // The menu opens just below the settings button's left edge.
    PopupMenu1->popup(Imagebtnsettings->mapToGlobal(QPoint(0, Imagebtnsettings->height())));
}

// which picks one of the three colours by pointer to member; a button without BgColors is left as
// it is.
void TfrmMainClient::ApplyButtonColour(TImage *image, TColor tagImgBtnBgColor::*which)
{
    if (image->BgColors)
        FillWithColor(image->parentWidget(), (*image->BgColors).*which);
}

void TfrmMainClient::ImagebtncloseMouseDown(TImage *sender)
{
    ApplyButtonColour(sender, &tagImgBtnBgColor::DownColor);
}

void TfrmMainClient::ImagebtncloseMouseEnter(TImage *sender)
{
    ApplyButtonColour(sender, &tagImgBtnBgColor::HoverColor);
}

void TfrmMainClient::ImagebtncloseMouseLeave(TImage *sender)
{
    ApplyButtonColour(sender, &tagImgBtnBgColor::NormalColor);
}

void TfrmMainClient::PanelWndTitleDblClick()
{
    // Goes through whichever button is showing, so the buttons and the window state stay in step.
    if (Imagebtnmax->isVisible())
        ImagebtnmaxClick();
    else
        ImagebtnmaxfullClick();
}

bool TfrmMainClient::eventFilter(QObject *watched, QEvent *e)
{
    // Every left double-click on a filtered title-bar part is taken here; all other events pass on
    // unchanged.
    if (e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        PanelWndTitleDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmMainClient::popmnumodifypwdClick()
{
    TfrmModifyPwd dialog(this);
    dialog.exec();
}

void TfrmMainClient::popmnuupdatefontClick()
{
    UpdateFonts();
}

void TfrmMainClient::popmnuoprationtipsClick()
{
    ShowStartTips();
}

void TfrmMainClient::popmnusettingsClick()
{
    {
        TfrmSettings settings(this);
        settings.exec();
    }
    // The card page, if it exists yet, reloads its workflow mode through its page maker's hook
    // when there is one.
    if (CardPage)
        if (const auto &reload = PageMaker(TabCard).reloadWorkflowMode)
            reload(CardPage);
}

void TfrmMainClient::popmnu_aboutClick()
{
    TfrmAbout about(this);
    about.exec();
}

void TfrmMainClient::popmnuexitClick()
{
    close();
}

void TfrmMainClient::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The 1-px inset leaves the frame colour painted by BuildForm showing as a border.
    Panel13->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void TfrmMainClient::closeEvent(QCloseEvent *e)
{
    // Every close, from the menu, the close button or the window system, ends the program.
    e->accept();
    quillet::shell::terminateApplication();
}
