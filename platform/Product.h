#pragma once
// What the client and its setup programs show alike: the product's name and the language of
// Qt's own texts.
#include <QString>

namespace quillet::platform
{

// The product's name: the client's caption and title, the desktop's menu entry, the installer.
inline QString productName()
{
    return QStringLiteral("Quillet 企业名片管理");
}

// Makes Chinese (China) the default locale and loads Qt's own Chinese texts (standard buttons,
// file dialogs, edit menus), so the class library's parts of the user interface speak Chinese
// like the rest. Needs the application object; the texts stay with it, and a second call while
// they are installed changes nothing. False when the translation file is not installed; the
// texts then stay English.
bool useChineseLocale();

} // namespace quillet::platform
