// Publishing a notice or share against the seeded organisation: the resource, each attachment's
// registration with its check string and its raw bytes, the recipients; the files that may be
// attached; and publications that stop part-way, which say so and finish on the next try without
// a second resource or a second copy of a file.
#include "community/uResourceRows.h"
#include "community/ufrmGroupAddRes.h"
#include "community/ufrmResAuthView.h"
#include "community/ufrmResourceDetail.h"
#include "resource_test_support.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
using quillet::standin::Reply;
using quillet::standin::Service;
namespace ui = quillet::ui;

namespace
{

// The message expected when a file is over kMaxAttachmentBytes, both while attaching and while
// publishing.
const QString kSizeMessage = QStringLiteral("单个附件大小不能超过 30 MB");

class ResourcePublishTest : public ResourceTest
{
  public:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // The attachment folder sits under the environment's temp directory and is created before
        // any file is written to it.
        folder = QDir(env().temp()).filePath(QStringLiteral("attachments"));
        QDir().mkpath(folder);
        // Bytes that text handling would spoil: NULs, CR LF, high bytes.
        for (int i = 0; i < 70000; ++i)
            binary.append(static_cast<char>((i * 13) % 256));
    }

    void TearDown() override
    {
        // The dialog is destroyed before the base fixture's TearDown runs.
        dialog.reset();
        ResourceTest::TearDown();
    }

    QString makeFile(const QString &name, const QByteArray &bytes)
    {
        // Overwrites any file of that name. A failed open is recorded as a failure, but the path
        // is still returned.
        const QString path = QDir(folder).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A file of `size` bytes without writing them.
    QString makeSparseFile(const QString &name, qint64 size)
    {
        // Creates an empty file and grows it with resize, so a file of exactly the limit needs no
        // real write of that size.
        const QString path = makeFile(name, {});
        EXPECT_TRUE(QFile::resize(path, size));
        return path;
    }

    void openDialog(const tagResourceOwner &owner, int kind)
    {
        // The dialog gets the owner's scope, the kind and the owner. show() is needed so that
        // isVisibleTo checks mean something.
        dialog = std::make_unique<TfrmGroupAddRes>(nullptr, owner.Scope, kind, owner);
        dialog->show();
    }

    void attach(const QStringList &paths)
    {
        // choosePaths scripts the answer of the next file prompt; Button1Click opens the prompt
        // and attaches what it returns.
        ui.files.choosePaths(paths);
        dialog->Button1Click();
    }

    void write(const QString &title, const QString &text)
    {
        dialog->Edit1->setText(title);
        dialog->Memo1->setPlainText(text);
    }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < dialog->ListView1->topLevelItemCount(); ++i)
            out << dialog->ListView1->topLevelItem(i)->text(0);
        return out;
    }

    std::vector<quillet::standin::Request> uploads() const
    {
        // The raw upload requests to /qu/upload.qu on the main service, in send order. These are
        // separate from the JSON method bodies read by bodiesOf.
        return standIn->requests(Service::Main, "/qu/upload.qu");
    }

    // The attachments the service now keeps for the resource.
    QStringList filesOnServer(const QString &datumId, int from)
    {
        QStringList names;
        // A failed info call or a missing attachfiles both give an empty list.
        if (const auto info = GroupGetResourceInfo(datumId, from); info && info->attachfiles)
            for (const tagGroupFileInfoParam &f : *info->attachfiles)
                names << f.filename;
        return names;
    }

    // The check string is the file's MD5 in upper-case hex, the form the registrations below are
    // compared against.
    static std::string md5(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Md5)
            .toHex()
            .toUpper()
            .toStdString();
    }

    QString folder;
    // 70000 bytes of (i * 13) % 256, filled in SetUp. Since 13 is odd, each run of 256 bytes holds
    // every value 0 to 255 once, NUL, CR (13), LF (10) and bytes above 127 included.
    QByteArray binary;
    // The default group, used as the owner in most tests.
    tagEnumGroupParam partners = group();
    std::unique_ptr<TfrmGroupAddRes> dialog;
};

