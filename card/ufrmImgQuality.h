#pragma once
// The dialog in which the user chooses the JPEG quality for recompressing a picture that is too
// large for the card: the picture as it came with its file size, and on request a preview at the
// chosen quality with the size it would have. The result is the quality; the caller recompresses.
#include <QDialog>
#include <QImage>

class QFrame;
class QLabel;
class QPushButton;
class QSlider;

class TfrmImgQuality : public QDialog
{
  public:
    explicit TfrmImgQuality(QWidget *owner);

    // The picture to recompress and the byte size of the file it came from.
    void SetSource(const QImage &graphic, qint64 size);
    // The picture at the quality: its JPEG bytes.
    static QByteArray CompressJpeg(const QImage &picture, int quality);
    // "200.00KB" below 1,024,000 bytes, "0.98MB" from there on.
    static QString SizeText(qint64 size);

    // The chosen quality, 0 to 95; follows every move of the track bar. Read it after OK
    // (exec() gives Accepted); closing the window gives Rejected.
    int Quality = 30;
    QImage SourceJpeg;

    QLabel *Label1 = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Button2 = nullptr; // 预览, the default button
    QPushButton *Button1 = nullptr; // 确定
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QFrame *Panel1 = nullptr; // frames Image1
    QLabel *Image1 = nullptr; // the picture before recompression
    QFrame *Panel2 = nullptr; // frames Image2
    QLabel *Image2 = nullptr; // the preview

    void TrackBar1Change();
    void Button2Click();
};
