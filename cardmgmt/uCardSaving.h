#pragma once
// Writing a card file the user saved: the whole file or none, never a cut-off one.
#include <QByteArray>
#include <QString>

// Replaces the file at path with the bytes (a new file readable by others, as saved documents
// are); false when it could not be written, and the old file then stays.
bool SaveCardFileBytes(const QString &path, const QByteArray &bytes);