TEST_F(ResourcePublishTest, ANoticeWithAttachmentsReachesTheGroupWithItsRecipients)
{
    openDialog(tagResourceOwner::Of(partners), kResourceNotice);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("新建公告"));
    // The binary file covers awkward bytes; the empty file covers zero length.
    const QString report = makeFile(QStringLiteral("报告.bin"), binary);
    const QString empty = makeFile(QStringLiteral("empty.txt"), {});
    attach({report, empty});
    // Rows show full paths, in the order they were chosen.
    EXPECT_EQ(rows(), (QStringList{report, empty}));
    EXPECT_EQ(ui.files.shown.at(0).title, QStringLiteral("选择附件"));
    write(QStringLiteral("开会"), QStringLiteral("明天九点"));

    // The recipients: 王五 moved to the right list.
    ASSERT_TRUE(dialog->Label4->isVisibleTo(dialog.get()));
    // The scripted recipients dialog waits for candidates, ticks 王五 in lvAuthUser and moves him to
    // lvUnAuthUser, the side that ends up granted.
    whenModal<TfrmResAuthView>([](TfrmResAuthView *d) {
        ASSERT_TRUE(waitUntil([d] { return d->lvAuthUser->topLevelItemCount() > 0; }));
        for (QTreeWidgetItem *row :
             d->lvAuthUser->findItems(QStringLiteral("王五"), Qt::MatchExactly))
            SetTicked(row, true);
        d->MoveTicked(d->lvAuthUser, d->lvUnAuthUser);
        d->btnOkClick();
    });
    // No resource exists yet, so the choice is only kept in Recipients until publishing.
    dialog->Label4Click();
    ASSERT_TRUE(dialog->Recipients.has_value());
    EXPECT_TRUE(bodiesOf("authgroupdatum").empty()) << "nothing is granted before publishing";

    // Button2Click publishes: addresource, then each attachment's registration and upload, then
    // authgroupdatum with the kept recipients.
    dialog->Button2Click();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("发布成功"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(
        compactJson(bodiesOf("addresource").at(0)),
        R"({"attachcount":2,"groupid":"g-partners","remark":"明天九点","restype":1,"title":"开会"})");
    const std::string datumId = dialog->DatumId.toStdString();
    const auto registered = bodiesOf("uploadgroupfile");
    ASSERT_EQ(registered.size(), 2u);
    // Each registration carries the file's MD5, the new resource's id and the bare file name, not
    // the path.
    EXPECT_EQ(compactJson(registered[0]), R"({"checkstr":")" + md5(binary) + R"(","datumid":")" +
                                              datumId + R"(","filename":"报告.bin"})");
    // The empty file's check string is the MD5 of zero bytes.
    EXPECT_EQ(registered[1]["checkstr"].asString(), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(registered[1]["filename"].asString(), "empty.txt");
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 2u);
    // The upload body is exactly the file's bytes, with nothing wrapped around them despite the
    // header. The query starts with resid= and includes startpos=0.
    EXPECT_EQ(sent[0].body, binary.toStdString());
    EXPECT_EQ(sent[0].header("Content-Type"), "multipart/form-data");
    EXPECT_EQ(sent[0].query.substr(0, 6), "resid=");
    EXPECT_NE(sent[0].query.find("&startpos=0"), std::string::npos);
    // A zero-length file still sends an upload, with an empty body.
    EXPECT_EQ(sent[1].body, "");
    // The recipient moved in the dialog is granted at level 0 under the group itself.
    EXPECT_EQ(
        compactJson(bodiesOf("authgroupdatum").at(0)),
        R"({"datumid":")" + datumId +
            R"(","groupid":"g-partners","ids":[{"id":"c-wang","level":0,"subgroupid":"g-partners"}]})");

    // The file comes back byte for byte.
    const auto info = GroupGetResourceInfo(dialog->DatumId, ResourceFrom(kScopeGroup));
    // Both attachments come back. The first is then downloaded through a scripted save prompt and
    // compared byte for byte.
    ASSERT_TRUE(info && info->attachfiles && info->attachfiles->size() == 2);
    TfrmResourceDetail detail(nullptr, *info);
    const QString target = QDir(env().documents()).filePath(QStringLiteral("报告.bin"));
    // The documents folder must exist before the save target inside it can be written.
    QDir().mkpath(env().documents());
    ui.files.choosePath(target);
    detail.Download(info->attachfiles->front());
    QFile back(target);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), binary);
}

