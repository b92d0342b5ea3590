/*
 * Asks for a new exhibition group's name in a fixed-size modal dialog, filled with a proposed
 * name. AskExhibitionGroupName runs the dialog and returns the text only if the dialog was
 * accepted. "确定" accepts only a non-empty name, while "取消" and the close button reject.
 */
#include "community/ufrmExhbInputGrName.h"

#include "community/uGroupDialogs.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/uformBase.h"

#include <QLineEdit>
#include <QPushButton>

TfrmExhbInputName::TfrmExhbInputName(QWidget *owner, const QString &defaultName) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmExhbInputName"));
    setWindowTitle(QStringLiteral("请输入群名称"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(474, 148);
    FillWithColor(this, kFormBlueColor);
    Edit1 = new QLineEdit(defaultName, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(40, 30, 393, 27);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    Edit1->setFont(font);
    Edit1->deselect();
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(270, 90, 75, 27);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(358, 90, 75, 27);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    CentreWhenFirstShown(this, true);
}

TfrmExhbInputName::~TfrmExhbInputName() = default;

// An empty name keeps the dialog open and puts focus back in the field; a name of only blanks is
// accepted.
void TfrmExhbInputName::Button1Click()
{
    if (Edit1->text().isEmpty()) {
        quillet::ui::messageBox(this, QStringLiteral("请输入群名称"), kHintCaption);
        Edit1->setFocus();
        return;
    }
    accept();
}

// The text is read after exec returns, while the dialog is still alive in this frame.
std::optional<QString> AskExhibitionGroupName(QWidget *owner, const QString &defaultName)
{
    TfrmExhbInputName prompt(owner, defaultName);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.Edit1->text();
}
