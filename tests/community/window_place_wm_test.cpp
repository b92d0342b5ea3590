// Under a real window manager (openbox, fluxbox or icewm on Xvfb, the xcb platform; ctest's
// community_tests_window_manager_*), as a person uses the group page: the notices or shares
// window is opened over and over, its first row right-clicked with the real pointer, and
// "详细信息" chosen, with the service slow enough that each wait window is seen. Every window is
// followed as the X server has it: menus open at the pointer, dialogs and wait windows stand
// centred on their window, and no window moves by itself once it can be seen. Qt lost a new
// window's place now and then, so the windows are opened many times (QUILLET_WM_OPENINGS, default
// 12). Elsewhere (offscreen) the test skips.
#include "common/X11Desk.h"
#include "community/ufmGroup.h"
#include "community/ufrmGroupResource.h"
#include "community/ufrmResourceDetail.h"
#include "core/uDialogWindow.h"
#include "core/uUiServices.h"
#include "core/ufrmShowInfo.h"
#include "resource_test_support.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>

using namespace quillet::test;

namespace
{

constexpr int kSlack = 2;            // pixels
constexpr int kStillMs = 300;        // a window seen must not move by itself for this long
constexpr int kServiceDelayMs = 350; // long enough for a wait window to be seen still

int openings()
{
    const int n = qEnvironmentVariableIntValue("QUILLET_WM_OPENINGS");
    return n > 0 ? n : 12;
}

bool near(QPoint a, QPoint b)
{
    return std::abs(a.x() - b.x()) <= kSlack && std::abs(a.y() - b.y()) <= kSlack;
}

std::string text(const QRect &r)
{
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

// Follows every window of the program but menus and tool tips as the X server has it, from the
// moment it can be seen: a dialog or wait window must then stand centred on its owner, frames and
// all, and no window may move by itself in the next kStillMs. What went wrong is collected.
class PlaceRecorder
{
  public:
    explicit PlaceRecorder(const X11Desk &desk) : desk_(desk)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { sample(); });
        timer_.start(5);
    }

    std::vector<std::string> faults;
    std::map<std::string, int> centred; // windows checked, by class
    int followed = 0;

  private:
    struct Followed {
        QPointer<QWidget> widget;
        xcb_window_t id = XCB_NONE;
        bool seen = false;
        QRect outer;
        QElapsedTimer since;
    };

    static bool centresOnOwner(const QWidget *w)
    {
        return qobject_cast<const TfrmShowInfo *>(w) ||
               qobject_cast<const TfrmResourceDetail *>(w) || qobject_cast<const QMessageBox *>(w);
    }

    void sample()
    {
        std::erase_if(follows_,
                      [](const Followed &f) { return !f.widget || !f.widget->isVisible(); });
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const QWindow *handle = w->windowHandle();
            if (!w->isVisible() || !handle || handle->type() == Qt::Popup ||
                handle->type() == Qt::ToolTip)
                continue;
            const auto id = static_cast<xcb_window_t>(handle->winId());
            auto it = std::find_if(follows_.begin(), follows_.end(),
                                   [&](const Followed &f) { return f.widget == w && f.id == id; });
            if (it == follows_.end())
                it = follows_.insert(follows_.end(), Followed{w, id, false, {}, {}});
            follow(*it);
        }
    }

    void follow(Followed &f)
    {
        const std::string name = f.widget->metaObject()->className();
        if (!f.seen) {
            if (!desk_.viewable(f.id))
                return;
            f.seen = true;
            f.outer = desk_.outerRect(f.id);
            f.since.start();
            ++followed;
            const QWidget *owner =
                f.widget->parentWidget() ? f.widget->parentWidget()->window() : nullptr;
            if (owner && owner->isVisible() && centresOnOwner(f.widget)) {
                const int ordinal = ++centred[name];
                const QRect around = desk_.outerRect(owner);
                if (!near(f.outer.center(), around.center()))
                    faults.push_back(name + " #" + std::to_string(ordinal) + " at " +
                                     text(f.outer) + " is not centred on " +
                                     owner->metaObject()->className() + " at " + text(around));
            }
            return;
        }
        if (f.since.elapsed() > kStillMs)
            return;
        const QRect now = desk_.outerRect(f.id);
        if (!now.isEmpty() && now.topLeft() != f.outer.topLeft()) {
            faults.push_back(name + " moved by itself from " + text(f.outer) + " to " + text(now) +
                             " " + std::to_string(f.since.elapsed()) + " ms after it was seen");
            f.outer = now;
        }
    }

    const X11Desk &desk_;
    QTimer timer_;
    std::vector<Followed> follows_;
};

class WindowPlaceUnderAWindowManager : public ResourceTest
{
  protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        if (!desk.available())
            GTEST_SKIP() << "needs the xcb platform under a window manager";
        ASSERT_TRUE(waitUntil([this] { return desk.windowManagerRuns(); }))
            << "no window manager runs on this display";
        answers = desk.windowManagerAnswersFrameRequests();
        // As the client does once it has made its application object, for the kinds opened here.
        quillet::ui::askDialogFrames({quillet::ui::kDialogTitleBarFlags, kShowInfoFlags});
    }

    // The service takes its time for these methods, so their wait windows are seen.
    void slowDown(std::initializer_list<const char *> methods)
    {
        for (const std::string method : methods)
            standIn->setHandler(quillet::standin::Service::Main, "/qu/" + method,
                                [this, method](const quillet::standin::Request &r) {
                                    std::this_thread::sleep_for(
                                        std::chrono::milliseconds(kServiceDelayMs));
                                    return organisation->answer(method, r.body, r.header("Cookie"));
                                });
    }

    // Where the window manager does not say beforehand what frame it puts around a window, the
    // first framed window of each kind cannot know it; the next learn it from the first.
    void report(PlaceRecorder &recorder) const
    {
        if (!answers)
            std::erase_if(recorder.faults, [](const std::string &fault) {
                return fault.find(" #1 at ") != std::string::npos;
            });
        std::ostringstream out;
        out << recorder.followed << " windows followed; centring checked:";
        for (const auto &[name, count] : recorder.centred)
            out << " " << name << " " << count;
        std::cout << out.str() << std::endl;
        EXPECT_THAT(recorder.faults, ::testing::IsEmpty());
    }

    X11Desk desk;
    bool answers = false;
};