TEST_F(ResourcePublishTest, AShareOfADepartmentNamesNoRecipientsAndAcceptsABlankTitle)
{
    openDialog(tagResourceOwner::Of(dept), kResourceShare);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("新建共享"));
    // Label4, the recipients control, is hidden for a share.
    EXPECT_FALSE(dialog->Label4->isVisibleTo(dialog.get()));
    // A title of only spaces passes the required check and is sent unchanged.
    write(QStringLiteral("  "), QStringLiteral("见附件"));
    dialog->Button2Click();
    // texts() lists every box shown, so the success box is the only one.
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("发布成功")});
    // A department owner uses adddepartresource with departid; a share is restype 11.
    EXPECT_EQ(compactJson(bodiesOf("adddepartresource").at(0)),
              R"({"attachcount":0,"departid":"d-rd","remark":"见附件","restype":11,"title":"  "})");
    EXPECT_TRUE(bodiesOf("uploadgroupfile").empty());
    // With no recipients chosen, authcompanydatum is still sent, with empty ids.
    EXPECT_EQ(compactJson(bodiesOf("authcompanydatum").at(0)),
              R"({"datumid":")" + dialog->DatumId.toStdString() +
                  R"(","departid":"d-rd","ids":[]})");
}

TEST_F(ResourcePublishTest, TitleAndTextAreRequired)
{
    openDialog(tagResourceOwner::Of(partners), kResourceNotice);
    // First an empty title, then an empty text. Each gives its own warning before anything is
    // sent.
    for (const auto &[title, text, message] :
         {std::tuple{"", "正文", "请输入标题"}, std::tuple{"标题", "", "请输入内容"}}) {
        write(QString::fromUtf8(title), QString::fromUtf8(text));
        dialog->Button2Click();
        EXPECT_EQ(ui.boxes.last().text, QString::fromUtf8(message));
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    }
    // Both attempts stopped before any request was made.
    EXPECT_TRUE(methodsSent().empty());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(ResourcePublishTest, OnlyFilesThatExistAndAreAtMostThirtyMegabytesAreAttached)
{
    openDialog(tagResourceOwner::Of(partners), kResourceShare);
    // One file exactly at kMaxAttachmentBytes and one a single byte over it.
    const QString limit = makeSparseFile(QStringLiteral("limit.bin"), kMaxAttachmentBytes);
    const QString over = makeSparseFile(QStringLiteral("over.bin"), kMaxAttachmentBytes + 1);
    const QString empty = makeFile(QStringLiteral("empty.txt"), {});
    const QString missing = QDir(folder).filePath(QStringLiteral("missing.txt"));
    // The missing path and the oversized file are each refused with one box, while the file at the
    // limit is accepted both times. The size message comes first even though the missing path was
    // chosen first.
    attach({missing, limit, over, empty, limit});
    EXPECT_EQ(rows(), (QStringList{limit, empty, limit})) << "the same file may come twice";
    EXPECT_EQ(ui.boxes.texts(), (QStringList{kSizeMessage, QStringLiteral("无效的文件")}));
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));

    // The pop-up's "删除" takes the selected row, "清除附件" the rest.
    dialog->ListView1->setCurrentItem(dialog->ListView1->topLevelItem(0));
    // DeleteSelectedRow removes only the current row, here the first of the two entries for the
    // file at the limit.
    dialog->DeleteSelectedRow();
    EXPECT_EQ(rows(), (QStringList{empty, limit}));
    // Button3Click clears every remaining row.
    dialog->Button3Click();
    EXPECT_TRUE(rows().isEmpty());
}

