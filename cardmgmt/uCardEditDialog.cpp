/*
 * Implements the shared card editing dialog. The constructor starts a 10 ms timer whose handler
 * each subclass supplies. BuildLayout puts the TfmCard editor, optionally inside a scroll box,
 * above the bottom bar. BuildLayout must run before AddButton, ResetEditor or the button handlers,
 * since they use the editor and group it creates. Shows started by the program limit the height to
 * the work area. Saving validates the card before the save-as dialog.
 */
#include "cardmgmt/uCardEditDialog.h"

#include "card/ufmCard.h"
#include "cardmgmt/uCardDialogs.h"
#include "core/uUiServices.h"

#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace quillet;

TCardEditDialog::TCardEditDialog(QWidget *owner, int clientWidth, int clientHeight)
    : TBaseForm(owner, clientWidth, clientHeight), clientWidth_(clientWidth)
{
    // Closing throws the card being drawn away: Escape stays with the editor.
    SetEscapeCloses(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

// With a scroll box the editor becomes its widget, and the scroll box takes the stretch; otherwise
// the editor sits in the body directly.
void TCardEditDialog::BuildLayout(const QRect &groupGeometry, QScrollArea *scrollBox)
{
    QWidget *body = Body();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (scrollBox) {
        fmCard1 = new TfmCard(scrollBox);
        scrollBox->setWidget(fmCard1);
        column->addWidget(scrollBox, 1);
    } else {
        fmCard1 = new TfmCard(body);
        column->addWidget(fmCard1, 1);
    }
    fmCard1->setObjectName(QStringLiteral("fmCard1"));
    // The bar gets the dialog's design client width, which the group's relative placing scales
    // from.
    Pane_bottom = MakeBottomBar(body, clientWidth_, groupGeometry, &GroupBox_floot);
    column->addWidget(Pane_bottom);
}

QPushButton *TCardEditDialog::AddButton(const char *name, const QString &caption,
                                        const QRect &geometry)
{
    return MakeBarButton(GroupBox_floot, name, caption, geometry);
}

void TCardEditDialog::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Spontaneous show events, which come from the window system, skip FormShow. The height limit
    // therefore follows only shows the program makes.
    if (!event->spontaneous())
        FormShow();
}

void TCardEditDialog::FormShow()
{
    LimitHeightToWorkArea(this);
}

void TCardEditDialog::ResetEditor(const QString &xml)
{
    fmCard1->ClearCard();
    fmCard1->SetZoom(1.2);
    if (xml.isEmpty())
        fmCard1->NewCard();
    else
        fmCard1->LoadCard(xml);
}

void TCardEditDialog::Button_createSideClick()
{
    fmCard1->AddBackSide();
}

void TCardEditDialog::Button_saveClick()
{
    QString xml;
    // Any nonzero code stops the save and shows that code's message.
    if (const int code = fmCard1->GetCardXml(false, xml); code != 0) {
        ui::messageBox(this, CardCheckText(code), QStringLiteral("提示"));
        return;
    }
    SaveCardXmlAs(this, xml);
}
