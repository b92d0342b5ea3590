#pragma once
// Texts shown to the user for the result codes of server calls.
#include <QByteArray>

// Text for a result code, in code page 936: the code's own text, or "未知错误(<code>)".
QByteArray GetResultMessage(int code);

// "未知错误(<code>)" in code page 936: the text of every code without one of its own.
QByteArray UnknownErrorMessage(int code);
