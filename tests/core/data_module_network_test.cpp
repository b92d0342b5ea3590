// What the data module adds to the server-call core and the fonts when it starts: the service
// URLs, the known-font list, and the stored login the silent re-login falls back on.
#include "common/ScriptedServices.h"
#include "common/TestEnv.h"
#include "core/Ulog.h"
#include "core/uFontManager.h"
#include "core/uLoginMethod.h"
#include "core/uPasswordContainer.h"
#include "core/udm.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "standin/StandIn.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::standin::StandIn;

namespace
{

// Each test writes font.mdb or config.ini into dataDir before it builds a Tdm, which reads them
// when it starts; services records the message boxes shown, so a test can count them.
class DataModuleNetworkTest : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        // The path ends in a slash, so file names are appended to it directly.
        dataDir = env().dataHome() + "/quilletData/vivedirov/";
        QDir().mkpath(dataDir);
    }
    QString dataDir;
    quillet::test::ScriptedServices services;
};

} // namespace

// The lower-case name stored by the first Tdm comes back with the casing of the installed family,
// and the name that matches no installed family is dropped.
TEST_F(DataModuleNetworkTest, StartFillsTheKnownFontsFromFontMdb)
{
    {
        // The rows are inserted while this first Tdm is alive, and it is destroyed at the closing
        // brace, so the second Tdm starts from what it stored.
        Tdm first;
        InsertFontIfMissing("Not Here", "", 1);
        InsertFontIfMissing("wenquanyi micro hei", "", 1);
    }
    Tdm tdm;
    EXPECT_EQ(KnownFonts, QStringList{"WenQuanYi Micro Hei"});
    EXPECT_TRUE(services.boxes.shown.empty());
}

TEST_F(DataModuleNetworkTest, ADamagedFontMdbIsShownAndStartGoesOn)
{
    QFile bad(dataDir + "font.mdb");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database at all");
    bad.close();
    // Seeding a stale name shows that a failed start empties the list rather than leaving old
    // entries.
    KnownFonts = QStringList{"stale"};

    Tdm tdm;
    EXPECT_TRUE(KnownFonts.isEmpty());
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().icon, quillet::ui::MsgIcon::Error);
    EXPECT_THROW(LoadKnownFontTable(), quillet::platform::DatabaseError);
}

// The password is written as code-page-936 bytes run through EncodeStoredPassword, so the re-login
// body below proves that it is decoded back to the original text.
TEST_F(DataModuleNetworkTest, CallsGoToTheConfiguredServiceAndReloginUsesTheStoredPair)
{
    StandIn stand;
    {
        quillet::platform::IniFile ini(dataDir + "config.ini");
        ini.writeString("SERVER", "URL", QString::fromStdString(stand.baseUrl(Service::Main)));
        ini.writeString("SERVER", "URLZHANHUI",
                        QString::fromStdString(stand.baseUrl(Service::Exhibition)));
        ini.writeString("USER", "USERNAME", "stored@example.cn");
        ini.writeString("USER", "PASSWORD",
                        QString::fromLatin1(EncodeStoredPassword(
                            quillet::platform::toCodePage936(QString::fromUtf8("存的密码")))));
    }
    Tdm tdm;
    ASSERT_EQ(CurrentTransfer(), &tdm);
    // Three login replies are queued: one for the explicit login, one for the re-login that foo
    // triggers, and one for the re-login that again triggers after SetSessionLogin.
    stand.enqueue(Service::Main, "/qu/login",
                  Reply::json(R"({"returns":[{"login":{"returnCode":-903}}]})"));
    stand.enqueue(Service::Main, "/qu/login",
                  Reply::json(R"({"returns":[{"login":{"returnCode":0}}]})"));
    stand.enqueue(Service::Main, "/qu/login",
                  Reply::json(R"({"returns":[{"login":{"returnCode":0}}]})"));

    // A "login" of its own that times out is not retried; the next one is the caller's.
    tagLoginParam p;
    TLoginMethod first;
    first.Param = &p;
    EXPECT_EQ(RunMethod(first), -903);

    // A minimal method whose only setup is its name, so its calls go to /qu/foo.
    class TFoo : public TBaseMethod
    {
      public:
        TFoo() { Init(); }

      protected:
        void Init() override { MethodName = "foo"; }
    } foo;
    stand.enqueue(Service::Main, "/qu/foo",
                  Reply::json(R"({"returns":[{"foo":{"returnCode":-903}}]})"));
    stand.enqueue(Service::Main, "/qu/foo",
                  Reply::json(R"({"returns":[{"foo":{"returnCode":0}}]})"));
    // foo gets -903, logs in again with the stored pair, then retries and succeeds; with the
    // explicit login, that makes two login requests in all.
    EXPECT_EQ(RunMethod(foo), 0);
    const auto logins = stand.requests(Service::Main, "/qu/login");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].body, "{\"aid\":\"stored@example.cn\",\"lang\":0,\"password\":\"存的密码\","
                              "\"type\":10,\"version\":\"2.0.2.0.12\"}\n");

    // The pair of this run's login wins over the stored one.
    SetSessionLogin("session@example.cn", "run-pw");
    // again meets the same -903, so its re-login must carry the session pair instead.
    TFoo again;
    stand.enqueue(Service::Main, "/qu/foo",
                  Reply::json(R"({"returns":[{"foo":{"returnCode":-903}}]})"));
    stand.enqueue(Service::Main, "/qu/foo",
                  Reply::json(R"({"returns":[{"foo":{"returnCode":0}}]})"));
    EXPECT_EQ(RunMethod(again), 0);
    EXPECT_NE(stand.requests(Service::Main, "/qu/login").back().body.find("session@example.cn"),
              std::string::npos);
}
