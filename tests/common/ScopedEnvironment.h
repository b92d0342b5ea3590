/*
 * The constructor records each listed variable's prior value and then sets or removes it; the
 * destructor restores every recorded value.
 */
#pragma once
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace quillet::test
{

// Environment variables set while it lives (nullopt removes one), put back as they were after.
class ScopedEnvironment
{
  public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>> &changes)
    {
        for (const auto &[name, value] : changes) {
            const char *before = std::getenv(name.c_str());
            // A variable absent before is saved as nullopt, so the destructor removes it again
            // rather than leaving it set to an empty value.
            saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
            set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : saved_)
            set(name, value);
    }
    // No copies, so only one object restores the saved values.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

  private:
    static void set(const std::string &name, const std::optional<std::string> &value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace quillet::test
