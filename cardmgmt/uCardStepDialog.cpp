/*
 * Steps a read-only card frame back and forth over the card children of one tree department, using
 * the opener's node and index references. A 10 ms timer, stopped at its first tick, shows the
 * first card. FormShow then disables any button that would leave the run of cards. Each click
 * shows the neighbouring card before it moves the index, and done() clears the shared pair however
 * the dialog closes.
 */
#include "cardmgmt/uCardStepDialog.h"

#include "card/ufmViewCard.h"
#include "cardmgmt/uCardDialogs.h"
#include "cardmgmt/uCardTreeNode.h"
#include "core/uUiServices.h"
#include "shell/uSessionCheck.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace quillet;

// node_ and index_ bind to the opener's variables, so the page sees every change made here. The
// timer puts off the first card until the event loop runs, after the subclass constructor has
// built the layout, because the virtual FetchCardData cannot be reached from this constructor.
TCardStepDialog::TCardStepDialog(QWidget *owner, int clientWidth, int clientHeight,
                                 TCardTreeNode *&node, int &index)
    : TBaseForm(owner, clientWidth, clientHeight), node_(node), index_(index),
      clientWidth_(clientWidth)
{
    setMinimumSize(400 + 2, 400 + 42); // the client area's minimum, with frame and title bar
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TCardStepDialog::Timer1Timer);
    Timer1->start();
}

// The card frame takes all spare height (stretch 1). The buttons sit at fixed geometry inside the
// group box that MakeBottomBar returns through GroupBox_floot.
void TCardStepDialog::BuildLayout(const QRect &groupGeometry, QPoint prev, QPoint next)
{
    QWidget *body = Body();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    fmViewCard1 = new TfmViewCard(body);
    fmViewCard1->setObjectName(QStringLiteral("fmViewCard1"));
    column->addWidget(fmViewCard1, 1);
    Pane_bottom = MakeBottomBar(body, clientWidth_, groupGeometry, &GroupBox_floot);
    column->addWidget(Pane_bottom);
    Button_prev = MakeBarButton(GroupBox_floot, "Button_prev", QStringLiteral("上一张(&D)"),
                                QRect(prev, QSize(75, 25)));
    Button_next = MakeBarButton(GroupBox_floot, "Button_next", QStringLiteral("下一张(&F)"),
                                QRect(next, QSize(75, 25)));
    connect(Button_prev, &QPushButton::clicked, this, [this] { Button_prevClick(); });
    connect(Button_next, &QPushButton::clicked, this, [this] { Button_nextClick(); });
}

int TCardStepDialog::ChildCount() const
{
    return node_ ? node_->childCount() : 0;
}

tagCARDINFO *TCardStepDialog::CardAt(int offset) const
{
    // child() returns null for an index out of range, such as -1 or childCount(), so stepping past
    // either end gives null rather than a fault.
    TCardTreeNode *child = node_ ? AsCardNode(node_->child(index_ + offset)) : nullptr;
    return child ? child->Card() : nullptr;
}

// With index_ 3 and offset 0 this checks child 2. A negative position, a missing node or an item
// that is not a card node all count as a department, which stops any backward step onto a
// sub-department.
bool TCardStepDialog::DepartmentBefore(int offset) const
{
    const int before = index_ + offset - 1;
    if (!node_ || before < 0)
        return true;
    const TCardTreeNode *child = AsCardNode(node_->child(before));
    return !child || child->ImageIndex() == nkDepartment;
}

void TCardStepDialog::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Show events from the window system are skipped, so only the program's own show sets the
    // button states.
    if (!event->spontaneous())
        FormShow();
}

void TCardStepDialog::FormShow()
{
    LimitHeightToWorkArea(this);
    // Example: index 4 of 5 children gives 5 >= 5, so "下一张" starts disabled.
    if (index_ + 1 >= ChildCount())
        Button_next->setEnabled(false);
    if (index_ == 0 || DepartmentBefore(0))
        Button_prev->setEnabled(false);
}

void TCardStepDialog::FormClose()
{
    // This writes through the references, so afterwards the opener's globals read null and -1.
    node_ = nullptr;
    index_ = -1;
}

void TCardStepDialog::done(int result)
{
    FormClose();
    TBaseForm::done(result);
}

void TCardStepDialog::Timer1Timer()
{
    // Stopping first makes the timer fire once.
    Timer1->stop();
    ShowCardAt(0);
}

bool TCardStepDialog::ShowCardAt(int offset)
{
    TCardTreeNode *child = node_ ? AsCardNode(node_->child(index_ + offset)) : nullptr;
    tagCARDINFO *card = child ? child->Card() : nullptr;
    if (!card)
        return false;
    // Selects the node so the page's tree follows the dialog.
    if (QTreeWidget *tree = child->treeWidget())
        tree->setCurrentItem(child);
    ShowReviewState(*card);
    // Card XML is fetched once and cached in the record. A failed fetch returns before the frame
    // is cleared, so the previous card stays on screen.
    if (card->data.isEmpty()) {
        const QString text = FetchCardData(*card);
        if (text.isEmpty()) {
            ui::messageBox(this, FetchFailedText(), QStringLiteral("失败"), ui::MsgIcon::Warning);
            CheckSessionAndRelogin();
            return false;
        }
        card->data = text;
    }
    fmViewCard1->ClearCard();
    fmViewCard1->SetZoom(1.2);
    fmViewCard1->ShowCard(card->data, false);
    return true;
}

void TCardStepDialog::Button_nextClick()
{
    if (index_ + 1 >= ChildCount()) {
        Button_next->setEnabled(false);
        AtLastCard();
        return;
    }
    // The card is shown before index_ moves, so a failed fetch leaves index_ on the card still
    // displayed.
    if (!ShowCardAt(1))
        return;
    ++index_;
    Button_prev->setEnabled(true);
    if (index_ + 1 >= ChildCount())
        Button_next->setEnabled(false);
}

void TCardStepDialog::Button_prevClick()
{
    // Steps back only while the previous sibling is a card; otherwise the button disables itself
    // and tells the user this is the first card.
    if (index_ > 0 && !DepartmentBefore(0)) {
        if (!ShowCardAt(-1))
            return;
        --index_;
        Button_next->setEnabled(true);
        if (index_ <= 0 || DepartmentBefore(0))
            Button_prev->setEnabled(false);
        return;
    }
    Button_prev->setEnabled(false);
    ui::messageBox(this, QStringLiteral("已经是第一张"), QString());
}
