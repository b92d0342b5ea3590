#pragma once
// The main window: a borderless window with its own title bar (logo, tabs, settings menu,
// window buttons) above the content area that shows the page of the selected tab. Created hidden
// at start and shown after a login; its first showing updates the fonts when the main service
// is near, opens the "名片" tab and offers the start tips.
#include "core/uColor.h"
#include "core/uformBase.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QMenu;
class QAction;
class QTimer;
class TfmBaseP;

class TfrmMainClient : public QWidget
{
    Q_OBJECT
  public:
    explicit TfrmMainClient(QWidget *owner = nullptr);
    ~TfrmMainClient() override;

    // Where the window first goes: centred on the screen when the work area is at least as
    // high as the window, else centred across the work area's width at the top edge.
    static QPoint FirstPosition(const QRect &workArea, const QRect &screen, const QSize &window);

    void ShowPage(int tag);
    void PaintTabs(int tag);
    void UpdateFonts();
    void ShowStartTips();
    // The page of a tab, or null while it has not been shown.
    TfmBaseP *Page(int tag) const;

    // Handlers, as the window's controls call them.
    void Timer1Timer();
    void LabeltabqucardClick(TImage *sender);
    void LabeltabqucardMouseEnter(TImage *sender);
    void LabeltabqucardMouseLeave(TImage *sender);
    void ImagebtncloseClick();
    void ImagebtnminClick();
    void ImagebtnmaxClick();
    void ImagebtnmaxfullClick();
    void ImagebtnsettingsClick();
    void ImagebtncloseMouseDown(TImage *sender);
    void ImagebtncloseMouseEnter(TImage *sender);
    void ImagebtncloseMouseLeave(TImage *sender);
    void PanelWndTitleDblClick();
    void Image2Click();
    void Image3Click();
    void popmnumodifypwdClick();
    void popmnuupdatefontClick();
    void popmnuoprationtipsClick();
    void popmnusettingsClick();
    void popmnu_aboutClick();
    void popmnuexitClick();
    void OnCloseRequest();
    static void OnAppException(const QString &message);

    bool FirstShowDone = false;
    int CurrentTab = 0;
    QList<TImage *> TabLabels;
    TColor TabColorNormal = 0;
    TColor TabColorHover = 0;
    TColor TabColorSelected = 0;
    TfmBaseP *TemplatePage = nullptr;
    TfmBaseP *CardPage = nullptr;
    TfmBaseP *GroupPage = nullptr;
    TfmBaseP *MerchantPage = nullptr;
    TfmBaseP *ExhibitionsPage = nullptr;
    TfmBaseP *JoinExhibitionPage = nullptr;
    std::vector<QPixmap> TipImages; // one per tip page, each decoded when first shown
    int TipPage = 0;
    int ShowTipsOnStart = 1;

    QFrame *Panel13 = nullptr;
    QFrame *PanelWndTitle = nullptr;
    QFrame *PanelContent = nullptr;
    QLabel *ImageTitleBg = nullptr;
    QFrame *Panel9 = nullptr;
    QFrame *Panel18 = nullptr;
    QFrame *Panel7 = nullptr;
    QFrame *Panel5 = nullptr;
    QFrame *Panel10 = nullptr;
    QFrame *Panel6 = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QFrame *Panel3 = nullptr;
    TImage *LabeltabTemp = nullptr;
    TImage *Labeltabqucard = nullptr;
    TImage *Labeltabgroup = nullptr;
    TImage *Labeltabshangjia = nullptr;
    TImage *Labeltabexhb = nullptr;
    TImage *Labeltabjoinexhb = nullptr;
    TImage *Imagebtnsettings = nullptr;
    TImage *Imagebtnmin = nullptr;
    TImage *Imagebtnmax = nullptr;
    TImage *Imagebtnmaxfull = nullptr;
    TImage *Imagebtnclose = nullptr;
    QFrame *Panel4 = nullptr;
    QLabel *Image_bgcor = nullptr;
    QLabel *Image1 = nullptr;
    TImage *Image2 = nullptr;
    TImage *Image3 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *popmnumodifypwd = nullptr;
    QAction *popmnuupdatefont = nullptr;
    QAction *popmnuoprationtips = nullptr;
    QAction *popmnusettings = nullptr;
    QAction *popmnu_about = nullptr;
    QAction *popmnuexit = nullptr;
    QTimer *Timer1 = nullptr;

  protected:
    bool event(QEvent *event) override; // Dispatch
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void BuildForm();
    QFrame *BuildTab(const QString &panelName, const QString &labelName, const QString &caption,
                     int tag, TImage *&label);
    TImage *BuildTitleButton(QWidget *row, const QString &name, int width, int kind);
    void BuildOverlay();
    void BuildMenu();
    void InitTabs();
    void LoadTipImages();
    const QPixmap &TipImage(int page);
    // The window's drawn pictures wait for its first showing: the login window comes first.
    void WhenFirstShown(std::function<void()> paint);
    void FormCreate();
    void FormShow();
    TfmBaseP *&PageSlot(int tag);
    void ApplyButtonColour(TImage *image, TColor tagImgBtnBgColor::*which);

    std::vector<std::function<void()>> firstShowPictures_;
};

extern TfrmMainClient *frmMainClient;
