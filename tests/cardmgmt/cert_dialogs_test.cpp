// The certificate chooser and the password prompt as a user works them: rows of the folder's
// certificates, importing from a file, choosing; the password hidden, asked again when wrong,
// and gone from the dialog once it was tried.
#include "sign_test_support.h"

#include "cardmgmt/ufrmCertPassword.h"
#include "cardmgmt/ufrmSelectCert.h"
#include "common/Screenshots.h"
#include "common/UiWait.h"
#include "core/udm.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

using cardmgmt::PasswordVerdict;

// Adds nothing to SigningTest: the tests below use its import(), made(), prompts and ui directly,
// so each test starts from a fresh folder with no certificates.
class CertDialogsTest : public SigningTest
{
};

// Gives a row's cell texts in column order, so the tests can check a cell by its index. A row with
// zero columns gives an empty list, and at() would then fail on the missing index.
QStringList rowTexts(const QTreeWidgetItem *row)
{
    QStringList texts;
    for (int c = 0; c < row->columnCount(); ++c)
        texts << row->text(c);
    return texts;
}

// The encipher-only certificate is imported first and the signer second. The chooser is expected
// to show them in that order, so row 0 is the one that cannot sign and row 1 is the signer.
TEST_F(CertDialogsTest, ChooserListsTheFolderAndReturnsTheChosenCertificate)
{
    import(made().encipherOnly);
    const QString signerId = import(made().signer);
    TfrmSelectCert dialog(nullptr, QStringLiteral("待签名名片：张三"));
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
              QStringLiteral("待签名名片：张三"));
    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The made certificates start at run time, so the validity column, written as "from 至 to",
    // begins with the current year.
    const QString year = QString::number(QDate::currentDate().year());
    const QStringList first = rowTexts(list->topLevelItem(0));
    EXPECT_EQ(first.at(0), QStringLiteral("Encipher Only"));
    // Column 3 says whether the key can sign: 否 for the encipher-only key, 是 for the signer. This
    // matches canSign in the folder tests.
    EXPECT_EQ(first.at(3), QStringLiteral("否"));
    const QStringList second = rowTexts(list->topLevelItem(1));
    EXPECT_EQ(second.at(0), QStringLiteral("张三"));
    EXPECT_EQ(second.at(1), QStringLiteral("张三"));
    EXPECT_TRUE(second.at(2).startsWith(year)) << second.at(2).toStdString();
    EXPECT_TRUE(second.at(2).contains(QStringLiteral(" 至 ")));
    EXPECT_EQ(second.at(3), QStringLiteral("是"));
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("LabelEmpty"))->isHidden());

    // Making the second row current and pressing Button1 accepts the dialog. SelectedId must then
    // give back the id that import() returned for that row.
    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedId(), signerId);
}

// With no certificates the empty-state label shows and OK stays disabled, so the only way forward
// is the import button.
TEST_F(CertDialogsTest, EmptyChooserImportsAFileAndSelectsIt)
{
    TfrmSelectCert dialog(nullptr, QString());
    dialog.show();
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Button1"));
    EXPECT_FALSE(dialog.findChild<QLabel *>(QStringLiteral("LabelEmpty"))->isHidden());
    EXPECT_FALSE(ok->isEnabled());

    // The scripted file dialog answers with the legacy file. The scripted prompt holds two
    // passwords: the wrong one first, then the right one.
    ui.files.choosePath(made().legacySigner.p12);
    prompts.passwords = {QStringLiteral("wrong"), made().legacySigner.password};
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnImport")), Qt::LeftButton);
    ASSERT_EQ(ui.files.shown.size(), 1u);
    EXPECT_EQ(ui.files.shown[0].kind, ui::FileDialogRequest::Open);
    EXPECT_TRUE(ui.files.shown[0].filter.contains(QStringLiteral("*.pfx;*.p12")));
    // Both passwords are used up by a single prompt request, so the wrong one is asked again
    // inside the same prompt rather than opening a second one.
    ASSERT_EQ(prompts.passwordRequests.size(), 1u);
    // The prompt's certificate line names the file by its base name, because nothing has been read
    // from the file yet.
    EXPECT_EQ(prompts.passwordRequests[0].certificate, QStringLiteral("证书文件：legacy.p12"));
    EXPECT_TRUE(ui.boxes.shown.empty()) << "a wrong password is asked again, not reported";

    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // After the import the new row becomes current, which enables OK without a further click.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(ok->isEnabled());
    // Cancelling gives an empty SelectedId even though a row is current.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.SelectedId().isEmpty());
}

// Each case drives ImportCertificateInteractively with no dialog around it. The empty result and
// the empty folder at the end are the same in every case; only the prompt count and the message
// differ.
TEST_F(CertDialogsTest, ImportThatFailsSaysWhy)
{
    const QString text = made().notACertificate;
    const MadeCert &keyless = made().keyless;
    const struct {
        const char *what;
        QString path; // empty: the file dialog is cancelled
        QStringList passwords;
        QString message; // empty: none
        size_t passwordPrompts;
    } cases[] = {
        {"file dialog cancelled", QString(), {}, QString(), 0},
        {"not a certificate file",
         text,
         {},
         QStringLiteral("无法读取证书文件，请选择含私钥的个人证书文件（.pfx 或 .p12）"),
         0},
        {"no private key",
         keyless.p12,
         {keyless.password},
         QStringLiteral("证书文件中没有私钥，或者私钥与证书不匹配"),
         1},
        {"password cancelled", made().signer.p12, {QStringLiteral("wrong")}, QString(), 1},
    };
    // The boxes and the password requests are cleared on every pass, so each case's counts cover
    // only that case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui.boxes.shown.clear();
        prompts.passwordRequests.clear();
        if (!c.path.isEmpty())
            ui.files.choosePath(c.path);
        // In the "password cancelled" case only one wrong password is scripted. The prompt ends
        // without an accepted password, and that failure must show no message box.
        prompts.passwords.assign(c.passwords.begin(), c.passwords.end());
        EXPECT_TRUE(cardmgmt::ImportCertificateInteractively(nullptr).isEmpty());
        // The text file is refused before any password is asked, which is why its expected prompt
        // count is 0. The keyless file needs its password before the missing key can be seen.
        EXPECT_EQ(prompts.passwordRequests.size(), c.passwordPrompts);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.boxes.shown.empty());
        } else {
            ASSERT_EQ(ui.boxes.shown.size(), 1u);
            EXPECT_EQ(ui.boxes.last().text, c.message);
            EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
            EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
        }
        // Checking the folder after each case also keeps a failed case from leaving a certificate
        // that the next case would count.
        EXPECT_TRUE(cardmgmt::ListCertificates().empty());
    }
}

