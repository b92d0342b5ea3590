/*
 * Builds signing fixtures with the openssl command line and library. CertMaker writes its own
 * request configuration, makes a key and a self-signed certificate with `req -x509`, packs them
 * with `pkcs12 -export` under one folder, and checks signatures with `dgst -sha1 -verify`.
 * ScriptedCertPrompts installs itself as the certificate prompts for its lifetime, replays queued
 * ids and passwords and records every request. signingMaterials() makes all certificates once per
 * program in a static temporary folder. SigningTest points DataDir into the test environment
 * around each test, and import() passes a made file to ImportCertificate.
 */
#include "sign_test_support.h"

#include "common/UiWait.h"
#include "core/udm.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

namespace quillet::test
{

using cardmgmt::PasswordVerdict;

namespace
{

// True only when the file opened and every byte was written; the callers in this file ignore the
// result.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// config_ is built by file(), which reads folder_, and this works because folder_ is declared
// before config_. With prompt = no and a dn section, `req` asks nothing, and the -subj given in
// make() sets the real subject.
CertMaker::CertMaker(const QString &folder)
    : folder_(folder), config_(file(QStringLiteral("req.cnf")))
{
    // A configuration of our own: no extensions but the ones a certificate asks for.
    writeFile(config_, "[req]\ndistinguished_name = dn\nprompt = no\nutf8 = yes\n[dn]\nCN = x\n");
}

// Waits up to kEventWaitMs. Success means the process finished, exited normally and returned code
// 0. When that differs from expectSuccess, a non-fatal failure with openssl's stderr is added.
// Standard output is returned either way.
QByteArray CertMaker::openssl(const QStringList &args, bool expectSuccess)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    const bool finished = p.waitForFinished(kEventWaitMs);
    const bool ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok != expectSuccess)
        ADD_FAILURE() << "openssl " << args.join(QLatin1Char(' ')).toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// File names come from request.name: "signer" gives signer.key.pem, signer.pem and signer.p12.
// -nodes leaves the key PEM unencrypted, so only the .p12 carries the password.
MadeCert CertMaker::make(const CertRequest &request)
{
    MadeCert made;
    made.keyPem = file(request.name + QStringLiteral(".key.pem"));
    made.certPem = file(request.name + QStringLiteral(".pem"));
    made.p12 = file(request.name + QStringLiteral(".p12"));
    made.password = request.password;
    QStringList req{QStringLiteral("req"),
                    QStringLiteral("-config"),
                    config_,
                    QStringLiteral("-x509"),
                    QStringLiteral("-nodes"),
                    QStringLiteral("-days"),
                    QStringLiteral("365"),
                    QStringLiteral("-utf8"),
                    QStringLiteral("-subj"),
                    QStringLiteral("/CN=") + request.commonName + QStringLiteral("/O=测试颁发机构"),
                    QStringLiteral("-keyout"),
                    made.keyPem,
                    QStringLiteral("-out"),
                    made.certPem};
    // "ec" is turned into a P-256 key request. Any other keyType, such as the default "rsa:1024",
    // is passed to -newkey as it is.
    if (request.keyType == QStringLiteral("ec"))
        req << QStringLiteral("-newkey") << QStringLiteral("ec") << QStringLiteral("-pkeyopt")
            << QStringLiteral("ec_paramgen_curve:prime256v1");
    else
        req << QStringLiteral("-newkey") << request.keyType;
    // An empty keyUsage adds no -addext, so the certificate has no keyUsage extension at all, as
    // noUsage needs.
    if (!request.keyUsage.isEmpty())
        req << QStringLiteral("-addext") << QStringLiteral("keyUsage=") + request.keyUsage;
    openssl(req);
    QStringList p12{QStringLiteral("pkcs12"),   QStringLiteral("-export"),
                    QStringLiteral("-in"),      made.certPem,
                    QStringLiteral("-out"),     made.p12,
                    QStringLiteral("-name"),    request.name,
                    QStringLiteral("-passout"), QStringLiteral("pass:") + request.password};
    // Without the key, -nokeys makes a file that holds only the certificate.
    if (request.withKey)
        p12 << QStringLiteral("-inkey") << made.keyPem;
    else
        p12 << QStringLiteral("-nokeys");
    if (request.legacy)
        p12 << QStringLiteral("-legacy");
    openssl(p12);
    return made;
}

// The key is read from one certificate's PEM and the certificate from another's. The certificate
// is passed only in the extra-certificates stack, with no main certificate, and zeros choose the
// library's default algorithms and iteration counts.
QString CertMaker::mismatched(const MadeCert &certOf, const MadeCert &keyOf,
                              const QString &password)
{
    // The command line refuses to pack a key with a foreign certificate; the library does not.
    const QString out = file(QStringLiteral("mismatched.p12"));
    BIO *keyIn = BIO_new_file(QFile::encodeName(keyOf.keyPem).constData(), "r");
    BIO *certIn = BIO_new_file(QFile::encodeName(certOf.certPem).constData(), "r");
    EVP_PKEY *key = keyIn ? PEM_read_bio_PrivateKey(keyIn, nullptr, nullptr, nullptr) : nullptr;
    X509 *cert = certIn ? PEM_read_bio_X509(certIn, nullptr, nullptr, nullptr) : nullptr;
    STACK_OF(X509) *others = sk_X509_new_null();
    // Pushing hands the certificate to the stack, which sk_X509_pop_free releases below; it is not
    // freed on its own.
    sk_X509_push(others, cert);
    PKCS12 *p12 = key && cert ? PKCS12_create(password.toUtf8().constData(), "mismatched", key,
                                              nullptr, others, 0, 0, 0, 0, 0)
                              : nullptr;
    BIO *p12Out = BIO_new_file(QFile::encodeName(out).constData(), "wb");
    // Any failed step adds a failure, but the path is still returned.
    if (!p12 || !p12Out || i2d_PKCS12_bio(p12Out, p12) != 1)
        ADD_FAILURE() << "could not make the mismatched file";
    // OpenSSL's free functions accept null, so this clean-up holds even when a read or create
    // above failed.
    BIO_free(p12Out);
    PKCS12_free(p12);
    sk_X509_pop_free(others, X509_free);
    EVP_PKEY_free(key);
    BIO_free(certIn);
    BIO_free(keyIn);
    return out;
}

// Standard output of `x509 -outform DER` is the certificate in DER form.
QByteArray CertMaker::der(const MadeCert &cert)
{
    return openssl({QStringLiteral("x509"), QStringLiteral("-in"), cert.certPem,
                    QStringLiteral("-outform"), QStringLiteral("DER")});
}

// The same three file names are overwritten on every call. The process is run directly rather than
// through openssl(), so a signature that does not verify returns false without adding a test
// failure, which the negative checks rely on.
bool CertMaker::verifies(const MadeCert &cert, const QByteArray &bytes, const QByteArray &signature)
{
    const QString pub = file(QStringLiteral("verify.pub.pem"));
    const QString data = file(QStringLiteral("verify.data"));
    const QString sig = file(QStringLiteral("verify.sig"));
    writeFile(pub, openssl({QStringLiteral("x509"), QStringLiteral("-in"), cert.certPem,
                            QStringLiteral("-pubkey"), QStringLiteral("-noout")}));
    writeFile(data, bytes);
    writeFile(sig, signature);
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"), pub,
             QStringLiteral("-signature"), sig, data});
    return p.waitForFinished(kEventWaitMs) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0 && p.readAllStandardOutput().contains("Verified OK");
}

