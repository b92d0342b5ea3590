// Under a real window manager (openbox, fluxbox or icewm on Xvfb, the xcb platform; ctest's
// community_tests_window_manager_*), as a person uses the group page: the notices or shares
// window is opened over and over, its first row right-clicked with the real pointer, and
// "详细信息" chosen, each reply of the service held until its wait window was seen and followed
// still. Every window is followed as the X server reports it: menus open at the pointer, dialogs
// and wait windows stand centred on their window, and no window moves by itself once it can be
// seen. Qt lost a new window's place now and then, so the windows are opened many times
// (QUILLET_WM_OPENINGS, default 12). Elsewhere (offscreen) the test skips.
#include "common/ReplyGate.h"
#include "common/X11Desk.h"
#include "community/ufmGroup.h"
#include "community/ufrmGroupResource.h"
#include "community/ufrmResourceDetail.h"
#include "core/uDialogWindow.h"
#include "core/uUiServices.h"
#include "core/ufrmShowInfo.h"
#include "core/ufrmWait.h"
#include "resource_test_support.h"

#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

using namespace quillet::test;

namespace
{

constexpr qreal kSlack = 1;   // pixels
constexpr int kStillMs = 300; // a window seen must not move by itself for this long

int openings()
{
    const int n = qEnvironmentVariableIntValue("QUILLET_WM_OPENINGS");
    return n > 0 ? n : 12;
}

bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) <= kSlack && std::abs(a.y() - b.y()) <= kSlack;
}

