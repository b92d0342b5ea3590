/*
 * Builds the merchant page around one of two views: the web view made by the loaded module or,
 * when loading fails, a text browser showing the address as a link above the load error. Navigate
 * records the address and then either hands it to the module or rewrites the browser's HTML, so
 * both branches hinge on whether webView_ is set. Links clicked in the fallback browser leave the
 * client only for http and https.
 */
#include "shell/ufmShangjia.h"

#include "core/uSettings.h"
#include "core/uUiServices.h"
#include "platform/WebView.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TfmShangjia::TfmShangjia(QWidget *owner) : TfmBaseP(owner)
{
    setObjectName(QStringLiteral("TfmShangjia"));
    resize(635, 461);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // On failure the loader is given webViewError_ to fill, and the fallback page shows that text.
    webView_ = quillet::platform::loadWebViewModule(&webViewError_);
    if (webView_) {
        WebBrowser1 = webView_->createView(this);
    } else {
        linkBrowser_ = new QTextBrowser(this);
        // The browser does not follow links itself; anchorClicked hands each one to LinkClicked
        // instead.
        linkBrowser_->setOpenLinks(false);
        connect(linkBrowser_, &QTextBrowser::anchorClicked, this, &TfmShangjia::LinkClicked);
        WebBrowser1 = linkBrowser_;
    }
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    layout->addWidget(WebBrowser1);
    Navigate(StartPage());
}

TfmShangjia::~TfmShangjia() = default;

QString TfmShangjia::StartPage()
{
    const QString configured = quillet::config::MerchantStartPage.get().trimmed();
    // The value is trimmed first, so a blank or whitespace-only setting also falls back to the
    // built-in page.
    return configured.isEmpty() ? QString::fromLatin1(kShangjiaStartPage) : configured;
}

void TfmShangjia::Navigate(const QString &address)
{
    location_ = address;
    if (webView_) {
        webView_->navigate(WebBrowser1, QUrl::fromUserInput(address));
        return;
    }
    // The same escaped address serves as the href and the visible text; the error is escaped on
    // its own so any markup in it shows as text.
    const QString escaped = address.toHtmlEscaped();
    linkBrowser_->setHtml(
        QStringLiteral("<p style=\"margin:24px; font-size:14px;\">"
                       "<a href=\"%1\">%2</a></p>"
                       "<p style=\"margin:24px; color:#808080;\">%3</p>")
            .arg(escaped, escaped,
                 QStringLiteral("无法加载网页组件：%1").arg(webViewError_.toHtmlEscaped())));
}

QString TfmShangjia::LocationName() const
{
    return webView_ ? webView_->title(WebBrowser1) : QString();
}

void TfmShangjia::LinkClicked(const QUrl &url)
{
    // Only web pages leave the client from here.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        quillet::ui::openUrl(url);
}
