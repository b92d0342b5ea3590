#include "shell/ufmShangjia.h"

#include "core/uUiServices.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TfmShangjia::TfmShangjia(QWidget *owner) : TfmBaseP(owner)
{
    setObjectName(QStringLiteral("TfmShangjia"));
    resize(635, 461);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenLinks(false);
    layout->addWidget(WebBrowser1);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, &TfmShangjia::LinkClicked);
    Navigate(QString::fromLatin1(kShangjiaStartPage));
}

TfmShangjia::~TfmShangjia() = default;

void TfmShangjia::Navigate(const QString &address)
{
    location_ = address;
    const QString escaped = address.toHtmlEscaped();
    WebBrowser1->setHtml(QStringLiteral("<p style=\"margin:24px; font-size:14px;\">"
                                        "<a href=\"%1\">%2</a></p>")
                             .arg(escaped, escaped));
}

void TfmShangjia::LinkClicked(const QUrl &url)
{
    // Only web pages leave the client from here.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        quillet::ui::openUrl(url);
}
