// The card page's commands as data: the frame's menu, the tree's pop-up menu and the command
// image-labels, each entry with the node kinds and the workflow it applies to.
#include "cardmgmt/uImageLabel.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "core/uLook.h"

#include <QAction>
#include <QFont>
#include <QLayout>
#include <QMenu>

namespace
{

using M = TfmQuilletMain;
using Handler = void (TfmQuilletMain::*)();

// When an entry applies (enabled in the frame's menu, shown elsewhere).
enum Rule : unsigned {
    // These bits are combined into an entry's rule. OnRoot, OnDept and OnCard are matched against
    // the bit that kindRule or the pop-up gives for the selection. FullFlow removes the entry in
    // the simplified workflow. Never is tested before Always, so Never wins if both are set.
    OnRoot = 1,
    OnDept = 2,
    OnCard = 4,
    FullFlow = 8, // not in the simplified workflow
    Never = 16,
    Always = 32, // the states leave it alone
    OnRootOrDept = OnRoot | OnDept,
};

// name becomes the QAction's objectName, which UpdateCommandStates and the pop-up later look up
// with findChild. Each name must therefore be unique within its menu.
struct Entry {
    const char *name; // null for a separator
    const char16_t *text;
    Handler handler;
    unsigned rule;
};

struct Submenu {
    const char16_t *text;
    std::initializer_list<Entry> entries;
};

// Each Submenu becomes a submenu of menu_main. Entries without Always or Never are enabled or
// disabled on each UpdateCommandStates call. Never entries are hidden once in BuildMenus. Always
// entries keep the enabled state a new action starts with.
const Submenu kFrameMenu[] = {
    {u"部门管理(&E)",
     {
         {"menu_f_refresh", u"刷新(&R)", &M::menu_f_refreshClick, OnRootOrDept},
         {"menu_e_addsubdept", u"添加子部门(&A)", &M::menu_e_addsubdeptClick, OnRootOrDept},
         {"menu_e_editdept", u"编辑部门信息(&E)", &M::menu_e_editdeptClick, OnDept},
         {"menu_e_deldept", u"删除选定部门(&D)", &M::menu_e_deldeptClick, OnDept},
         {"menu_editCominfo", u"修改单位信息", &M::menu_editCominfoClick, OnRoot},
     }},
    {u"名片管理(&C)",
     {
         {"menu_e_newcard", u"制作名片", &M::menu_e_newcardClick, OnRootOrDept},
         {"menu_e_newMultcard", u"批量制作名片", &M::menu_e_newMultcardClick, Always},
         {"menu_e_importCard", u"导入名片", &M::menu_e_importCardClick, Never},
         {"menu_e_viewcard", u"查看名片(&V)", &M::menu_e_viewcardClick, OnCard},
         {"menu_e_updatecard", u"修改名片(&U)", &M::menu_e_updatecardClick, OnCard},
         {"menu_e_confirmcard", u"审核名片(&C)", &M::menu_e_confirmcardClick, OnCard},
         {"menu_e_uploadCard", u"上载名片", &M::menu_e_uploadCardClick, OnCard},
         {"menu_e_uploadCardMult", u"批量上载名片", &M::menu_e_uploadCardMultClick, OnRootOrDept},
         {"menu_e_sendcard", u"分发名片(&S)", &M::menu_e_sendcardClick, OnCard},
         {"menu_e_assignCards", u"批量分发名片", &M::menu_e_assignCardsClick, OnRootOrDept},
         {"menu_e_cacelAssignCards", u"撤销已分发名片", &M::menu_e_cacelAssignCardsClick, OnCard},
         {"menu_e_delcard", u"删除Tessel(&X)", &M::menu_e_delcardClick, OnCard},
     }},
    {u"签名管理(&S)",
     {
         {"menu_e_SignCard", u"单张名片签名", &M::menu_e_SignCardClick, OnCard},
         {"menu_e_SignCardMult", u"批量名片签名", &M::menu_e_SignCardMultClick, OnRootOrDept},
         {"menu_s_vertifySign", u"校验签名", &M::menu_s_vertifySignClick, OnCard},
         {"menu_s_cancelSign", u"撤销签名", &M::menu_s_cancelSignClick, OnCard},
     }},
};

// Entries with a null name become separators. The visibility of every named entry is worked out
// anew each time the menu is about to show.
const Entry kPopupMenu[] = {
    {"Popmnu_refresh", u"刷新", &M::menu_f_refreshClick, OnRootOrDept},
    {nullptr, nullptr, nullptr, Always},
    {"Popmnu_newdept", u"新建部门", &M::menu_e_addsubdeptClick, OnRootOrDept},
    {"Popmnu_editdept", u"编辑部门", &M::menu_e_editdeptClick, OnDept},
    {"Popmnu_deldept", u"删除选定部门", &M::menu_e_deldeptClick, OnDept},
    {"Popmnu_editCominfo", u"修改单位信息", &M::menu_editCominfoClick, OnRoot},
    {nullptr, nullptr, nullptr, Always},
    {"Popmnu_deptresnotice", u"公告", &M::Popmnu_deptresnoticeClick, OnRootOrDept},
    {"Popmnu_deptresshare", u"共享", &M::Popmnu_deptresshareClick, OnRootOrDept},
    {nullptr, nullptr, nullptr, Always},
    {"Popmnu_newcard", u"添加名片", &M::menu_e_newcardClick, OnRootOrDept},
    {"Popmnu_newcardmult", u"批量添加名片", &M::menu_e_newMultcardClick, OnRootOrDept},
    {"Popmnu_importCard", u"导入名片", &M::menu_e_importCardClick, Never},
    {"Popmnu_viewcard", u"查看名片", &M::menu_e_viewcardClick, OnCard},
    {"Popmnu_updatecard", u"修改名片", &M::menu_e_updatecardClick, OnCard},
    {"Popmnu_confirmcard", u"审核名片", &M::menu_e_confirmcardClick, OnCard | FullFlow},
    {"Popmnu_uploadCard", u"上载名片", &M::menu_e_uploadCardClick, OnCard | FullFlow},
    {"Popmnu_uploadCardMult", u"批量上载名片", &M::menu_e_uploadCardMultClick,
     OnRootOrDept | FullFlow},
    {"Popmnu_sendcard", u"分发名片", &M::menu_e_sendcardClick, OnCard},
    {"Popmnu_assignCards", u"批量分发名片", &M::menu_e_assignCardsClick, OnRootOrDept},
    {"Popmnu_cancelAssign", u"撤销分发", &M::menu_e_cacelAssignCardsClick, OnCard},
    {"Popmnu_delcard", u"删除名片", &M::menu_e_delcardClick, OnCard},
    {"Popmnu_moveto", u"移动到", &M::Popmnu_movetoClick, OnCard},
    {"popmnu_savequc", u"另存为", &M::popmnu_savequcClick, OnCard},
    {nullptr, nullptr, nullptr, Always},
    {"Popmnu_signCard", u"名片签名", &M::menu_e_SignCardClick, OnCard},
    {"Popmnu_SignCardMult", u"批量名片签名", &M::menu_e_SignCardMultClick, OnRootOrDept},
    {"Popmnu_vertifySign", u"校验签名", &M::menu_s_vertifySignClick, OnCard},
    {"Popmnu_cancelSign", u"撤销签名", &M::menu_s_cancelSignClick, OnCard},
    {nullptr, nullptr, nullptr, Always},
    {"popmnu_authtoadmin", u"授权为部门管理员", &M::popmnu_authtoadminClick, Never},
    {"popmnu_unauthtoadmin", u"取消部门管理员", &M::popmnu_unauthtoadminClick, Never},
};

// field points to the page member that receives the created label. This lets UpdateCommandStates
// reach each label through the same table.
struct CommandLabel {
    TImageLabel *TfmQuilletMain::*field;
    const char *name;
    const char16_t *caption;
    Handler handler;
    unsigned rule;
    bool always; // in Panel11, shown whatever is selected
};

// Left to right as the states leave them shown.
const CommandLabel kCommandLabels[] = {
    {&M::Label1, "Label1", u"新建部门", &M::menu_e_addsubdeptClick, OnRootOrDept, false},
    {&M::Label3, "Label3", u"编辑部门", &M::menu_e_editdeptClick, OnDept, false},
    {&M::Label4, "Label4", u"删除部门", &M::menu_e_deldeptClick, OnDept, false},
    {&M::Label7, "Label7", u"批量分发", &M::menu_e_assignCardsClick, OnRootOrDept, false},
    {&M::Label2, "Label2", u"添加名片", &M::menu_e_newcardClick, OnRootOrDept, false},
    {&M::Label5, "Label5", u"查看名片", &M::menu_e_viewcardClick, OnCard, false},
    {&M::Label6, "Label6", u"修改名片", &M::menu_e_updatecardClick, OnCard, false},
    {&M::Label8, "Label8", u"审核名片", &M::menu_e_confirmcardClick, OnCard | FullFlow, false},
    {&M::Label10, "Label10", u"上载Tessel", &M::menu_e_uploadCardClick, OnCard | FullFlow, false},
    {&M::Label11, "Label11", u"分发Tessel", &M::menu_e_sendcardClick, OnCard, false},
    {&M::Label9, "Label9", u"移动名片", &M::tbtn_e_movecardsClick, Always, true},
    {&M::Label12, "Label12", u"删除名片", &M::tbtn_e_delcardClick, Always, true},
};

// Maps the node kind numbers used by the page to rule bits: 10 gives OnRoot, 0 gives OnDept and 1
// gives OnCard. Any other kind gives 0, so only Always entries apply.
unsigned kindRule(int kind)
{
    switch (kind) {
    case 10:
        return OnRoot;
    case 0:
        return OnDept;
    case 1:
        return OnCard;
    default:
        return 0;
    }
}

// Never is checked first, then Always, then the kind bit together with the workflow. For example,
// Label8 has rule OnCard|FullFlow. With kind OnCard and the simplified workflow, the kind matches
// but FullFlow rules it out, so the label is hidden. A rule of OnRootOrDept with kind 0 has no
// matching bit and gives false.
bool applies(unsigned rule, unsigned kind, bool simplified)
{
    if (rule & Never)
        return false;
    if (rule & Always)
        return true;
    return (rule & kind) != 0 && !((rule & FullFlow) && simplified);
}

QString text(const char16_t *t)
{
    return QString::fromUtf16(t);
}

} // namespace

