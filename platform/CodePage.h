#pragma once
// Conversions between UTF-16 text and the 8-bit code page 936 texts the client keeps in
// config.ini, the log, the password container and card item texts.
//
// Data goes through GB18030: byte-identical to GBK for every GBK character, and it loses nothing
// for the rest. Code that interprets the bytes the way the original code page did (pinyin) uses
// the lossy GBK form, where a character outside GBK becomes "?".
#include <QByteArray>
#include <QString>

namespace quillet::platform
{

// UTF-16 -> code page 936 bytes (GB18030, lossless).
QByteArray toCodePage936(const QString &text);
// Code page 936 bytes -> UTF-16 (GB18030). Bytes that do not decode become U+FFFD.
QString fromCodePage936(const QByteArray &bytes);
// UTF-16 -> strict GBK bytes, each character outside GBK replaced by "?".
QByteArray toGbkLossy(const QString &text);

} // namespace quillet::platform
