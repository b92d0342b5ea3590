#pragma once
// Every config.ini setting the client reads or writes, declared once: section, key, type and the
// default a missing file, section or key reads as. Each get() or set() opens config.ini in the
// data folder, reads or writes the one key and closes the file again, so the setup launcher may
// replace it between two accesses. (The default file's [SETTINGS] CANCHANGE is read by nobody.)
#include <QString>
#include <utility>

// The base URLs used when config.ini names none.
inline constexpr char kDefaultServerUrl[] = "http://127.0.0.1:8090/qu/";
inline constexpr char kDefaultExhibitionUrl[] = "http://127.0.0.1:8080/zhanhui/manage/";

namespace quillet::config
{

// One key of config.ini holding a T: QString (the text as written) or int (an integer whose
// text is not a number reads as the default; written as its decimal text, so 1 is "1").
template <typename T> class SettingValue
{
  public:
    SettingValue(QString section, QString key, T defaultValue)
        : section_(std::move(section)), key_(std::move(key)), default_(std::move(defaultValue))
    {
    }

    // The value in config.ini, or in the INI file at `iniPath`.
    T get() const;
    T get(const QString &iniPath) const;
    // Writes the value (adding the section or key when missing); false when the file could not
    // be written.
    bool set(const T &value) const;
    // Removes the key; false when the file could not be written.
    bool remove() const;
    bool exists() const;

    const QString &section() const { return section_; }
    const QString &key() const { return key_; }
    const T &defaultValue() const { return default_; }

  private:
    QString section_;
    QString key_;
    T default_;
};

extern template class SettingValue<QString>;
extern template class SettingValue<int>;

// Numbered keys of one kind, PREFIX1, PREFIX2, ... (the list ends at the first missing number).
template <typename T> class IndexedSettingValue
{
  public:
    IndexedSettingValue(QString section, QString keyPrefix, T defaultValue)
        : section_(std::move(section)), prefix_(std::move(keyPrefix)),
          default_(std::move(defaultValue))
    {
    }
    SettingValue<T> at(int number) const
    {
        return {section_, prefix_ + QString::number(number), default_};
    }

  private:
    QString section_;
    QString prefix_;
    T default_;
};

// [SERVER]: the two services, read once at start; the one further host an update may come from.
inline const SettingValue<QString> MainServiceUrl{QStringLiteral("SERVER"), QStringLiteral("URL"),
                                                  QString::fromLatin1(kDefaultServerUrl)};
inline const SettingValue<QString> ExhibitionServiceUrl{QStringLiteral("SERVER"),
                                                        QStringLiteral("URLZHANHUI"),
                                                        QString::fromLatin1(kDefaultExhibitionUrl)};
inline const SettingValue<QString> UpdateHost{QStringLiteral("SERVER"),
                                              QStringLiteral("UPDATEHOST"), QString()};

// [SETTINGS]: the log switch (read once at start) and the two options. The options are on when
// exactly 1; the options dialog ticks its boxes for anything but 0.
inline const SettingValue<int> PrintLog{QStringLiteral("SETTINGS"), QStringLiteral("PRINTLOG"), 0};
inline const SettingValue<int> OpenPrimaryFunc{QStringLiteral("SETTINGS"),
                                               QStringLiteral("OPENPRIMARYFUNC"), 1};
inline const SettingValue<int> ShowTipsOnStart{QStringLiteral("SETTINGS"),
                                               QStringLiteral("SHOWTIPSONSTART"), 1};
// The merchant page's start address in place of its own; empty: the page's own.
inline const SettingValue<QString> MerchantStartPage{
    QStringLiteral("SETTINGS"), QStringLiteral("SHANGJIASTARTPAGE"), QString()};

// [USER]: the remembered login. PASSWORD holds the enciphered password container as hex text;
// the two switches are on when exactly 1.
inline const SettingValue<QString> UserName{QStringLiteral("USER"), QStringLiteral("USERNAME"),
                                            QString()};
inline const SettingValue<QString> Password{QStringLiteral("USER"), QStringLiteral("PASSWORD"),
                                            QString()};
inline const SettingValue<int> RememberPassword{QStringLiteral("USER"), QStringLiteral("ISJZPWD"),
                                                1};
inline const SettingValue<int> AutoLogin{QStringLiteral("USER"), QStringLiteral("ISAUTOLOGIN"), 0};

// [IMPORTSTYLE] COLUMN_n: the item-kind code of column n (from 1) of a member spreadsheet.
inline const IndexedSettingValue<QString> ImportColumn{
    QStringLiteral("IMPORTSTYLE"), QStringLiteral("COLUMN_"), QStringLiteral("101")};

} // namespace quillet::config
