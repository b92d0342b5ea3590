#pragma once
// "群联系人": the organisation's own contacts in one group, ticked to delete, and adding more
// through the contact picker.
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

#include <QString>

class QPushButton;
class QTreeWidget;

class TfrmGroupcontact : public TBaseForm
{
    Q_OBJECT
  public:
    TfrmGroupcontact(QWidget *owner, const QString &groupName, const QString &groupId);
    ~TfrmGroupcontact() override;

    // Lists the group's contacts named by the organisation (first load and after each change).
    void LoadContacts();
    // "删除联系人": deletes the ticked contacts one by one after one question.
    void Button1Click();
    // "添加联系人": names more contacts through the picker.
    void Button2Click();

    QString GroupId;
    // Set once contacts were added or deleted; the page reloads its members then.
    bool Changed = false;
    TRecordList<tagEnumGroupContactParam> Contacts;

    QTreeWidget *ListView1 = nullptr;
    QPushButton *Button1 = nullptr; // 删除联系人
    QPushButton *Button2 = nullptr; // 添加联系人
};
