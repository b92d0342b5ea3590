#pragma once
// The form the create and update dialogs of an exhibition share: the detail sheet made editable,
// the logo chosen from a picture file, and the checks before a record is sent.
#include "api/uctrlExhibition.h"

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <optional>

class QPushButton;
class TExhibitionSheet;

class TExhbEditForm : public QDialog
{
    Q_OBJECT
  public:
    TExhbEditForm(QWidget *owner, const QString &caption);
    ~TExhbEditForm() override;

    // "LOGO": a picture file becomes the logo when it is small enough and can be shown;
    // otherwise, and when the user cancels, the logo held before stays.
    void Button_selectImgClick();
    // "提交"
    virtual void Button1Click() = 0;

    TExhibitionSheet *Sheet = nullptr;
    QPushButton *Button1 = nullptr; // 提交
    // The bytes of the chosen or stored logo; nothing for none.
    std::optional<QByteArray> LogoStream;

  protected:
    // The record as the form holds it (id left empty); nothing, with the user told why, when a
    // field is not acceptable.
    std::optional<tagExhibitinfoParam> Gather();
    // Sends the record under the wait window; on success shows the text and closes, else reports
    // the failure and stays open.
    bool Submit(const std::function<bool(const tagExhibitinfoParam &)> &send,
                const QString &successText);
};
