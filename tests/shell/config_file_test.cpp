// What the client writes into a shipped config.ini, byte for byte: the login window's [USER]
// keys and the options dialog's [SETTINGS] keys land where and as an older client put them, so
// the setup launcher and older clients keep reading the same file.
#include "common/FileHelpers.h"
#include "shell/uLoginSettings.h"
#include "shell/ufrmSettings.h"
#include "shell_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QTest>

using namespace quillet::test;

namespace
{

class ConfigFileTest : public ShellTest
{
  protected:
    static QByteArray fixture(const char *name)
    {
        return readFile(QDir::cleanPath(fixturePath(QString::fromLatin1(name))));
    }
};

TEST_F(ConfigFileTest, LoginAndOptionsWriteTheShippedFileAsBefore)
{
    // Given the default file the launcher installs
    writeConfig(fixture("../../resources/defaults/config.ini"));

    // When a login remembers the password and the user unticks both options
    ASSERT_TRUE(quillet::shell::writeRememberedLogin(QStringLiteral("张三@示例.cn"),
                                                     QStringLiteral("密码1234"), true, true));
    {
        TfrmSettings dlg(nullptr);
        dlg.show();
        QTest::mouseClick(dlg.CheckBox1, Qt::LeftButton, {}, QPoint(5, 10));
        QTest::mouseClick(dlg.CheckBox2, Qt::LeftButton, {}, QPoint(5, 10));
    }
    // Then the keys are added in that order, GBK, CR LF, the switches as "1"/"0"
    EXPECT_EQ(configText(), fixture("config/written_remembered.ini"));
    const quillet::shell::RememberedLogin read = quillet::shell::readRememberedLogin();
    EXPECT_EQ(read.account, QStringLiteral("张三@示例.cn"));
    EXPECT_EQ(read.password, QStringLiteral("密码1234"));
    EXPECT_TRUE(read.autoLogin);

    // When a later login forgets the password, the password key goes and the rest stays
    ASSERT_TRUE(quillet::shell::writeRememberedLogin(QStringLiteral("张三@示例.cn"),
                                                     QStringLiteral("密码1234"), false, false));
    EXPECT_EQ(configText(), fixture("config/written_forgotten.ini"));
}

} // namespace
