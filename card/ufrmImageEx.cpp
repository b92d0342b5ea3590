/*
 * Implements the picture picker dialog. The picture is held as file bytes in PictureData and as a
 * decoded image in Graphic. DecodePicture turns the bytes into the image, and DrawFitted paints
 * it, centred and scaled, into PanelCanvas, which the event filter copies onto Panel2 on every
 * paint. Opening over a shown picture and cropping push the previous bytes onto UndoStack, and
 * Ctrl+Z pops them back. OpenFile checks the new size plus the card's other pictures against
 * CardPictureByteLimit. Mouse events on the panel track a drag rectangle that DrawSelection
 * outlines and Crop cuts out as JPEG bytes.
 */
#include "card/ufrmImageEx.h"

#include "card/uCard.h"
#include "card/uCardDialogParts.h"
#include "card/uCardModal.h"
#include "card/uPanelEx.h"
#include "card/ufrmImgQuality.h"
#include "core/Uutil.h"
#include "core/uUiServices.h"
#include "core/uformBase.h"
#include "platform/SafeWrite.h"

#include <QAction>
#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace ui = quillet::ui;

namespace
{

// Maps a code from GetImageFormat to the Qt reader's format name. Any other code gives null, which
// DecodePicture treats as a picture it cannot show.
const char *readerFormat(int code)
{
    switch (code) {
    case ifBmp:
        return "bmp";
    case ifJpeg:
        return "jpeg";
    case ifGif:
        return "gif";
    case ifPng:
        return "png";
    case ifIco:
        return "ico";
    default:
        return nullptr;
    }
}

// The format is sniffed from the bytes themselves, not from a file name. The const_cast only gives
// QBuffer the pointer it needs, and the buffer is opened read-only.
int formatOf(const QByteArray &bytes)
{
    QBuffer stream(const_cast<QByteArray *>(&bytes));
    stream.open(QIODevice::ReadOnly);
    return GetImageFormat(stream);
}

// The save dialog's filter, and the extension SaveAs puts on the chosen name.
struct SaveKind {
    QString filter;
    QString extension; // with its full stop
};

// Any format not listed, JPEG included, gets the JPEG entry. Crops and recompressions are always
// JPEG bytes.
SaveKind saveKind(int format)
{
    switch (format) {
    case ifBmp:
        return {QStringLiteral("Bitmaps (*.bmp)|*.bmp"), QStringLiteral(".bmp")};
    case ifGif:
        return {QStringLiteral("GIF Image (*.gif)|*.gif"), QStringLiteral(".gif")};
    case ifPng:
        return {QStringLiteral("Portable Network Graphics (*.png)|*.png"), QStringLiteral(".png")};
    case ifIco:
        return {QStringLiteral("Icons (*.ico)|*.ico"), QStringLiteral(".ico")};
    default:
        return {QStringLiteral("JPEG Image File (*.jpg)|*.jpg"), QStringLiteral(".jpg")};
    }
}

// The extension of a file name: from its last full stop, or empty.
QString extensionOf(const QString &path)
{
    // Only the file name part is searched, so a full stop in a folder name is ignored. For
    // "/a.b/readme" the result is empty; for "x.tar.gz" it is ".gz".
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Every button of this dialog is given the same 100 x 28 size after AddDialogButton has placed it.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption, int x, int y)
{
    QPushButton *b = AddDialogButton(parent, name, caption, x, y);
    b->resize(100, 28);
    return b;
}

// This message is shown wherever a picture is refused for its size.
const QString kTooLarge =
    QStringLiteral("Tessel图片大小总共不能超过") + QStringLiteral("200") + QStringLiteral(" K");

} // namespace

