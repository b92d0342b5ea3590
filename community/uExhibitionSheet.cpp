/*
 * Lays out the exhibition sheet at fixed pixel positions and fills it from a record. Converts the
 * service's millisecond times through the class library's day-count time. Logo bytes and Base64
 * text both end in ShowExhibitionLogo, which detects the format before decoding. TCentringBox
 * recentres its children on each resize, so a sheet in CentredSheetBox stays centred or scrolls.
 */
#include "community/uExhibitionSheet.h"

#include "core/Ubase64.h"
#include "core/Uutil.h"
#include "core/uformBase.h"

#include <QBuffer>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

namespace
{

// Day 0 of the class library's date-time.
const QDate kDayZero(1899, 12, 30);
// Used to turn the fractional part of a day-count time into milliseconds and back.
constexpr qint64 kMsPerDay = 86400000;
constexpr TColor kSkyBlue = 0xF0CAA6; // the class library's clSkyBlue (BGR)
constexpr int kLogoSize = 128;

QLabel *caption(QWidget *parent, const QString &text, int right, int top)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The 110-pixel box ends at `right`. For example, right 345 spans x 235 to 345, five pixels
    // left of its field at 350.
    label->setGeometry(right - 110, top, 110, 24);
    return label;
}

template <class T> T *named(T *w, const char *name, const QRect &geometry)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

QDateTimeEdit *datePicker(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *picker = named(new QDateTimeEdit(parent), name, geometry);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    // Times before 1970 cannot be stored.
    picker->setMinimumDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
    return picker;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, const QRect &geometry, bool bothBars)
{
    auto *m = named(new QPlainTextEdit(parent), name, geometry);
    // bothBars also forces a horizontal bar and turns wrapping off, so long lines scroll sideways.
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (bothBars) {
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    return m;
}

} // namespace

QDateTime ExhibitionDateTime(qint64 unixMs)
{
    // The whole days of the day count pick the date counted from kDayZero, and the fraction
    // becomes milliseconds.
    const double t = UnixMsToDateTime(unixMs);
    const double day = std::floor(t);
    const auto ms = static_cast<qint64>(std::llround((t - day) * kMsPerDay));
    // Adding the milliseconds to midnight lets a fraction that rounds to a full day roll over to
    // the next date.
    return QDateTime(kDayZero.addDays(static_cast<qint64>(day)), QTime(0, 0)).addMSecs(ms);
}

qint64 ExhibitionUnixMs(const QDateTime &value)
{
    // The day count is the whole days from kDayZero plus the time of day as a fraction. For
    // example, 1970-01-01 12:00 gives 25569.5.
    const double days = static_cast<double>(kDayZero.daysTo(value.date())) +
                        static_cast<double>(value.time().msecsSinceStartOfDay()) / kMsPerDay;
    return DateTimeToUnixMs(days);
}

QDateTime ExhibitionToday()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

int ShowExhibitionLogo(QLabel *image, const QByteArray &bytes)
{
    // QBuffer needs a non-const array, so the format probe reads a copy.
    QByteArray copy = bytes;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    const int format = GetImageFormat(stream);
    if (format < 0) {
        image->clear();
        return format;
    }
    // Indexed by the format code; the check below keeps any code above ifPng out of it.
    static constexpr const char *kDrawable[] = {"BMP", "JPEG", "GIF", "PNG"};
    QImage picture;
    // Bytes that fail to decode also return without touching the label.
    if (format > ifPng || !picture.loadFromData(bytes, kDrawable[format]))
        return format;
    QPixmap pixmap = QPixmap::fromImage(picture);
    // Only pictures larger than the label are scaled down; smaller ones keep their size and are
    // centred by the label's alignment.
    if (pixmap.width() > image->width() || pixmap.height() > image->height())
        pixmap = pixmap.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image->setPixmap(pixmap);
    return format;
}

void ShowExhibitionLogoText(QLabel *image, const QString &base64)
{
    if (base64.isEmpty()) {
        image->clear();
        return;
    }
    ShowExhibitionLogo(image, Base64Decode(base64.toLatin1()));
}

