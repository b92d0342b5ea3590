#pragma once
// The picture picker: the dialog through which the card editor gets the bytes of a picture for a
// picture item. The user opens a picture file (or drops one on the panel), sees it fitted into
// the panel, may drag a rectangle and crop to it (as often as wanted, Ctrl+Z undoes), may save
// the picture to a file, and confirms. A picture that would take the card's pictures over the
// byte limit is refused, or, for BMP and JPEG, recompressed at a quality the user chooses.
//
// What it hands back is a complete picture file: the opened file, a recompressed JPEG, or a JPEG
// of the cropped part.
#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TECard;
class TPanelEx;

class TfrmImageEx : public QDialog
{
  public:
    explicit TfrmImageEx(QWidget *owner);
    ~TfrmImageEx() override;

    // The card the picture will belong to; its pictures count toward the limit.
    void SetCard(TECard *card);
    // The picture to start from (an item's picture); shown 100 ms after the dialog was made.
    void SetPictureData(const QByteArray &bytes);

    // After OK: the picture file's bytes; empty when the picture was refused or cleared.
    QByteArray PictureData;

    QImage Graphic;  // decoded from PictureData; null when nothing could be decoded
    QImage JpegCopy; // the picture to recompress (BMP and JPEG only)
    bool HasJpegCopy = false;
    bool HasPicture = false; // a picture is drawn in the panel
    QRect DrawRect;          // where it was drawn, in panel pixels
    QImage PanelCanvas;      // what the panel shows
    bool Dragging = false;
    QPoint DragStart;
    QPoint PrevDragStart;
    QPoint DragPoint;
    QPoint DragEnd;
    bool HasSelection = false;
    std::vector<QByteArray> UndoStack; // earlier pictures, most recent last
    QPointer<TECard> Card;

    QFrame *Panel1 = nullptr;       // the black frame around the panel
    TPanelEx *Panel2 = nullptr;     // the drawing panel; takes dropped files
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消
    QPushButton *Button3 = nullptr; // 打开
    QPushButton *Button4 = nullptr; // 清除图片
    QPushButton *Button5 = nullptr; // 另存为
    QLabel *Label1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *pop_nosel = nullptr; // 取消
    QAction *pop_cut = nullptr;   // 裁剪
    QTimer *Timer1 = nullptr;

    // Operations and handlers, public so that tests can drive them as the user would.
    void OpenFile(const QString &name);
    // The picture format code of PictureData, or -2 when it cannot be shown.
    int DecodePicture();
    void ClearPanel();
    void DrawFitted(const QImage &graphic);
    void DrawSelection();
    void Crop();
    void Undo();
    void SaveAs();
    void Clear();
    void Button3Click();
    void Panel2MouseDown(const QPoint &at);
    void Panel2MouseMove(const QPoint &at);
    void Panel2MouseUp(Qt::MouseButton button);
    void Panel2DblClick();
    void pop_noselClick();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void Timer1Timer();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void LoadCaptions();
    // The fitted rectangle of a picture w x h in the panel.
    QRect FittedRect(int w, int h) const;
    // A picture over the limit: nothing to show, nothing to hand back.
    void Refuse(const QString &message);
    void ShowSelectionEntries(bool shown);
};