TfrmImageEx::TfrmImageEx(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmImageEx"));
    SetUpCardDialog(this, 558, 372, 12);
    CentreWhenFirstShown(this, false);

    // Panel1 is filled with the button-text colour, and Panel2 sits 1 pixel inside it on every
    // side, so a 1-pixel border shows around the drawing area.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(16, 16, 409, 250);
    FillWithColor(Panel1, clBtnText);
    Panel2 = new TPanelEx(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(1, 1, 407, 248);
    // Panel2 is painted only from PanelCanvas, which covers all of its pixels, so Qt need not
    // clear its background first.
    Panel2->setAttribute(Qt::WA_OpaquePaintEvent);
    // Paint, mouse and key events of the panel go through eventFilter on this dialog.
    Panel2->installEventFilter(this);
    // A dropped file takes the same path as one chosen with the Open button.
    Panel2->OnDropFiles = [this] { OpenFile(Panel2->GetFilesName()); };
    // The canvas is sized to the panel once, here. Later redraws either fill this canvas or
    // replace it with one of the panel's current size.
    PanelCanvas = QImage(Panel2->size(), QImage::Format_RGB32);
    PanelCanvas.fill(Qt::white);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 276);
    Button3 = button(this, QStringLiteral("Button3"), QString(), 442, 16);
    Button4 = button(this, QStringLiteral("Button4"), QString(), 442, 54);
    Button5 = button(this, QStringLiteral("Button5"), QString(), 442, 92);
    // Save As stays disabled until DrawFitted has shown a picture.
    Button5->setEnabled(false);
    Button1 = button(this, QStringLiteral("Button1"), QString(), 338, 326);
    Button2 = button(this, QStringLiteral("Button2"), QString(), 442, 326);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    pop_nosel = PopupMenu1->addAction(QString());
    pop_nosel->setObjectName(QStringLiteral("pop_nosel"));
    pop_cut = PopupMenu1->addAction(QString());
    pop_cut->setObjectName(QStringLiteral("pop_cut"));
    // The cancel-selection and crop entries are visible only while a rectangle is selected.
    ShowSelectionEntries(false);
    LoadCaptions();

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Clear(); });
    connect(Button5, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(pop_nosel, &QAction::triggered, this, [this] { pop_noselClick(); });
    connect(pop_cut, &QAction::triggered, this, [this] { Crop(); });

    // Every key reaches the form first, whichever control has the focus.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // SetPictureData only stores bytes. The single-shot delay lets the caller set them after
    // constructing the dialog and before it is shown, and Timer1Timer then decodes them.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

TfrmImageEx::~TfrmImageEx() = default;

void TfrmImageEx::LoadCaptions()
{
    setWindowTitle(QStringLiteral("选择图片"));
    Button3->setText(QStringLiteral("打开"));
    Button4->setText(QStringLiteral("清除图片"));
    Button5->setText(QStringLiteral("另存为"));
    Button1->setText(QStringLiteral("确定"));
    Button2->setText(QStringLiteral("取消"));
    Label1->setText(QStringLiteral("注：按住鼠标左键拉选区域,双击鼠标左键\"裁剪\"图片"));
    // The label is sized to its caption, which is set only here.
    Label1->adjustSize();
    pop_nosel->setText(QStringLiteral("取消"));
    pop_cut->setText(QStringLiteral("裁剪"));
}

void TfrmImageEx::SetCard(TECard *card)
{
    Card = card;
}

void TfrmImageEx::SetPictureData(const QByteArray &bytes)
{
    // Nothing is decoded or drawn here; that waits for Timer1.
    PictureData = bytes;
}

void TfrmImageEx::Timer1Timer()
{
    // With no starting picture, the panel simply stays white.
    Timer1->stop();
    if (!PictureData.isEmpty())
        DecodePicture();
}

void TfrmImageEx::ShowSelectionEntries(bool shown)
{
    pop_nosel->setVisible(shown);
    pop_cut->setVisible(shown);
}

// --- Decoding and drawing ---------------------------------------------------------------------

int TfrmImageEx::DecodePicture()
{
    // The format is taken from the content, so a renamed file still decodes. OpenFile relies on
    // ifUnknown being below zero.
    const int format = formatOf(PictureData);
    const char *name = readerFormat(format);
    if (!name)
        return ifUnknown;
    QBuffer stream(&PictureData);
    stream.open(QIODevice::ReadOnly);
    // The reader is told the sniffed format rather than guessing it again.
    QImageReader reader(&stream, name);
    QImage decoded = reader.read();
    // Damaged data counts as a format that cannot be shown: the panel keeps what it showed.
    if (decoded.isNull())
        return ifUnknown;
    Graphic = std::move(decoded);
    DrawFitted(Graphic);
    // JpegCopy is kept only for BMP and JPEG, the two formats OpenFile will recompress.
    HasJpegCopy = format == ifBmp || format == ifJpeg;
    JpegCopy = HasJpegCopy ? Graphic.convertToFormat(QImage::Format_RGB32) : QImage();
    return format;
}

void TfrmImageEx::ClearPanel()
{
    // Only the canvas is whitened. HasPicture, DrawRect and the other state are left for the
    // caller, as Clear and DrawFitted set them.
    PanelCanvas.fill(Qt::white);
    Panel2->update();
}

// Scales the picture to the panel's limiting side, centred, up or down. For an 800 x 600 picture
// in the 407 x 248 panel: 407/248 (about 1.64) is greater than 800/600 (1.33), so height limits.
// dw = 800*248/600 = 330, dh = 248, giving the rectangle (38, 0, 330, 248). The qint64 products
// keep w*ph from overflowing.
QRect TfrmImageEx::FittedRect(int w, int h) const
{
    const qint64 pw = Panel2->width();
    const qint64 ph = Panel2->height();
    // Any zero or negative size gives an empty rectangle.
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return {};
    qint64 dw = pw;
    qint64 dh = ph;
    if (static_cast<double>(pw) / static_cast<double>(ph) >
        static_cast<double>(w) / static_cast<double>(h))
        dw = w * ph / h;
    else
        dh = h * pw / w;
    return QRect(static_cast<int>((pw - dw) / 2), static_cast<int>((ph - dh) / 2),
                 static_cast<int>(dw), static_cast<int>(dh));
}

// Besides painting, this records DrawRect, which Crop uses to map panel points back to picture
// pixels, and enables Save As.
void TfrmImageEx::DrawFitted(const QImage &graphic)
{
    ClearPanel();
    const QRect r = FittedRect(graphic.width(), graphic.height());
    {
        QPainter p(&PanelCanvas);
        StretchDrawHalftone(p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(),
                            graphic);
    }
    Panel2->update();
    DrawRect = r;
    HasPicture = true;
    Button5->setEnabled(true);
}

// Redraws the whole picture onto a fresh canvas on each mouse move, so the previous outline does
// not linger. The outline is drawn only when the drag exceeds 4 pixels on either axis. For
// example, a press at (10,10) moved to (13,12) draws none, clears HasSelection and hides the menu
// entries.
void TfrmImageEx::DrawSelection()
{
    if (!HasPicture || Graphic.isNull())
        return;
    QImage canvas(Panel2->size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    const QRect r = FittedRect(Graphic.width(), Graphic.height());
    StretchDrawHalftone(p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), Graphic);

    // The clamps are stored back into DragStart and DragPoint, so Crop sees them within the
    // panel's top-left and bottom-right limits.
    DragStart = QPoint(std::max(DragStart.x(), 0), std::max(DragStart.y(), 0));
    DragPoint =
        QPoint(std::min(DragPoint.x(), Panel2->width()), std::min(DragPoint.y(), Panel2->height()));
    const bool band =
        std::abs(DragPoint.x() - DragStart.x()) > 4 || std::abs(DragPoint.y() - DragStart.y()) > 4;
    if (band) {
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.setBrush(Qt::NoBrush);
        // A 1-pixel pen outlines one pixel beyond the rectangle's width and height. The -1 keeps
        // the outline between the two drag points.
        p.drawRect(QRect(DragStart, DragPoint).normalized().adjusted(0, 0, -1, -1));
    }
    p.end();
    // The canvas is swapped in only after the painter has ended.
    PanelCanvas = canvas;
    Panel2->update();
    HasSelection = band;
    ShowSelectionEntries(band);
}

// --- Opening, refusing, clearing --------------------------------------------------------------

void TfrmImageEx::Button3Click()
{
    const QString name = ui::openFileName(
        this, QStringLiteral("打开"), QString(),
        QStringLiteral("All (*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.ico)|*.bmp;*.jpg;*.jpeg;*.gif;"
                       "*.png;*.ico|Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg;*.jpeg|"
                       "GIF Image (*.gif)|*.gif|Portable Network Graphics (*.png)|*.png|"
                       "Icons (*.ico)|*.ico"));
    // An empty name leaves everything as it was.
    if (!name.isEmpty())
        OpenFile(name);
}

void TfrmImageEx::Refuse(const QString &message)
{
    // Nothing of the refused picture is left to select, crop or save; Ctrl+Z brings back the
    // picture shown before it.
    Clear();
    if (!message.isEmpty())
        ui::messageBox(this, message, QString());
}

void TfrmImageEx::OpenFile(const QString &name)
{
    // The file is read before anything changes, so a file that cannot be read changes nothing.
    QFile file(name);
    // Open and read failures are reported and return before PictureData or UndoStack is touched.
    if (!file.open(QIODevice::ReadOnly)) {
        ui::messageBox(this, QStringLiteral("无法打开文件：") + name, QString(),
                       ui::MsgIcon::Warning);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ui::messageBox(this, QStringLiteral("无法读取文件：") + name, QString(),
                       ui::MsgIcon::Warning);
        return;
    }
    // The previous picture is pushed only if one was shown, so Ctrl+Z after this returns to it.
    if (HasPicture)
        UndoStack.push_back(PictureData);
    PictureData = bytes;
    const qint64 size = bytes.size();
    // These are the bytes the card's pictures already take; with no card set, only the new file
    // counts.
    const qint64 total = Card ? Card->GetImageBytes() : 0;

    const int format = DecodePicture();
    // A file that cannot be decoded is reported, and no size check follows.
    if (format < 0) {
        ui::messageBox(this, QStringLiteral("不支持的图片格式"), QString());
        return;
    }
    // The new file's size plus the card's picture bytes must not exceed CardPictureByteLimit.
    // Within it, the file's own bytes are kept unchanged.
    if (size + total <= CardPictureByteLimit)
        return;

    // Cleared before any question is asked, so every refusal or cancel below leaves nothing to
    // hand back.
    PictureData.clear();
    // Only BMP and JPEG have a JpegCopy to recompress; other formats are refused outright.
    if (format != ifBmp && format != ifJpeg) {
        Refuse(kTooLarge);
        return;
    }
    if (ui::messageBox(this, QStringLiteral("图片太大，将被压缩，是否继续？"), QString(),
                       ui::MsgIcon::None, ui::MsgButtons::OkCancel) != ui::MsgAnswer::Ok) {
        Refuse(QString());
        return;
    }
    TfrmImgQuality quality(this);
    quality.SetSource(Graphic, size);
    // The oversized picture is taken off the panel while the quality is chosen.
    ClearPanel();
    if (ExecModal(quality) != QDialog::Accepted) {
        Refuse(QString());
        return;
    }
    // The recompressed bytes come from JpegCopy at the quality read from the dialog after OK.
    const QByteArray recompressed = TfrmImgQuality::CompressJpeg(JpegCopy, quality.Quality);
    // The result must fit together with the card's other pictures. Empty bytes mean the JPEG
    // writer failed.
    if (recompressed.isEmpty() || recompressed.size() + total > CardPictureByteLimit) {
        Refuse(kTooLarge);
        return;
    }
    PictureData = recompressed;
    // JpegCopy becomes the decoded JPEG, so the panel shows the picture as it will actually be
    // stored.
    JpegCopy = QImage::fromData(PictureData, "JPEG");
    DrawFitted(JpegCopy);
}

void TfrmImageEx::Clear()
{
    ClearPanel();
    // UndoStack is left as it is.
    PictureData.clear();
    JpegCopy = QImage();
    HasJpegCopy = false;
    Graphic = QImage();
    Button5->setEnabled(false);
    HasPicture = false;
}

// --- Selection, crop, undo --------------------------------------------------------------------

void TfrmImageEx::Panel2MouseDown(const QPoint &at)
{
    Dragging = true;
    // The earlier press is kept because a double click's first press replaces DragStart before
    // Crop runs.
    PrevDragStart = DragStart;
    DragStart = at;
}

void TfrmImageEx::Panel2MouseMove(const QPoint &at)
{
    // Moves are ignored without a press or without a picture.
    if (Dragging && HasPicture) {
        DragPoint = at;
        DrawSelection();
    }
}

void TfrmImageEx::Panel2MouseUp(Qt::MouseButton button)
{
    // A release of any button ends the drag. A right-button release over a selection opens the
    // menu at the cursor.
    Dragging = false;
    DragEnd = DragPoint;
    if (button == Qt::RightButton && HasSelection)
        ExecPopup(*PopupMenu1, QCursor::pos());
}

void TfrmImageEx::Panel2DblClick()
{
    Crop();
}

void TfrmImageEx::pop_noselClick()
{
    // Equal points make a zero drag, so DrawSelection draws no outline, clears HasSelection and
    // hides the menu entries.
    DragStart = QPoint(0, 0);
    DragPoint = QPoint(0, 0);
    DrawSelection();
}

void TfrmImageEx::Crop()
{
    // Cropping needs a shown picture, a selection and a drawn width to divide by.
    if (!HasPicture || Graphic.isNull() || !HasSelection || DrawRect.width() <= 0)
        return;
    // The current bytes are pushed first, so a failed crop below can pop them back.
    UndoStack.push_back(PictureData);
    PictureData.clear();

    // The picture is drawn onto white RGB32, so transparent areas of GIF, PNG or ICO pictures come
    // out white in the JPEG.
    QImage full(Graphic.size(), QImage::Format_RGB32);
    full.fill(Qt::white);
    {
        QPainter p(&full);
        p.drawImage(0, 0, Graphic);
    }
    // Picture pixels per panel pixel. The fit keeps proportions, so one factor serves both axes.
    // Example: an 800-wide picture drawn 330 wide gives about 2.424. A drag from x 100 to x 200
    // with DrawRect.left 38 maps to (62*2.424) = 150 and (162*2.424) = 392.
    const double f = static_cast<double>(full.width()) / DrawRect.width();
    // The rectangle that was dragged: the press before the last one started it.
    const int sl = std::min(PrevDragStart.x(), DragEnd.x());
    const int sr = std::max(PrevDragStart.x(), DragEnd.x());
    const int st = std::min(PrevDragStart.y(), DragEnd.y());
    const int sb = std::max(PrevDragStart.y(), DragEnd.y());
    const auto map = [&](int v, int origin) { return static_cast<int>((v - origin) * f); };
    // Clamped to the picture, so a drag beyond the drawn picture stops at its edge.
    int l = std::max(map(sl, DrawRect.left()), 0);
    int t = std::max(map(st, DrawRect.top()), 0);
    int r = std::min(map(sr, DrawRect.left()), full.width());
    int b = std::min(map(sb, DrawRect.top()), full.height());
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);

    // A crop of (almost) nothing leaves the picture as it was; so does one that cannot be
    // encoded.
    QByteArray cropped;
    // The crop needs more than 1 pixel on at least one axis and a positive area, and is encoded at
    // quality 90.
    if (r - l > 1 || b - t > 1)
        if (r > l && b > t)
            cropped = TfrmImgQuality::CompressJpeg(full.copy(l, t, r - l, b - t), 90);
    if (cropped.isEmpty()) {
        // The pushed bytes are restored and redrawn, leaving the undo stack as it was before.
        PictureData = UndoStack.back();
        UndoStack.pop_back();
        DecodePicture();
        return;
    }
    PictureData = cropped;
    // The cropped JPEG is decoded and drawn fitted anew, filling the panel's limiting side.
    DecodePicture();
    HasSelection = false;
    ShowSelectionEntries(false);
}

