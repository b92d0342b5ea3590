// The config.ini settings: each reads its key under the section and with the default an older
// client used, and reading and writing back every setting leaves a file the client wrote
// byte for byte as it was.
#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "core/uSettings.h"
#include "core/udm.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace quillet;

namespace
{

class SettingsTest : public test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        DataDir = env().dataHome() + QStringLiteral("/quilletData/vivedirov/");
        ASSERT_TRUE(QDir().mkpath(DataDir));
    }
};

// A setting read as text, so settings of either type fit one table.
template <typename T> std::function<QString()> asText(const config::SettingValue<T> &setting)
{
    return [&setting] {
        if constexpr (std::is_same_v<T, int>)
            return QString::number(setting.get());
        else
            return setting.get();
    };
}

struct Expected {
    const char *section, *key, *defaultText;
    std::function<QString()> read;
};

// Sections, keys and defaults as the client had them, written out rather than taken from the
// declarations.
const Expected kExpected[] = {
    {"SERVER", "URL", "http://127.0.0.1:8090/qu/", asText(config::MainServiceUrl)},
    {"SERVER", "URLZHANHUI", "http://127.0.0.1:8080/zhanhui/manage/",
     asText(config::ExhibitionServiceUrl)},
    {"SERVER", "UPDATEHOST", "", asText(config::UpdateHost)},
    {"SETTINGS", "PRINTLOG", "0", asText(config::PrintLog)},
    {"SETTINGS", "OPENPRIMARYFUNC", "1", asText(config::OpenPrimaryFunc)},
    {"SETTINGS", "SHOWTIPSONSTART", "1", asText(config::ShowTipsOnStart)},
    {"SETTINGS", "SHANGJIASTARTPAGE", "", asText(config::MerchantStartPage)},
    {"USER", "USERNAME", "", asText(config::UserName)},
    {"USER", "PASSWORD", "", asText(config::Password)},
    {"USER", "ISJZPWD", "1", asText(config::RememberPassword)},
    {"USER", "ISAUTOLOGIN", "0", asText(config::AutoLogin)},
};

TEST_F(SettingsTest, EachSettingReadsItsOwnKeyOrTheOldDefault)
{
    for (const Expected &e : kExpected) {
        SCOPED_TRACE(e.key);
        // No file, then a file with every other key but this one: the default.
        QFile::remove(ConfigIniPath());
        EXPECT_EQ(e.read(), QString::fromLatin1(e.defaultText));
        QByteArray others;
        const char *section = "";
        for (const Expected &o : kExpected) {
            if (qstrcmp(o.section, section) != 0)
                others += QByteArray("[") + (section = o.section) + "]\r\n";
            if (&o != &e)
                others += QByteArray(o.key) + "=7\r\n";
        }
        test::writeFile(ConfigIniPath(), others);
        EXPECT_EQ(e.read(), QString::fromLatin1(e.defaultText));
        // Its own key under its own section: the value.
        test::writeFile(ConfigIniPath(), QByteArray("[") + e.section + "]\r\n" + e.key + "=42\r\n");
        EXPECT_EQ(e.read(), QStringLiteral("42"));
    }
}

TEST_F(SettingsTest, ImportColumnsAreNumberedFromOneWithTheirOwnDefault)
{
    test::writeFile(ConfigIniPath(), "[IMPORTSTYLE]\r\nCOLUMN_1=102\r\nCOLUMN_3=\r\n");
    EXPECT_TRUE(config::ImportColumn.at(1).exists());
    EXPECT_EQ(config::ImportColumn.at(1).get(), QStringLiteral("102"));
    EXPECT_FALSE(config::ImportColumn.at(2).exists());
    EXPECT_EQ(config::ImportColumn.at(2).get(), QStringLiteral("101"));
    EXPECT_EQ(config::ImportColumn.at(3).get(), QString()); // present but empty stays empty
}

TEST_F(SettingsTest, WritingBackWhatWasReadLeavesAWrittenFileAsItWas)
{
    const QByteArray written = test::readFile(
        QDir::cleanPath(test::fixturePath(QStringLiteral("config/written_remembered.ini"))));
    ASSERT_FALSE(written.isEmpty());
    test::writeFile(ConfigIniPath(), written);

    for (const auto *setting : {&config::MainServiceUrl, &config::ExhibitionServiceUrl,
                                &config::UserName, &config::Password})
        ASSERT_TRUE(setting->set(setting->get()));
    for (const auto *setting :
         {&config::PrintLog, &config::OpenPrimaryFunc, &config::ShowTipsOnStart,
          &config::RememberPassword, &config::AutoLogin})
        ASSERT_TRUE(setting->set(setting->get()));
    for (int n = 1; config::ImportColumn.at(n).exists(); ++n)
        ASSERT_TRUE(config::ImportColumn.at(n).set(config::ImportColumn.at(n).get()));

    EXPECT_EQ(test::readFile(ConfigIniPath()), written);
}

} // namespace