// The lambda captures the page and the member pointer, so every action calls its handler on this
// page. The action belongs to the menu it was added to.
QAction *TfmQuilletMain::AddEntry(QMenu *menu, const char *name, const QString &caption,
                                  void (TfmQuilletMain::*handler)())
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // The handler is called with no arguments, so triggered's checked flag is dropped.
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
}

void TfmQuilletMain::BuildMenus()
{
    menu_main = new QMenu(QStringLiteral("名片"), this);
    menu_main->setObjectName(QStringLiteral("menu_main"));
    for (const Submenu &sub : kFrameMenu) {
        QMenu *m = menu_main->addMenu(text(sub.text));
        for (const Entry &e : sub.entries)
            AddEntry(m, e.name, text(e.text), e.handler)->setVisible(!(e.rule & Never));
    }
    PopupMenu_treeview = new QMenu(this);
    PopupMenu_treeview->setObjectName(QStringLiteral("PopupMenu_treeview"));
    for (const Entry &e : kPopupMenu) {
        if (!e.name)
            PopupMenu_treeview->addSeparator();
        else
            AddEntry(PopupMenu_treeview, e.name, text(e.text), e.handler)
                ->setVisible(!(e.rule & Never));
    }
    // The pop-up's entries are shown or hidden just before each appearance, according to the
    // selection at that moment.
    connect(PopupMenu_treeview, &QMenu::aboutToShow, this,
            &TfmQuilletMain::PopupMenu_treeviewPopup);
}

