#pragma once
// Base64 (standard alphabet, "=" padding, no line breaks) for pictures, signatures and
// verification-code images carried as text, and the escape() form of text put into a URL query.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// Alphabet character of the low 6 bits of `value`.
char Base64EncodeChar(int value);
// 0 to 63 for an alphabet character, 64 for any other ("=" included).
int Base64DecodeChar(char c);

// Writes the Base64 text of `count` bytes and a NUL into `out`, which holds at least
// 4 * ceil(count / 3) + 1 bytes; returns the number of characters without the NUL.
int Base64Encode(char *out, const void *bytes, qsizetype count);
// Decodes the NUL-terminated `text` into `out`, which holds at least 3 * ceil(strlen / 4) bytes;
// returns the number of bytes. Characters outside the alphabet are skipped; an "=" at the reading
// position or the end of the text ends the data.
int Base64Decode(void *out, const char *text);

QByteArray Base64Encode(const QByteArray &bytes);
// The text ends at its first zero byte, as above.
QByteArray Base64Decode(const QByteArray &text);
// Decodes text only when it is exactly what encoding its bytes and putting `lineBreak` after
// every full line of `lineLength` characters (a multiple of 4) gives: nothing else, no stray bits
// in the last group. False otherwise, leaving `out` unspecified; Base64Decode then reads such text.
bool Base64DecodeExact(const QByteArray &text, qsizetype lineLength, QByteArrayView lineBreak,
                       QByteArray &out);

// Escapes like ECMAScript escape(): letters, digits and - _ . * + @ / stay; other code units below
// 256 become %XX, the rest %uXXXX (upper-case hexadecimal, no leading zeros).
QByteArray EscapeUri(const QString &text);
