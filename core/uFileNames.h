#pragma once
// Names the service proposes for files (an attachment's name, a font's) made fit to be a local
// file's name: one that cannot leave its folder, hide itself or disguise its extension, and that
// a file system takes.
#include <QString>

// The part after the last separator ("/" or "\"), without control and format characters (the
// bidi controls among them: a right-to-left override shows "evil\u202Etxt.exe" as
// "evilexe.txt") and without leading dots; cut to 255 bytes of UTF-8, never inside a character,
// keeping its extension. "" when nothing is left ("", ".", "..").
QString PlainFileName(const QString &serverName);
