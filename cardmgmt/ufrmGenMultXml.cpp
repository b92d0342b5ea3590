/*
 * Chooses which member-list columns become card items. The constructor shows the sample file path
 * and a group of eleven disabled field boxes, each tagged with its item code. Opening an .xls
 * through reader_ enables the boxes whose codes the file lists and ticks the usual ones, and 全选
 * ticks or clears the enabled boxes. GetCheckedCodes, GetRowCount and GetRowFields hand the choice
 * and the rows to the opener; the rows are read from the reader, which is still open.
 */
#include "cardmgmt/ufrmGenMultXml.h"

#include "core/uUiServices.h"
#include "core/udm.h"
#include "core/ufrmWait.h"
#include "platform/StandardFolders.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace quillet;
using quillet::platform::XlsOpenFailure;

namespace
{

// One field box: its object name, its caption, the item code it stands for, its place in the
// group, and whether finding its code in a file ticks it.
struct FieldBox {
    const char *name;
    const char16_t *caption;
    int code;
    int left, top;
    bool tickWhenFound;
};

// In the group's order, which is the order of the ticked codes.
constexpr FieldBox kFieldBoxes[] = {
    {"CheckBox2", u"姓名", 101, 16, 11, true},    {"CheckBox1", u"公司", 102, 16, 39, false},
    {"CheckBox3", u"部门", 103, 16, 65, true},    {"CheckBox4", u"头衔", 104, 16, 91, true},
    {"CheckBox11", u"手机", 179, 129, 11, true},  {"CheckBox13", u"Email", 133, 129, 39, true},
    {"CheckBox9", u"电话", 181, 129, 65, false},  {"CheckBox10", u"传真", 182, 129, 91, false},
    {"CheckBox7", u"地址", 131, 226, 11, false},  {"CheckBox8", u"邮编", 132, 226, 39, false},
    {"CheckBox14", u"网址", 135, 226, 65, false},
};

// Dynamic property on each box that holds its code; BoxOfCode and GetCheckedCodes read it back.
const char kCodeProperty[] = "Tag";

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int x, int y, bool grey)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    // Grey is set in the palette's WindowText role, so only the label's text changes colour.
    if (grey) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor(Qt::gray));
        label->setPalette(pal);
    }
    return label;
}

// The path as the user knows it (the home folder as "~"), cut in the middle when the room is too
// narrow; the whole path is the tooltip.
void ShowPath(QLabel *label, const QString &path, int room)
{
    QString shown = QDir::toNativeSeparators(path);
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    // The home prefix counts only when a separator follows it. With home /home/a, the path
    // /home/a/s.xls shows as ~/s.xls, while /home/ab/s.xls is left whole; mid keeps the separator
    // after the ~.
    if (shown.startsWith(home + QDir::separator()))
        shown = u'~' + shown.mid(home.size());
    label->setText(label->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
    label->setToolTip(QDir::toNativeSeparators(path));
    label->adjustSize();
}

} // namespace

