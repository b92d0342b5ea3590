#pragma once
// The client's data modules and top-level windows, made in the program's start order and taken
// down in reverse: the close-request listener first, so its thread is joined before any window
// goes.
#include "shell/uCloseListener.h"

#include <QString>
#include <memory>
#include <string>

class Tdm;
class Tdm_com;
class TdmOther;
class TfrmLogin;
class TfrmMainClient;

class TClientProgram
{
  public:
    // Makes the data modules, the main window (hidden), the login window (shown) and the
    // listener on the named close event. When the data folder or the local card library cannot
    // be had, the user is told and Started() is false: the program ends without its loop.
    explicit TClientProgram(const std::string &closeEventName = CloseEventNameForUser());
    ~TClientProgram();
    TClientProgram(const TClientProgram &) = delete;
    TClientProgram &operator=(const TClientProgram &) = delete;

    bool Started() const { return started_; }
    TfrmMainClient *MainWindow() const { return mainWindow_.get(); }
    TfrmLogin *LoginWindow() const { return login_.get(); }

  private:
    std::unique_ptr<Tdm> data_;
    std::unique_ptr<Tdm_com> library_;
    std::unique_ptr<TdmOther> other_;
    std::unique_ptr<TfrmMainClient> mainWindow_;
    std::unique_ptr<TfrmLogin> login_;
    std::unique_ptr<TCloseListener> listener_;
    bool started_ = false;
};
