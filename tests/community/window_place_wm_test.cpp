// Under a real window manager (openbox on Xvfb, the xcb platform; ctest's
// community_tests_window_manager), as a person uses the group page: the notices or shares window
// is opened over and over, its first row right-clicked with the real pointer, and "详细信息"
// chosen. Qt must know where the window manager put each window: the menu opens at the pointer and
// the dialog over its window. Qt lost a new window's place now and then, so the window is opened
// many times. Elsewhere (offscreen) the test skips.
#include "common/X11Desk.h"
#include "community/ufmGroup.h"
#include "community/ufrmGroupResource.h"
#include "community/ufrmResourceDetail.h"
#include "core/uUiServices.h"
#include "resource_test_support.h"

#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quillet::test;

namespace
{

constexpr int kOpenings = 50;
constexpr int kSlack = 2; // pixels

bool near(QPoint a, QPoint b)
{
    return std::abs(a.x() - b.x()) <= kSlack && std::abs(a.y() - b.y()) <= kSlack;
}

QPoint centreOn(const X11Desk &desk, const QWidget *window)
{
    return desk.origin(window) + QPoint(window->width() / 2, window->height() / 2);
}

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
    }

    X11Desk desk;
};

TEST_F(WindowPlaceUnderAWindowManager, MenusOpenAtThePointerAndDialogsOverTheirWindow)
{
    reseed([](Json::Value &s) {
        s["groups"][0].removeMember("applies");
        s["resources"].append(resource("r-gn", "g-partners", false, kResourceNotice, "年会通知"));
        s["resources"].append(resource("r-gs", "g-partners", false, kResourceShare, "产品资料"));
    });
    TfmGroup page(nullptr);
    page.resize(1052, 641);
    page.show();
    ASSERT_TRUE(waitUntil(
        [&] { return page.RootManaged && page.RootManaged->childCount() > 0 && !page.WaitForm; }));
    page.TreeView1->setCurrentItem(page.RootManaged->child(0));
    ASSERT_TRUE(waitUntil([&] { return !page.WaitForm; }));

    for (int i = 0; i < kOpenings; ++i) {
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
            EXPECT_PRED2(near, w->PopupMenu1->pos(), desk.pointer()) << "the menu at the pointer";
            EXPECT_EQ(desk.origin(w->PopupMenu1), w->PopupMenu1->pos());

            // "详细信息" opens its dialog over the window.
            bool detailed = false;
            whenModal<TfrmResourceDetail>([&](TfrmResourceDetail *d) {
                detailed = true;
                if (waitUntil(
                        [&] { return d->windowHandle() && d->windowHandle()->isExposed(); })) {
                    EXPECT_PRED2(near, centreOn(desk, d), centreOn(desk, w)) << "centred";
                }
                d->reject();
            });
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
}

// A box with the window manager's frame, asked for by a frameless window (no other framed window
// is shown to learn the frame from): the box, frame and all, stands centred on the window, and
// Enter answers it.
TEST_F(WindowPlaceUnderAWindowManager, AFramedBoxStandsCentredOnTheFramelessWindowThatAsked)
{
    reseed([](Json::Value &s) {
        s["resources"].append(resource("r-gn", "g-partners", false, kResourceNotice, "年会通知"));
    });
    ASSERT_NO_FATAL_FAILURE(open(tagResourceOwner::Of(group()), kResourceNotice));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    quillet::ui::MessageBoxService *scripted = quillet::ui::setMessageBoxes(nullptr);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("box " + std::to_string(i + 1));
        whenModal<QMessageBox>([&](QMessageBox *box) {
            const bool framed = waitUntil([&] {
                return box->windowHandle() && box->windowHandle()->isExposed() &&
                       !box->windowHandle()->frameMargins().isNull();
            });
            EXPECT_TRUE(framed) << "the window manager framed the box";
            const QMargins frame = box->windowHandle()->frameMargins();
            const QPoint frameCentre = desk.origin(box) - QPoint(frame.left(), frame.top()) +
                                       QPoint((box->width() + frame.left() + frame.right()) / 2,
                                              (box->height() + frame.top() + frame.bottom()) / 2);
            EXPECT_PRED2(near, frameCentre, centreOn(desk, window.get()));
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(quillet::ui::messageBox(window.get(), QStringLiteral("已经是最新版本"), QString(),
                                          quillet::ui::MsgIcon::Information),
                  quillet::ui::MsgAnswer::Ok);
    }
    quillet::ui::setMessageBoxes(scripted);
}

} // namespace
