/*
 * Builds the options dialog and keeps two integer settings in step with two check boxes. The
 * constructor lays every widget out at fixed pixel positions, hides the tab band so the white pane
 * alone fills the body, ticks each box from its setting, and only then connects the clicked
 * signals. From then on each click writes that box's state straight back through storeBox, with
 * nothing waiting for the dialog to close.
 */
#include "shell/ufrmSettings.h"

#include "core/uLook.h"
#include "core/uSettings.h"
#include "shell/uShellLook.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

namespace
{

constexpr TColor kTabBandColor = 15849926; // the band of tabs (one tab, hidden)

// A checked box is stored as 1 and an unchecked one as 0, whatever number the setting held before.
void storeBox(const quillet::config::SettingValue<int> &setting, const QCheckBox *box)
{
    setting.set(box->isChecked() ? 1 : 0);
}

} // namespace

TfrmSettings::TfrmSettings(QWidget *owner) : TBaseForm(owner, 560, 260)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("选项"));
    QWidget *body = Body();
    FillWithColor(body, kPaneGreyColor);
    body->setFont(QFont(QStringLiteral("Tahoma")));

    Panel1 = new QFrame(body);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 560, 63);
    FillWithColor(Panel1, kTabBandColor);
    Imageusual = new TImage(Panel1);
    Imageusual->setObjectName(QStringLiteral("Imageusual"));
    Imageusual->setGeometry(10, 0, 100, 63);
    LoadPngToImage(Imageusual, "IDB_RCDATA_SETTING_TAB1DOWN");
    // Panel2 sits at the same origin with the full 560 by 260 size, so with Panel1 hidden it is
    // the only pane that shows.
    Panel1->hide();

    Panel2 = new QFrame(body);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, 560, 260);
    FillWithColor(Panel2, clWhite);

    GroupBox1 = new QGroupBox(QStringLiteral("常规"), Panel2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(20, 16, 520, 150);

    CheckBox1 = new QCheckBox(QStringLiteral("简化Tessel制作分发流程"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(20, 30, 200, 22);
    auto *flow1 = new QLabel(QStringLiteral("(简化流程：制作->分发"), GroupBox1);
    flow1->setObjectName(QStringLiteral("Label1"));
    flow1->setGeometry(225, 32, 280, 18);
    auto *flow2 = new QLabel(QStringLiteral("复杂流程：制作->审核->上载->分发)"), GroupBox1);
    flow2->setObjectName(QStringLiteral("Label2"));
    flow2->setGeometry(231, 52, 280, 18);

    CheckBox2 = new QCheckBox(QStringLiteral("启动时显示“轻松上手三步曲”"), GroupBox1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(20, 90, 300, 22);

    // Any nonzero stored value ticks the box: a stored 2 shows ticked, and the next click, which
    // unticks it, stores 0.
    CheckBox1->setChecked(quillet::config::OpenPrimaryFunc.get() != 0);
    CheckBox2->setChecked(quillet::config::ShowTipsOnStart.get() != 0);
    // Only a click of the user stores a value, not the ticks set above.
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrmSettings::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TfrmSettings::CheckBox2Click);
}

TfrmSettings::~TfrmSettings() = default;

void TfrmSettings::CheckBox1Click()
{
    storeBox(quillet::config::OpenPrimaryFunc, CheckBox1);
}

void TfrmSettings::CheckBox2Click()
{
    storeBox(quillet::config::ShowTipsOnStart, CheckBox2);
}
