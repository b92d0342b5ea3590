#pragma once
// "选择联系人": picks contacts among the organisation's distributed cards, with a filter by name,
// full pinyin or pinyin initials. Used wherever a group's contacts are named.
#include "core/uformBase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;

// One candidate; the pinyin texts are of the lower-cased name, in code page 936.
struct tagCardPinyin {
    QString cardid;
    QString name;
    QByteArray pinyin;
    QByteArray initials;
};

// Whether the candidate passes the filter text (already lower-cased): its pinyin, its initials
// or its name holds the text. The name is compared as text, so a match never straddles two
// characters' bytes.
bool MatchesContactFilter(const tagCardPinyin &candidate, const QString &filter);

// Opens the picker over the owner: nothing when the user did not confirm it, else the chosen
// card ids (possibly none).
std::optional<QStringList> ChooseContacts(QWidget *owner);

class TfrmAddGroupContact : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmAddGroupContact(QWidget *owner);
    ~TfrmAddGroupContact() override;

    // First loading: every card of the organisation, of which the distributed ones are offered.
    void LoadCandidates();
    // Lists the candidates that pass the edit's text.
    void Edit1Change();
    // The card ids of the selected entries in list order; empty when none is selected.
    QStringList GetSelectedIds() const;

    std::vector<tagCardPinyin> Candidates;

    QLineEdit *Edit1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QPushButton *Button1 = nullptr; // 提交
    QPushButton *Button2 = nullptr; // 取消
};
