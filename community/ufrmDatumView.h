#pragma once
// "阅读情况": who has read a notice or share (right) and who has not (left), from the read list
// the notices window fetched. Makes no server call.
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

#include <optional>

class QTreeWidget;

class TfrmDatumView : public TBaseForm
{
    Q_OBJECT
  public:
    // The list may be absent (nobody listed); it must outlive the dialog.
    TfrmDatumView(QWidget *owner, const std::optional<TRecordList<tagEnumDatumViewParam>> *views);
    ~TfrmDatumView() override;

    // Fills both lists; runs once the dialog is up.
    void LoadViews();

    const std::optional<TRecordList<tagEnumDatumViewParam>> *Views;
    QTreeWidget *lvUnView = nullptr;      // not read yet, by name
    QTreeWidget *lvAlreadyView = nullptr; // read, in list order
};
