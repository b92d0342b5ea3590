#pragma once
// The sheet of one exhibition's details (name, dates, place, organisers, overview, logo), shared
// by the my-exhibitions page, the search result's dialog and the create and update dialogs, and
// the scroll box that keeps it centred. Also the conversions between the date pickers and the
// service's times.
#include "api/uctrlExhibition.h"

#include <QDateTime>
#include <QFrame>
#include <QString>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// The service's time (ms since 1970, wall clock of the zone's standard time) as a picker's value,
// and back.
QDateTime ExhibitionDateTime(qint64 unixMs);
qint64 ExhibitionUnixMs(const QDateTime &value);
// Today at 00:00.
QDateTime ExhibitionToday();

// Shows a logo's picture file in the label, scaled in proportion to fit and centred. Returns the
// picture's format code (GetImageFormat): below 0 clears the label, BMP, JPEG, GIF and PNG are
// shown, any other format leaves the label as it was.
int ShowExhibitionLogo(QLabel *image, const QByteArray &bytes);
// The same for the Base64 text of a record; an empty text clears the label.
void ShowExhibitionLogoText(QLabel *image, const QString &base64);

class TExhibitionSheet : public QFrame
{
    Q_OBJECT
  public:
    enum Mode { ReadOnly, Editable };
    // The sheet of the given size; an editable sheet has the "LOGO" button under the picture.
    TExhibitionSheet(QWidget *parent, Mode mode, const QSize &size);

    // Shows a record: texts, dates and logo.
    void Fill(const tagExhibitinfoParam &record);

    QLineEdit *edtname = nullptr;
    QDateTimeEdit *edtstartdate = nullptr;
    QDateTimeEdit *edtenddate = nullptr;
    QLineEdit *edtsheng = nullptr;
    QLineEdit *edtcity = nullptr;
    QLineEdit *edtaddress = nullptr;
    QLineEdit *edtgallery = nullptr;
    QPlainTextEdit *edtorganizer = nullptr;
    QPlainTextEdit *edtcoorganizer = nullptr;
    QPlainTextEdit *editclass = nullptr;
    QLineEdit *edturl = nullptr;
    QPlainTextEdit *edtzhgk = nullptr;
    QLabel *Imagelogo = nullptr;
    QPushButton *Button_selectImg = nullptr; // "LOGO", editable sheets only
};

// A white scroll box that keeps every control inside it centred (never left of or above 0).
class TCentringBox : public QWidget
{
    Q_OBJECT
  public:
    explicit TCentringBox(QWidget *parent);
    void ScrollBox1Resize();

  protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The scroll box with the sheet centred in it.
QScrollArea *CentredSheetBox(QWidget *parent, TExhibitionSheet *sheet);
