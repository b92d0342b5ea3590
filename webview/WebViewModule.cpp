// The web view module: WebEngine's view behind the program's small web view interface. Only
// this library links WebEngine; the program loads it when a page first needs a view.
#include "platform/WebView.h"

#include <QOpenGLContext>
#include <QUrl>
#include <QWebEngineView>

// Exported by QtGui (its private headers declare it): the context every other shares with.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace
{

// WebEngine draws through contexts that share with one global context. Qt makes that context
// only for a program that asked before its application object existed, which would load OpenGL
// at every start of the client; the module makes it when the first view is needed instead.
void makeShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // It stays for the rest of the process, as the one Qt makes does. Where there is no OpenGL
    // (the offscreen platform) it stays uncreated, and WebEngine draws in software.
    auto *context = new QOpenGLContext;
    context->create();
    qt_gl_set_global_share_context(context);
}

class QuilletWebView : public QObject, public quillet::platform::WebViewModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuilletWebViewModule_iid)
    Q_INTERFACES(quillet::platform::WebViewModule)

  public:
    QWidget *createView(QWidget *parent) override
    {
        makeShareContext();
        return new QWebEngineView(parent);
    }

    void navigate(QWidget *view, const QUrl &url) override
    {
        if (auto *web = qobject_cast<QWebEngineView *>(view))
            web->setUrl(url);
    }

    QString title(const QWidget *view) const override
    {
        const auto *web = qobject_cast<const QWebEngineView *>(view);
        return web ? web->title() : QString();
    }
};

} // namespace

#include "WebViewModule.moc"
