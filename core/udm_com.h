#pragma once
// The local data module (global `dm_com`): the connection to the local card library "mp.mdb"
// in the data folder and the session of the logged-in user. The local card library operations
// below are free functions on `dm_com`; their values are always bound, never put into SQL text.
//
// One rule for all of them: no operation throws. A failure (the library cannot be read or
// written, a card text that is not XML) is logged and gives the operation's failure result: the
// empty text, nullopt, 0 or false, as each says.
#include "core/uCardInfo.h"
#include "platform/Database.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <vector>

// Shown when the local card library cannot be opened at start; the program then ends.
inline constexpr char kLocalDbMissingText[] = "找不到本地数据库文件";

// Card status values of the local card library and the card lists.
enum : int {
    CardStatusAwaitingReview = 3,        // "待审核": made or edited locally
    CardStatusAwaitingUpload = 4,        // "待上载": review passed
    CardStatusReviewFailed = 11,         // "未通过"
    CardStatusAwaitingDistribution = 30, // "待分发": uploaded (never stored locally)
};

// Statuses 3, 4 and 11 exist only in the local card library.
inline bool IsLocalCardStatus(int status)
{
    return status == CardStatusAwaitingReview || status == CardStatusAwaitingUpload ||
           status == CardStatusReviewFailed;
}

// The logged-in user, texts in code page 936.
struct USERINFO {
    QByteArray Account;
    QByteArray UserId; // the organisation's id, which is also its root department's id
    QByteArray OrgName;
};

class Tdm_com : public QObject
{
    Q_OBJECT
  public:
    // Opens DataDir + "mp.mdb". When that fails the module is still made: IsOpen() is false, the
    // reason is in OpenError(), and the caller shows kLocalDbMissingText and ends the program.
    explicit Tdm_com(QObject *owner = nullptr);
    ~Tdm_com() override;

    bool IsOpen() const { return ADOConnection1.isOpen(); }
    const QString &OpenError() const { return openError_; }

    // The summary texts of a card XML text (name, company, depart, email, mobile, tel); every
    // other field empty or 0. Throws CardXmlError for text that is not well-formed XML.
    static tagCARDINFO ParseCardInfo(const QString &xml);
    // The texts of the side's items of the given kind, in document order; nullopt when none.
    static std::optional<QStringList> GetItemTexts(const pugi::xml_node &side, const QString &code);
    // Card XML of one side with one item per "code=value" line, in order; characters XML cannot
    // carry are left out. Empty on failure.
    static QString MakeCardXml(const QStringList &lines);

    quillet::platform::Database ADOConnection1;

    bool LoggedIn = false;
    USERINFO UserInfo;
    int UserType = 0;

  private:
    QString openError_;
};

// The one instance, made by the program's entry after `dm`; the operations below work on it.
extern Tdm_com *dm_com;

// A new GUID as 36 upper-case characters without braces.
QString NewGuidText();

// Departments made from this computer and their parent/child links. Counts and changed rows;
// 0 on failure.
int CountCompanyUsers(const QString &departId);
int UpdateCompanyUserName(const QString &departId, const QString &name);
// Records the department (or renames it) and links it under the parent; the result is the
// number of links added (0 when the link existed).
int SaveLocalDepartment(const QString &parentId, const QString &departId, const QString &name);
int CountOrgLinks(const QString &parentId, const QString &childId);
int InsertOrgLink(const QString &parentId, const QString &childId);
int CountChildLinks(const QString &departId);
// Child department ids in the order stored; nullopt when there is none.
std::optional<QStringList> ListChildDepartments(const QString &departId);
int DeleteOrgLinks(const QString &departId);
int DeleteCompanyUsers(const QString &departId);
// Removes the department's name row and links and those of every department below it; the
// cards stay (the caller moves them). Returns 0.
int DeleteDepartmentTree(const QString &departId);
int DeleteLocalDepartment(const QString &departId);

// Local cards. Unless said otherwise a failure gives the empty or zero result.
// The new card's id; empty when the card text cannot be read or the row cannot be stored.
QString InsertLocalCard(const QString &data, const QString &alias, const QString &departId);
QString GetLocalCardData(const QString &cardId);
// Rows changed (0: no local card of that id); -1 when the card text cannot be read or the row
// cannot be stored.
int UpdateLocalCard(const QString &cardId, const QString &data);
// One summary per card of the department (an empty list when it has none); nullopt when the
// library cannot be read. A card whose text cannot be read is listed with empty summary texts.
std::optional<std::vector<tagCARDINFO>> ListLocalCards(const QString &departId);
int DeleteLocalCard(const QString &cardId);
int DeleteLocalCards(const QStringList &cardIds);
bool SetLocalCardStatus(const QString &cardId, int status);
// True whether or not the department had cards; false when the library cannot be written.
bool MoveLocalCards(const QString &fromDepartId, const QString &toDepartId);
// True when the card was moved; false when it was not or the library cannot be written.
bool MoveLocalCard(const QString &cardId, const QString &toDepartId);

// Runs `work` in one transaction of the local card library, so that a long run of changes
// reaches the disk once, not once per row. False when the commit failed: the changes were
// rolled back. When no transaction can be started (one is open already) the changes are
// written as they come and the result is true. Rolls back and rethrows what `work` throws.
bool RunInLocalTransaction(const std::function<void()> &work);
