/*
 * Shows the picture to recompress beside a preview of it as JPEG at the quality chosen on a
 * slider, each with its byte size. SetSource fills the left side. Moving the slider only updates
 * Quality and its percentage label, while Button2Click compresses for the right side. The picture
 * picker calls CompressJpeg statically to make the final bytes, so the preview and the result come
 * from the same encoder and quality.
 */
#include "card/ufrmImgQuality.h"

#include "card/uCardDialogParts.h"

#include <QBuffer>
#include <QFrame>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>

namespace
{

// Each label is sized to its text, so captions need no fixed width.
QLabel *label(QWidget *parent, const QString &name, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A sunken panel with a picture centred in it.
QFrame *picturePanel(QWidget *parent, const QString &name, const QString &imageName, QRect r,
                     QLabel **image)
{
    // The image label covers the panel's contents rectangle, inside the frame, so a picture never
    // covers the sunken border.
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(r);
    *image = new QLabel(panel);
    (*image)->setObjectName(imageName);
    (*image)->setAlignment(Qt::AlignCenter);
    (*image)->setGeometry(panel->contentsRect());
    return panel;
}

// Scaled down in its own proportions when it is larger than the picture's place; never up.
void showPicture(QLabel *image, const QImage &picture)
{
    // A picture that fits is shown at its own size; a larger one is reduced to fit the label,
    // keeping its proportions.
    QPixmap pixmap = QPixmap::fromImage(picture);
    if (pixmap.width() > image->width() || pixmap.height() > image->height())
        pixmap = pixmap.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image->setPixmap(pixmap);
}

} // namespace

TfrmImgQuality::TfrmImgQuality(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmImgQuality"));
    SetUpCardDialog(this, 602, 429, 12);
    setWindowTitle(QStringLiteral("图片压缩"));

    Panel1 = picturePanel(this, QStringLiteral("Panel1"), QStringLiteral("Image1"),
                          {10, 10, 286, 300}, &Image1);
    Panel2 = picturePanel(this, QStringLiteral("Panel2"), QStringLiteral("Image2"),
                          {306, 10, 286, 300}, &Image2);
    Label5 = label(this, QStringLiteral("Label5"), QStringLiteral("原图："), 10, 320);
    Label6 = label(this, QStringLiteral("Label6"), QStringLiteral("0Kb"), 60, 320);
    Label3 = label(this, QStringLiteral("Label3"), QStringLiteral("调整后："), 306, 320);
    Label4 = label(this, QStringLiteral("Label4"), QStringLiteral("0Kb"), 368, 320);

    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("图片品质："), 10, 358);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(80, 352, 330, 26);
    // The slider's 0 to 95 range bounds Quality. Its start value of 30 matches the "30%" text of
    // Label2.
    TrackBar1->setRange(0, 95);
    TrackBar1->setValue(Quality);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("30%"), 420, 358);
    Label2->setMinimumWidth(40);

    Button2 = AddDialogButton(this, QStringLiteral("Button2"), QStringLiteral("预览"), 430, 392);
    Button1 = AddDialogButton(this, QStringLiteral("Button1"), QStringLiteral("确定"), 517, 392);
    // Enter makes a preview; only the OK button ends the dialog with OK.
    Button2->setDefault(true);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
}

void TfrmImgQuality::SetSource(const QImage &graphic, qint64 size)
{
    // Held as RGB32, a format with no alpha channel, as the picture picker also converts before
    // encoding.
    SourceJpeg = graphic.convertToFormat(QImage::Format_RGB32);
    showPicture(Image1, SourceJpeg);
    Label6->setText(SizeText(size));
    Label6->adjustSize();
}

QByteArray TfrmImgQuality::CompressJpeg(const QImage &picture, int quality)
{
    // An empty array means the writer failed; callers check for it.
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    QImageWriter writer(&stream, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(picture))
        return {};
    return bytes;
}

// Sizes from 1,024,000 bytes are shown in megabytes of 1,048,576 bytes. For example, 1,048,576
// gives "1.00MB", while 1,023,999 stays in kilobytes and rounds to "1000.00KB".
QString TfrmImgQuality::SizeText(qint64 size)
{
    // The megabyte step begins at 1000 x 1024 bytes.
    if (size >= 1024000)
        return QString::asprintf("%.2lfMB", static_cast<double>(size) / 1024 / 1024);
    return QString::asprintf("%.2lfKB", static_cast<double>(size) / 1024);
}

void TfrmImgQuality::TrackBar1Change()
{
    // An unchanged value skips the label update.
    if (TrackBar1->value() == Quality)
        return;
    Quality = TrackBar1->value();
    Label2->setText(QString::number(Quality) + QLatin1Char('%'));
}

void TfrmImgQuality::Button2Click()
{
    // Size and preview come from the actual bytes. If encoding fails, the size reads "0.00KB" and
    // the preview gets a null picture.
    const QByteArray bytes = CompressJpeg(SourceJpeg, Quality);
    Label4->setText(SizeText(bytes.size()));
    Label4->adjustSize();
    showPicture(Image2, QImage::fromData(bytes, "JPEG"));
}
