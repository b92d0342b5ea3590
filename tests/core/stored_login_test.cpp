// The remembered login of the data folder's config.ini, as the silent re-login reads it when no
// pair is kept in memory for this run.
#include "common/TestEnv.h"
#include "core/Ulog.h"
#include "core/uLoginMethod.h"
#include "core/uPasswordContainer.h"
#include "core/udm.h"
#include "core/udm_transfer.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "standin/StandIn.h"

#include <gtest/gtest.h>
#include <memory>

using quillet::platform::IniFile;
using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::standin::StandIn;

namespace
{

class StoredLoginTest : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        tdm_ = std::make_unique<Tdm>(); // the data folder with its default config.ini
        ClearSessionLogin();
    }
    void TearDown() override
    {
        ClearSessionLogin();
        tdm_.reset();
        PrintLog = 0; // the default config.ini switches the log on
        QuilletTest::TearDown();
    }
    void remember(const QString &account, const QString &password)
    {
        IniFile ini(ConfigIniPath());
        ASSERT_TRUE(ini.writeString("USER", "USERNAME", account));
        ASSERT_TRUE(ini.writeString(
            "USER", "PASSWORD",
            QString::fromLatin1(EncodeStoredPassword(quillet::platform::toCodePage936(password)))));
    }

    std::unique_ptr<Tdm> tdm_;
};

class TFooMethod : public TBaseMethod
{
  public:
    TFooMethod() { Init(); }

  protected:
    void Init() override { MethodName = "foo"; }
};

std::string entry(const std::string &name, int code)
{
    return "{\"returns\":[{\"" + name + "\":{\"returnCode\":" + std::to_string(code) + "}}]}";
}

TEST_F(StoredLoginTest, WithoutAPathTheDataFoldersConfigIsRead)
{
    EXPECT_TRUE(LoadSavedLogin().aid.isEmpty()); // the default file has no [USER]
    remember(QStringLiteral("单位@example.cn"), QStringLiteral("密码pw"));

    const tagLoginParam saved = LoadSavedLogin();
    EXPECT_EQ(saved.aid, QStringLiteral("单位@example.cn"));
    EXPECT_EQ(saved.password.size(), 80); // still the stored container text
    EXPECT_EQ(DecodeStoredPassword(saved.password.toLatin1()),
              quillet::platform::toCodePage936(QStringLiteral("密码pw")));
    EXPECT_EQ(saved.type, 10);
    EXPECT_EQ(LoadSavedLogin(ConfigIniPath()).password, saved.password);
}

TEST_F(StoredLoginTest, SilentReloginSendsTheRememberedPair)
{
    remember(QStringLiteral("org@example.cn"), QStringLiteral("secret"));
    StandIn stand;
    TdmTransfer transfer;
    transfer.SetServiceUrls(QByteArray::fromStdString(stand.baseUrl(Service::Main)),
                            QByteArray::fromStdString(stand.baseUrl(Service::Exhibition)));
    stand.enqueue(Service::Main, "/qu/foo", Reply::json(entry("foo", -903)));
    stand.enqueue(Service::Main, "/qu/login", Reply::json(entry("login", 0)));
    stand.enqueue(Service::Main, "/qu/foo", Reply::json(entry("foo", 0)));

    TFooMethod m;
    EXPECT_EQ(RunMethod(m), 0);
    const auto requests = stand.requests(Service::Main);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].path, "/qu/login");
    EXPECT_EQ(requests[1].body, "{\"aid\":\"org@example.cn\",\"lang\":0,\"password\":\"secret\","
                                "\"type\":10,\"version\":\"2.0.2.0.12\"}\n");
}

} // namespace