TExhibitionSheet::TExhibitionSheet(QWidget *parent, Mode mode, const QSize &size) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel2"));
    resize(size);
    FillWithColor(this, clWhite);
    constexpr int kRight = 95;
    constexpr int kLeft = 100;
    caption(this, QStringLiteral("名称："), kRight, 20);
    edtname = named(new QLineEdit(this), "edtname", QRect(kLeft, 20, 400, 24));
    caption(this, QStringLiteral("开始时间："), kRight, 55);
    edtstartdate = datePicker(this, "edtstartdate", QRect(kLeft, 55, 150, 24));
    caption(this, QStringLiteral("结束时间："), 345, 55);
    edtenddate = datePicker(this, "edtenddate", QRect(350, 55, 150, 24));
    caption(this, QStringLiteral("主办所在省："), kRight, 90);
    edtsheng = named(new QLineEdit(this), "edtsheng", QRect(kLeft, 90, 150, 24));
    caption(this, QStringLiteral("所在市："), 345, 90);
    edtcity = named(new QLineEdit(this), "edtcity", QRect(350, 90, 150, 24));
    caption(this, QStringLiteral("地址："), kRight, 125);
    edtaddress = named(new QLineEdit(this), "edtaddress", QRect(kLeft, 125, 400, 24));
    caption(this, QStringLiteral("展馆："), kRight, 160);
    edtgallery = named(new QLineEdit(this), "edtgallery", QRect(kLeft, 160, 400, 24));
    const bool editable = mode == Editable;
    caption(this, QStringLiteral("主办方："), kRight, 195);
    edtorganizer = memo(this, "edtorganizer", QRect(kLeft, 195, 560, 46), true);
    caption(this, QStringLiteral("协办方："), kRight, 247);
    edtcoorganizer = memo(this, "edtcoorganizer", QRect(kLeft, 247, 560, 46), true);
    caption(this, QStringLiteral("展会类别："), kRight, 299);
    editclass = memo(this, "editclass", QRect(kLeft, 299, 560, 46), true);
    caption(this, QStringLiteral("网址："), kRight, 351);
    edturl = named(new QLineEdit(this), "edturl", QRect(kLeft, 351, 560, 24));
    caption(this, QStringLiteral("展会概况: "), kRight, 386);
    // The height is the sheet's height less the top of 386 and a 14-pixel margin, so 500 gives
    // 100. Only read-only sheets wrap this memo.
    edtzhgk = memo(this, "edtzhgk", QRect(kLeft, 386, 560, size.height() - 386 - 14), editable);

    Imagelogo = named(new QLabel(this), "Imagelogo", QRect(531, 20, kLogoSize, kLogoSize));
    Imagelogo->setAlignment(Qt::AlignCenter);
    Imagelogo->setStyleSheet(QStringLiteral("QLabel#Imagelogo { border: 1px solid %1; }")
                                 .arg(TColorToQColor(kSkyBlue).name()));
    if (editable) {
        Button_selectImg = named(new QPushButton(QStringLiteral("LOGO"), this), "Button_selectImg",
                                 QRect(555, 155, 80, 26));
        return;
    }
    for (QLineEdit *e : {edtname, edtcity, edtaddress, edtgallery, edturl})
        e->setReadOnly(true);
    for (QPlainTextEdit *m : {edtorganizer, edtcoorganizer, editclass, edtzhgk})
        m->setReadOnly(true);
    // The date pickers are disabled rather than made read-only.
    edtstartdate->setEnabled(false);
    edtenddate->setEnabled(false);
}

void TExhibitionSheet::Fill(const tagExhibitinfoParam &record)
{
    edtname->setText(record.name);
    edtstartdate->setDateTime(ExhibitionDateTime(record.startdate));
    edtenddate->setDateTime(ExhibitionDateTime(record.enddate));
    edtsheng->setText(record.shenfen);
    edtcity->setText(record.city);
    edtaddress->setText(record.address);
    edtgallery->setText(record.gallery);
    edtzhgk->setPlainText(record.zhgk);
    edtorganizer->setPlainText(record.organizer);
    edtcoorganizer->setPlainText(record.coorganizer);
    editclass->setPlainText(record.fsclass);
    edturl->setText(record.url);
    ShowExhibitionLogoText(Imagelogo, record.logo);
}

TCentringBox::TCentringBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScrollBox1"));
    FillWithColor(this, clWhite);
}

void TCentringBox::ScrollBox1Resize()
{
    // Each child widget is centred, clamped at 0 so a larger child sits at the top-left. For
    // example, a box 800 wide and a sheet 704 wide give x 48.
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->move(std::max(0, (width() - w->width()) / 2),
                    std::max(0, (height() - w->height()) / 2));
}

void TCentringBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ScrollBox1Resize();
}

QScrollArea *CentredSheetBox(QWidget *parent, TExhibitionSheet *sheet)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The box follows the view's size. The minimum size set below stops it shrinking under the
    // sheet, so scrollbars appear instead.
    area->setWidgetResizable(true);
    auto *box = new TCentringBox(area);
    sheet->setParent(box);
    box->setMinimumSize(sheet->size());
    area->setWidget(box);
    // Centres the sheet once before any resize event arrives.
    box->ScrollBox1Resize();
    return area;
}
