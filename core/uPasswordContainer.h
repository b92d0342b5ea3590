#pragma once
// The remembered login of config.ini [USER] and the container its PASSWORD is stored in.
//
// The container hides the password from a casual look but does not protect it: its DES key is
// derived from the digest stored beside the ciphertext, so anyone with the file can recover the
// password. It is written only when the user asks for the password to be remembered.
//
// Container bytes (then written as upper-case hexadecimal text):
//   0  "quillet" (7 bytes)
//   7  MD5 of the plain text (16 bytes)
//   23 zero bytes (9, not examined)
//   32 DES of the plain text zero-padded to whole 8-byte blocks, blocks independent, at least one
// Key: the first 8 bytes of MD5(digest followed by "ZQ").
#include "core/uLoginParam.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes the container of an 8-bit text from the stream's start; false when the stream refused
// bytes.
bool WriteTextContainer(QIODevice &stream, const QByteArray &text);
// Reads the container from the stream's start: 0 with the text in out, or -1 when the stream is
// too short, has another magic or the digest does not match (out may then hold garbage; callers
// use the empty text instead).
int ReadTextContainer(QIODevice &stream, QByteArray &out);

// Stored form of a code page 936 password: empty for an empty password, else the container as
// upper-case hexadecimal text.
QByteArray EncodeStoredPassword(const QByteArray &password);
// The password of a stored form (hexadecimal of either case), or the empty text for anything that
// does not decode.
QByteArray DecodeStoredPassword(const QByteArray &stored);

// The pair remembered in [USER] of config.ini (the data folder's one when no path is given):
// aid = USERNAME, password = PASSWORD as stored (still to be decoded with
// DecodeStoredPassword), type = 10. A missing file, section or key gives empty texts.
tagLoginParam LoadSavedLogin(const QString &configIniPath = QString());
