#pragma once
// Signs card data with the user's personal certificate: the user chooses a certificate of the
// certificate folder and unlocks its private key with its password; the key then signs with
// SHA-1 and RSA (PKCS#1 v1.5). One object serves one command; for a batch one key signs every
// card. Each operation returns 1 on success and any other value on failure.
#include "cardmgmt/uCertFolder.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

// The bytes a signature covers: the data followed by the time as 8 bytes, least significant
// first.
QByteArray SignedBytes(const QByteArray &data, qint64 time);

class TSignData
{
  public:
    // owner: the window the dialogs belong to; target: what is about to be signed (shown).
    explicit TSignData(QWidget *owner = nullptr, QString target = QString());
    ~TSignData();
    TSignData(const TSignData &) = delete;
    TSignData &operator=(const TSignData &) = delete;

    // Asks for the certificate and its key's password. Refuses keys that are not RSA, keys that
    // do not belong to the certificate and certificates whose usage forbids signatures. Fails
    // with 0 when the user cancelled.
    int SelectCertificate();
    // The chosen certificate's DER bytes; -1 when none is held.
    int GetCertBytes(QByteArray &bytes) const;
    // Signs SignedBytes(data, time); -1 when no key is held.
    int SignData(const QByteArray &data, qint64 time, QByteArray &signature);

    quillet::cardmgmt::X509Ptr CertContext; // the chosen certificate
    quillet::cardmgmt::PKeyPtr Prov;        // its private key
    unsigned long LastError = 0;            // OpenSSL's code of the last failed step

  private:
    int Fail();

    QPointer<QWidget> owner_;
    QString target_;
};
