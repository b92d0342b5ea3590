// Signing with a certificate of the folder: the key signs exactly the data and the time's 8
// little-endian bytes with SHA-1 and RSA, as `openssl dgst -sha1 -verify` checks it; keys that
// cannot sign are refused, and the password never reaches the log.
#include "sign_test_support.h"

#include "cardmgmt/Usigndata.h"
#include "core/Ubase64.h"
#include "core/Ulog.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

using cardmgmt::PasswordVerdict;

// An empty subclass, so these tests get their own suite name while using SigningTest's set-up,
// prompts and materials.
class SignDataTest : public SigningTest
{
};

// Each case pairs a time with its eight bytes, least significant first. For example,
// 0x0102030405060708 gives 08 07 06 05 04 03 02 01, and -2 gives fe followed by seven ff bytes,
// its two's-complement form.
TEST_F(SignDataTest, SignedBytesAreTheDataAndTheTimeLeastSignificantByteFirst)
{
    const struct {
        qint64 time;
        QByteArray timeBytes;
    } cases[] = {
        {1, QByteArray("\x01\0\0\0\0\0\0\0", 8)},
        {0x0102030405060708LL, QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
        {-2, QByteArray("\xfe\xff\xff\xff\xff\xff\xff\xff", 8)},
    };
    // The UTF-8 bytes of the data are expected unchanged at the front of the signed bytes.
    const QByteArray data = QStringLiteral("张三").toUtf8();
    for (const auto &c : cases)
        EXPECT_EQ(SignedBytes(data, c.time), data + c.timeBytes) << c.time;
}

TEST_F(SignDataTest, SignatureVerifiesWithOpensslOverTheDataAndTime)
{
    // The three certificates differ in export format or key usage, yet each must import, be
    // chosen, give its DER and make a signature that openssl accepts.
    const struct {
        const char *what;
        const MadeCert &cert;
    } cases[] = {
        {"modern export", made().signer},
        {"legacy RC2-40 export", made().legacySigner},
        {"no keyUsage extension", made().noUsage},
    };
    const QByteArray data = QStringLiteral("c-zhang|<C><T>张三</T></C>").toUtf8();
    const qint64 time = 1700000000123LL;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The chooser returns the imported id and the password queue holds the right password
        // once, so SelectCertificate succeeds without any retry.
        prompts.choices = {import(c.cert)};
        prompts.passwords = {c.cert.password};
        TSignData sign(nullptr, QStringLiteral("待签名名片：张三"));
        ASSERT_EQ(sign.SelectCertificate(), 1);
        EXPECT_EQ(prompts.chooserTargets.back(), QStringLiteral("待签名名片：张三"));
        EXPECT_EQ(prompts.passwordRequests.back().target, QStringLiteral("待签名名片：张三"));

        QByteArray der;
        // The DER bytes are compared with openssl's own DER conversion of the same certificate
        // PEM.
        ASSERT_EQ(sign.GetCertBytes(der), 1);
        EXPECT_EQ(der, made().maker.der(c.cert)) << "the certificate travels as its DER bytes";

        QByteArray signature;
        ASSERT_EQ(sign.SignData(data, time, signature), 1);
        // The keys are rsa:1024 by CertRequest's default, so a signature is 128 bytes. Base64
        // turns 128 bytes into 43 groups of 4 characters, which is 172.
        EXPECT_EQ(signature.size(), 128);
        EXPECT_EQ(Base64Encode(signature).size(), 172);
        EXPECT_TRUE(made().maker.verifies(c.cert, SignedBytes(data, time), signature));
        // Verifying against the bytes for time + 1 must fail, which shows the time bytes are part
        // of what was signed.
        EXPECT_FALSE(made().maker.verifies(c.cert, SignedBytes(data, time + 1), signature))
            << "the time is signed";
        QByteArray reversed = signature;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_FALSE(made().maker.verifies(c.cert, SignedBytes(data, time), reversed))
            << "already in the order the service reads";
    }
}