std::string text(const QRect &r)
{
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

// Follows every window of the program but menus and tool tips as the X server reports it, on a
// connection of its own: from the moment a window can be seen, a dialog or wait window must stand
// centred on its owner, frames and all, and no window may move by itself in the next kStillMs,
// counted until the server has sent every event of that time. What went wrong is collected;
// `whenStill` hears of each window followed through that time.
class PlaceRecorder : public QObject
{
  public:
    explicit PlaceRecorder(const X11Desk &desk, std::function<void(QWidget *)> whenStill = {})
        : desk_(desk), whenStill_(std::move(whenStill)),
          events_([this](const xcb_generic_event_t &event) { handle(event); })
    {
        // The frames a window manager puts windows in are children of the root.
        events_.select(events_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        for (const QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->handle())
                watch(static_cast<xcb_window_t>(window->winId()));
        }
        events_.sync();
        qApp->installEventFilter(this);
    }
    ~PlaceRecorder() override { qApp->removeEventFilter(this); }

    std::vector<std::string> faults;
    std::map<std::string, int> centred; // windows checked, by class
    // How far each window checked stood from the centre of its owner, across and down, in the
    // server's pixels, with which of its class it was.
    std::vector<std::pair<int, QPointF>> offsets;
    int followed = 0;

    // The widget's window was followed through kStillMs since it was last seen.
    bool followedStill(const QWidget *widget) const
    {
        const auto it = follows_.find(X11Desk::idOf(widget));
        return it != follows_.end() && it->second.still;
    }

  protected:
    // A window of the program is watched from its making, before it can be mapped.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto *window = qobject_cast<QWindow *>(watched); window && !window->parent()) {
                watch(static_cast<xcb_window_t>(window->winId()));
                events_.sync();
            }
        }
        return false;
    }

  private:
    struct Followed {
        int showing = 0; // which showing of the window it is
        bool seen = false;
        bool still = false;
        xcb_window_t top = XCB_NONE; // the frame around it, or itself without one
        QRect outer;
    };

    static bool centresOnOwner(const QWidget *w)
    {
        return qobject_cast<const TfrmShowInfo *>(w) || qobject_cast<const TfrmWait *>(w) ||
               qobject_cast<const TfrmResourceDetail *>(w) || qobject_cast<const QMessageBox *>(w);
    }

    static QWidget *widgetOf(xcb_window_t id)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const QWindow *handle = w->windowHandle();
            if (handle && handle->handle() && X11Desk::idOf(w) == id)
                return handle->type() == Qt::Popup || handle->type() == Qt::ToolTip ? nullptr : w;
        }
        return nullptr;
    }

    void watch(xcb_window_t id)
    {
        events_.select(id, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE);
    }

    void handle(const xcb_generic_event_t &event)
    {
        switch (event.response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto &made = reinterpret_cast<const xcb_create_notify_event_t &>(event);
            if (made.parent == events_.root())
                tops_[made.window] =
                    outer(made.x, made.y, made.width, made.height, made.border_width);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto &placed = reinterpret_cast<const xcb_configure_notify_event_t &>(event);
            if (placed.event == events_.root())
                moved(placed.window,
                      outer(placed.x, placed.y, placed.width, placed.height, placed.border_width));
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto &shown = reinterpret_cast<const xcb_map_notify_event_t &>(event);
            if (shown.event == shown.window)
                follows_[shown.window] = Followed{++showings_, false, false, XCB_NONE, {}};
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto &hidden = reinterpret_cast<const xcb_unmap_notify_event_t &>(event);
            if (hidden.event == hidden.window)
                follows_.erase(hidden.window);
            break;
        }
        case XCB_VISIBILITY_NOTIFY:
            // Sent when the window comes to be seen, in its frame and on the screen.
            seen(reinterpret_cast<const xcb_visibility_notify_event_t &>(event).window);
            break;
        default:
            break;
        }
    }

    static QRect outer(int x, int y, int width, int height, int border)
    {
        return {x, y, width + 2 * border, height + 2 * border};
    }

    void seen(xcb_window_t id)
    {
        const auto it = follows_.find(id);
        if (it == follows_.end() || it->second.seen)
            return;
        QWidget *widget = widgetOf(id);
        const xcb_window_t top = desk_.topLevelOf(id);
        if (!widget || top == XCB_NONE) {
            follows_.erase(it);
            return;
        }
        Followed &f = it->second;
        f.seen = true;
        f.top = top;
        const auto known = tops_.find(top);
        f.outer = known != tops_.end() ? known->second : desk_.outerRect(top);
        ++followed;
        const std::string name = widget->metaObject()->className();
        const QWidget *owner = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
        if (owner && owner->isVisible() && centresOnOwner(widget)) {
            const int ordinal = ++centred[name];
            const QRect around = desk_.outerRect(owner);
            offsets.emplace_back(ordinal, QRectF(f.outer).center() - QRectF(around).center());
            if (!near(QRectF(f.outer).center(), QRectF(around).center()))
                faults.push_back(name + " #" + std::to_string(ordinal) + " at " + text(f.outer) +
                                 " is not centred on " + owner->metaObject()->className() + " at " +
                                 text(around));
        }
        QTimer::singleShot(kStillMs, this,
                           [this, id, showing = f.showing, widget = QPointer<QWidget>(widget)] {
                               events_.sync(); // every move of that time is in
                               const auto now = follows_.find(id);
                               if (now == follows_.end() || now->second.showing != showing)
                                   return;
                               now->second.still = true;
                               if (widget && whenStill_)
                                   whenStill_(widget);
                           });
    }

    void moved(xcb_window_t top, const QRect &now)
    {
        tops_[top] = now;
        for (auto &[id, f] : follows_) {
            if (f.top != top || !f.seen || f.still || now.topLeft() == f.outer.topLeft())
                continue;
            const QWidget *widget = widgetOf(id);
            faults.push_back(std::string(widget ? widget->metaObject()->className() : "window") +
                             " moved by itself from " + text(f.outer) + " to " + text(now) +
                             " while it was followed after it was seen");
            f.outer = now;
        }
    }

    const X11Desk &desk_;
    std::function<void(QWidget *)> whenStill_;
    X11Events events_;
    std::map<xcb_window_t, Followed> follows_; // the program's windows, by X window
    std::map<xcb_window_t, QRect> tops_;       // the root's children, as last placed
    int showings_ = 0;
};

// Counts the ConfigureNotify events the program sends a window of its own to tell Qt where the
// window stands (they name the window as its own sibling), and apart the others on the window,
// as Qt hands them on.
class Tellings final : public QAbstractNativeEventFilter
{
  public:
    explicit Tellings(xcb_window_t window) : window_(window)
    {
        qApp->installNativeEventFilter(this);
    }
    ~Tellings() override { qApp->removeNativeEventFilter(this); }
    Tellings(const Tellings &) = delete;
    Tellings &operator=(const Tellings &) = delete;