TfrmGenMultXml::TfrmGenMultXml(QWidget *owner)
    : TBaseForm(owner, 358, 315), reader_(std::make_unique<TGendefXML>())
{
    setObjectName(QStringLiteral("frmGenMultXml"));
    setWindowTitle(QStringLiteral("选择信息列表文件"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);

    Label4 = makeLabel(body, "Label4", QStringLiteral("请打开信息列表文件"), 24, 19, false);
    btnSelectfile = new QPushButton(QStringLiteral("打开"), body);
    btnSelectfile->setObjectName(QStringLiteral("btnSelectfile"));
    btnSelectfile->setGeometry(153, 17, 75, 25);
    Label1 = makeLabel(body, "Label1", QStringLiteral("注：默认的文件模板是："), 24, 50, true);
    Label2 = makeLabel(body, "Label2", QString(), 47, 70, true);
    // The room is the dialog width 358 minus the label's left edge 47 and an 8-pixel margin, which
    // is 303 pixels.
    ShowPath(Label2, MemberListSamplePath(), 358 - 47 - 8);
    Label5 = makeLabel(body, "Label5", QStringLiteral("请按模板中的格式录入信息，生成信息列表文件"),
                       47, 90, true);
    Label3 =
        makeLabel(body, "Label3", QStringLiteral("请勾选生成名片需要的信息条目："), 24, 122, false);
    CheckBox15 = new QCheckBox(QStringLiteral("全选"), body);
    CheckBox15->setObjectName(QStringLiteral("CheckBox15"));
    CheckBox15->setGeometry(250, 123, 80, 17);

    GroupBox1 = new QGroupBox(body);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(24, 149, 316, 124);
    for (const FieldBox &f : kFieldBoxes) {
        auto *box = new QCheckBox(QString::fromUtf16(f.caption), GroupBox1);
        box->setObjectName(QString::fromLatin1(f.name));
        box->setGeometry(f.left, f.top, 90, 17);
        box->setProperty(kCodeProperty, f.code);
    }

    Button1 = new QPushButton(QStringLiteral("确定"), body);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(148, 273, 75, 25);

    // Every box starts disabled, so nothing can be ticked before a file is opened.
    SetFieldsEnabled(false);
    connect(btnSelectfile, &QPushButton::clicked, this, &TfrmGenMultXml::btnSelectfileClick);
    connect(CheckBox15, &QCheckBox::clicked, this, &TfrmGenMultXml::CheckBox15Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmGenMultXml::~TfrmGenMultXml() = default;

void TfrmGenMultXml::SetFieldsEnabled(bool enabled)
{
    // Covers every direct child widget of the group; here those are only the field boxes.
    for (QWidget *w : GroupBox1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(enabled);
}

QCheckBox *TfrmGenMultXml::BoxOfCode(int code) const
{
    // Linear search by code; returns null when no box carries it.
    for (QCheckBox *box : GroupBox1->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
        if (box->property(kCodeProperty).toInt() == code)
            return box;
    return nullptr;
}

void TfrmGenMultXml::btnSelectfileClick()
{
    // The file dialog starts in the sample file's folder, given with a trailing slash.
    const QString folder = QFileInfo(MemberListSamplePath()).path() + u'/';
    platform::makePrivatePath(folder);
    const QString file =
        ui::openFileName(this, QStringLiteral("打开"), folder, QStringLiteral("Excel文件|*.xls"));
    if (file.isEmpty())
        return;
    QStringList codes;
    // Open returning -1 is the failure case; the call runs behind the wait text.
    int opened = -1;
    runWithWaitText(this, QStringLiteral("正在打开文件，请稍候......"),
                    [&] { opened = reader_->Open(file, codes); });
    if (opened == -1) {
        ui::messageBox(this, OpenSheetFailedText(reader_->LastFailure), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        return;
    }
    // Each code is matched to its box, and that box is enabled. Text that is not a number, or a
    // number with no box, is ignored. Only codes marked tickWhenFound are ticked: 179 is ticked,
    // 182 is not.
    for (const QString &text : codes) {
        bool isNumber = false;
        const int code = text.toInt(&isNumber);
        QCheckBox *box = isNumber ? BoxOfCode(code) : nullptr; // a code without a box is skipped
        if (!box)
            continue;
        box->setEnabled(true);
        for (const FieldBox &f : kFieldBoxes)
            if (f.code == code && f.tickWhenFound)
                box->setChecked(true);
    }
}

void TfrmGenMultXml::CheckBox15Click()
{
    // Disabled boxes keep their state, so 全选 never ticks a field the file lacks.
    for (QCheckBox *box : GroupBox1->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
        if (box->isEnabled())
            box->setChecked(CheckBox15->isChecked());
}

void TfrmGenMultXml::GetCheckedCodes(QStringList &codes) const
{
    // codes is not cleared first, so anything already in it stays in front; a disabled box counts
    // as unticked even if its tick is set.
    for (QCheckBox *box : GroupBox1->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
        if (box->isEnabled() && box->isChecked())
            codes << QString::number(box->property(kCodeProperty).toInt());
}

int TfrmGenMultXml::GetRowCount() const
{
    // Both row calls go to the reader, which keeps the opened workbook after the dialog closes.
    return reader_->GetRowCount();
}

bool TfrmGenMultXml::GetRowFields(int row, QStringList &lines) const
{
    return reader_->GetRowFields(row, lines);
}

QString OpenSheetFailedText(XlsOpenFailure why)
{
    const QString text = QStringLiteral("打开文件出错,请确认文件是否存在");
    // Missing and None fall through to the plain message without a reason line.
    switch (why) {
    case XlsOpenFailure::Encrypted:
        return text + QStringLiteral("\n文件已加密，无法读取");
    case XlsOpenFailure::NotWorkbook:
        return text + QStringLiteral("\n文件已损坏，或不是 Excel 97-2003 工作簿（.xls）");
    case XlsOpenFailure::Unreadable:
        return text + QStringLiteral("\n文件已损坏，无法读取");
    case XlsOpenFailure::NoReader:
        return text + QStringLiteral("\n无法启动表格读取程序 quillet-xlsreader，请重新安装本程序");
    case XlsOpenFailure::Missing:
    case XlsOpenFailure::None:
        break;
    }
    return text;
}
