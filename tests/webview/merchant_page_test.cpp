// The merchant page with the real web view module: it loads WebEngine, shows the start page that
// config.ini names, and refuses to start WebEngine as root with its sandbox on.
#include "shell/shell_test_support.h"

#include "common/Screenshots.h"
#include "core/uSettings.h"
#include "platform/IniFile.h"
#include "platform/WebView.h"
#include "shell/uPageFactory.h"
#include "shell/ufmShangjia.h"
#include "standin/StandIn.h"

#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <optional>
#include <unistd.h>

using namespace quillet::test;
using quillet::standin::Service;
using quillet::standin::StandIn;

namespace
{

constexpr char kPage[] = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                         "<title>商家测试页</title></head>"
                         "<body style=\"font-family: sans-serif\"><h1>欢迎光临</h1>"
                         "<p>本页由测试的本地服务提供。</p></body></html>";

// Chromium refuses to start as root with its sandbox on; tests may run as root, so they switch
// the sandbox off for themselves (the client never does).
void switchSandboxOffForTests()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

class MerchantWebViewTest : public ShellTest
{
  protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        savedPath_ =
            quillet::platform::setWebViewModulePath(QStringLiteral(QUILLET_WEBVIEW_MODULE));
    }
    void TearDown() override
    {
        quillet::platform::setWebViewModulePath(savedPath_);
        ShellTest::TearDown();
    }

    void configureStartPage(const QString &address)
    {
        quillet::platform::IniFile(configPath())
            .writeString(quillet::config::MerchantStartPage.section(),
                         quillet::config::MerchantStartPage.key(), address);
    }

  private:
    QString savedPath_;
};

TEST_F(MerchantWebViewTest, ShowsTheConfiguredStartPageInTheWebView)
{
    switchSandboxOffForTests();
    StandIn server;
    server.setFallback(Service::Main, "/shop/index.html", {.body = kPage});
    const QString address =
        QStringLiteral("http://127.0.0.1:%1/shop/index.html").arg(server.port(Service::Main));
    configureStartPage(address);

    // Hosted as the main window hosts its pages: made on first use inside a window on screen.
    QWidget host;
    host.resize(635, 461);
    host.show();
    TfmBaseP *page = CreatePage(TabMerchant, &host);
    auto *shangjia = qobject_cast<TfmShangjia *>(page);
    ASSERT_NE(shangjia, nullptr);
    EXPECT_EQ(shangjia->WebViewError(), QString());
    EXPECT_EQ(shangjia->LocationURL(), address);
    ASSERT_NE(shangjia->findChild<QWidget *>(QStringLiteral("WebBrowser1")), nullptr);
    EXPECT_EQ(shangjia->findChild<QTextBrowser *>(), nullptr);
    page->setGeometry(host.rect());
    page->show();

    EXPECT_TRUE(waitUntil([&] { return shangjia->LocationName() == "商家测试页"; }))
        << "title: " << shangjia->LocationName().toStdString();
    EXPECT_EQ(shangjia->WebBrowser1->geometry(), page->rect());
    ASSERT_FALSE(server.requests(Service::Main, "/shop/index.html").empty());

    // A picture for a look by eye, taken from the screen as a person sees it (the view draws
    // through OpenGL under X, which a widget's own grab does not see):
    //   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
    //     tests/with_window_manager.sh openbox build/test/tests/webview_tests
    const QString folder = screenshotFolder();
    if (!folder.isEmpty()) {
        QTest::qWait(1000);
        EXPECT_TRUE(host.screen()->grabWindow(host.winId()).save(folder + "/merchant.png"));
    }
}

TEST_F(MerchantWebViewTest, AsRootWithTheSandboxOnShowsTheLinkAndWhy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is refused";
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
            ? std::optional(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"))
            : std::nullopt;
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");

    // Made without the sandbox switch, the view would end the whole test program.
    TfmShangjia page(nullptr);
    if (saved)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", *saved);

    auto *link = qobject_cast<QTextBrowser *>(page.WebBrowser1);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(page.WebViewError().contains("root"));
    EXPECT_TRUE(link->toPlainText().contains("无法加载网页组件：" + page.WebViewError()));
    EXPECT_TRUE(link->toPlainText().contains(kShangjiaStartPage));

    const QString folder = screenshotFolder();
    if (!folder.isEmpty()) {
        page.show();
        QTest::qWait(300);
        EXPECT_TRUE(page.grab().save(folder + "/merchant-link.png"));
    }
}

} // namespace