    // Installed last, it sees each event before the program's own filter handles it.
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_configure_notify_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY || event->event != window_)
            return false;
        if (event->response_type & 0x80 && event->window == window_ &&
            event->above_sibling == window_)
            ++count;
        else
            ++others;
        return false;
    }

    int count = 0;  // the program's words to Qt on where the window stands
    int others = 0; // the server's and the window manager's

  private:
    xcb_window_t window_;
};

// Hears every size Qt gives a widget's window, as it gives it.
class Resizes final : public QObject
{
  public:
    Resizes(QWidget *widget, std::function<void(QSize)> heard)
        : widget_(widget), heard_(std::move(heard))
    {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget_ && event->type() == QEvent::Resize)
            heard_(static_cast<QResizeEvent *>(event)->size());
        return false;
    }

  private:
    QWidget *widget_;
    std::function<void(QSize)> heard_;
};

class WindowPlaceUnderAWindowManager : public ResourceTest
{
  protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        if (!desk.available())
            GTEST_SKIP() << "needs the xcb platform under a window manager";
        // The entry starts the program once its window manager has taken the screen.
        ASSERT_TRUE(desk.windowManagerRuns()) << "no window manager runs on this display";
        answers = desk.windowManagerAnswersFrameRequests();
        // As the client does once it has made its application object, for the kinds opened here.
        quillet::ui::askDialogFrames({quillet::ui::kDialogTitleBarFlags, kShowInfoFlags});
    }

    void TearDown() override
    {
        gate.open();
        ResourceTest::TearDown();
    }

    // The service answers these methods only as the test lets their replies go.
    void holdReplies(std::initializer_list<const char *> methods)
    {
        for (const std::string method : methods)
            standIn->setHandler(quillet::standin::Service::Main, "/qu/" + method,
                                [this, method](const quillet::standin::Request &r) {
                                    gate.pass();
                                    return organisation->answer(method, r.body, r.header("Cookie"));
                                });
    }

    // A framed box over `owner` (the screen for none), read and answered with Enter once it was
    // seen and followed still.
    static void answerABox(PlaceRecorder &recorder, QWidget *owner)
    {
        quillet::ui::MessageBoxService *scripted = quillet::ui::setMessageBoxes(nullptr);
        whenModal<QMessageBox>([&](QMessageBox *box) {
            EXPECT_TRUE(waitUntil([&] { return recorder.followedStill(box); }));
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(quillet::ui::messageBox(owner, QStringLiteral("已经是最新版本"), QString(),
                                          quillet::ui::MsgIcon::Information),
                  quillet::ui::MsgAnswer::Ok);
        quillet::ui::setMessageBoxes(scripted);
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
        QPointF farthest;
        for (const auto &[ordinal, off] : recorder.offsets) {
            if (answers || ordinal > 1) {
                farthest.setX(std::max(farthest.x(), std::abs(off.x())));
                farthest.setY(std::max(farthest.y(), std::abs(off.y())));
            }
        }
        if (!recorder.offsets.empty())
            out << "; farthest from the centre " << farthest.x() << " across, " << farthest.y()
                << " down";
        std::cout << out.str() << std::endl;
        EXPECT_THAT(recorder.faults, ::testing::IsEmpty());
    }

    X11Desk desk;
    bool answers = false;
    ReplyGate gate;
};

// A window keeps the size it was given as the window manager shows it, at any device pixel
// ratio: Qt's own size steps had fluxbox say at a ratio of 2 that every window was 65534 pixels
// wide and high, and Qt painted that much for minutes. A window given another size is hidden at
// once, before it is painted. First, so a size gone wrong is named before any other test paints.
TEST_F(WindowPlaceUnderAWindowManager, AWindowKeepsItsSizeAsItIsShown)
{
    const struct {
        const char *kind;
        Qt::WindowFlags flags;
    } kinds[] = {{"dialog", quillet::ui::kDialogTitleBarFlags},
                 {"wait window", kWaitWindowFlags},
                 {"window", Qt::Window}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.kind);
        QDialog shown(nullptr, kind.flags);
        shown.resize(474, 92);
        std::string resized;
        const Resizes resizes(&shown, [&](QSize size) {
            if (size == QSize(474, 92) || !resized.empty())
                return;
            resized = std::to_string(size.width()) + "x" + std::to_string(size.height());
            shown.hide();
        });
        shown.show();
        const xcb_window_t id = X11Desk::idOf(&shown);
        ASSERT_TRUE(waitUntil([&] {
            return !resized.empty() || (shown.windowHandle()->isExposed() && desk.viewable(id));
        }));
        EXPECT_TRUE(desk.caughtUp(id)); // what the window manager said of it is handled
        EXPECT_EQ(resized, "") << "Qt was told the window is that large";
    }
}

