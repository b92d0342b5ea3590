// The remembered login read from the data folder's config.ini when no path is given.
#include "common/TestEnv.h"
#include "core/Ulog.h"
#include "core/uPasswordContainer.h"
#include "core/udm.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <memory>

using quillet::platform::IniFile;

namespace
{

class StoredLoginTest : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        tdm_ = std::make_unique<Tdm>(); // the data folder with its default config.ini
    }
    void TearDown() override
    {
        tdm_.reset();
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

} // namespace
