// Loading the web view module: why it cannot be used, without ever starting WebEngine here.
#include "common/TestEnv.h"
#include "platform/WebView.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <optional>

using namespace quillet::platform;

namespace
{

TEST(WebViewSandbox, RootIsRefusedUnlessTheEnvironmentSwitchedTheSandboxOff)
{
    // Only a zero euid is refused, and only when neither the disable flag nor a whole
    // "--no-sandbox" word in the flags turns the sandbox off; "--no-sandboxes" does not count.
    const struct {
        uid_t euid;
        bool disableSet;
        const char *flags;
        bool refused;
    } cases[] = {
        {0, false, "", true},
        {0, false, "--disable-gpu", true},
        {0, false, "--no-sandboxes", true},
        {0, true, "", false},
        {0, false, "--disable-gpu --no-sandbox", false},
        {1000, false, "", false},
    };
    for (const auto &c : cases) {
        const QString refusal = webViewSandboxRefusal(c.euid, c.disableSet, c.flags);
        EXPECT_EQ(refusal.contains(QLatin1String("root")), c.refused)
            << c.euid << " " << c.disableSet << " " << c.flags;
        // An allowed case gives an empty string, so the text alone tells refusal from consent.
        EXPECT_EQ(refusal.isEmpty(), !c.refused);
    }
}

class WebViewLoadTest : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        // The refusal of root comes before the file is looked at; these tests are about the file.
        if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            savedSandbox_ = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    void TearDown() override
    {
        // An empty path puts the default lookup back for later tests.
        setWebViewModulePath(QString());
        if (savedSandbox_)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", *savedSandbox_);
        else
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        QuilletTest::TearDown();
    }

  private:
    // Empty when the variable was not set, which differs from a variable set to an empty value.
    std::optional<QByteArray> savedSandbox_;
};

TEST_F(WebViewLoadTest, ByDefaultTheModuleIsLookedForBesideTheProgram)
{
    EXPECT_EQ(webViewModulePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/libquillet_webview.so"));
    // Setting a path returns an empty string here, and the path is then used exactly as given.
    EXPECT_EQ(setWebViewModulePath(QStringLiteral("/x/y.so")), QString());
    EXPECT_EQ(webViewModulePath(), QStringLiteral("/x/y.so"));
}

TEST_F(WebViewLoadTest, AFileThatIsNotTheModuleGivesNoModuleAndAReason)
{
    const QString notALibrary = env().temp() + QStringLiteral("/libquillet_webview.so");
    QFile f(notALibrary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library\n");
    f.close();
    // A real Qt plugin loads as a library but is not this module, so it needs its own reason.
    const QString foreignPlugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so");
    ASSERT_TRUE(QFile::exists(foreignPlugin));

    const struct {
        QString path;
        QString reasonHas;
    } cases[] = {
        {env().temp() + QStringLiteral("/none/libquillet_webview.so"),
         QStringLiteral("找不到 ") + env().temp() + QStringLiteral("/none/libquillet_webview.so")},
        {notALibrary, QStringLiteral("libquillet_webview.so")},
        {foreignPlugin, QStringLiteral("libqgif.so 不是本程序的网页组件")},
    };
    for (const auto &c : cases) {
        setWebViewModulePath(c.path);
        // Preset to a value that matches no case, so a reason left untouched cannot pass.
        QString reason = QStringLiteral("unset");
        EXPECT_EQ(loadWebViewModule(&reason), nullptr) << c.path.toStdString();
        EXPECT_TRUE(reason.contains(c.reasonHas)) << reason.toStdString();
    }
}

} // namespace
