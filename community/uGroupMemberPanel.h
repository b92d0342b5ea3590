#pragma once
// The members of a group as the group page and an exhibition's group window show them: a flat
// list in which organisations unfold into their contacts and departments into their
// sub-departments and cards, beside the card of the selected person, contact or card, or the
// details of the selected organisation. Each window gives the panel its own way to the service
// (the page through its job thread, the exhibition window directly) and its look; the panel
// asks the window to show its pop-up menu through a signal.
#include "api/uctrlGroup.h"

#include <QIcon>
#include <QTreeWidgetItem>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QTextEdit;
class QTreeWidget;
class TImage;
class TfmViewCard;

// Pictures of the group windows' image list.
enum TGroupImage : int {
    giManagedRoot = 0,
    giManagedGroup = 1,
    giJoinedGroup = 2,
    giOrganisation = 4,
    giPerson = 5, // a person member, a contact or a card
    giDepartment = 6,
    giJoinedRoot = 7,
};

// The image list by index; an empty icon for an index without a picture.
QIcon GroupImage(int index);

// Kinds of member-list entry.
enum TMemberEntryKind : int {
    mkMember = 0,     // tagEnumGroupMemberParam
    mkContact = 1,    // tagEnumGroupContactParam
    mkCard = 2,       // tagCARDINFO
    mkDepartment = 3, // tagDEPARTMENT
};

// What a member-list entry shows; the record belongs to the group's member list (or to a
// member's or department's sub-lists), never to the entry.
struct tagListViewDataParam {
    int kind = mkMember;
    void *data = nullptr;
};

class TMemberListItem : public QTreeWidgetItem
{
  public:
    static constexpr int Type = QTreeWidgetItem::UserType + 4;

    TMemberListItem(tagListViewDataParam data, const QString &caption, int imageIndex, int indent);

    tagListViewDataParam Data;
    int Indent;
    int ImageIndex; // -1 for none
};

// The entry, when the item is one of the member list's entries.
TMemberListItem *AsMemberItem(QTreeWidgetItem *item);

// How a window reaches the service for the panel. Each call shows its own wait and leaves the
// result code in LastResultCode; the panel runs the session check after it.
struct TMemberPanelCalls {
    std::function<std::optional<TRecordList<tagEnumGroupMemberParam>>(const QString &groupId)>
        listMembers;
    std::function<std::optional<TRecordList<tagEnumGroupContactParam>>(
        const QString &groupId, const QString &organisationId)>
        listContacts;
    // The card's text (empty on failure) and its type.
    std::function<QString(const QString &cardId, const QString &info, int &cardType)> downloadCard;
    std::function<std::optional<tagGetCompanyBaseinfoParam>(const QString &organisationId)>
        companyInfo;
    std::function<bool(const QString &groupId, const QString &memberId)> removeMember;
};

// The look a window gives the panel.
enum class TMemberPanelLook {
    // The group page: no column header, a strip with a close image above the card, the
    // organisation title on the tool-tip colours.
    Page,
    // The exhibition window: the column header shown on a tinted list, the card alone, the
    // organisation title white on blue.
    Dialog,
};

// Which members count as the signed-in organisation itself, which cannot be removed.
enum class TOwnMemberCheck {
    // The group page: an organisation member (type 1) of the organisation's id.
    OrganisationOnly,
    // The exhibition window: any member of the organisation's id.
    AnyType,
};

class TGroupMemberPanel : public QWidget
{
    Q_OBJECT
  public:
    TGroupMemberPanel(QWidget *parent, TMemberPanelLook look, TOwnMemberCheck ownCheck,
                      TMemberPanelCalls calls);
    ~TGroupMemberPanel() override;

    // Lists the group's members (null: an empty list); force 1 fetches them anew. Without a
    // list the group counts 0 members and is asked again next time.
    void ListGroupMembers(tagEnumGroupParam *group, int force);
    // An empty list under the caption "群成员".
    void ListNoGroup();
    // Empties the list; done before the records its entries point into go.
    void Clear();
    // Hides the card and the organisation panels.
    void HideDetails();
    // The column caption for the group: "群成员 - [name] (count)".
    void ShowCaption(const tagEnumGroupParam &group);

    // A click: unfolds or folds an organisation's contacts or a department's entries.
    void ListView1Click(TMemberListItem *item);
    void ToggleOrganisationContacts(TMemberListItem *item);
    void ToggleDepartmentEntries(TMemberListItem *item);
    // The card of a person, contact or card entry, or the details of an organisation.
    void ShowMemberDetails(TMemberListItem *item);
    void Image12Click();

    TMemberListItem *MemberItem(int row) const;
    // True when the selected entry is a member (not a nested entry) of a group the
    // organisation administers, so the window may offer to remove it.
    bool OffersRemoval(const tagEnumGroupParam *group) const;
    // Removes the current member after asking; never the signed-in organisation itself. True
    // when it was removed (the window then lists the members anew).
    bool RemoveCurrentMember();

    // True while work asked for by clicks waits or runs.
    bool workPending() const { return !work_.empty() || workRunning_; }

    QTreeWidget *ListView1 = nullptr;
    QFrame *PanelCardgr = nullptr;
    TImage *Image12 = nullptr; // closes the card panel; the page look only
    TfmViewCard *fmViewCard1 = nullptr;
    QFrame *Panelcompany = nullptr;
    QLabel *lblCompanyTitle = nullptr;
    QTextEdit *RichEdit1 = nullptr;

  signals:
    // A right click in the list, at the point in global coordinates.
    void contextMenuRequested(const QPoint &global);

  private:
    void BuildList(TMemberPanelLook look);
    void BuildCardPanel(TMemberPanelLook look);
    void BuildCompanyPanel(TMemberPanelLook look);
    TMemberListItem *InsertEntry(int row, tagListViewDataParam entry, const QString &caption,
                                 int imageIndex, int indent);
    // The card kept in a record, fetched when the record has none yet.
    QString KeptCard(QString &kept, int &type, const QString &cardId, const QString &info);
    void ShowOrganisation(tagEnumGroupMemberParam &member);
    void ShowCardPanel(const QString &cardText, int cardType);
    void FoldEntries(TMemberListItem *item);
    // Work a click or a selection asks for runs from the event loop after the click's own
    // handling, in the order asked and never inside another's wait.
    void Later(TMemberListItem *item, void (TGroupMemberPanel::*work)(TMemberListItem *));
    void DrainWork();

    TMemberPanelCalls calls_;
    TOwnMemberCheck ownCheck_;
    std::deque<std::function<void()>> work_;
    bool workRunning_ = false;
    // The entry whose details its selection asked for; the click that selected it leaves them.
    const TMemberListItem *detailsBySelection_ = nullptr;
};
