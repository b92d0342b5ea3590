#pragma once
// What the group page and its dialogs share: the wait texts, the signed-in organisation, running
// a group or card job under the owner's wait dialog, and the first load of a dialog once it
// shows.
#include "cardmgmt/uThreadQuCardMain.h"
#include "community/uThreadGroup.h"

#include <QString>
#include <functional>

class QWidget;

inline const QString kWaitLoading = QStringLiteral("正在加载，请稍候......");
inline const QString kWaitSubmitting = QStringLiteral("正在提交，请稍候......");
inline const QString kHintCaption = QStringLiteral("提示");

// Results a dialog ends with besides accept (1) and reject (0), as the class library numbers them.
inline constexpr int kModalYes = 6;
inline constexpr int kModalNo = 7;

// The text of a result code.
QString ResultText(int code);
// After a refused call: the text of LastResultCode (caption "提示", warning icon), then the
// session check.
void ReportFailure(QWidget *owner);

// The signed-in organisation's id and name.
QString SignedInOrgId();
QString SignedInOrgName();

// Runs `load` once, from the event loop, right after the widget is first shown.
void LoadWhenFirstShown(QWidget *widget, std::function<void()> load);

// Runs one job on the thread of its kind under the owner's modal wait dialog (owner: a
// TBaseForm or TfmBaseP); the owner's ThreadOk afterwards.
template <class Thread = TThreadGroup, class Owner>
int RunGroupJob(Owner *owner, int command, tagQucardParam &param, const QString &waitText)
{
    auto *job = new Thread(true);
    job->Command = command;
    job->Param = &param;
    return owner->RunJob(job, waitText);
}

// Names the contacts of the organisation in a group (results are not looked at).
template <class Owner>
void RunAddContacts(Owner *owner, const QString &groupId, const QStringList &cardIds)
{
    tagQucardParam param;
    param.Text = groupId;
    param.Input = cardIds;
    RunGroupJob(owner, gcAddContacts, param, kWaitSubmitting);
}

// The record's Output as T; null when it holds something else (or nothing).
template <class T> T *OutputOf(tagQucardParam &param)
{
    return std::any_cast<T>(&param.Output);
}
