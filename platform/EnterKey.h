#pragma once
// Enter and Return answer as a dialog's default button on every desktop. GNOME's theme has them
// press whatever button has the focus, so a focused tick box would toggle, and a button kept from
// being the default (one that deletes or refuses) would be pressed.
#include <QObject>

class QCoreApplication;

namespace quillet::platform
{

// While it lives, Enter and Return pass over a focused button to its window, unless the button
// is a push button that takes them itself on every desktop (a default or auto-default one), as
// other desktops have it. The client makes one right after its application object, as the tests'
// main does.
class EnterForDefaults final : public QObject
{
  public:
    explicit EnterForDefaults(QCoreApplication &app);
    ~EnterForDefaults() override;
    EnterForDefaults(const EnterForDefaults &) = delete;
    EnterForDefaults &operator=(const EnterForDefaults &) = delete;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QCoreApplication &app_;
};

} // namespace quillet::platform
