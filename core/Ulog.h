#pragma once
// The client's one log file, $XDG_STATE_HOME/quilletlog/quilletClient.txt, in code page 936.
// Nothing creates its folder: the log is written only where somebody made the folder and the
// switch is on. The file is opened and closed per line so it can be read or deleted meanwhile.
#include <QByteArray>
#include <QString>

// 0 switches the log off; set once at start from the configuration.
extern int PrintLog;

QString LogFolderPath();
QString LogFilePath();

// Appends "YYYY-MM-DD hh:mm:ss: " + text and a line break unless the text ends with one.
// Never fails visibly.
void WriteLog(const QByteArray &ansiText);
// The same for UTF-16 text, stored in code page 936.
void WriteLog(const QString &text);
void WriteLog(const char *ansiText);