// The dialog receives two label lines and a callback that judges each password. The callback here
// keeps every try as bytes and accepts only the UTF-8 bytes of "密码 1".
TEST_F(CertDialogsTest, PasswordIsHiddenTriedOnceAndClearedFromTheDialog)
{
    std::vector<QByteArray> tried;
    TfrmCertPassword dialog(
        nullptr, {QStringLiteral("证书：张三"), QStringLiteral("待签名名片：李四")},
        [&](const cardmgmt::SecretBytes &password) {
            tried.emplace_back(password.data(), password.size());
            return tried.back() == "密码 1" ? PasswordVerdict::Accepted : PasswordVerdict::Wrong;
        });
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
              QStringLiteral("证书：张三"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
              QStringLiteral("待签名名片：李四"));
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("Edit_pwd"));
    auto *error = dialog.findChild<QLabel *>(QStringLiteral("LabelError"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Button1"));
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(error->isHidden());

    QTest::keyClicks(edit, QStringLiteral("nope"));
    QTest::mouseClick(ok, Qt::LeftButton);
    // After a wrong try the edit is emptied.
    EXPECT_TRUE(edit->text().isEmpty());
    // Echo is set to Normal before undo(), so that password mode is not the reason the old text
    // fails to come back. It is set back to Password right after.
    edit->setEchoMode(QLineEdit::Normal);
    edit->undo();
    EXPECT_TRUE(edit->text().isEmpty()) << "nothing of it is kept for undoing";
    edit->setEchoMode(QLineEdit::Password);
    // A wrong password keeps the dialog open and shows the error label, leaving it unaccepted.
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), QStringLiteral("密码不正确，请重新输入"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Accepted());

    // Return in the edit submits just like Button1. The password is cleared again once it has been
    // tried, even on success.
    edit->insert(QStringLiteral("密码 1"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(dialog.Accepted());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The callback saw exactly two tries, in order, each as the UTF-8 bytes of what was typed.
    EXPECT_EQ(tried, (std::vector<QByteArray>{"nope", QStringLiteral("密码 1").toUtf8()}));
}

// Cancel with text already typed must never reach the callback.
TEST_F(CertDialogsTest, CancelledPasswordTriesNothing)
{
    bool tried = false;
    TfrmCertPassword dialog(nullptr, {QStringLiteral("证书：张三"), QString()},
                            [&](const cardmgmt::SecretBytes &) {
                                tried = true;
                                return PasswordVerdict::Accepted;
                            });
    dialog.show();
    // An empty second line hides Label2 instead of showing an empty line.
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("Label2"))->isHidden());
    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("Edit_pwd")),
                     QStringLiteral("secret"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    EXPECT_FALSE(tried);
    EXPECT_FALSE(dialog.Accepted());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Pictures of the dialogs for a look under Xvfb:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/cardmgmt_tests
TEST_F(CertDialogsTest, Screenshots)
{
    // The test is skipped unless a screenshot folder is configured, as in the run shown above it.
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = screenshotFolder();
    import(made().signer);
    import(made().encipherOnly);
    import(made().legacySigner);
    TfrmSelectCert chooser(nullptr, QStringLiteral("待签名名片：张三"));
    chooser.show();
    ASSERT_TRUE(waitUntilShown(&chooser));
    EXPECT_TRUE(chooser.grab().save(folder + QStringLiteral("/cert_chooser.png")));
    TfrmCertPassword password(nullptr,
                              {QStringLiteral("证书：张三"), QStringLiteral("待签名名片：张三")},
                              [](const cardmgmt::SecretBytes &) { return PasswordVerdict::Wrong; });
    password.show();
    // One wrong try and then new typing, so the picture shows the error label together with masked
    // input.
    QTest::keyClicks(password.Edit_pwd, QStringLiteral("wrong"));
    QTest::mouseClick(password.Button1, Qt::LeftButton);
    QTest::keyClicks(password.Edit_pwd, QStringLiteral("abc"));
    ASSERT_TRUE(waitUntilShown(&password));
    EXPECT_TRUE(password.grab().save(folder + QStringLiteral("/cert_password.png")));
    // The chooser built after this line looks in this folder, which holds no certificates, so it
    // draws its empty state.
    DataDir = env().temp() + QStringLiteral("/empty/"); // a data folder without certificates
    TfrmSelectCert empty(nullptr, QStringLiteral("待签名部门：研发部"));
    empty.show();
    ASSERT_TRUE(waitUntilShown(&empty));
    EXPECT_TRUE(empty.grab().save(folder + QStringLiteral("/cert_chooser_empty.png")));
}

} // namespace
} // namespace quillet::test
