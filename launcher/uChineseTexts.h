#pragma once
// The launcher and the installer speak Chinese, Qt's own texts (buttons of message boxes and
// button boxes) included.

namespace quillet::launcher
{

// Sets the Chinese locale and loads Qt's Chinese texts; once per process, after the application
// object exists.
void useChineseLocale();

} // namespace quillet::launcher
