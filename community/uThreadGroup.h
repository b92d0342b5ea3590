#pragma once
// The group job thread: one group, member, contact or resource job off the user-interface
// thread. The caller fills a tagQucardParam, starts the job under its wait dialog and, after
// completion, reads Success (ThreadOk) and the record. The job shows nothing and decides no
// message; the result code of its last call stays in LastResultCode.
#include "api/uctrlGroup.h"
#include "cardmgmt/uThreadQuCardMain.h"
#include "core/uThreadBaseP.h"

#include <optional>

// What listing the groups brings: the managed groups, the joined groups and, when asked for,
// the pending join requests (each none when its call brought nothing).
struct tagGroupListLoad {
    std::optional<TRecordList<tagEnumGroupParam>> Managed;
    std::optional<TRecordList<tagEnumGroupParam>> Joined;
    std::optional<TRecordList<tagEnumApplyParam>> Applies;
};

// Job codes; a code above gcDeleteResources runs nothing and only completes. Input types are
// given as "Input: T" (held by value in the record).
enum TGroupCommand : int {
    gcListGroups = 0,         // Flag 1: with join requests -> Output: tagGroupListLoad
    gcListMembers = 1,        // Text: group id -> Output: TRecordList<tagEnumGroupMemberParam>
    gcListAdminGroups = 2,    // Text: parent group id -> Output: TRecordList<tagEnumGroupParam>
    gcGetGroupInfo = 3,       // Text: group id -> Output: tagEnumGroupParam
    gcInvite = 4,             // Input: QStringList of card ids; Text: group id -> Success
    gcExitGroup = 5,          // Text: group id -> Success
    gcRemoveMember = 6,       // Input: QStringList {group id, member id} -> Success
    gcListContacts = 7,       // Input: QStringList {group id, organisation id} -> Output: list
    gcGetCompanyBaseInfo = 8, // Text: organisation id -> Output: tagGetCompanyBaseinfoParam
    gcDownloadCard = 9,       // Input: QStringList {card id, group or department id}
                              //   -> Text: the card text ("" on failure), Flag: the card type
    gcAddContacts = 10,       // Text: group id; Input: QStringList of card ids; results ignored
    gcListMyContacts = 11,    // Text: group id -> Output: TRecordList<tagEnumGroupContactParam>
    gcSearchGroups = 12,      // Text: keyword -> Output: TRecordList<tagSearchGroupParam>
    gcJoinGroup = 13,         // Input: QStringList {group id, remark}; Output (read, not written):
                              //   QStringList of contact card ids -> Success = the result code
    gcListResources = 14,     // Input: tagGroupEnumResourceParam -> Output: list, Flag: total
    gcGetResourceInfo = 15, // Text: datum id; Flag: "from" -> Output: tagGroupGetResourceInfoParam
    gcListDatumViews = 16,  // Input: tagAuthDatumParam; Flag 1 department, 0 group -> Output
    gcListDatumRights = 17, // Input: tagAuthDatumParam; Flag as above -> Output
    gcDeleteResources = 18, // Input: QStringList of datum ids; Flag as above -> Success
};

// Success of a job that failed with an error of its own rather than a refusal.
inline constexpr int kJobFailedCode = -10000;

class TThreadGroup : public TThreadBaseP
{
  public:
    explicit TThreadGroup(bool CreateSuspended = true);

  protected:
    void Execute() override;
    // The command's work, which Execute guards; virtual so a test can make it fail.
    virtual void Dispatch();

  private:
    // A job that threw completes as failed.
    void Failed();
};