TEST_F(WindowPlaceUnderAWindowManager, MenusOpenAtThePointerAndDialogsOverTheirWindow)
{
    reseed([](Json::Value &s) {
        s["groups"][0].removeMember("applies");
        s["resources"].append(resource("r-gn", "g-partners", false, kResourceNotice, "年会通知"));
        s["resources"].append(resource("r-gs", "g-partners", false, kResourceShare, "产品资料"));
    });
    slowDown({"enumresource", "getresourceinfo"});
    PlaceRecorder recorder(desk);
    // Placed, as the main window that hosts it in the client is.
    TfmGroup page(nullptr);
    page.setGeometry(40, 30, 1052, 641);
    page.show();
    ASSERT_TRUE(waitUntil(
        [&] { return page.RootManaged && page.RootManaged->childCount() > 0 && !page.WaitForm; }));
    page.TreeView1->setCurrentItem(page.RootManaged->child(0));
    ASSERT_TRUE(waitUntil([&] { return !page.WaitForm; }));

    int menus = 0;
    for (int i = 0; i < openings(); ++i) {
        SCOPED_TRACE("opening " + std::to_string(i + 1));
        bool acted = false;
        whenModal<TfrmGroupResource>([&](TfrmGroupResource *w) {
            acted = true;
            ASSERT_TRUE(waitUntil([&] {
                return w->windowHandle() && w->windowHandle()->isExposed() && !w->WaitForm &&
                       w->ListView1->topLevelItemCount() > 0;
            }));
            EXPECT_EQ(w->windowHandle()->position(), desk.origin(w)) << "Qt's idea of its place";

            // A right click on the first row.
            QWidget *rows = w->ListView1->viewport();
            const QPoint cell =
                w->ListView1->visualItemRect(w->ListView1->topLevelItem(0)).center();
            desk.movePointer(desk.origin(w) + rows->mapTo(w, cell));
            desk.click(3);
            ASSERT_TRUE(waitUntil([&] { return w->PopupMenu1->isVisible(); }));
            ++menus;
            EXPECT_PRED2(near, w->PopupMenu1->pos(), desk.pointer()) << "the menu at the pointer";
            EXPECT_EQ(desk.origin(w->PopupMenu1), w->PopupMenu1->pos());

            // "详细信息" opens its dialog over the window, after a wait.
            bool detailed = false;
            whenModal<TfrmResourceDetail>(
                [&](TfrmResourceDetail *d) {
                    detailed = true;
                    waitUntil([&] { return d->windowHandle() && d->windowHandle()->isExposed(); });
                    QTest::qWait(kStillMs + 20);
                    EXPECT_EQ(d->windowHandle()->position(), desk.origin(d))
                        << "Qt's idea of the dialog's place";
                    d->reject();
                },
                kServiceDelayMs + 10000);
            QMenu *menu = w->PopupMenu1;
            desk.movePointer(desk.origin(menu) + menu->actionGeometry(w->popmnuDetail).center());
            desk.click(1);
            EXPECT_TRUE(waitUntil([&] { return detailed && !QApplication::activePopupWidget(); }));
            EXPECT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == w; }));
            w->reject();
        });
        if (i % 2 == 0)
            page.menu_noticeClick();
        else
            page.popmnu_shareClick();
        ASSERT_TRUE(acted);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(menus, openings());
    // Each opening showed two wait windows and a detail dialog, each checked.
    EXPECT_GE(recorder.centred["TfrmShowInfo"], 2 * openings());
    EXPECT_GE(recorder.centred["TfrmResourceDetail"], openings());
    report(recorder);
}

// A box with the window manager's frame, asked for by a frameless window: the box, frame and
// all, stands centred on the window (the first box too where the window manager says beforehand
// what frame it puts around it), and Enter answers it. No box moves once it can be seen.
TEST_F(WindowPlaceUnderAWindowManager, AFramedBoxStandsCentredOnTheFramelessWindowThatAsked)
{
    reseed([](Json::Value &s) {
        s["resources"].append(resource("r-gn", "g-partners", false, kResourceNotice, "年会通知"));
    });
    ASSERT_NO_FATAL_FAILURE(open(tagResourceOwner::Of(group()), kResourceNotice));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    PlaceRecorder recorder(desk);
    quillet::ui::MessageBoxService *scripted = quillet::ui::setMessageBoxes(nullptr);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("box " + std::to_string(i + 1));
        whenModal<QMessageBox>([&](QMessageBox *box) {
            EXPECT_TRUE(waitUntil([&] { return desk.viewable(X11Desk::idOf(box)); }));
            QTest::qWait(kStillMs + 20);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(quillet::ui::messageBox(window.get(), QStringLiteral("已经是最新版本"), QString(),
                                          quillet::ui::MsgIcon::Information),
                  quillet::ui::MsgAnswer::Ok);
    }
    quillet::ui::setMessageBoxes(scripted);
    EXPECT_EQ(recorder.centred["QMessageBox"], 5);
    report(recorder);
}

} // namespace
