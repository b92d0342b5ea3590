/*
 * Implements SettingValue for its two supported types: the overloaded readValue and writeValue
 * choose IniFile's string or integer access by T, and each member opens its own IniFile for just
 * that one call, so no file stays open between accesses.
 */
#include "core/uSettings.h"

#include "core/udm.h"
#include "platform/IniFile.h"

using quillet::platform::IniFile;

namespace quillet::config
{

namespace
{

QString readValue(const IniFile &ini, const QString &section, const QString &key,
                  const QString &defaultValue)
{
    return ini.readString(section, key, defaultValue);
}

int readValue(const IniFile &ini, const QString &section, const QString &key, int defaultValue)
{
    return ini.readInteger(section, key, defaultValue);
}

bool writeValue(IniFile &ini, const QString &section, const QString &key, const QString &value)
{
    return ini.writeString(section, key, value);
}

bool writeValue(IniFile &ini, const QString &section, const QString &key, int value)
{
    return ini.writeInteger(section, key, value);
}

} // namespace

template <typename T> T SettingValue<T>::get() const
{
    // Without a path the data folder's config.ini is read; set, remove and exists always use that
    // file.
    return get(ConfigIniPath());
}

template <typename T> T SettingValue<T>::get(const QString &iniPath) const
{
    return readValue(IniFile(iniPath), section_, key_, default_);
}

template <typename T> bool SettingValue<T>::set(const T &value) const
{
    IniFile ini(ConfigIniPath());
    return writeValue(ini, section_, key_, value);
}

template <typename T> bool SettingValue<T>::remove() const
{
    return IniFile(ConfigIniPath()).deleteKey(section_, key_);
}

template <typename T> bool SettingValue<T>::exists() const
{
    return IniFile(ConfigIniPath()).valueExists(section_, key_);
}

// These explicit instantiations match the header's extern declarations; only QString and int
// settings have these member definitions.
template class SettingValue<QString>;
template class SettingValue<int>;

} // namespace quillet::config
