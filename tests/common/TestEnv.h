#pragma once
// Gives each test its own HOME, XDG folders and temporary folder, so nothing a test writes
// touches the user's real files or another test's.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillet::test
{

class PrivateEnvironment
{
  public:
    PrivateEnvironment();
    ~PrivateEnvironment();
    PrivateEnvironment(const PrivateEnvironment &) = delete;
    PrivateEnvironment &operator=(const PrivateEnvironment &) = delete;

    QString root() const;       // the private folder everything lives in
    QString home() const;       // $HOME
    QString dataHome() const;   // $XDG_DATA_HOME
    QString stateHome() const;  // $XDG_STATE_HOME
    QString configHome() const; // $XDG_CONFIG_HOME
    QString documents() const;  // $XDG_DOCUMENTS_DIR
    QString temp() const;       // $TMPDIR

  private:
    void set(const char *name, const QString &value);
    QTemporaryDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Process-wide state that tests change (switches, caches, the session of the core). A saver
// records the state and returns what puts it back. Register one at start-up:
//     const bool registered = quillet::test::registerProcessState(&saveMyState);
using StateRestore = std::function<void()>;
using StateSaver = StateRestore (*)();
bool registerProcessState(StateSaver saver);
// Runs every registered saver; the result puts it all back, newest first, when it runs.
StateRestore saveProcessState();

// Base fixture: every test runs inside a fresh PrivateEnvironment, and the process-wide state
// is as it was before the test when the test ends, however the test ends.
class QuilletTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        restore_ = saveProcessState();
        env_ = std::make_unique<PrivateEnvironment>();
    }
    void TearDown() override
    {
        env_.reset();
        if (restore_)
            restore_();
    }
    PrivateEnvironment &env() { return *env_; }

  private:
    StateRestore restore_;
    std::unique_ptr<PrivateEnvironment> env_;
};

// Folder of committed test fixtures (tests/fixtures).
QString fixturePath(const QString &name);

} // namespace quillet::test
