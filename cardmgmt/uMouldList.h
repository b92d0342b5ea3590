#pragma once
// What the template page and the template chooser share: a list row that owns its template's
// record, and the template jobs, each run on the template job thread behind the owner's wait
// dialog (the owner is a page or a dialog; both have RunJob).
#include "api/uctrlTemplate.h"
#include "cardmgmt/uThreadGetMyTemps.h"

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <memory>
#include <optional>

class QTreeWidget;
class TfmViewCard;

// A row of a template list: the template's name; the row owns the record.
class TMouldItem : public QTreeWidgetItem
{
  public:
    static constexpr int Type = QTreeWidgetItem::UserType + 3;

    explicit TMouldItem(tagMould mould);
    ~TMouldItem() override;

    tagMould *Mould() const { return mould_.get(); }

  private:
    std::unique_ptr<tagMould> mould_;
};

// The row's record; null when the row carries none.
tagMould *MouldOf(QTreeWidgetItem *item);
// The first selected row, or null.
QTreeWidgetItem *SelectedRow(const QTreeWidget *list);
// The card XML of the selected row's template; "" when no row is selected or it has no record.
QString SelectedTemplateData(const QTreeWidget *list);
// Appends a row for the template at the end of the list.
TMouldItem *AppendMould(QTreeWidget *list, tagMould mould);
// Makes the row the list's current and selected one, announcing it even when it was current
// already (a row that the list made current by itself was not announced).
void SelectRow(QTreeWidget *list, QTreeWidgetItem *row);
// Clears the list without announcing any selection.
void ClearRows(QTreeWidget *list);
// Shows the template in the viewer at the zoom 1.2; the card before is freed.
void ShowTemplate(TfmViewCard *viewer, const tagMould &mould);

// Runs one template job under the owner's wait dialog with the text; the owner's ThreadOk.
template <class Owner>
int RunTemplateJob(Owner *owner, TTemplateCommand command, void *param, const QString &waitText)
{
    auto *job = new TThreadGetMyTemps(true);
    job->Command = command;
    job->Param = param;
    return owner->RunJob(job, waitText);
}

// The organisation's templates; none when the list could not be loaded.
template <class Owner> std::optional<TRecordList<tagMould>> LoadTemplateList(Owner *owner)
{
    TTemplateListParam list;
    RunTemplateJob(owner, tcListTemplates, &list, QStringLiteral("正在加载模板列表，请稍候......"));
    if (list.empty())
        return std::nullopt;
    return std::move(list.front());
}

// Fetches the template's card XML when the record has none yet; "" stays when that failed.
template <class Owner> void DownloadTemplateData(Owner *owner, tagMould &mould)
{
    if (mould.tempdata.trimmed().isEmpty())
        RunTemplateJob(owner, tcDownloadTemplate, &mould,
                       QStringLiteral("正在加载模板数据，请稍候......"));
}

// Uploads a template; the new template's id, or "" when the service did not take it.
template <class Owner>
QString UploadTemplate(Owner *owner, const QString &xml, const QString &name,
                       const QString &waitText)
{
    QStringList lines{xml, name};
    RunTemplateJob(owner, tcAddTemplate, &lines, waitText);
    return lines.size() > 2 ? lines.at(2) : QString();
}
