#pragma once
// What the card viewer and the review dialog share: they step through the card nodes of one
// department of the card page's tree, never onto a sub-department, and show each card read-only.
// The department and the shown child's index are the opener's hand-over pair, which the dialog
// advances and clears (null, -1) when it closes.
#include "core/uformBase.h"

#include <QPoint>
#include <QString>

class QFrame;
class QPushButton;
class QTimer;
class TCardTreeNode;
class TfmViewCard;
struct tagCARDINFO;

class TCardStepDialog : public TBaseForm
{
    Q_OBJECT
  public:
    // Shows the card node at index + offset; true when the card is shown.
    bool ShowCardAt(int offset);

    void FormShow();
    void FormClose();
    void Timer1Timer();
    void Button_prevClick();
    void Button_nextClick();
    void done(int result) override; // runs FormClose however the dialog ends

    TfmViewCard *fmViewCard1 = nullptr;
    QFrame *Pane_bottom = nullptr;
    QFrame *GroupBox_floot = nullptr;
    QPushButton *Button_prev = nullptr;
    QPushButton *Button_next = nullptr;
    QTimer *Timer1 = nullptr;

  protected:
    // The pair is the opener's globals; the client size is the dialog's design.
    TCardStepDialog(QWidget *owner, int clientWidth, int clientHeight, TCardTreeNode *&node,
                    int &index);

    // Puts the card frame and the bottom bar in place, with "上一张" and "下一张" at their places
    // in the bar's group of buttons.
    void BuildLayout(const QRect &groupGeometry, QPoint prev, QPoint next);
    // Before a card is shown or fetched.
    virtual void ShowReviewState(const tagCARDINFO &) {}
    // The card's XML from wherever the dialog looks for it; "" when it is nowhere.
    virtual QString FetchCardData(tagCARDINFO &card) = 0;
    // Shown when FetchCardData found nothing.
    virtual QString FetchFailedText() const = 0;
    // "下一张" on the last card.
    virtual void AtLastCard() {}

    // The record of the child at index + offset; null when there is none or it is no card.
    tagCARDINFO *CardAt(int offset) const;
    int ChildCount() const;
    // The child before index + offset is a department (or there is none).
    bool DepartmentBefore(int offset) const;

    void showEvent(QShowEvent *event) override;

    TCardTreeNode *&node_;
    int &index_;

  private:
    int clientWidth_;
};