TEST_F(SignDataTest, LegacyExportNeedsTheLegacyAlgorithms)
{
    // The fixture is what it claims: OpenSSL's defaults alone cannot open it.
    const QString pass = QStringLiteral("pass:") + made().legacySigner.password;
    // Passing false to openssl() expects the plain pkcs12 command to fail; if it succeeded, the
    // test would record a failure.
    made().maker.openssl({QStringLiteral("pkcs12"), QStringLiteral("-in"), made().legacySigner.p12,
                          QStringLiteral("-noout"), QStringLiteral("-passin"), pass},
                         false);
    // The client opens it (and leaves OpenSSL's defaults as they were).
    EXPECT_FALSE(import(made().legacySigner).isEmpty());
}

// The prompt is asked once. Its loop tries "wrong" first, which is given the Wrong verdict, and
// then the right password, which is Accepted.
TEST_F(SignDataTest, WrongPasswordIsAskedAgain)
{
    prompts.choices = {import(made().signer)};
    prompts.passwords = {QStringLiteral("wrong"), made().signer.password};
    TSignData sign;
    EXPECT_EQ(sign.SelectCertificate(), 1);
    EXPECT_EQ(prompts.verdicts,
              (std::vector<PasswordVerdict>{PasswordVerdict::Wrong, PasswordVerdict::Accepted}));
    EXPECT_EQ(prompts.passwordRequests.at(0).certificate, QStringLiteral("证书：张三"));
}

TEST_F(SignDataTest, KeysThatCannotSignAreRefusedAndNothingIsHeld)
{
    // The log folder exists and PrintLog is on, so the refusals below write to the log file that
    // is read at the end.
    ASSERT_TRUE(QDir().mkpath(LogFolderPath()));
    PrintLog = 1;
    const QString signerId = import(made().signer);
    const QString legacyId = import(made().legacySigner);
    // The chooser's copy of the legacy certificate replaced by another one.
    const QString folder = cardmgmt::CertFolderPath();
    // The chooser's .cer of the legacy id is replaced by the signer's certificate, so the key
    // stored under that id no longer matches the certificate it is shown with.
    ASSERT_TRUE(QFile::remove(folder + legacyId + QStringLiteral(".cer")));
    ASSERT_TRUE(QFile::copy(folder + signerId + QStringLiteral(".cer"),
                            folder + legacyId + QStringLiteral(".cer")));

    const struct {
        const char *what;
        QString choice; // empty: the chooser is cancelled
        QStringList passwords;
        bool cancelled;
    } cases[] = {
        {"usage forbids signatures",
         import(made().encipherOnly),
         {made().encipherOnly.password},
         false},
        {"not an RSA key", import(made().ecSigner), {made().ecSigner.password}, false},
        {"key of another certificate", legacyId, {made().legacySigner.password}, false},
        {"chooser cancelled", QString(), {}, true},
        {"password cancelled", signerId, {QStringLiteral("wrong")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.choices.clear();
        // An empty choice leaves the chooser queue empty, so chooseCertificate returns an empty
        // id, which the sign object treats as a cancel.
        if (!c.choice.isEmpty())
            prompts.choices.push_back(c.choice);
        // For "password cancelled", the only password is wrong. The prompt's loop runs out and
        // returns false, as if the user had cancelled.
        prompts.passwords.assign(c.passwords.begin(), c.passwords.end());
        TSignData sign;
        const int result = sign.SelectCertificate();
        // Refused keys only need a result other than 1. The two cancellations must give exactly 0.
        EXPECT_NE(result, 1);
        if (c.cancelled) {
            EXPECT_EQ(result, 0);
        }
        // After any refusal, no certificate context or provider is held, and GetCertBytes and
        // SignData then both return -1.
        EXPECT_FALSE(sign.CertContext);
        EXPECT_FALSE(sign.Prov);
        QByteArray bytes;
        EXPECT_EQ(sign.GetCertBytes(bytes), -1);
        EXPECT_EQ(sign.SignData("data", 1, bytes), -1);
    }
    // The log is read once after all the cases. It must contain both error texts, and none of the
    // passwords used, "p@ss" being the start of the default password.
    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("PrivateKey error"));
    EXPECT_TRUE(text.contains("hProv is null"));
    for (const char *password : {"p@ss", "old-pass", "wrong"})
        EXPECT_FALSE(text.contains(password)) << "no password in the log";
    // PrintLog is turned off again so logging does not carry into later tests.
    PrintLog = 0;
}

} // namespace
} // namespace quillet::test