// Installs itself and keeps the prompts it replaced; the destructor puts those back, so nested
// instances must end in reverse order.
ScriptedCertPrompts::ScriptedCertPrompts() : previous_(cardmgmt::setCertificatePrompts(this)) {}

ScriptedCertPrompts::~ScriptedCertPrompts()
{
    cardmgmt::setCertificatePrompts(previous_);
}

// The target is recorded even when the queue is empty and the empty id means a cancel.
QString ScriptedCertPrompts::chooseCertificate(QWidget *, const QString &target)
{
    chooserTargets.push_back(target);
    if (choices.empty())
        return QString();
    const QString id = choices.front();
    choices.pop_front();
    return id;
}

// The request is recorded once per call. Each queued password is handed to SecretBytes and
// checked, and its verdict is recorded. A Wrong verdict moves on to the next password, while any
// other verdict ends the call, with true only for Accepted. For example, {"wrong", right} records
// Wrong, then Accepted, and returns true.
bool ScriptedCertPrompts::askPassword(QWidget *, const cardmgmt::PasswordRequest &request,
                                      const cardmgmt::PasswordCheck &check)
{
    passwordRequests.push_back(request);
    while (!passwords.empty()) {
        QString typed = passwords.front();
        passwords.pop_front();
        const PasswordVerdict verdict = check(cardmgmt::SecretBytes::takeFrom(typed));
        verdicts.push_back(verdict);
        if (verdict != PasswordVerdict::Wrong)
            return verdict == PasswordVerdict::Accepted;
    }
    return false;
}

