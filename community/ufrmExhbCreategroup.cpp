/*
 * Offers four buttons, one per group kind. Each button keeps its kind constant in a dynamic
 * property, and the one shared click handler copies that kind into GroupKind before accepting.
 * ExhibitionGroupDefaultName proposes a group's name by appending the kind's suffix to the
 * exhibition name.
 */
#include "community/ufrmExhbCreategroup.h"

#include "api/uctrlExhibition.h"
#include "core/uLook.h"
#include "core/uformBase.h"

#include <QPushButton>

namespace
{

// Name of the dynamic property each button carries its kind under; written in the constructor,
// read in Button1Click.
constexpr char kKindProperty[] = "groupKind";

} // namespace

QString ExhibitionGroupDefaultName(const QString &exhibitionName, int kind)
{
    switch (kind) {
    case kExhbGroupCommittee:
        return exhibitionName + QStringLiteral("组委会群");
    case kExhbGroupExhibitors:
        return exhibitionName + QStringLiteral("参展商群");
    case kExhbGroupForum:
        return exhibitionName + QStringLiteral("论坛群");
    case kExhbGroupMeeting:
        return exhibitionName + QStringLiteral("会议群");
    case kExhbGroupAudience:
        return exhibitionName + QStringLiteral("观众群");
    // An unknown kind, including 0, leaves the name as the exhibition's. The audience kind has a
    // suffix here but no button.
    default:
        return exhibitionName;
    }
}

TfrmExhbCreateGr::TfrmExhbCreateGr(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmExhbCreateGr"));
    setWindowTitle(QStringLiteral("选择群类别"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(474, 255);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, 474, 255);
    FillWithColor(panel, kFormBlueColor);
    // One row per button: the member to fill, object name, caption, kind and top-left corner;
    // every button is 177 by 81.
    const struct {
        QPushButton **button;
        const char *name;
        QString caption;
        int kind;
        QPoint at;
    } buttons[] = {
        {&Button1, "Button1", QStringLiteral("组委会群"), kExhbGroupCommittee, {40, 30}},
        {&Button2, "Button2", QStringLiteral("展商群"), kExhbGroupExhibitors, {40, 140}},
        {&Button3, "Button3", QStringLiteral("论坛群"), kExhbGroupForum, {257, 30}},
        {&Button4, "Button4", QStringLiteral("会议群"), kExhbGroupMeeting, {257, 140}},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(b.caption, panel);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setGeometry(QRect(b.at, QSize(177, 81)));
        button->setProperty(kKindProperty, b.kind);
        // Capturing the button lets the single handler serve all four.
        connect(button, &QPushButton::clicked, this, [this, button] { Button1Click(button); });
        *b.button = button;
    }
    CentreWhenFirstShown(this, true);
}

TfrmExhbCreateGr::~TfrmExhbCreateGr() = default;

void TfrmExhbCreateGr::Button1Click(QPushButton *sender)
{
    // GroupKind stays 0 when the dialog is closed without pressing a button.
    GroupKind = sender->property(kKindProperty).toInt();
    accept();
}
