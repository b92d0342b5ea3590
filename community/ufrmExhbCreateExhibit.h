#pragma once
// "创建会展": a new exhibition record.
#include "community/uExhbEditForm.h"

class TfrmCreateExhb : public TExhbEditForm
{
    Q_OBJECT
  public:
    explicit TfrmCreateExhb(QWidget *owner);
    ~TfrmCreateExhb() override;

    void Button1Click() override;

    bool Created = false; // the service accepted the record
};
