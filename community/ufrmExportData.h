#pragma once
// "导出数据": exports the cards of a group's members into the capture list (table usercard of
// "capturedb.mdb"), one row per mobile number; numbers already captured are skipped.
#include "api/uctrlGroup.h"

#include <QDialog>
#include <QString>

class QFrame;
class QPushButton;
class TfmViewCard;

namespace quillet::platform
{
class Database;
}

// The mobile number the capture list keys on, taken from a card's mobile item text: trimmed,
// its last 11 characters, all digits, starting with "1". Empty when the text fails a check.
QString CapturedMobile(const QString &itemText);

// Rows of usercard whose fsMobile equals the mobile.
int CountCapturedMobile(quillet::platform::Database &db, const QString &mobile);
// Adds one row under a new card id; the number of rows added. fsUserno is numbered by the
// database within the same statement.
int InsertCapturedCard(quillet::platform::Database &db, const QString &name, const QString &mobile,
                       const QString &sideOneData, const QString &sideTwoData, qint64 signinTime);

class TfrmExportData : public QDialog
{
  public:
    explicit TfrmExportData(QWidget *owner);
    ~TfrmExportData() override;

    const TRecordList<tagEnumGroupMemberParam> *Members = nullptr; // not owned
    QString GroupId;
    // The capture list's connection; the program's capture data module unless a test sets it.
    quillet::platform::Database *CaptureDb = nullptr;

    QFrame *Panel1 = nullptr;
    QPushButton *Button1 = nullptr;
    TfmViewCard *fmViewCard1 = nullptr;

    void Button1Click();
    void ExportMember(const QString &cardId, const QString &groupId);
    void ExportCard(const QString &cardText, int cardType);

  private:
    quillet::platform::Database &captureDb();
};

// The group page's "导出抽奖数据": the export window over the owner with the members listed.
void OpenExportData(QWidget *owner, TRecordList<tagEnumGroupMemberParam> members,
                    const QString &groupId);
