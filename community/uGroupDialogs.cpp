#include "community/uGroupDialogs.h"

#include "core/uMethodBase.h"
#include "core/uResultCode.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "core/udm_transfer.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "shell/uSessionCheck.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <limits>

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

int clampToInt(qint64 n)
{
    return static_cast<int>(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
}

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
            watched->removeEventFilter(this);
            QTimer::singleShot(10, this, [this] {
                const auto load = std::move(load_);
                deleteLater();
                load();
            });
        }
        return false;
    }

  private:
    std::function<void()> load_;
};

} // namespace

void RunWithProgress(QWidget *owner, const QString &text, const std::function<void()> &work)
{
    auto *wait = new TfrmWait(owner);
    const QPointer<TfrmWait> waitRef(wait);
    TdmTransfer *transfer = CurrentTransfer();
    if (transfer)
        transfer->SetProgressHook({[waitRef](qint64 total) {
                                       if (waitRef)
                                           waitRef->SetMax(clampToInt(total));
                                   },
                                   [waitRef](qint64 done) {
                                       if (waitRef)
                                           waitRef->SetPosition(clampToInt(done));
                                   }});
    const auto finish = [&] {
        if (transfer)
            transfer->SetProgressHook({});
        wait->Finish();
    };
    wait->ShowProgress(text);
    try {
        work();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void LoadWhenFirstShown(QWidget *widget, std::function<void()> load)
{
    new FirstShowLoader(widget, std::move(load));
}
