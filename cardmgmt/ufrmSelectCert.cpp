/*
 * A certificate picker. The constructor lays out a label naming the target (hidden when the target
 * is empty), the certificate list, a notice for an empty list, and import, OK and cancel buttons
 * in the bands from makeDialogBands. It then fills the list from ListCertificates. Each row keeps
 * its certificate id under kIdRole. Button1Click copies the current row's id into selectedId_ and
 * accepts, so SelectedId means something only after acceptance. A successful import reloads the
 * list and selects the imported certificate.
 */
#include "cardmgmt/ufrmSelectCert.h"

#include "cardmgmt/uCertFolder.h"
#include "cardmgmt/uCertPrompts.h"
#include "core/uListRows.h"
#include "shell/uShellLook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace quillet::cardmgmt;

namespace
{

constexpr int kIdRole = Qt::UserRole;

// An invalid date shows as "?", so the validity column reads, for example, "2020-01-01 至 ?".
QString dateText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("?");
}

} // namespace

TfrmSelectCert::TfrmSelectCert(QWidget *owner, const QString &target) : TBaseForm(owner, 600, 320)
{
    setObjectName(QStringLiteral("frmSelectCert"));
    setWindowTitle(QStringLiteral("选择签名证书"));
    const quillet::shell::DialogBands bands = quillet::shell::makeDialogBands(Body());
    auto *upper = new QVBoxLayout(bands.upper);
    upper->setContentsMargins(16, 12, 16, 10);
    upper->setSpacing(8);
    Label1 = new QLabel(target, bands.upper);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The target is shown as plain text, so markup in it is not interpreted.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setVisible(!target.isEmpty());
    upper->addWidget(Label1);

    ListView1 = new QTreeWidget(bands.upper);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    FitRowsToFont(ListView1);
    ListView1->setHeaderLabels({QStringLiteral("颁发给"), QStringLiteral("颁发者"),
                                QStringLiteral("有效期"), QStringLiteral("可签名")});
    ListView1->header()->setStretchLastSection(false);
    // The subject column takes the spare width; the other three keep fixed widths.
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView1->setColumnWidth(1, 150);
    ListView1->setColumnWidth(2, 170);
    ListView1->setColumnWidth(3, 56);
    upper->addWidget(ListView1, 1);
    LabelEmpty = new QLabel(QStringLiteral("还没有个人证书，请点击“导入证书”导入含私钥的证书文件"
                                           "（.pfx 或 .p12）"),
                            bands.upper);
    LabelEmpty->setObjectName(QStringLiteral("LabelEmpty"));
    LabelEmpty->setWordWrap(true);
    upper->addWidget(LabelEmpty);

    // This relies on the bottom band's layout being a QHBoxLayout; the cast does not check it.
    auto *bar = static_cast<QHBoxLayout *>(bands.bottom->layout());
    btnImport = new QPushButton(QStringLiteral("导入证书..."), bands.bottom);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setFixedSize(96, 26);
    bar->insertWidget(0, btnImport);
    // Both inserts go to position 0, so the spacing lands before the import button. The bar then
    // starts with a 16-pixel gap, then the import button, then its existing contents.
    bar->insertSpacing(0, 16);
    Button1 = bands.submit;
    Button1->setText(QStringLiteral("确定"));
    Button2 = new QPushButton(QStringLiteral("取消"), bands.bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedSize(84, 26);
    bar->addWidget(Button2);

    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Button1Click(); });
    // OK is usable only while a current row exists. This also covers the list being cleared on
    // reload.
    connect(ListView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { Button1->setEnabled(current != nullptr); });
    LoadCertificates();
}

TfrmSelectCert::~TfrmSelectCert() = default;

void TfrmSelectCert::LoadCertificates(const QString &id)
{
    ListView1->clear();
    QTreeWidgetItem *first = nullptr;
    QTreeWidgetItem *match = nullptr;
    for (const CertInfo &info : ListCertificates()) {
        auto *row = new QTreeWidgetItem(
            ListView1, {info.subject, info.issuer,
                        dateText(info.notBefore) + QStringLiteral(" 至 ") + dateText(info.notAfter),
                        info.canSign ? QStringLiteral("是") : QStringLiteral("否")});
        row->setData(0, kIdRole, info.id);
        row->setToolTip(0, info.subject);
        row->setToolTip(1, info.issuer);
        // first keeps the first row. match ends as the last row whose id equals id, because later
        // matches overwrite earlier ones.
        first = first ? first : row;
        match = info.id == id ? row : match;
    }
    // If nothing matches, the first row is selected. An empty folder gives null, which disables OK
    // and shows the notice.
    QTreeWidgetItem *select = match ? match : first;
    ListView1->setCurrentItem(select);
    Button1->setEnabled(select != nullptr);
    LabelEmpty->setVisible(select == nullptr);
}

void TfrmSelectCert::btnImportClick()
{
    const QString id = ImportCertificateInteractively(this);
    // An empty id from the import leaves the list and its selection as they were.
    if (!id.isEmpty())
        LoadCertificates(id);
}

void TfrmSelectCert::Button1Click()
{
    const QTreeWidgetItem *row = ListView1->currentItem();
    // With no current row, neither the button nor a double click closes the dialog.
    if (!row)
        return;
    selectedId_ = row->data(0, kIdRole).toString();
    accept();
}
