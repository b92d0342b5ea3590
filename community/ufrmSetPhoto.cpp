/*
 * Loads a picture, shows it fitted into a canvas at most 400 pixels each way, and previews the
 * area under a square frame at 110 x 110. BitBtn1Click reads and checks the file and keeps its
 * bytes. It sizes SourceBitmap to the fitted size and draws the picture at full size on white into
 * FullBitmap. BuildCanvas then builds a fresh canvas whose frame moves call FrameChanged, which
 * maps the frame through CropRect onto FullBitmap and stretches that area into Preview. "确定" stays
 * disabled until a picture has loaded, then encodes Preview as JPEG into ResultStream and accepts.
 */
#include "community/ufrmSetPhoto.h"

#include "community/uPhotoImageItem.h"
#include "community/uSelectedItem.h"
#include "community/uSetPhotoSide.h"
#include "community/uSetingSetPhoto.h"
#include "core/Uutil.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "platform/JpegWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

using namespace quillet;

namespace
{

// A named child frame filled with one colour; a black frame holding a white one inset by a pixel
// gives a one-pixel border.
QFrame *panel(QWidget *parent, const char *name, const QRect &geometry, TColor colour)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(geometry);
    FillWithColor(p, colour);
    return p;
}

} // namespace

TTfrmSetPhoto::TTfrmSetPhoto(QWidget *owner) : TBaseForm(owner, 591, 483)
{
    setObjectName(QStringLiteral("TfrmSetPhoto"));
    setWindowTitle(QStringLiteral("编辑头像"));
    CentreWhenFirstShown(this, false);
    QWidget *body = Body();
    FillWithColor(body, kLightGreyColor);

    BitBtn1 = new QPushButton(QStringLiteral("选择图片"), body);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(21, 10, 97, 32);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    Panel1 = panel(body, "Panel1", QRect(20, 50, 402, 402), clBlack);
    Panel2 = panel(Panel1, "Panel2", QRect(1, 1, CanvasSide, CanvasSide), clWhite);
    Panel3 = panel(body, "Panel3", QRect(450, 50, 112, 112), clBlack);
    Panel4 = panel(Panel3, "Panel4", QRect(1, 1, PreviewSide, PreviewSide), clWhite);
    Image1 = new QLabel(Panel4);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, PreviewSide, PreviewSide);
    Image1->setScaledContents(true);

    BitBtn2 = new QPushButton(QStringLiteral("确定"), body);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(451, 179, 110, 32);
    BitBtn2->setEnabled(false);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TTfrmSetPhoto::~TTfrmSetPhoto()
{
    // The canvas goes before the panel that holds it.
    Setting.reset();
}

QSize TTfrmSetPhoto::FitSize(QSize picture)
{
    // qint64 keeps w * CanvasSide from overflowing int for very large pictures.
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    // An empty or invalid size gives an empty QSize.
    if (w <= 0 || h <= 0)
        return {};
    // A very long, thin picture still gets a canvas of at least one pixel each way.
    if (w < h)
        return {int(std::max<qint64>(1, w * CanvasSide / h)), CanvasSide};
    // For example, 800 x 600 gives 400 x 300, and 300 x 1200 takes the branch above and gives 100
    // x 400.
    return {CanvasSide, int(std::max<qint64>(1, h * CanvasSide / w))};
}