// "所有文件" is every file: a name without a dot is listed and can be attached, in the real dialog.
TEST_F(ResourcePublishTest, AFileWithoutADotIsListedAndAttached)
{
    openDialog(tagResourceOwner::Of(partners), kResourceShare);
    // A file name without a dot, with notes.txt beside it as a marker that the listing waits for.
    const QString report = makeFile(QStringLiteral("report"), "plain text");
    makeFile(QStringLiteral("notes.txt"), "x");
    QStringList listed;
    // The callback drives the real file dialog through its child widgets, which it finds by object
    // name.
    whenModal<QFileDialog>([&](QFileDialog *d) {
        // A failure below ends the dialog rather than the test's wait.
        const auto endDialog = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        d->setDirectory(folder);
        auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // Looks for an exact name among the rows under the view's root and gives an invalid index
        // when it is absent.
        const auto row = [&](const QString &name) {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                if (view->model()->index(r, 0, root).data() == name)
                    return view->model()->index(r, 0, root);
            return QModelIndex();
        };
        // The directory listing fills in over time, so the rows are read only after notes.txt has
        // appeared.
        ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("notes.txt")).isValid(); }));
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
            listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
        const QModelIndex index = row(QStringLiteral("report"));
        ASSERT_TRUE(index.isValid());
        // Clicking the row selects it, and Open must then be enabled for a name without a suffix.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(index).center());
        auto *buttons = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        ASSERT_TRUE(buttons->button(QDialogButtonBox::Open)->isEnabled());
        buttons->button(QDialogButtonBox::Open)->click();
    });
    // setFileDialogs(nullptr) selects the real dialog and returns the scripted service, which is
    // put back afterwards so later prompts stay scripted.
    ui::FileDialogService *scripted = ui::setFileDialogs(nullptr); // the real dialog
    dialog->Button1Click();
    ui::setFileDialogs(scripted);

    EXPECT_TRUE(listed.contains(QStringLiteral("report"))) << listed.join(' ').toStdString();
    EXPECT_EQ(rows(), QStringList{report});
    // No box at all means the dotless file passed every attach check.
    EXPECT_TRUE(ui.boxes.texts().isEmpty());
}

TEST_F(ResourcePublishTest, AFailedAttachmentStopsThePublicationAndTheNextTryFinishesIt)
{
    struct Case {
        const char *what;
        std::function<void()> fail;
    };
    // An upload can fail in three ways: status 500, a dropped connection, or a refused
    // registration. The first two are queued on the upload path.
    Reply serverError;
    serverError.status = 500;
    Reply dropped;
    dropped.dropConnection = true;
    const std::vector<Case> cases{
        {"status 500", [&] { standIn->enqueue(Service::Main, "/qu/upload.qu", serverError); }},
        {"dropped", [&] { standIn->enqueue(Service::Main, "/qu/upload.qu", dropped); }},
        {"registration refused", [&] { refuseNext(*standIn, "uploadgroupfile", -911); }},
    };
    for (const Case &c : cases) {
        forgetRequests();
        ui.boxes.shown.clear();
        // Each case opens a fresh dialog; the unique_ptr destroys the previous one.
        openDialog(tagResourceOwner::Of(partners), kResourceShare);
        // The queued failure hits the first file: a.bin's upload, or a.bin's registration in the
        // refused case.
        attach({makeFile(QStringLiteral("a.bin"), binary), makeFile(QStringLiteral("b.txt"), "b")});
        write(QStringLiteral("资料"), QStringLiteral("两个文件"));
        c.fail();
        dialog->Button2Click();
        // The failure stops publishing with a single warning. No recipients are granted and the
        // dialog is not accepted.
        EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("附件上载失败,发布失败")}) << c.what;
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning) << c.what;
        EXPECT_TRUE(bodiesOf("authgroupdatum").empty()) << c.what;
        EXPECT_NE(dialog->result(), QDialog::Accepted) << c.what;

        // The retry runs in the same dialog and reuses the resource made on the first try, so
        // addresource stays at one.
        dialog->Button2Click();
        EXPECT_EQ(ui.boxes.last().text, QStringLiteral("发布成功")) << c.what;
        EXPECT_EQ(bodiesOf("addresource").size(), 1u) << c.what << ": one resource";
        // A refused registration is sent again for a.bin, giving 3 registrations (a refused, a,
        // b). After an upload failure, a.bin is not registered again, giving 2.
        EXPECT_EQ(bodiesOf("uploadgroupfile").size(),
                  c.what == std::string("registration refused") ? 3u : 2u)
            << c.what;
        // The service ends up holding exactly one copy of each file.
        EXPECT_EQ(filesOnServer(dialog->DatumId, ResourceFrom(kScopeGroup)),
                  (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.txt")}))
            << c.what << ": no second copy";
        const auto sent = uploads();
        ASSERT_FALSE(sent.empty());
        // The last upload is b.txt's single byte, so the retry finishes with the second file.
        EXPECT_EQ(sent.back().body, "b") << c.what;
    }
}

