#pragma once
// The web view: a Qt WebEngine view in a module of its own (libquillet_webview.so beside the
// program), loaded when the first page that shows web pages is made. WebEngine's libraries are
// large; linked into the program they would be loaded and relocated at every start.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <sys/types.h>

class QUrl;
class QWidget;

namespace quillet::platform
{

// What the module offers. Views are plain widgets to their hosts; the calls take a view that
// createView made.
class WebViewModule
{
  public:
    virtual ~WebViewModule() = default;
    // A new view, child of `parent`, showing nothing yet.
    virtual QWidget *createView(QWidget *parent) = 0;
    // Starts loading the address; the view shows the page when it arrives.
    virtual void navigate(QWidget *view, const QUrl &url) = 0;
    // The title of the page shown (empty until the page has one).
    virtual QString title(const QWidget *view) const = 0;
};

inline constexpr char kWebViewModuleFile[] = "libquillet_webview.so";

// The module, loaded on the first call and kept for the rest of the process; null when it
// cannot be used, with the reason (a sentence for the user) in `error`.
WebViewModule *loadWebViewModule(QString *error = nullptr);

// Where the module is looked for: beside the program, unless a test named another file.
QString webViewModulePath();
// Names the module file (empty: beside the program again); returns the one before.
QString setWebViewModulePath(const QString &path);

// Why the view cannot start in this process, empty when it can. Chromium ends the whole
// process when it starts as root with its sandbox on, and only the environment can switch the
// sandbox off (tests do; the client never does).
QString webViewSandboxRefusal(uid_t euid, bool disableSandboxSet, const QByteArray &chromiumFlags);

} // namespace quillet::platform

#define QuilletWebViewModule_iid "org.quillet.WebViewModule/1"
Q_DECLARE_INTERFACE(quillet::platform::WebViewModule, QuilletWebViewModule_iid)