TEST_F(WindowPlaceUnderAWindowManager, MenusOpenAtThePointerAndDialogsOverTheirWindow)
{
    reseed([](Json::Value &s) {
        s["groups"][0].removeMember("applies");
        s["resources"].append(resource("r-gn", "g-partners", false, kResourceNotice, "年会通知"));
        s["resources"].append(resource("r-gs", "g-partners", false, kResourceShare, "产品资料"));
    });
    holdReplies({"enumresource", "getresourceinfo"});
    // A wait window over the notices or shares window was seen and stood still: its reply comes.
    PlaceRecorder recorder(desk, [this](QWidget *w) {
        if (qobject_cast<TfrmShowInfo *>(w) && qobject_cast<TfrmGroupResource *>(w->parentWidget()))
            gate.let();
    });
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
            EXPECT_EQ(w->windowHandle()->position(), desk.logical(desk.origin(w)))
                << "Qt's idea of its place";

            // A right click on the first row.
            QWidget *rows = w->ListView1->viewport();
            const QPoint cell =
                w->ListView1->visualItemRect(w->ListView1->topLevelItem(0)).center();
            desk.movePointer(desk.origin(w) + desk.onServer(rows->mapTo(w, cell)));
            desk.click(3);
            ASSERT_TRUE(waitUntil([&] { return w->PopupMenu1->isVisible(); }));
            ++menus;
            EXPECT_PRED2(near, w->PopupMenu1->pos(), desk.logical(desk.pointer()))
                << "the menu at the pointer";
            EXPECT_EQ(desk.logical(desk.origin(w->PopupMenu1)), w->PopupMenu1->pos());

            // "详细信息" opens its dialog over the window, after a wait.
            bool detailed = false;
            whenModal<TfrmResourceDetail>([&](TfrmResourceDetail *d) {
                detailed = true;
                EXPECT_TRUE(waitUntil([&] { return recorder.followedStill(d); }));
                EXPECT_EQ(d->windowHandle()->position(), desk.logical(desk.origin(d)))
                    << "Qt's idea of the dialog's place";
                d->reject();
            });
            QMenu *menu = w->PopupMenu1;
            desk.movePointer(desk.origin(menu) +
                             desk.onServer(menu->actionGeometry(w->popmnuDetail).center()));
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
    ASSERT_TRUE(waitUntilExposed(window.get()));
    PlaceRecorder recorder(desk);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("box " + std::to_string(i + 1));
        answerABox(recorder, window.get());
    }
    EXPECT_EQ(recorder.centred["QMessageBox"], 5);
    report(recorder);
}

