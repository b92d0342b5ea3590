#pragma once
// Scripted stand-ins for the desktop services: they answer for the user from a script and record
// what the user was shown. A ScriptedServices object installs all four for its lifetime.
#include "core/uUiServices.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace quillet::test
{

// Answers message boxes. A box with only an OK button answers Ok by itself; any other box takes
// the next scripted answer, and fails the test (answering No or Cancel) when none is left.
class ScriptedMessageBoxes : public ui::MessageBoxService
{
  public:
    void answer(ui::MsgAnswer a) { answers_.push_back(a); }
    ui::MsgAnswer show(const ui::MessageBoxRequest &request) override
    {
        shown.push_back(request);
        if (request.buttons == ui::MsgButtons::Ok)
            return ui::MsgAnswer::Ok;
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: " << request.text.toStdString();
            return request.buttons == ui::MsgButtons::YesNo ? ui::MsgAnswer::No
                                                            : ui::MsgAnswer::Cancel;
        }
        const ui::MsgAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    const ui::MessageBoxRequest &last() const { return shown.back(); }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &r : shown)
            out << r.text;
        return out;
    }
    size_t unanswered() const { return answers_.size(); }

    std::vector<ui::MessageBoxRequest> shown;

  private:
    std::deque<ui::MsgAnswer> answers_;
};

// Answers file dialogs with scripted paths; an empty path is a cancelled dialog, and so is a
// dialog for which no path is left. A dialog for several files takes the next scripted entry
// whole: choosePaths() gives one with several files, choosePath() one with a single file.
class ScriptedFileDialogs : public ui::FileDialogService
{
  public:
    void choosePath(const QString &path) { paths_.push_back({path}); }
    void choosePaths(const QStringList &paths) { paths_.push_back(paths); }
    QString choose(const ui::FileDialogRequest &request) override
    {
        return chooseMany(request).value(0);
    }
    QStringList chooseMany(const ui::FileDialogRequest &request) override
    {
        shown.push_back(request);
        if (paths_.empty())
            return {};
        QStringList p = paths_.front();
        paths_.pop_front();
        p.removeAll(QString());
        return p;
    }

    std::vector<ui::FileDialogRequest> shown;

  private:
    std::deque<QStringList> paths_;
};

class ScriptedUrls : public ui::UrlService
{
  public:
    bool open(const QUrl &url) override
    {
        opened.push_back(url);
        return result;
    }
    std::vector<QUrl> opened;
    bool result = true;
};

class ScriptedPrograms : public ui::ProgramService
{
  public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    bool start(const QString &program, const QStringList &arguments) override
    {
        started.push_back({program, arguments});
        return result;
    }
    std::vector<Start> started;
    bool result = true;
};

class ScriptedServices
{
  public:
    ScriptedServices()
        : prevBoxes_(ui::setMessageBoxes(&boxes)), prevFiles_(ui::setFileDialogs(&files)),
          prevUrls_(ui::setUrls(&urls)), prevPrograms_(ui::setPrograms(&programs))
    {
    }
    ~ScriptedServices()
    {
        ui::setMessageBoxes(prevBoxes_);
        ui::setFileDialogs(prevFiles_);
        ui::setUrls(prevUrls_);
        ui::setPrograms(prevPrograms_);
    }
    ScriptedServices(const ScriptedServices &) = delete;
    ScriptedServices &operator=(const ScriptedServices &) = delete;

    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
    ScriptedUrls urls;
    ScriptedPrograms programs;

  private:
    ui::MessageBoxService *prevBoxes_;
    ui::FileDialogService *prevFiles_;
    ui::UrlService *prevUrls_;
    ui::ProgramService *prevPrograms_;
};

} // namespace quillet::test
