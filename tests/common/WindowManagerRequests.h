#pragma once
// The program's requests of the window manager, as a connection of the test's own hears them (a
// client message to the root window reaches every client that chose the root's structure
// events), with what the program's windows and Qt did around them. Programs that include this
// link xcb and xcb-xtest.
#include "common/OtherProgram.h"
#include "common/X11Desk.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quillet::test
{

// The program's requests that the window manager make one of its windows the active one
// (_NET_ACTIVE_WINDOW from an application), heard on a connection of the test's own (such a
// message to the root window reaches every client that chose the root's structure events); how
// many had been heard when a window of the program last closed, and when the person last moved
// away (Person's marker).
class ActivationRequests : public QObject
{
  public:
    ActivationRequests()
        : events_([this](const xcb_generic_event_t &event) {
              if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                  reinterpret_cast<const xcb_property_notify_event_t &>(event).atom == desktop_) {
                  log += " a workspace shown;";
                  return;
              }
              if ((event.response_type & 0x7f) == XCB_FOCUS_IN) {
                  const auto &in = reinterpret_cast<const xcb_focus_in_event_t &>(event);
                  cameIn.push_back({in.event, in.mode, in.detail});
                  static const char *const modes[] = {"", " grab", " ungrab", " while grabbed"};
                  static const char *const details[] = {
                      "ancestor",          "virtual", "inferior",     "nonlinear",
                      "nonlinear virtual", "pointer", "pointer root", "none"};
                  std::ostringstream out;
                  out << " FocusIn 0x" << std::hex << in.event << " (" << details[in.detail & 7]
                      << modes[in.mode & 3] << ");";
                  log += out.str();
                  return;
              }
              if ((event.response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                  return;
              const auto &m = reinterpret_cast<const xcb_client_message_event_t &>(event);
              std::ostringstream out;
              if (m.type == round_) {
                  std::ostringstream round;
                  round << " the person's Alt+Tab round of " << m.data.data32[1]
                        << " ended (the keyboard then in 0x" << std::hex << m.data.data32[0]
                        << ");";
                  log += round.str();
                  return;
              }
              if (m.type == moved_) {
                  heardWhenMoved_ = heard_;
                  shownSinceMoved_.clear();
                  askedForEarlier_ = 0;
                  out << " the person moved (the keyboard then in 0x" << std::hex
                      << m.data.data32[0] << ");";
              } else if (m.type == active_ && m.data.data32[0] == 1) {
                  ++heard_;
                  if (!shownSinceMoved_.count(m.window))
                      ++askedForEarlier_;
                  out << " asked for 0x" << std::hex << m.window << " (time " << std::dec
                      << m.data.data32[1] << ");";
              } else if (m.type == active_) {
                  out << " the person activated 0x" << std::hex << m.window << ";";
              } else if (m.type == state_ && m.data.data32[1] == attention_) {
                  attentionAsked[m.window] = m.data.data32[0] == 1;
                  out << (m.data.data32[0] == 1 ? " attention asked for 0x"
                                                : " attention no more asked for 0x")
                      << std::hex << m.window << ";";
              }
              log += out.str();
          })
    {
        active_ = events_.atom("_NET_ACTIVE_WINDOW");
        moved_ = events_.atom(Person::kMovedMarker);
        round_ = events_.atom(Person::kRoundMarker);
        desktop_ = events_.atom("_NET_CURRENT_DESKTOP");
        state_ = events_.atom("_NET_WM_STATE");
        attention_ = events_.atom("_NET_WM_STATE_DEMANDS_ATTENTION");
        // Qt sends it for the root's structure events (not its substructure's).
        events_.select(events_.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                           XCB_EVENT_MASK_PROPERTY_CHANGE);
        events_.sync();
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(&keys_);
    }
    ~ActivationRequests() override
    {
        qApp->removeNativeEventFilter(&keys_);
        qApp->removeEventFilter(this);
    }

    // The keyboard came to a window of the program, as the server told the test's connection
    // (FocusIn), in order.
    struct Came {
        xcb_window_t window;
        uint8_t mode;
        uint8_t detail;
    };
    std::vector<Came> cameIn;
    // How many the server had sent when asked.
    std::size_t cameInSoFar()
    {
        events_.sync();
        return cameIn.size();
    }

    // Per window, whether the program's last request of the window manager about it asked for
    // the user's attention (true) or no more (false), as the server handled them so far.
    std::map<xcb_window_t, bool> attentionAsked;
    // The program's last request about the window, of those the server handled so far, asked
    // for the user's attention.
    bool askingForAttention(xcb_window_t window)
    {
        events_.sync();
        const auto asked = attentionAsked.find(window);
        return asked != attentionAsked.end() && asked->second;
    }
    // The keys pressed in the program's windows that it handled so far.
    int keysPressed() const { return keys_.pressed; }

    // Those the server handled so far.
    int heard()
    {
        events_.sync();
        return heard_;
    }

    // Those the server handled since the person last moved away; all when they never did.
    int heardSinceMoved()
    {
        events_.sync();
        return heard_ - heardWhenMoved_;
    }

    // Those the server handled since the person last moved away for windows shown before.
    int askedForEarlierSinceMoved()
    {
        events_.sync();
        return askedForEarlier_;
    }

    std::string log;                            // the requests and closings, in order
    std::set<xcb_window_t> programWindows;      // every window the program showed
    std::atomic<xcb_window_t> active{XCB_NONE}; // the window Qt has active, for other threads
    std::function<void()> activeChanged;        // told once `active` changed
    xcb_window_t lastClosed = XCB_NONE;
    int heardAtLastClose = -1; // none closed yet

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if ((event->type() == QEvent::WindowActivate ||
             event->type() == QEvent::WindowDeactivate) &&
            window && window->isWindow()) {
            if (window->windowHandle() && window->windowHandle()->handle()) {
                if (event->type() == QEvent::WindowActivate)
                    active = X11Desk::idOf(window);
                else if (active == X11Desk::idOf(window))
                    active = XCB_NONE;
                if (activeChanged)
                    activeChanged();
            }
            log += std::string(event->type() == QEvent::WindowActivate ? " Qt: active "
                                                                       : " Qt: inactive ") +
                   window->metaObject()->className() + ";";
        }
        const bool shownWindow = window && window->isWindow() &&
                                 window->windowType() != Qt::Popup &&
                                 window->windowType() != Qt::ToolTip && window->windowHandle() &&
                                 window->windowHandle()->handle();
        if (event->type() == QEvent::Show && shownWindow) {
            programWindows.insert(X11Desk::idOf(window));
            events_.select(X11Desk::idOf(window), XCB_EVENT_MASK_FOCUS_CHANGE);
            shownSinceMoved_.insert(X11Desk::idOf(window));
        }
        if (event->type() == QEvent::Hide && shownWindow) {
            std::ostringstream out;
            if (event->spontaneous()) {
                out << " the window manager hid 0x" << std::hex << X11Desk::idOf(window) << ";";
            } else {
                lastClosed = X11Desk::idOf(window);
                heardAtLastClose = heard();
                out << " closed 0x" << std::hex << lastClosed << " "
                    << window->metaObject()->className() << ";";
            }
            log += out.str();
        }
        return false;
    }

  private:
    struct Keys final : QAbstractNativeEventFilter {
        int pressed = 0;
        bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
        {
            if ((static_cast<const xcb_generic_event_t *>(message)->response_type & 0x7f) ==
                XCB_KEY_PRESS)
                ++pressed;
            return false;
        }
    } keys_;
    X11Events events_;
    xcb_atom_t active_ = XCB_NONE;
    xcb_atom_t moved_ = XCB_NONE;
    xcb_atom_t round_ = XCB_NONE;
    xcb_atom_t desktop_ = XCB_NONE;
    xcb_atom_t state_ = XCB_NONE;
    xcb_atom_t attention_ = XCB_NONE;
    int heard_ = 0;
    int heardWhenMoved_ = 0;
    std::set<xcb_window_t> shownSinceMoved_;
    int askedForEarlier_ = 0;
};

} // namespace quillet::test
