// Work run behind the wait window: what shows while it runs, and that the owner comes back
// however the work ends.
#include "common/TestEnv.h"
#include "core/udm_transfer.h"
#include "core/ufrmWait.h"
#include "standin/StandIn.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using quillet::standin::Reply;
using quillet::standin::Service;

namespace
{

// Runs pending deferred deletions first, so a wait window that was only scheduled with deleteLater
// is gone before the children are counted.
int waitWindowsOf(const QWidget &owner)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(owner.findChildren<TfrmWait *>().size());
}

// All four combinations of bar and outcome; the owner must be enabled again and the wait window
// gone whether the work returns or throws.
TEST(RunBehindWait, ShowsTheTextOverADisabledOwnerAndGivesItBackAlsoWhenTheWorkThrows)
{
    const struct {
        const char *what;
        WaitBar bar;
        bool throws;
    } cases[] = {{"text, returns", WaitBar::None, false},
                 {"text, throws", WaitBar::None, true},
                 {"bar, returns", WaitBar::ByWork, false},
                 {"bar, throws", WaitBar::ByWork, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget owner;
        bool ownerEnabled = true, shown = false, barShown = false;
        QString text;
        // Samples the owner and the wait window from inside the work, the only point where they
        // are in their running state; the checks below compare this with the state after
        // runBehindWait has returned or thrown.
        const auto work = [&](TfrmWait &wait) {
            ownerEnabled = owner.isEnabled();
            shown = wait.isVisible();
            barShown = wait.ProgressBar1->isVisible();
            text = wait.Label1->text();
            if (c.throws)
                throw std::runtime_error("refused");
        };
        bool thrown = false;
        // The work's exception must come out of runBehindWait as the same type, which is caught
        // here.
        try {
            runBehindWait(&owner, QStringLiteral("正在提交，请稍候......"), c.bar, work);
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        EXPECT_EQ(thrown, c.throws);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(shown);
        // The bar shows only when WaitBar is not None.
        EXPECT_EQ(barShown, c.bar != WaitBar::None);
        EXPECT_EQ(text, QStringLiteral("正在提交，请稍候......"));
        // Checked after a throw too, so the owner is given back on both paths.
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_EQ(waitWindowsOf(owner), 0);
    }
}

TEST(RunBehindWait, TheBarFollowsTheMainServicesTransfers)
{
    quillet::standin::StandIn stand;
    TdmTransfer transfer; // the newest transport is the one the core posts through
    transfer.SetServiceUrls(QByteArray::fromStdString(stand.baseUrl(Service::Main)),
                            QByteArray::fromStdString(stand.baseUrl(Service::Exhibition)));
    // A body of 3000 bytes, so the bar's final maximum and value are both 3000.
    const std::string file(3000, 'x');
    stand.enqueue(Service::Main, "/qu/download.qu",
                  Reply{.body = file, .contentType = "application/octet-stream"});

    QWidget owner;
    int maximum = -1, value = -1;
    // Maximum and value are read inside the work, while the single wait window still exists;
    // afterwards it is gone.
    runWithProgressText(&owner, QStringLiteral("正在下载，请稍候..."), [&] {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(
            transfer.GetToStream("download.qu?resid=r1", out, "", transfer.Limits().maxFileBytes),
            200);
        const QList<TfrmWait *> waits = owner.findChildren<TfrmWait *>();
        ASSERT_EQ(waits.size(), 1);
        maximum = waits.first()->ProgressBar1->maximum();
        value = waits.first()->ProgressBar1->value();
    });
    EXPECT_EQ(maximum, 3000);
    EXPECT_EQ(value, 3000);
    EXPECT_EQ(waitWindowsOf(owner), 0);
}

} // namespace