void TfrmImageEx::Undo()
{
    if (UndoStack.empty())
        return;
    // Clear runs first, so if the popped bytes cannot be decoded the panel is left blank rather
    // than showing the later picture.
    Clear();
    PictureData = UndoStack.back();
    UndoStack.pop_back();
    DecodePicture();
}

void TfrmImageEx::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if ((shift & Qt::ControlModifier) && key == Qt::Key_Z)
        Undo();
}

// --- Saving -----------------------------------------------------------------------------------

void TfrmImageEx::SaveAs()
{
    // The format is sniffed from the bytes, so a crop or recompression of a BMP is offered as a
    // .jpg.
    const SaveKind kind = saveKind(formatOf(PictureData));
    // mid(1) drops the full stop for the default suffix.
    QString name = ui::saveFileName(this, QStringLiteral("另存为"), QString(), QString(),
                                    kind.filter, kind.extension.mid(1));
    if (name.isEmpty())
        return;
    // Compared with case: "logo.PNG" becomes "logo.PNG.png".
    if (extensionOf(name) != kind.extension)
        name += kind.extension;
    if (QFileInfo::exists(name) &&
        ui::messageBox(this, QStringLiteral("文件已存在，是否覆盖？"), QString(), ui::MsgIcon::None,
                       ui::MsgButtons::OkCancel) != ui::MsgAnswer::Ok)
        return;
    using namespace quillet::platform;
    // A failed write is reported; the dialog's state does not change.
    if (!writeFileSafely(name, PictureData, keptPermissions(name, kDocumentMode)))
        ui::messageBox(this, QStringLiteral("无法保存文件：") + name, QString(),
                       ui::MsgIcon::Warning);
}

// --- Events -----------------------------------------------------------------------------------

bool TfrmImageEx::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Z is taken from every watched control and consumed, so the focused control does not
    // also handle it.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_Z) {
            FormKeyDown(key->key(), key->modifiers());
            return true;
        }
    }
    // Only the drawing panel's own paint and mouse events are handled below.
    if (watched != Panel2)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter p(Panel2);
        // The panel shows exactly the canvas, copied at its top-left corner.
        p.drawImage(0, 0, PanelCanvas);
        return true;
    }
    case QEvent::MouseButtonPress:
        Panel2MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    // Qt sends the double-click event in place of the second press, so the press is recorded here
    // as well.
    case QEvent::MouseButtonDblClick: {
        // The second press of a double click: the double click first, then the press.
        Panel2DblClick();
        Panel2MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        Panel2MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        Panel2MouseUp(static_cast<QMouseEvent *>(event)->button());
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TfrmImageEx::keyPressEvent(QKeyEvent *event)
{
    // Keys sent to the dialog itself also go through FormKeyDown, and the base class still handles
    // them afterwards.
    FormKeyDown(event->key(), event->modifiers());
    QDialog::keyPressEvent(event);
}
