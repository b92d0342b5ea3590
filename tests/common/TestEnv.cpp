/*
 * Gives each test a private HOME, XDG folders and temporary folder by pointing those variables
 * into a temporary directory, and puts the previous values back when the environment object is
 * destroyed. It also keeps a process-wide list of state savers: saveProcessState runs them all and
 * returns one restore that undoes them newest first. fixturePath finds committed fixtures under
 * the source tree.
 */
#include "common/TestEnv.h"

#include <QDir>
#include <cstdlib>
#include <vector>

namespace quillet::test
{

namespace
{
// Every variable set in the constructor must be listed here, or the destructor will not put it
// back.
const char *const kNames[] = {
    "HOME",           "XDG_DATA_HOME",     "XDG_STATE_HOME", "XDG_CONFIG_HOME",
    "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "TMPDIR"};
}

PrivateEnvironment::PrivateEnvironment()
{
    for (const char *name : kNames) {
        const char *value = std::getenv(name);
        // nullopt records that the variable was unset, so the destructor unsets it instead of
        // leaving an empty value.
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    const QString base = dir_.path();
    // The folders are created before the variables point at them, so code under test finds them
    // existing.
    for (const char *sub : {"home", "home/.local/share", "home/.local/state", "home/.config",
                            "home/.cache", "home/Documents", "tmp"})
        QDir().mkpath(base + u'/' + QLatin1StringView(sub));
    set("HOME", home());
    set("XDG_DATA_HOME", dataHome());
    set("XDG_STATE_HOME", stateHome());
    set("XDG_CONFIG_HOME", configHome());
    set("XDG_CACHE_HOME", base + "/home/.cache");
    set("XDG_DOCUMENTS_DIR", documents());
    set("TMPDIR", temp());
}

PrivateEnvironment::~PrivateEnvironment()
{
    for (const auto &[name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void PrivateEnvironment::set(const char *name, const QString &value)
{
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}

QString PrivateEnvironment::root() const
{
    return dir_.path();
}
QString PrivateEnvironment::home() const
{
    return dir_.path() + "/home";
}
QString PrivateEnvironment::dataHome() const
{
    return home() + "/.local/share";
}
QString PrivateEnvironment::stateHome() const
{
    return home() + "/.local/state";
}
QString PrivateEnvironment::configHome() const
{
    return home() + "/.config";
}
QString PrivateEnvironment::documents() const
{
    return home() + "/Documents";
}
QString PrivateEnvironment::temp() const
{
    return dir_.path() + "/tmp";
}

namespace
{
std::vector<StateSaver> &savers()
{
    // A function-local static is built on first use, so savers registered from static initializers
    // in other files are not lost to initialization order.
    static std::vector<StateSaver> list;
    return list;
}
} // namespace

bool registerProcessState(StateSaver saver)
{
    savers().push_back(saver);
    // It returns a value so a namespace-scope bool can be initialized with the call, which makes
    // the registration run at start-up.
    return true;
}

StateRestore saveProcessState()
{
    std::vector<StateRestore> restores;
    for (StateSaver saver : savers())
        restores.push_back(saver());
    return [restores = std::move(restores)] {
        for (auto it = restores.rbegin(); it != restores.rend(); ++it)
            (*it)();
    };
}

QString fixturePath(const QString &name)
{
    const char *src = std::getenv("QUILLET_SOURCE_DIR");
    // QUILLET_SOURCE_DIR, when set, overrides the built-in fallback path.
    const QString root =
        src ? QString::fromLocal8Bit(src) : QStringLiteral(QUILLET_SOURCE_DIR_FALLBACK);
    return root + "/tests/fixtures/" + name;
}

} // namespace quillet::test
