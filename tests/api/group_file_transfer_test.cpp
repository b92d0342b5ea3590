// Sending and fetching the bytes of an attachment: the binary content arrives unchanged, an
// error status and a dropped connection reach the caller as errors, the query's values are
// escaped, and the progress hook follows the transfer.
#include "api/uctrlGroup.h"
#include "api_test_support.h"
#include "core/uDigest.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

using standin::Reply;
using standin::Service;

// MD5 of tests/fixtures/api/attachment.bin, 100000 bytes holding NULs, CR LF and "--".
constexpr const char *kFixtureMd5 = "9DF219477786A1BE72DC9D2806F2C076";

// Loads the attachment before each test and checks its MD5. A changed fixture then fails in SetUp
// instead of looking like a corrupted transfer.
class GroupFileTransfer : public ApiTest
{
  protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        QFile file(fixturePath("api/attachment.bin"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
        ASSERT_EQ(Md5Hex(content.constData(), size_t(content.size())), kFixtureMd5);
    }

    // Builds a reply with the given HTTP status and a small HTML body naming the status.
    static Reply status(int code)
    {
        Reply r;
        r.status = code;
        r.body = "<html>" + std::to_string(code) + "</html>";
        return r;
    }

    static Reply file(const QByteArray &bytes)
    {
        Reply r;
        // QByteArray::toStdString keeps the size, so the fixture's NUL bytes survive into the
        // reply body.
        r.body = bytes.toStdString();
        r.contentType = "application/octet-stream";
        return r;
    }

    QByteArray content;
};

// The upload returns the HTTP status (200). The ids go into the query together with a fixed
// from=2; '-' and '_' are not escaped.
TEST_F(GroupFileTransfer, AnUploadSendsTheRawBytes)
{
    standIn->enqueue(Service::Main, "/qu/upload.qu", Reply::json("ok"));
    QBuffer body(&content);
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    EXPECT_EQ(UploadGroupFileData("f1-ABC_9", "0", body), 200);

    const auto sent = standIn->requests(Service::Main, "/qu/upload.qu");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].query, "resid=f1-ABC_9&startpos=0&from=2") << "plain ids go unchanged";
    EXPECT_EQ(sent[0].header("Content-Type"), "multipart/form-data");
    // The header says multipart/form-data, but the MD5 match shows the body is the file's bytes
    // alone.
    EXPECT_EQ(Md5Hex(sent[0].body.data(), sent[0].body.size()), kFixtureMd5);
}

TEST_F(GroupFileTransfer, ADownloadWritesTheBytesIntoTheCallersStream)
{
    standIn->enqueue(Service::Main, "/qu/download.qu", file(content));
    QByteArray received;
    QBuffer out(&received);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The download is a GET with the same query. The bytes land in the caller's buffer and the
    // HTTP status is returned.
    EXPECT_EQ(DownloadGroupFileData("f1", "0", out), 200);
    EXPECT_EQ(Md5Hex(received.constData(), size_t(received.size())), kFixtureMd5);

    const auto sent = standIn->requests(Service::Main, "/qu/download.qu");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].query, "resid=f1&startpos=0&from=2");
}

// '&', '=', space, '#' and non-ASCII text are percent-encoded ('文' as its UTF-8 bytes E6 96 87).
// No value can start a new key, so from=2 stays the only "from".
TEST_F(GroupFileTransfer, QueryValuesCannotAddKeys)
{
    standIn->enqueue(Service::Main, "/qu/download.qu", file("x"));
    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    DownloadGroupFileData("a&from=9 #文", "0&x=1", out);
    EXPECT_EQ(standIn->requests(Service::Main, "/qu/download.qu").at(0).query,
              "resid=a%26from%3D9%20%23%E6%96%87&startpos=0%26x%3D1&from=2");
}

TEST_F(GroupFileTransfer, AnErrorStatusReachesTheCaller)
{
    for (const char *path : {"/qu/upload.qu", "/qu/download.qu"}) {
        SCOPED_TRACE(path);
        standIn->enqueue(Service::Main, path, status(404));
        // A copy of the content opened ReadWrite lets one stream serve as the upload source or the
        // download target.
        QByteArray bytes = content;
        QBuffer stream(&bytes);
        ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
        try {
            if (std::string(path) == "/qu/upload.qu")
                UploadGroupFileData("f1", "0", stream);
            else
                DownloadGroupFileData("f1", "0", stream);
            // Reached only if the wrapper returned normally, because a 404 must throw
            // platform::HttpError carrying that status.
            ADD_FAILURE() << "no error";
        } catch (const platform::HttpError &e) {
            EXPECT_EQ(e.status(), 404);
        }
    }
}

TEST_F(GroupFileTransfer, ADroppedConnectionReachesTheCaller)
{
    Reply dropped;
    dropped.dropConnection = true;
    Reply cut = file(content);
    // This download stops after 5000 of the 100000 bytes. A short body must throw, not be returned
    // as a success.
    cut.truncateAfter = 5000;
    const struct {
        const char *path;
        Reply reply;
    } cases[] = {
        {"/qu/upload.qu", dropped}, {"/qu/download.qu", dropped}, {"/qu/download.qu", cut}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        standIn->enqueue(Service::Main, c.path, c.reply);
        QByteArray bytes = c.path == std::string("/qu/upload.qu") ? content : QByteArray();
        QBuffer stream(&bytes);
        ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
        if (c.path == std::string("/qu/upload.qu"))
            EXPECT_THROW(UploadGroupFileData("f1", "0", stream), platform::HttpError);
        else
            EXPECT_THROW(DownloadGroupFileData("f1", "0", stream), platform::HttpError);
    }
    // Neither the thrown errors nor the transfers write LastResultCode, so it must still read 0.
    EXPECT_EQ(LastResultCode, 0) << "transfers leave the result code alone";
}

TEST_F(GroupFileTransfer, ProgressFollowsTheTransfer)
{
    for (const char *path : {"/qu/upload.qu", "/qu/download.qu"}) {
        SCOPED_TRACE(path);
        // Sending and receiving report as transfers of their own; the file's is the larger.
        qint64 total = -1;
        qint64 done = -1;
        // The hook takes one callback for the total and one for the bytes done. Both keep maxima
        // because several reports arrive, and both must end at the file's size, 100000.
        transfer->SetProgressHook({[&](qint64 t) { total = std::max(total, t); },
                                   [&](qint64 d) { done = std::max(done, d); }});
        QByteArray bytes = content;
        QBuffer stream(&bytes);
        ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
        if (std::string(path) == "/qu/upload.qu") {
            standIn->enqueue(Service::Main, path, Reply::json("ok"));
            EXPECT_EQ(UploadGroupFileData("f1", "0", stream), 200);
        } else {
            standIn->enqueue(Service::Main, path, file(content));
            EXPECT_EQ(DownloadGroupFileData("f1", "0", stream), 200);
        }
        EXPECT_EQ(total, content.size());
        EXPECT_EQ(done, content.size());
        // The lambdas capture this iteration's total and done by reference. Clearing the hook
        // keeps it from using them after the loop body ends.
        transfer->SetProgressHook({});
    }
}

} // namespace
} // namespace quillet::test