TEST_F(ResourcePublishTest, AFileThatVanishedOrGrewIsNotSent)
{
    openDialog(tagResourceOwner::Of(partners), kResourceShare);
    const QString vanishing = makeFile(QStringLiteral("gone.txt"), "x");
    const QString growing = makeFile(QStringLiteral("grows.bin"), "x");
    attach({vanishing, growing});
    write(QStringLiteral("资料"), QStringLiteral("正文"));
    // The file is removed after it was attached. Publishing checks that every file exists and
    // stops before any registration.
    QFile::remove(vanishing);
    dialog->Button2Click();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("文件不存在,添加资源失败"));
    EXPECT_TRUE(bodiesOf("uploadgroupfile").empty());

    // Checked again just before the file is read.
    makeFile(QStringLiteral("gone.txt"), "back");
    // With gone.txt restored and grows.bin now over the limit, the first file is registered and
    // uploaded. The second is refused when it is checked again just before reading.
    ASSERT_TRUE(QFile::resize(growing, kMaxAttachmentBytes + 1));
    dialog->Button2Click();
    EXPECT_EQ(ui.boxes.last().text, kSizeMessage);
    EXPECT_EQ(bodiesOf("uploadgroupfile").size(), 1u) << "only the file that came back";
    EXPECT_EQ(uploads().size(), 1u);
    // Publishing stopped part-way, so no recipients were granted.
    EXPECT_TRUE(bodiesOf("authgroupdatum").empty());
}

TEST_F(ResourcePublishTest, ARefusedResourceOrRecipientsAreNotReportedAsPublished)
{
    openDialog(tagResourceOwner::Of(partners), kResourceNotice);
    write(QStringLiteral("通知"), QStringLiteral("正文"));
    // A refused addresource leaves DatumId empty and sends no grant.
    refuseNext(*standIn, "addresource", -911);
    dialog->Button2Click();
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("发布失败")});
    EXPECT_TRUE(dialog->DatumId.isEmpty());
    EXPECT_TRUE(bodiesOf("authgroupdatum").empty());

    // The recipients are tried three times; a failure is told, not "发布成功".
    for (int i = 0; i < 3; ++i)
        refuseNext(*standIn, "authgroupdatum", -911);
    // No resource was kept from the first try, so this one creates it again (addresource 2). The
    // grant is then refused three times and reported as a warning.
    dialog->Button2Click();
    EXPECT_EQ(bodiesOf("addresource").size(), 2u);
    EXPECT_EQ(bodiesOf("authgroupdatum").size(), 3u);
    EXPECT_FALSE(ui.boxes.texts().contains(QStringLiteral("发布成功")));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_NE(dialog->result(), QDialog::Accepted);

    // Refused twice, then named: published, with the same resource.
    refuseNext(*standIn, "authgroupdatum", -911);
    refuseNext(*standIn, "authgroupdatum", -911);
    dialog->Button2Click();
    EXPECT_EQ(bodiesOf("addresource").size(), 2u);
    EXPECT_EQ(bodiesOf("authgroupdatum").size(), 6u);
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("发布成功"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

} // namespace