// Wait windows, the one with a progress bar and the one with text alone, shown one after another
// over the window that asked: each stands centred on it, frame and all, also after the window
// manager let the one before go (openbox then says that window has no frame).
TEST_F(WindowPlaceUnderAWindowManager, EachWaitWindowStandsCentredAlsoAfterOneWasHidden)
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Quillet 企业名片管理"));
    owner.setGeometry(200, 150, 700, 480);
    owner.show();
    ASSERT_TRUE(waitUntilExposed(&owner));
    PlaceRecorder recorder(desk);
    constexpr int kWaits = 4;
    for (int i = 0; i < kWaits; ++i) {
        SCOPED_TRACE("wait window " + std::to_string(i + 1));
        auto *wait = new TfrmWait(&owner);
        if (i % 2 == 0)
            wait->ShowProgress(QStringLiteral("正在下载，请稍候..."));
        else
            wait->ShowText(QStringLiteral("正在加载，请稍候......"));
        EXPECT_TRUE(waitUntil([&] { return recorder.followedStill(wait); }));
        // Hidden as its work ends, and kept until the window manager has let it go and the
        // program has heard all it said then.
        const xcb_window_t id = X11Desk::idOf(wait);
        wait->hide();
        EXPECT_TRUE(waitUntil([&] { return !desk.framed(id); }));
        EXPECT_TRUE(desk.caughtUp(id));
        delete wait;
    }
    EXPECT_EQ(recorder.centred["TfrmWait"], kWaits);
    report(recorder);
}

// A window mapped where it cannot be seen yet (on another workspace, where fluxbox maps it in a
// frame it does not show, or inside a window not shown) is sent nothing more while the user works
// on elsewhere, and Qt is told where it stands once it can be seen.
TEST_F(WindowPlaceUnderAWindowManager, AWindowNotSeenYetIsToldWhereItStandsOnceItCanBeSeen)
{
    PlaceRecorder recorder(desk);
    xcb_window_t holder = XCB_NONE;
    const struct {
        const char *where;
        std::function<void(xcb_window_t)> hide; // before the window is shown
        std::function<void()> reveal;
        std::function<void()> restore;
    } hidings[] = {
        {"on another workspace", [&](xcb_window_t id) { desk.putOnDesktop(id, 1); },
         [&] { desk.showDesktop(1); }, [&] { desk.showDesktop(0); }},
        {"inside a window not shown",
         [&](xcb_window_t id) { holder = desk.holdInUnmappedWindow(id); },
         [&] { desk.mapWindow(holder); }, [&] { desk.destroyWindow(holder); }},
    };
    for (const auto &hiding : hidings) {
        SCOPED_TRACE(hiding.where);
        QDialog dialog;
        quillet::ui::useDialogTitleBar(&dialog);
        dialog.resize(360, 120);
        const xcb_window_t id = X11Desk::idOf(&dialog);
        hiding.hide(id);
        const Tellings tellings(id);
        dialog.show();
        ASSERT_TRUE(waitUntil([&] { return desk.mapped(id) || desk.framed(id); }));

        // The user works on where it cannot be seen.
        answerABox(recorder, nullptr);
        EXPECT_FALSE(desk.viewable(id));
        const int whileHidden = tellings.count;
        EXPECT_LE(whileHidden, 1) << "once as it was mapped, at most";

        hiding.reveal();
        EXPECT_TRUE(waitUntil([&] {
            return desk.viewable(id) &&
                   dialog.windowHandle()->position() == desk.logical(desk.origin(id));
        })) << "Qt believes it at "
            << dialog.windowHandle()->position().x() << "," << dialog.windowHandle()->position().y()
            << ", the server has it at " << desk.origin(id).x() << "," << desk.origin(id).y();
        // The word sent on the expose is merged away by Qt when another word on the window comes
        // after it (fluxbox sends one as it shows the workspace, late on a busy machine); the
        // window is then told on its next expose, which the test brings about, until it is told
        // or an expose went by with nothing after it that could merge the word away.
        for (int exposes = 1; tellings.count == whileHidden; ++exposes) {
            const int othersBefore = tellings.others;
            desk.expose(id);
            // The expose is handled first, then the word the program sent on it.
            ASSERT_TRUE(desk.caughtUp(id) && desk.caughtUp(id));
            if (tellings.count > whileHidden)
                break;
            if (tellings.others == othersBefore || exposes == 10) {
                ADD_FAILURE() << "not told once it could be seen: exposed " << exposes
                              << " times more, the last with " << tellings.others - othersBefore
                              << " other words on the window after it";
                break;
            }
        }
        dialog.hide();
        hiding.restore();
    }
    report(recorder);
}

} // namespace
