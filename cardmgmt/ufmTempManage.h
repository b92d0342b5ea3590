#pragma once
// The "模板" page: the organisation's card templates on the main service, listed on the left with
// a read-only preview of the selected one, and commands to refresh the list, make a template
// (blank, from the selected one, or from a card or template file) in the designer and upload it,
// and delete one. Jobs run on the template job thread behind the page's wait dialog.
#include "core/ufmBaseP.h"

#include <QPixmap>
#include <QString>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TImageLabel;
class TfmViewCard;

class TfmTempManage : public TfmBaseP
{
    Q_OBJECT
  public:
    explicit TfmTempManage(QWidget *owner);
    ~TfmTempManage() override;

    // The card XML of the selected template; "" when none is selected or it has no record.
    QString GetSelectedTemplate() const;
    // The designer, starting from TemplateText, then the upload of what it made.
    void MakeTemplate();

    // Commands.
    void mnu_frushtempClick();    // refresh
    void mnutempnewClick();       // new template
    void mnutempnewexsitsClick(); // from the selected template
    void mnutempinportClick();    // import a card or template file
    void mnutempdeleteClick();    // delete
    void Timer1Timer();
    void ListView1SelectItem(QTreeWidgetItem *item);

    // Pictures before selected and other rows.
    QPixmap SelectedItemPicture;
    QPixmap ItemPicture;

    QFrame *Panel2 = nullptr; // command bar
    QFrame *Panel4 = nullptr; // "已有模板"
    TImageLabel *Label2 = nullptr;
    QFrame *Panel5 = nullptr; // "新建模板"
    TImageLabel *Label3 = nullptr;
    QFrame *Panel3 = nullptr; // "导入模板"
    TImageLabel *Label1 = nullptr;
    QFrame *Panel25 = nullptr; // "删除"
    TImageLabel *Label7 = nullptr;
    TImage *Image7 = nullptr; // refresh
    QFrame *Panel7 = nullptr; // list and preview
    QTreeWidget *ListView1 = nullptr;
    TfmViewCard *fmViewCard1 = nullptr;
    QFrame *Panel8 = nullptr; // no template yet
    QLabel *Label4 = nullptr;
    QFrame *Panel9 = nullptr;
    TImageLabel *Label5 = nullptr;
    QMenu *mnu_tempmanage = nullptr; // no window shows it; it names the commands
    QTimer *Timer1 = nullptr;

  private:
    void BuildCommandBar();
    void BuildListArea();
    void BuildEmptyState();
    void BuildMenu();
    QAction *AddEntry(const char *name, const QString &caption, void (TfmTempManage::*handler)());
    // "已有模板" and "删除" are shown only while the list holds templates.
    void ShowTemplateCommands(bool shown);
    // Templates present (list and preview) or none (the hint with its big button).
    void ShowListState(bool hasTemplates);
};
