// The certificate folder: importing keeps the user's file unchanged in a private folder and lists
// its certificate for the chooser; files that cannot serve are refused and leave nothing behind.
#include "sign_test_support.h"

#include "cardmgmt/uCertFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quillet::test
{
namespace
{

using cardmgmt::ImportResult;

// Adds two helpers that act on the certificate folder directly, without the dialogs.
class CertFolderTest : public SigningTest
{
  protected:
    // Calls ImportCertificate with the password wrapped as SecretBytes, so each case can compare
    // the ImportResult itself.
    ImportResult importWith(const QString &path, QString password)
    {
        return cardmgmt::ImportCertificate(path, cardmgmt::SecretBytes::takeFrom(password));
    }
    // Hidden files are counted too, so a leftover dot-file would also fail the "nothing written"
    // checks.
    QStringList folderFiles() const
    {
        return QDir(cardmgmt::CertFolderPath()).entryList(QDir::Files | QDir::Hidden);
    }
};

// Keeps only the permission bits. For example, a regular file with mode 0100600 gives 0600. A
// failed stat gives 0, which fails every 0600 or 0700 comparison.
unsigned modeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A file that cannot be opened gives an empty array, so comparing a missing copy with the original
// fails rather than throwing.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(CertFolderTest, ImportKeepsTheFilePrivatelyAndListsItsCertificate)
{
    // A folder left readable by others is closed again.
    ASSERT_TRUE(QDir().mkpath(cardmgmt::CertFolderPath()));
    // Owner rwx plus others r-x, which is 0705. The import must bring the folder back to 0700.
    QFile::setPermissions(cardmgmt::CertFolderPath(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther);
    const QString id = import(made().signer);
    ASSERT_FALSE(id.isEmpty());
    const QString folder = cardmgmt::CertFolderPath();
    EXPECT_EQ(modeOf(folder), 0700u);
    // The folder holds id.p12, an unchanged copy of the user's file, and a copy of its
    // certificate. Both must be 0600.
    ASSERT_EQ(folderFiles().size(), 2) << "the file and its certificate's copy";
    for (const QString &name : folderFiles())
        EXPECT_EQ(modeOf(folder + name), 0600u) << name.toStdString();
    EXPECT_EQ(contentOf(folder + id + QStringLiteral(".p12")), contentOf(made().signer.p12))
        << "the user's file as it came";

    const auto list = cardmgmt::ListCertificates();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, id);
    EXPECT_EQ(list[0].subject, QStringLiteral("张三"));
    EXPECT_EQ(list[0].issuer, QStringLiteral("张三")) << "self-signed";
    EXPECT_TRUE(list[0].canSign);
    // The made certificate is valid from now for about one year, so notAfter must fall between 360
    // and 366 days ahead.
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_LE(list[0].notBefore, now);
    EXPECT_GT(list[0].notAfter, now.addDays(360));
    EXPECT_LE(list[0].notAfter, now.addDays(366));
}

// Five different certificates plus a second import of the signer must still list five. Repeating
// an import does not add a row.
TEST_F(CertFolderTest, ListTellsWhichKeysCanSignAndHoldsEachCertificateOnce)
{
    // The expected canSign per key: no key usage at all still signs, while encipher-only and the
    // EC key do not.
    const struct {
        const MadeCert &cert;
        QString subject;
        bool canSign;
    } cases[] = {
        {made().signer, QStringLiteral("张三"), true},
        {made().legacySigner, QStringLiteral("Legacy Signer"), true},
        {made().noUsage, QStringLiteral("No Usage"), true},
        {made().encipherOnly, QStringLiteral("Encipher Only"), false},
        {made().ecSigner, QStringLiteral("EC Signer"), false},
    };
    for (const auto &c : cases)
        import(c.cert);
    import(made().signer); // again
    const auto list = cardmgmt::ListCertificates();
    ASSERT_EQ(list.size(), std::size(cases));
    for (const auto &c : cases) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const auto &info) { return info.subject == c.subject; });
        ASSERT_NE(it, list.end()) << c.subject.toStdString();
        EXPECT_EQ(it->canSign, c.canSign) << c.subject.toStdString();
    }
}

// Every refused case must leave the folder without a single file, hidden ones included.
TEST_F(CertFolderTest, FilesThatCannotServeAreRefusedAndNothingIsWritten)
{
    const QString text = made().notACertificate;
    const MadeCert &keyless = made().keyless;
    // A PKCS#12 built from one certificate with another certificate's key. It is refused with
    // NoKey, the same result as having no key.
    const QString mismatched =
        made().maker.mismatched(made().signer, made().noUsage, QStringLiteral("pw"));

    const struct {
        const char *what;
        QString path;
        QString password;
        ImportResult expected;
    } cases[] = {
        {"not PKCS#12", text, QString(), ImportResult::Unreadable},
        {"missing file", text + QStringLiteral(".gone"), QString(), ImportResult::Unreadable},
        {"wrong password", made().signer.p12, QStringLiteral("wrong"), ImportResult::WrongPassword},
        {"no private key", keyless.p12, keyless.password, ImportResult::NoKey},
        {"key of another certificate", mismatched, QStringLiteral("pw"), ImportResult::NoKey},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(importWith(c.path, c.password), c.expected) << c.what;
        EXPECT_TRUE(folderFiles().isEmpty()) << c.what;
    }
    // The quick format check is tested apart from importing: the text file fails it and a real
    // PKCS#12 passes.
    EXPECT_FALSE(cardmgmt::LooksLikePkcs12(text));
    EXPECT_TRUE(cardmgmt::LooksLikePkcs12(made().signer.p12));
}

TEST_F(CertFolderTest, FolderThatCannotBeMadeIsReportedNotSaved)
{
    // CertFolderPath ends with a slash, and chopped(1) removes it. A plain file at that name stops
    // the folder from being made.
    QFile blocker(cardmgmt::CertFolderPath().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    EXPECT_EQ(importWith(made().signer.p12, made().signer.password), ImportResult::NotSaved);
    EXPECT_TRUE(cardmgmt::ListCertificates().empty());
}

} // namespace
} // namespace quillet::test
