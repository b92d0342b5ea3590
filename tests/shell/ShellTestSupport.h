#pragma once
// What the shell's tests share: a private environment, the scripted stand-in with the transport
// pointed at it, and reply bodies in the service's framing.
#include "common/TestEnv.h"
#include "core/uMethodBase.h"
#include "core/udm_transfer.h"
#include "standin/StandIn.h"

#include <QByteArray>
#include <string>

namespace quillet::test
{

// The body of a "login" request for the pair.
inline std::string loginBody(const std::string &aid, const std::string &password)
{
    return "{\"aid\":\"" + aid + "\",\"lang\":0,\"password\":\"" + password +
           "\",\"type\":10,\"version\":\"2.0.2.0.12\"}\n";
}

// {"returns":[{"<name>":{"returnCode":<code>[,"returnValue":<value>]}}]}
inline std::string entry(const std::string &name, int code, const std::string &value = "")
{
    std::string body = "{\"returns\":[{\"" + name + "\":{\"returnCode\":" + std::to_string(code);
    if (!value.empty())
        body += ",\"returnValue\":" + value;
    return body + "}}]}";
}

class StandInTest : public QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        transfer.SetServiceUrls(url(standin::Service::Main), url(standin::Service::Exhibition));
    }
    QByteArray url(standin::Service s) const { return QByteArray::fromStdString(stand.baseUrl(s)); }
    static std::string mainPath(const std::string &method) { return "/qu/" + method; }
    // Points the transport's main service at a port where nothing listens.
    void makeMainUnreachable()
    {
        CurrentTransfer()->SetServiceUrls("http://127.0.0.1:1/qu/",
                                          url(standin::Service::Exhibition));
    }
    void answer(const std::string &method, int code, const std::string &value = "")
    {
        stand.enqueue(standin::Service::Main, mainPath(method),
                      standin::Reply::json(entry(method, code, value)));
    }
    std::vector<standin::Request> sent(const std::string &method) const
    {
        return stand.requests(standin::Service::Main, mainPath(method));
    }

    standin::StandIn stand;
    TdmTransfer transfer;
};

} // namespace quillet::test

// ---- Windows of the shell ------------------------------------------------------------------
#include "common/ScriptedServices.h"
#include "common/UiWait.h"
#include "core/uLoginMethod.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "platform/IniFile.h"
#include "shell/uShellApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace quillet::test
{

// The data modules, the scripted desktop services, a stand-in main window and a recorded end of
// the program, around the stand-in service.
class ShellWindowTest : public StandInTest
{
  protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        // The data module carries the transport the calls go through.
        data_ = std::make_unique<Tdm>();
        dm = data_.get();
        data_->SetServiceUrls(url(standin::Service::Main), url(standin::Service::Exhibition));
        session_ = std::make_unique<Tdm_com>();
        dm_com = session_.get();
        ExhibitionUrl = url(standin::Service::Exhibition);
        ServerUrl = url(standin::Service::Main);
        shell::resetTermination();
        previousHook_ = shell::setTerminateHook([this] { ++terminations; });
        mainWindow = std::make_unique<QWidget>();
        shell::setMainWindow(mainWindow.get());
    }
    void TearDown() override
    {
        shell::setMainWindow(nullptr);
        mainWindow.reset();
        shell::setTerminateHook(previousHook_);
        shell::resetTermination();
        dm_com = nullptr;
        session_.reset();
        dm = nullptr;
        data_.reset();
        StandInTest::TearDown();
    }
    // Exactly one message box was shown, this one; forgets it.
    void expectOneBox(const QString &text, const QString &caption, ui::MsgIcon icon, QWidget *owner)
    {
        ASSERT_EQ(services.boxes.shown.size(), 1u);
        EXPECT_EQ(services.boxes.last().text, text);
        EXPECT_EQ(services.boxes.last().caption, caption);
        EXPECT_EQ(services.boxes.last().icon, icon);
        EXPECT_EQ(services.boxes.last().owner, owner);
        services.boxes.shown.clear();
    }
    platform::IniFile ini() const { return platform::IniFile(ConfigIniPath()); }
    QString userKey(const QString &key) const
    {
        return ini().readString(QStringLiteral("USER"), key, QStringLiteral("<missing>"));
    }

    ScriptedServices services;
    std::unique_ptr<QWidget> mainWindow;
    int terminations = 0;

  private:
    std::unique_ptr<Tdm> data_;
    std::unique_ptr<Tdm_com> session_;
    shell::TerminateHook previousHook_;
};

} // namespace quillet::test
