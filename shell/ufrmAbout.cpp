/*
 * Lays out the about box at fixed coordinates inside the base form's grey body and wires its two
 * clickable parts. The new-version button is two widgets on the same rectangle: a picture
 * underneath and a caption label on top that takes the mouse and swaps the picture beneath it.
 * FormCreate runs last to write the version line.
 */
#include "shell/ufrmAbout.h"

#include "core/uLoginParam.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "platform/Product.h"
#include "shell/uShellLook.h"
#include "shell/ufrmUpdate.h"

#include <QLabel>

namespace
{

constexpr TColor kTitleTextColor = 12087053; // the product's name and the link
constexpr TColor kTextColor = 3750462;

// Label text colour over a transparent background, so the body's grey fill shows through.
QString colourStyle(TColor c)
{
    return QStringLiteral("color: %1; background: transparent;").arg(TColorToQColor(c).name());
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *owner) : TBaseForm(owner, 370, 248)
{
    using namespace quillet::shell;
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    QWidget *body = Body();
    FillWithColor(body, kLightGreyColor);
    body->setFont(QFont(QStringLiteral("Tahoma")));

    ImageLogo = new QLabel(body);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setGeometry(153, 10, 64, 64);
    ImageLogo->setPixmap(productLogo(64));

    Label2 = new QLabel(quillet::platform::productName(), body);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(0, 74, 370, 38);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(yaHeiFont(27));
    Label2->setStyleSheet(colourStyle(kTitleTextColor));

    Label5 = new QLabel(body);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(0, 112, 370, 20);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setFont(yaHeiFont(13));
    Label5->setStyleSheet(colourStyle(kTextColor));

    Image3 = new TImage(body);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(110, 142, 150, 28);
    Image3->setScaledContents(true);
    LoadPngToImage(Image3, "IDP_PNG_IMGBTN_USUALBTN");
    Label1 = new TImage(body);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("检查新版本"));
    // Same rectangle as Image3; made after it, this label sits on top, takes the clicks and lays
    // its white caption over the button picture.
    Label1->setGeometry(110, 142, 150, 28);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(yaHeiFont(16));
    Label1->setStyleSheet(colourStyle(clWhite));
    Label1->setCursor(Qt::PointingHandCursor);
    // The handlers drop the sender and mouse button and just forward to the matching member.
    Label1->OnClick = [this](TImage *) { Label1Click(); };
    Label1->OnMouseDown = [this](TImage *, Qt::MouseButton) { Label1MouseDown(); };
    Label1->OnMouseEnter = [this](TImage *) { Label1MouseEnter(); };
    Label1->OnMouseLeave = [this](TImage *) { Label1MouseLeave(); };

    Label4 = new QLabel(QStringLiteral("Quillet 软件 版权所有"), body);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(0, 186, 370, 20);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setFont(yaHeiFont(13));

    Label3 = new TImage(body);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setText(QString::fromLatin1(kMakerSite));
    Label3->setGeometry(0, 210, 370, 20);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setFont(yaHeiFont(13));
    Label3->setStyleSheet(colourStyle(kTitleTextColor));
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->OnClick = [this](TImage *) { Label3Click(); };

    // Must come after Label5 exists, since it writes the version into it.
    FormCreate();
}

TfrmAbout::~TfrmAbout() = default;

QString TfrmAbout::VersionCaption(const QString &version)
{
    // Everything from the last dot is dropped: "3.1" gives "v3", and a version with no dot gives
    // just "v".
    const qsizetype point = version.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("v") + (point < 0 ? QString() : version.left(point));
}

void TfrmAbout::FormCreate()
{
    Label5->setText(VersionCaption(QString::fromLatin1(ClientVersion)));
}

void TfrmAbout::Label1Click()
{
    CheckForNewVersionFromAbout(this);
}

void TfrmAbout::Label1MouseDown()
{
    // Entering and pressing each load their own picture; no handler runs on release, so the
    // pressed picture stays until the mouse leaves.
    LoadPngToImage(Image3, "IDP_PNG_IMGBTN_USUALBTNON");
}

void TfrmAbout::Label1MouseEnter()
{
    LoadPngToImage(Image3, "IDP_PNG_IMGBTN_USUALBTNDOWN");
}

void TfrmAbout::Label1MouseLeave()
{
    LoadPngToImage(Image3, "IDP_PNG_IMGBTN_USUALBTN");
}

void TfrmAbout::Label3Click()
{
    // Opens whatever text the link label shows, which the constructor set to kMakerSite.
    quillet::ui::openUrl(Label3->text());
}
