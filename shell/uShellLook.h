#pragma once
// The look shared by the shell's own borderless windows (login, registration): the product's
// title and logo, panel colours, framed edits whose frame lights up with the focus, clickable
// labels, the image buttons and dragging a window by its title bar.
#include "core/uLook.h"
#include "core/uformBase.h"

#include <QPixmap>
#include <QPushButton>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

namespace quillet::shell
{

// Colours of the shell's windows.
constexpr TColor kEditFrameColor = 13421772; // an edit's frame at rest
constexpr TColor kEditFocusColor = 1346831;  // an edit's frame while it has the focus
constexpr TColor kLinkColor = 13140814;

// The program's logo (square, resources/shell/logo.png) and the login window's banner.
QPixmap productLogo(int size);
QPixmap loginBanner(int width, int height);

// A panel named panelName at `geometry` inside `parent`, 1 px of frame colour around an edit
// named editName; the frame takes kEditFocusColor while the edit has the focus.
QLineEdit *makeFramedEdit(QWidget *parent, const QString &panelName, const QString &editName,
                          const QRect &geometry);

// Hides the edit's text behind "*" characters.
void setPasswordStars(QLineEdit *edit);

// A text label for link-like commands (hand cursor, link colour); OnClick carries the command.
TImage *makeLinkLabel(QWidget *parent, const QString &name, const QString &text);

// The green image button of the login and registration windows: white 17-px text, hand cursor,
// bold while the mouse is over it.
class TImageButton : public QPushButton
{
    Q_OBJECT
  public:
    TImageButton(const QString &caption, QWidget *parent);

  protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// The title bar of the shell's borderless windows: logo, title text and, at the right, the close
// image on its own panel, whose colour follows the mouse. The close image's OnClick is left to
// the window.
struct TitleBar {
    QFrame *bar = nullptr;
    QLabel *title = nullptr;
    QFrame *closePanel = nullptr;
    TImage *close = nullptr;
};
struct TitleBarNames {
    QString bar, logo, title, closePanel, close;
};
TitleBar makeTitleBar(QWidget *parent, const QString &title, const TitleBarNames &names,
                      const QSize &closeSize);

// Builds the 1-px frame of a borderless shell window of that client size and returns the white
// panel inside it, which holds every control.
QFrame *makeFramedClient(QWidget *window, int clientWidth, int clientHeight);

// The two bands of the small account dialogs: a white upper panel over a bottom bar (41 px,
// kBarGreyColor) that holds the default button "提交" at its right.
struct DialogBands {
    QFrame *upper = nullptr;
    QFrame *bottom = nullptr;
    QPushButton *submit = nullptr;
};
DialogBands makeDialogBands(QWidget *body);

} // namespace quillet::shell
