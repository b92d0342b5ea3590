#pragma once
// "修改会展": an exhibition record changed and sent back whole.
#include "community/uExhbEditForm.h"

class TfrmUpdateExhb : public TExhbEditForm
{
    Q_OBJECT
  public:
    // The record stays the page's.
    TfrmUpdateExhb(QWidget *owner, const tagExhibitinfoParam *record);
    ~TfrmUpdateExhb() override;

    void LoadRecord();
    void Button1Click() override;

    bool Updated = false; // the service accepted the change
    const tagExhibitinfoParam *Record = nullptr;
};
