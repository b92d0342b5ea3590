// Without a window manager (ctest's keyboard_without_a_window_manager: Xvfb alone, the xcb
// platform) the keyboard follows the pointer until a program gives one of its windows the
// keyboard. A person who points at another program while the program waits on the service is
// elsewhere: the box that comes waits off the screen while the program asks the desktop for the
// user's attention; pointing back and typing a letter, or clicking, brings it on the screen at
// once with the keyboard. Elsewhere the tests skip.
#include "boxes_on_the_screen.h"
#include "common/OtherProgram.h"
#include "common/WindowManagerRequests.h"
#include "common/X11Desk.h"
#include "community/ufmJoinExhibition.h"
#include "core/uKeyboardRules.h"
#include "core/uUiServices.h"
#include "exhibition_test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace quillet;
using namespace quillet::test;

namespace
{

// How the person comes back to the program.
enum class Back {
    ByALetter, // points at the program's window and types a letter
    ByAClick,  // clicks in the program's window
};

class KeyboardWithoutAWindowManager : public ExhibitionTest
{
  public:
    void SetUp() override
    {
        if (!desk.available())
            GTEST_SKIP() << "needs the xcb platform without a window manager";
        ASSERT_FALSE(desk.windowManagerRuns()) << "a window manager runs on this display";
        ExhibitionTest::SetUp();
        boxes_ = ui::setMessageBoxes(nullptr);
        requests = std::make_unique<ActivationRequests>();
        other = std::make_unique<OtherProgram>(desk, QPoint(1090, 450)); // right of the page
        ASSERT_TRUE(other->shown());
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return busyReplies == 0; }))
            << busyReplies << " replies of the service still held";
        if (boxes_)
            ui::setMessageBoxes(boxes_);
        page.reset();
        ExhibitionTest::TearDown();
    }

    // A point of the page's window on the server, near its lower left corner (no window of the
    // program stands over it).
    QPoint pointOfThePage() const
    {
        return desk.origin(page.get()) + X11Desk::onServer({40, page->height() - 40});
    }

    // Types the letters for the window under the pointer and waits until Qt handled them.
    void type(const std::string &letters)
    {
        for (const char c : letters)
            ASSERT_TRUE(desk.pressKey(static_cast<xcb_keysym_t>(c)));
        ASSERT_TRUE(desk.caughtUp(X11Desk::idOf(page.get())));
    }

    X11Desk desk;
    std::unique_ptr<ActivationRequests> requests;
    const ui::KeyboardRules keyboard{*qApp};
    std::unique_ptr<TfmJoinExhibition> page;
    std::unique_ptr<OtherProgram> other;
    X11Desk person{X11Desk::OwnConnection{}}; // moves from the service's thread too
    std::atomic<int> busyReplies{0};

  private:
    ui::MessageBoxService *boxes_ = nullptr;
};

// 参加会展's search, sent with Enter on 查询 while the pointer rests on the page; while the
// service holds the reply the person points at the other program. The box "没有查询到符合条件展会"
// then waits off the screen, and the program asks for the user's attention on the page; the
// person comes back and the box is on the screen at once, with the keyboard; Enter answers it.
TEST_F(KeyboardWithoutAWindowManager, ABoxWaitsWhileThePersonPointsElsewhereAndComesWhenTheyAreBack)
{
    for (const Back back : {Back::ByALetter, Back::ByAClick}) {
        SCOPED_TRACE(back == Back::ByALetter ? "back by a letter" : "back by a click");
        // No window has the keyboard: it follows the pointer, as the server starts.
        desk.setKeyboard(XCB_INPUT_FOCUS_POINTER_ROOT);
        page = std::make_unique<TfmJoinExhibition>(nullptr);
        page->setGeometry(60, 40, 1000, 700);
        page->show();
        ASSERT_TRUE(waitUntilExposed(page.get()));
        const xcb_window_t pageWindow = X11Desk::idOf(page.get());
        standIn->setHandler(standin::Service::Exhibition, "/zhanhui/manage/searchexhibitinfo",
                            [this, there = other->middle()](const standin::Request &r) {
                                ++busyReplies;
                                person.movePointer(there);
                                standin::Reply reply =
                                    organisation->answerExhibition("searchexhibitinfo", r.body);
                                --busyReplies;
                                return reply;
                            });
        // The person uses the page with the keys alone, the pointer resting on it.
        desk.movePointer(pointOfThePage());
        page->edtname->setFocus();
        ASSERT_NO_FATAL_FAILURE(type("xyz"));
        ASSERT_EQ(page->edtname->text(), QStringLiteral("xyz")) << "the keys went elsewhere";
        page->Button1->setFocus();
        bool answered = false;
        const OnTheNextModal<QMessageBox> box(
            [&](QMessageBox *shown) {
                ASSERT_TRUE(desk.caughtUp(pageWindow));
                QCoreApplication::sendPostedEvents();
                EXPECT_TRUE(keptOffTheScreen(desk, shown))
                    << "came on the screen while the person pointed at another program";
                EXPECT_TRUE(requests->askingForAttention(pageWindow))
                    << "asked for no attention; in order:" << requests->log;
                desk.movePointer(pointOfThePage());
                if (back == Back::ByALetter)
                    ASSERT_TRUE(desk.pressKey('q'));
                else
                    desk.click(1);
                ASSERT_TRUE(onTheScreenWithTheKeyboard(desk, shown));
                EXPECT_FALSE(requests->askingForAttention(pageWindow))
                    << "still asks for attention; in order:" << requests->log;
                ASSERT_TRUE(desk.pressKey(keysym::Return));
                answered = true;
            },
            [](const QMessageBox *shown) {
                return shown->text() == QStringLiteral("没有查询到符合条件展会");
            });
        ASSERT_TRUE(desk.pressKey(keysym::Return));
        ASSERT_TRUE(waitUntil([&] {
            return HasFatalFailure() || (answered && !QApplication::activeModalWidget());
        })) << "the search's box never came or was not answered";
        if (HasFailure())
            return;
    }
}

} // namespace