QRect TTfrmSetPhoto::CropRect(int left, int top, int right, int bottom) const
{
    // For example, full 800 x 600, canvas 400 x 300, frame (100, 50)-(210, 160) gives l 200, t
    // 100, r 420, b 320, so QRect(200, 100, 220, 220).
    const qint64 fullW = FullBitmap.width();
    const qint64 fullH = FullBitmap.height();
    // The floor of one keeps the divisions below from dividing by zero when SourceBitmap is null.
    const qint64 sourceW = std::max(1, SourceBitmap.width());
    const qint64 sourceH = std::max(1, SourceBitmap.height());
    auto clamp = [](qint64 v, qint64 low, qint64 high) { return std::max(low, std::min(v, high)); };
    const qint64 l = clamp(fullW * left / sourceW, 0, fullW - 1);
    const qint64 t = clamp(fullH * top / sourceH, 0, fullH - 1);
    // Right and bottom are held at least one past left and top, and left and top at most one short
    // of the edge, so the rectangle is never empty.
    const qint64 r = clamp(fullW * right / sourceW, l + 1, fullW);
    const qint64 b = clamp(fullH * bottom / sourceH, t + 1, fullH);
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

void TTfrmSetPhoto::BitBtn1Click()
{
    const QString path = ui::openFileName(
        this, QStringLiteral("选择图像"), QString(),
        QStringLiteral("All (*.png;*.gif;*.jpg;*.jpeg;*.bmp)|*.png;*.gif;*.jpg;*.jpeg;*.bmp|"
                       "Portable Network Graphics (*.png)|*.png|GIF Image (*.gif)|*.gif|"
                       "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
                       "Bitmaps (*.bmp)|*.bmp"));
    if (path.isEmpty())
        return;
    // A file that exists but cannot be opened gives empty bytes, which then go to the same load
    // check.
    if (!QFile::exists(path)) {
        ui::messageBox(this, QStringLiteral("文件不存在"), QString());
        return;
    }
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The previous picture stays until the new one has loaded.
    TPhotoImageItem probe;
    if (!probe.LoadFromStream(bytes)) {
        ui::messageBox(this, QStringLiteral("暂不支持此格式图片文件"), QString());
        return;
    }

    // The bytes are kept because BuildCanvas loads the picture again from them at the fitted size.
    FileStream = bytes;
    const QSize fitted = FitSize(probe.Picture.size());
    // Only SourceBitmap's size is used in this file; its pixels are never drawn.
    SourceBitmap = QImage(fitted, QImage::Format_RGB32);
    FullBitmap = QImage(probe.Picture.size(), QImage::Format_RGB32);
    // The white fill makes transparent areas come out white in the preview and the JPEG.
    FullBitmap.fill(Qt::white);
    {
        QPainter p(&FullBitmap);
        p.drawImage(0, 0, probe.Picture);
    }
    BuildCanvas();
    BitBtn2->setEnabled(true);
}

void TTfrmSetPhoto::BuildCanvas()
{
    // The old canvas goes before the new one is made, so Panel2 holds one canvas at a time.
    Setting.reset();
    auto side = std::make_unique<TSetPhotoSide>();
    side->OnFrameChanged = [this](int l, int t, int r, int b) { FrameChanged(l, t, r, b); };
    // A raw pointer is kept because ownership of the side moves into Setting on the next lines.
    TSetPhotoSide *canvas = side.get();
    Setting = std::make_unique<TSetingSetPhoto>();
    Setting->SetSide(std::move(side));
    Setting->SetParentPanel(Panel2);
    Setting->SetWidth(SourceBitmap.width());
    Setting->SetHeight(SourceBitmap.height());

    auto item = std::make_unique<TPhotoImageItem>();
    item->Width = SourceBitmap.width();
    item->Height = SourceBitmap.height();
    item->LoadFromStream(FileStream);
    canvas->SetPictureItem(std::move(item));
    // The frame and the first preview exist before the canvas paints.
    AddFrame();
    canvas->update();
}

void TTfrmSetPhoto::AddFrame()
{
    TSetPhotoSide *canvas = Setting->Side.get();
    auto frame = std::make_unique<TSelectedItem>();
    // A canvas shorter than the frame gets a frame of its shorter side, centred.
    const int side = std::min({int(PreviewSide), SourceBitmap.width(), SourceBitmap.height()});
    frame->Width = side;
    frame->Height = side;
    frame->Left = (SourceBitmap.width() - side) / 2;
    frame->Top = (SourceBitmap.height() - side) / 2;
    // Left and Top are read before the frame is moved into the canvas, after which the pointer is
    // empty.
    const int l = frame->Left;
    const int t = frame->Top;
    canvas->SetFrame(std::move(frame));
    // The preview is filled at once for the starting frame, without waiting for a move.
    FrameChanged(l, t, l + side, t + side);
}

void TTfrmSetPhoto::FrameChanged(int left, int top, int right, int bottom)
{
    // Before any picture has loaded there is nothing to crop.
    if (FullBitmap.isNull())
        return;
    const QImage area = FullBitmap.copy(CropRect(left, top, right, bottom));
    // Each preview starts as a new white 110 x 110 image, and the cropped area is stretched to
    // fill it.
    Preview = QImage(PreviewSide, PreviewSide, QImage::Format_RGB32);
    Preview.fill(Qt::white);
    {
        QPainter p(&Preview);
        StretchDrawHalftone(p, 0, 0, PreviewSide, PreviewSide, area);
    }
    Image1->setPixmap(QPixmap::fromImage(Preview));
}

void TTfrmSetPhoto::BitBtn2Click()
{
    // On an empty encoding the dialog stays open with a warning.
    ResultStream = platform::encodeJpegDefault(Preview);
    if (ResultStream.isEmpty()) {
        ui::messageBox(this, QStringLiteral("图片转换失败"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        return;
    }
    accept();
}
