// Times a framed message box as the user meets it: from the click on a button of a frameless
// window (as the login window is) to the box being mapped on the X display. `client` opens the
// client's box (its service, its placement and what the client sets up when it starts), `bare` a
// plain Qt QMessageBox from a plain Qt program. Usage: quillet_box_bench client|bare [boxes]
// Prints the median in milliseconds on one line. Run it under a window manager
// (tests/with_window_manager.sh), as bench/boxes.sh does.
#include "core/uDialogWindow.h"
#include "core/uUiServices.h"
#include "platform/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace
{

const QString kCaption = QStringLiteral("提示");
const QString kText = QStringLiteral("请输入您的帐号。");

// Notes the moment a message box's window is mapped.
class MapWatch final : public QAbstractNativeEventFilter
{
  public:
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY || !clock.isValid())
            return false;
        const auto id = reinterpret_cast<const xcb_map_notify_event_t *>(event)->window;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(w) && w->windowHandle() &&
                static_cast<xcb_window_t>(w->windowHandle()->winId()) == id) {
                mappedAfter = clock.nsecsElapsed() / 1e6;
                // Closed a moment later, as a user reads and answers it.
                QTimer::singleShot(30, w, [w] { static_cast<QMessageBox *>(w)->accept(); });
            }
        }
        return false;
    }
    QElapsedTimer clock;
    std::optional<double> mappedAfter;
};

} // namespace

int main(int argc, char **argv)
{
    const bool client = argc > 1 && std::strcmp(argv[1], "client") == 0;
    const int boxes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    QApplication app(argc, argv);
    std::unique_ptr<quillet::platform::WindowPlaces> places;
    if (client) {
        places = std::make_unique<quillet::platform::WindowPlaces>(app);
        quillet::ui::askDialogFrames({quillet::ui::kDialogTitleBarFlags});
    }
    const auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        std::fprintf(stderr, "box bench: needs the xcb platform\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    MapWatch watch;
    app.installNativeEventFilter(&watch);

    QWidget owner(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    owner.resize(420, 320);
    auto *button = new QPushButton(QStringLiteral("登录"), &owner);
    button->setGeometry(160, 260, 100, 32);
    QObject::connect(button, &QPushButton::clicked, [&] {
        if (client) {
            quillet::ui::messageBox(&owner, kText, kCaption, quillet::ui::MsgIcon::Warning);
        } else {
            QMessageBox box(QMessageBox::Warning, kCaption, kText, QMessageBox::Ok, &owner);
            box.exec();
        }
    });
    owner.show();

    std::vector<double> times;
    int round = 0;
    QTimer next;
    next.setSingleShot(true);
    QObject::connect(&next, &QTimer::timeout, [&] {
        if (watch.mappedAfter)
            times.push_back(*watch.mappedAfter);
        if (QApplication::activeModalWidget()) { // the last box is still closing
            next.start(20);
            return;
        }
        if (round++ == boxes) {
            app.quit();
            return;
        }
        watch.mappedAfter.reset();
        const QPoint at = button->mapToGlobal(button->rect().center());
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0);
        xcb_flush(connection);
        QTimer::singleShot(50, &owner, [&] {
            watch.clock.start();
            xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
            xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
            xcb_flush(connection);
            next.start(400);
        });
    });
    // The owner is seen and settled, as a login window is before anyone clicks it.
    QTimer::singleShot(500, &next, [&] { next.start(0); });
    app.exec();
    if (times.empty()) {
        std::fprintf(stderr, "box bench: no box was mapped\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2]);
    return 0;
}
