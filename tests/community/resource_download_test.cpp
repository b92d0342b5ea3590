// Downloading an attachment from the details dialog: the proposed name is only the plain name
// the service gives, and the chosen file is replaced only by a whole download with status 200;
// every other outcome says "下载失败" (with the reason when the client refused the file) and
// leaves the user's older file as it was.
#include "common/Screenshots.h"
#include "community/ufrmResourceDetail.h"
#include "core/udm_transfer.h"
#include "platform/Product.h"
#include "resource_test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
using quillet::standin::Reply;
using quillet::standin::Service;
namespace ui = quillet::ui;

namespace
{

class ResourceDownloadTest : public ResourceTest
{
  public:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // Bytes that text handling would spoil: NULs, CR LF, high bytes.
        for (int i = 0; i < 70000; ++i)
            content.append(static_cast<char>((i * 7) % 256));
        content.append("\r\n--\0end", 8);
        detail.title = QStringLiteral("资料");
        detail.attachfiles.emplace();
        detail.attachfiles->push_back({QStringLiteral("f-1"), QStringLiteral("../报告.docx")});
        dialog = std::make_unique<TfrmResourceDetail>(nullptr, detail);
        target = QDir(env().documents()).filePath(QStringLiteral("报告.docx"));
        QDir().mkpath(env().documents());
    }

    void TearDown() override
    {
        dialog.reset();
        ResourceTest::TearDown();
    }

    void writeOldFile()
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's older file");
    }

    QByteArray targetBytes() const
    {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The service's answer for the next download: the whole content.
    void serveContent()
    {
        Reply r;
        r.body = content.toStdString();
        r.contentType = "application/octet-stream";
        standIn->enqueue(Service::Main, "/qu/download.qu", r);
    }

    void download()
    {
        dialog->ListView1->setCurrentItem(dialog->ListView1->topLevelItem(0));
        dialog->DownloadSelected();
    }

    QByteArray content;
    tagGroupGetResourceInfoParam detail;
    std::unique_ptr<TfrmResourceDetail> dialog;
    QString target;
};

TEST_F(ResourceDownloadTest, AWholeDownloadArrivesByteForByte)
{
    serveContent();
    ui.files.choosePath(target);
    download();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("下载完成"));
    EXPECT_EQ(targetBytes(), content);
    const auto &asked = ui.files.shown.at(0);
    EXPECT_EQ(asked.title, QStringLiteral("选择保存路径"));
    EXPECT_EQ(asked.fileName, QStringLiteral("报告.docx")) << "never a path from the service";
    EXPECT_EQ(asked.filter, QStringLiteral("doc|*.docx|所有文件|*.*"));
    const auto sent = standIn->requests(Service::Main, "/qu/download.qu");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "resid=f-1&startpos=0&from=2");
}

// Only a whole reply with status 200 replaces the user's file: a reply whose end the client
// cannot tell from a dropped connection, or with any other status (as libcurl read it, whatever
// a header line claims), fails and leaves the file byte for byte.
TEST_F(ResourceDownloadTest, AFailedDownloadLeavesTheOlderFileAsItWas)
{
    const QString failed = QStringLiteral("下载失败");
    const QString noLength = QStringLiteral("下载失败：服务器没有给出文件长度，未保存。");
    const std::string file = content.left(1000).toStdString();
    const auto raw = [](const std::string &bytes) { return Reply{.raw = bytes}; };
    const auto interim = [&](const std::string &length) {
        return raw("HTTP/1.1 100 Continue\r\nContent-Length: " + length +
                   "\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here!");
    };
    struct Case {
        const char *what;
        Reply reply;
        QString text;
    };
    Reply dropped;
    dropped.dropConnection = true;
    Reply cutShort;
    cutShort.body = content.toStdString();
    cutShort.contentType = "application/octet-stream";
    cutShort.truncateAfter = 1000;
    const Case cases[] = {
        {"404", Reply{404, "<html>404</html>"}, failed},
        {"500", Reply{500, ""}, failed},
        {"dropped", dropped, failed},
        {"cut short of its length", cutShort, failed},
        {"no length, cut short",
         raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + file.substr(0, 500)), noLength},
        {"HTTP/1.0, no length, cut short", raw("HTTP/1.0 200 OK\r\n\r\n" + file.substr(0, 530)),
         noLength},
        {"cut inside the header block",
         raw("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"), failed},
        {"204", raw("HTTP/1.1 204 No Content\r\n\r\n"), failed},
        {"blank before the colon of chunked, cut",
         raw("HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\n\r\n3e8\r\n" + file.substr(0, 500)),
         noLength},
        {"404 under a header line claiming 200",
         raw("HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK:x\r\nContent-Length: 16\r\n\r\n"
             "<html>404</html>"),
         failed},
        {"101", raw("HTTP/1.1 101 Switching Protocols\r\n\r\n" + file), failed},
        {"interim block with a length, then 404", interim("1000"), failed},
        {"interim block with a length that is no number, then 404", interim("1e3"), failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeOldFile();
        standIn->enqueue(Service::Main, "/qu/download.qu", c.reply);
        ui.files.choosePath(target);
        ui.boxes.answer(ui::MsgAnswer::Yes); // overwrite
        download();
        EXPECT_EQ(ui.boxes.last().text, c.text);
        EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(targetBytes(), QByteArray("the user's older file"));
        EXPECT_EQ(QDir(env().documents()).entryList(QDir::Files).size(), 1);
    }

    // A whole reply still replaces it, by its length or its chunks.
    for (const std::string &framing :
         {"Content-Length: 1000\r\n\r\n" + file,
          "Transfer-Encoding: chunked\r\n\r\n3e8\r\n" + file + "\r\n0\r\n\r\n"}) {
        SCOPED_TRACE(framing.substr(0, framing.find('\r')));
        writeOldFile();
        standIn->enqueue(Service::Main, "/qu/download.qu",
                         raw("HTTP/1.1 200 OK\r\nConnection: close\r\n" + framing));
        ui.files.choosePath(target);
        ui.boxes.answer(ui::MsgAnswer::Yes);
        download();
        EXPECT_EQ(ui.boxes.last().text, QStringLiteral("下载完成"));
        EXPECT_EQ(targetBytes(), QByteArray::fromStdString(file));
    }
}

