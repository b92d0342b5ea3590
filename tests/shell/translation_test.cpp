#include "shell/uApplication.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

// After the program's start-up, the default locale is Chinese and what Qt draws itself (the
// standard buttons, the file dialog's type names) speaks Chinese.
TEST(Translations, TheProgramUsesTheChineseLocaleForQtsOwnTexts)
{
    const QLocale before;
    ASSERT_TRUE(UseChineseLocale());
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No |
                           QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Ok)->text().startsWith(QStringLiteral("确定")));
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));
    const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_TRUE(
        buttons.button(QDialogButtonBox::Cancel)->text().startsWith(QStringLiteral("取消")));
    // Texts Qt's translation lacks.
    const QAbstractFileIconProvider files;
    EXPECT_EQ(files.type(QFileInfo(QStringLiteral("/tmp"))), QStringLiteral("文件夹"));
    EXPECT_EQ(files.type(QFileInfo(QStringLiteral("/"))), QStringLiteral("驱动器"));
    QLocale::setDefault(before);
}
