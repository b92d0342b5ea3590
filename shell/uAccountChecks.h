#pragma once
// Input checks and texts shared by the account dialogs (registration, password recovery and
// change).
#include <QByteArray>
#include <QString>

// True when the whole code page 936 text is an e-mail address by the client's one pattern
// (a part of the text does not count).
bool IsValidEmail(const QByteArray &ansiText);

// A password of 6 to 15 characters.
bool IsAcceptedPasswordLength(const QString &password);
// The two entries are the same password (compared exactly, as code page 936 bytes).
bool SamePassword(const QString &password, const QString &confirmation);

// "未知错误(<code>)！": the account dialogs' text for a code they have no text of their own for.
QString UnknownErrorText(int code);