// Entries with always set go into Panel11 and the rest into Panel6, in table order. Both hosts
// must already have a layout, because layout() is used without a check.
void TfmQuilletMain::BuildCommandLabels()
{
    for (const CommandLabel &c : kCommandLabels) {
        QFrame *host = c.always ? Panel11 : Panel6;
        auto *label = new TImageLabel(host, text(c.caption), "IDB_PNG_TEMPLATE_BTNON",
                                      "IDB_PNG_TEMPLATE_BTNDEF", "IDB_PNG_TEMPLATE_BTNDOWN");
        label->setObjectName(QString::fromLatin1(c.name));
        label->setFont(yaHeiFont(12));
        label->OnClick = [this, handler = c.handler](TImage *) { (this->*handler)(); };
        host->layout()->addWidget(label);
        // Stores the label in its page member. UpdateCommandStates dereferences these members, so
        // this must run before it.
        this->*c.field = label;
    }
}

// Frame-menu entries are only enabled or disabled, while command labels are shown or hidden.
// Label9 and Label12 are marked Always, so applies keeps them visible for every kind.
void TfmQuilletMain::UpdateCommandStates(int kind)
{
    const unsigned k = kindRule(kind);
    for (const Submenu &sub : kFrameMenu)
        for (const Entry &e : sub.entries)
            if (!(e.rule & (Always | Never)))
                if (auto *a = menu_main->findChild<QAction *>(QString::fromLatin1(e.name)))
                    a->setEnabled(applies(e.rule, k, SimplifiedFlow));
    for (const CommandLabel &c : kCommandLabels)
        (this->*c.field)->setVisible(applies(c.rule, k, SimplifiedFlow));
}

// The kind is worked out from the node itself rather than from a kind number. A node that is
// neither a department nor a card returns early, so the menu opens with its previous visibility.
void TfmQuilletMain::PopupMenu_treeviewPopup()
{
    TCardTreeNode *node = SelectedNode();
    if (!node || (!node->Department() && !node->Card()))
        return;
    const unsigned k = IsRoot(node) ? OnRoot : IsDepartmentLike(node) ? OnDept : OnCard;
    for (const Entry &e : kPopupMenu)
        if (e.name)
            if (auto *a = PopupMenu_treeview->findChild<QAction *>(QString::fromLatin1(e.name)))
                a->setVisible(applies(e.rule, k, SimplifiedFlow));
}
