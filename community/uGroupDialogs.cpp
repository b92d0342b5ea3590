/*
 * Turns result codes into code page 936 messages, reports refused calls, and reads the signed-in
 * organisation from dm_com. Also holds a loader that runs once after a widget first shows.
 */
#include "community/uGroupDialogs.h"

#include "core/uMethodBase.h"
#include "core/uResultCode.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "platform/CodePage.h"
#include "shell/uSessionCheck.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

QString ResultText(int code)
{
    return quillet::platform::fromCodePage936(GetResultMessage(code));
}

void ReportFailure(QWidget *owner)
{
    quillet::ui::messageBox(owner, ResultText(LastResultCode), kHintCaption,
                            quillet::ui::MsgIcon::Warning);
    CheckSessionAndRelogin();
}

QString SignedInOrgId()
{
    return dm_com ? quillet::platform::fromCodePage936(dm_com->UserInfo.UserId) : QString();
}

QString SignedInOrgName()
{
    return dm_com ? quillet::platform::fromCodePage936(dm_com->UserInfo.OrgName) : QString();
}

namespace
{

// Fires the load 10 ms after the first show, then goes away.
class FirstShowLoader : public QObject
{
  public:
    FirstShowLoader(QWidget *widget, std::function<void()> load)
        : QObject(widget), load_(std::move(load))
    {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Removed on the first Show, so later shows do not schedule the load again.
            watched->removeEventFilter(this);
            QTimer::singleShot(10, this, [this] {
                // load_ is moved out before deleteLater, so the callable stays alive while it
                // runs.
                const auto load = std::move(load_);
                deleteLater();
                load();
            });
        }
        // Returning false lets the widget receive the Show event as usual.
        return false;
    }

  private:
    std::function<void()> load_;
};

} // namespace

void LoadWhenFirstShown(QWidget *widget, std::function<void()> load)
{
    new FirstShowLoader(widget, std::move(load));
}