// The three statics are built on the first call and live until the program ends. folder is
// declared before maker and maker before materials, because each one uses the one before it.
SigningMaterials &signingMaterials()
{
    static QTemporaryDir folder;
    static CertMaker maker(folder.path());
    static SigningMaterials materials = [] {
        const QString notes = folder.filePath(QStringLiteral("notes.p12"));
        writeFile(notes, "not a certificate");
        // The braced list follows SigningMaterials' field order. Fields left out of each request
        // keep CertRequest's defaults: signature usage, rsa:1024, the default password and a
        // packed key.
        return SigningMaterials{
            maker,
            maker.make({.name = QStringLiteral("signer"), .commonName = QStringLiteral("张三")}),
            maker.make({.name = QStringLiteral("legacy"),
                        .commonName = QStringLiteral("Legacy Signer"),
                        .password = QStringLiteral("old-pass"),
                        .legacy = true}),
            maker.make({.name = QStringLiteral("nousage"),
                        .commonName = QStringLiteral("No Usage"),
                        .keyUsage = QString()}),
            maker.make({.name = QStringLiteral("encipher"),
                        .commonName = QStringLiteral("Encipher Only"),
                        .keyUsage = QStringLiteral("critical,keyEncipherment")}),
            maker.make({.name = QStringLiteral("ec"),
                        .commonName = QStringLiteral("EC Signer"),
                        .keyType = QStringLiteral("ec")}),
            maker.make({.name = QStringLiteral("keyless"),
                        .commonName = QStringLiteral("Keyless"),
                        .withKey = false}),
            notes,
        };
    }();
    return materials;
}

// The base set-up runs first, and DataDir is redirected into the test's environment. TearDown
// restores it before the base tear-down.
void SigningTest::SetUp()
{
    QuilletTest::SetUp();
    savedDataDir_ = DataDir;
    DataDir = env().dataHome() + QStringLiteral("/quilletData/vivedirov/");
    ASSERT_TRUE(QDir().mkpath(DataDir));
}

void SigningTest::TearDown()
{
    DataDir = savedDataDir_;
    QuilletTest::TearDown();
}

// The password is copied into a local because takeFrom is handed a non-const string. The id stays
// empty when the import does not set it.
QString SigningTest::import(const MadeCert &cert)
{
    QString id;
    QString typed = cert.password;
    const auto result =
        cardmgmt::ImportCertificate(cert.p12, cardmgmt::SecretBytes::takeFrom(typed), &id);
    EXPECT_EQ(result, cardmgmt::ImportResult::Imported) << cert.p12.toStdString();
    return id;
}

} // namespace quillet::test
