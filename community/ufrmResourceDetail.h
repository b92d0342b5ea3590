#pragma once
// "详细信息": a notice's or share's title, text and attachments; an attachment is downloaded
// into a file the user picks, which is replaced only by a complete download.
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;

class TfrmResourceDetail : public TBaseForm
{
    Q_OBJECT
  public:
    // The record must outlive the dialog.
    TfrmResourceDetail(QWidget *owner, const tagGroupGetResourceInfoParam &detail);
    ~TfrmResourceDetail() override;

    // "下载" and a double click: the selected attachment.
    void DownloadSelected();
    void Download(const tagGroupFileInfoParam &file);

    const tagGroupGetResourceInfoParam &Detail;
    QLineEdit *Edit1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
};
