#pragma once
// What the exhibition pages and dialogs share: renewing the exhibition login, and making a new
// group linked to an exhibition with its contacts.
#include "community/uGroupDialogs.h"
#include "community/ufrmAddGroupContact.h"
#include "core/uUiServices.h"

#include <QString>
#include <optional>

class QWidget;

// "loginvalidate" with the current session; the answer is not looked at.
void RevalidateExhibitionLogin();

// Creates a group of the kind (memvisual as given, the other settings fixed) and links it to the
// exhibition, under the owner's wait window; tells the user how it went. The new group's id when
// it was created, linked or not.
std::optional<QString> CreateExhibitionGroup(QWidget *owner, const QString &exhibitid,
                                             const QString &name, int kind, int memvisual);

// Asks for the organisation's contacts in a new group and names them on a group job under the
// owner's wait dialog (owner: a TBaseForm).
template <class Owner> void AskExhibitionGroupContacts(Owner *owner, const QString &groupId)
{
    namespace ui = quillet::ui;
    ui::messageBox(owner, QStringLiteral("请为此群指定单位联系人"), kHintCaption);
    const std::optional<QStringList> ids = ChooseContacts(owner);
    if (!ids) {
        ui::messageBox(owner, QStringLiteral("稍后您可以通过群管理指定联系人"), kHintCaption);
        return;
    }
    if (ids->isEmpty()) {
        ui::messageBox(owner, QStringLiteral("没有选择联系人"), kHintCaption);
        return;
    }
    RunAddContacts(owner, groupId, *ids);
    ui::messageBox(owner, QStringLiteral("操作完成"), kHintCaption);
}
