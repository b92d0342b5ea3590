#pragma once
// Card and template files (".QUC", also read as ".QUT"): the magic "QUC1.0", the MD5 digest of
// the text, 26 reserved bytes, then the text enciphered with DES block by block (zero padded)
// under a key derived from the digest. Equal texts give equal files.
#include <QByteArray>

class QIODevice;

// Writes the container of text from the device's start; false when the device refused bytes.
bool WriteCardFile(QIODevice &stream, const QByteArray &text);
// 0 with the text in out when the device holds a valid container; -1 otherwise, out untouched.
int ReadCardFile(QIODevice &stream, QByteArray &out);
