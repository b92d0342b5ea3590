#pragma once
// The merchant page (hidden tab "商家"): shows its start page. No web engine is built in, so the
// page is a text browser that offers the start page's link; the link opens in the default browser.
#include "core/ufmBaseP.h"

#include <QString>

class QTextBrowser;
class QUrl;

// The merchant page's start page: a public web search service.
inline constexpr char kShangjiaStartPage[] = "https://www.bing.com/";

class TfmShangjia : public TfmBaseP
{
    Q_OBJECT
  public:
    explicit TfmShangjia(QWidget *owner);
    ~TfmShangjia() override;

    // Loads the address: the browser shows the page's link, which opens outside the client.
    void Navigate(const QString &address);
    QString LocationURL() const { return location_; }

    QTextBrowser *WebBrowser1 = nullptr;

  private:
    void LinkClicked(const QUrl &url);

    QString location_;
};