TEST_F(ResourceDownloadTest, ARefusedDownloadSaysWhyAndLeavesTheOlderFile)
{
    const auto raw = [](const std::string &length) {
        return Reply{.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + length +
                            "\r\n\r\n" + std::string(3000, 'x')};
    };
    struct Case {
        const char *what;
        Reply reply;
        qint64 limit;
        QString text;
    };
    const TTransferLimits defaults;
    const Case cases[] = {
        // libcurl reads a length it cannot parse as none, and the body to the connection's end.
        {"length beyond 2^63", raw("99999999999999999999"), defaults.maxFileBytes,
         QStringLiteral("下载失败：服务器给出的文件长度无效，未保存。")},
        {"200 MB announced", raw("209715200"), defaults.maxFileBytes,
         QStringLiteral("下载失败：文件超过 128 MB 的大小限制，未保存。")},
        {"over a lowered limit, unannounced",
         Reply{.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nbb8\r\n" +
                      std::string(3000, 'x') + "\r\n0\r\n\r\n"},
         2000, QStringLiteral("下载失败：文件超过 2000 字节的大小限制，未保存。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TTransferLimits limits;
        limits.maxFileBytes = c.limit;
        data->SetLimits(limits);
        writeOldFile();
        standIn->enqueue(Service::Main, "/qu/download.qu", c.reply);
        ui.files.choosePath(target);
        ui.boxes.answer(ui::MsgAnswer::Yes); // overwrite
        download();
        EXPECT_EQ(ui.boxes.last().text, c.text);
        EXPECT_EQ(targetBytes(), QByteArray("the user's older file"));
        EXPECT_EQ(QDir(env().documents()).entryList(QDir::Files).size(), 1);
    }
}

TEST_F(ResourceDownloadTest, NoFileAndNoRequestWhenTheUserDeclines)
{
    download(); // the save dialog cancelled
    writeOldFile();
    ui.files.choosePath(target);
    ui.boxes.answer(ui::MsgAnswer::No);
    download();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("文件已经存在！是否覆盖？"));
    EXPECT_EQ(targetBytes(), QByteArray("the user's older file"));
    EXPECT_TRUE(standIn->requests(Service::Main, "/qu/download.qu").empty());

    // Answering Yes replaces it.
    serveContent();
    ui.files.choosePath(target);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    download();
    EXPECT_EQ(targetBytes(), content);
}

TEST_F(ResourceDownloadTest, ANameWithoutExtensionIsOfferedForAllFiles)
{
    detail.attachfiles->front().filename = QStringLiteral("README");
    ui.files.choosePath(QString());
    download();
    EXPECT_EQ(ui.files.shown.at(0).filter, QStringLiteral("所有文件|*.*"));
    EXPECT_EQ(ui.files.shown.at(0).fileName, QStringLiteral("README"));
}

// Saves what the user sees of two downloads from the screen, window manager's frames included:
// the dialog, the box of a whole download, then the overwrite question and the refusal of a reply
// without a length. Run under a display with a window manager:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/community_tests
//     --gtest_filter='ResourceDownloadTest.PicturesForALookByEye'
TEST_F(ResourceDownloadTest, PicturesForALookByEye)
{
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QLocale locale;
    quillet::platform::useChineseLocale(); // Qt's own buttons in Chinese, as in the program
    ui::MessageBoxService *scripted = ui::setMessageBoxes(nullptr); // the real boxes
    dialog->show();
    saveScreenWhenActive(dialog.get(), "resource_detail.png");

    // Where the boxes stand is the window-manager tests' to check; here they are looked at.
    QStringList texts;
    const auto look = [&](QMessageBox *box, const QString &name) {
        saveScreenWhenActive(box, name);
        texts << box->text();
    };
    serveContent();
    ui.files.choosePath(target);
    whenModal<QMessageBox>([&](QMessageBox *box) {
        look(box, "resource_downloaded.png");
        QTest::keyClick(box, Qt::Key_Return);
    });
    download();

    standIn->enqueue(Service::Main, "/qu/download.qu",
                     Reply{.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\ncut"});
    ui.files.choosePath(target);
    whenModal<QMessageBox>([&](QMessageBox *question) {
        look(question, "resource_overwrite.png");
        // Looked for once the question is gone, so that it finds the box that follows.
        whenModal<QMessageBox>([&](QMessageBox *box) {
            look(box, "resource_refused.png");
            QTest::keyClick(box, Qt::Key_Return);
        });
        question->button(QMessageBox::Yes)->click();
    });
    download();
    ui::setMessageBoxes(scripted);

    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("下载完成"), QStringLiteral("文件已经存在！是否覆盖？"),
                           QStringLiteral("下载失败：服务器没有给出文件长度，未保存。")}));
    EXPECT_EQ(targetBytes(), content) << "the refused reply left the whole file";
    EXPECT_TRUE(dialog->isVisible()) << "Enter closed the boxes only";
    saveScreenWhenActive(dialog.get(), "resource_after.png");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    QLocale::setDefault(locale);
}

} // namespace
