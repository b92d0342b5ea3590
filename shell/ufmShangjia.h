#pragma once
// The merchant page (hidden tab "商家"): a web view showing its start page. The view comes from
// the web view module beside the program; when that cannot be loaded, the page shows the start
// page's link, which opens in the default browser, and a line saying why.
#include "core/ufmBaseP.h"

#include <QString>

class QTextBrowser;
class QUrl;

namespace quillet::platform
{
class WebViewModule;
}

// The merchant page's start page: a public web search service.
inline constexpr char kShangjiaStartPage[] = "https://www.bing.com/";

class TfmShangjia : public TfmBaseP
{
    Q_OBJECT
  public:
    explicit TfmShangjia(QWidget *owner);
    ~TfmShangjia() override;

    // The start page: config.ini's, else kShangjiaStartPage.
    static QString StartPage();

    // Loads the address into the view (or shows its link when there is no view).
    void Navigate(const QString &address);
    QString LocationURL() const { return location_; }
    // The title of the page shown; empty without a view.
    QString LocationName() const;
    // Why there is no web view; empty when there is one.
    QString WebViewError() const { return webViewError_; }

    // The web view, or the text browser with the link when the module cannot be loaded.
    QWidget *WebBrowser1 = nullptr;

  private:
    void LinkClicked(const QUrl &url);

    quillet::platform::WebViewModule *webView_ = nullptr; // null: the link is shown
    QTextBrowser *linkBrowser_ = nullptr;
    QString location_;
    QString webViewError_;
};
