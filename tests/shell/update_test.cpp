// The new-version checks and the update download: https only, from the service's host or the
// configured one, the address confirmed by the user, a private folder, the program started only
// after a complete download, nothing left behind by a failed one.
#include "ShellTestSupport.h"
#include "common/Screenshots.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "shell/uApplication.h"
#include "shell/ufrmUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <sys/stat.h>

using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::test::waitUntil;
using quillet::test::whenModal;
namespace ui = quillet::ui;

namespace
{

// Allows plain http on loopback for each test, so the http address of `stand` passes the address
// check; TearDown turns it off before the base teardown so no later test inherits it.
class UpdateTest : public quillet::test::ShellWindowTest
{
  protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        quillet::shell::allowPlainHttpUpdatesOnLoopbackForTests(true);
    }
    void TearDown() override
    {
        quillet::shell::allowPlainHttpUpdatesOnLoopbackForTests(false);
        ShellWindowTest::TearDown();
    }
    QString fileUrl(const std::string &path) const
    {
        return QString::fromStdString(stand.baseUrl(Service::Main)).replace("/qu/", "") +
               QString::fromStdString(path);
    }
    // Offers /files/setup.exe, clicks the download button and says yes to the address.
    void confirmDownload(TfrmUpdate &d)
    {
        // The answer is queued before the click because the confirming question is shown during
        // the click itself.
        d.SetInfo("m", fileUrl("/files/setup.exe"), "n");
        d.show();
        services.boxes.answer(ui::MsgAnswer::Yes);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    }
    // Every update folder left in the temporary folder.
    QStringList updateFolders() const
    {
        // Failure cases expect this list empty, meaning a failed download removed its folder.
        return QDir(QDir::tempPath()).entryList({"quillet_update_*"}, QDir::Dirs);
    }
};

// Notes each wait window as it is shown: the download holds the event loop, so the test looks
// at the window then.
class WaitWindowWatch : public QObject
{
  public:
    // A snapshot taken at Show time: the label's text, whether the progress bar is not hidden, the
    // owner, and whether that owner was enabled just then.
    struct Seen {
        QString text;
        bool bar;
        QWidget *owner;
        bool ownerEnabled;
    };
    std::vector<Seen> seen;

    // Filtering on the application lets every object's events through this watch; the destructor
    // removes it so the filter never outlives the vector.
    WaitWindowWatch() { qApp->installEventFilter(this); }
    ~WaitWindowWatch() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Only Show events of TfrmWait are noted; returning false lets every event reach its
        // target as usual.
        if (auto *wait = qobject_cast<TfrmWait *>(object); wait && event->type() == QEvent::Show)
            seen.push_back({wait->Label1->text(), !wait->ProgressBar1->isHidden(),
                            wait->parentWidget(),
                            wait->parentWidget() && wait->parentWidget()->isEnabled()});
        return false;
    }
};

// One complete download: a wait window over the disabled dialog, a single confirming question,
// then the fetched bytes started from a new folder.
TEST_F(UpdateTest, CompleteDownloadIsStartedFromAPrivateFolder)
{
    // A short script, so the started file can be compared byte for byte with what was served.
    const std::string program = "#!/bin/sh\necho update\n";
    stand.enqueue(Service::Main, "/files/setup.exe",
                  Reply{200, program, "application/octet-stream"});
    TfrmUpdate d(nullptr);
    // Must exist before the click, or the wait window's Show would pass unseen.
    const WaitWindowWatch waits;
    confirmDownload(d);

    // A progress window over the dialog while the program came, gone afterwards.
    ASSERT_EQ(waits.seen.size(), 1u);
    EXPECT_EQ(waits.seen[0].text, QStringLiteral("正在下载，请稍候..."));
    EXPECT_TRUE(waits.seen[0].bar);
    EXPECT_EQ(waits.seen[0].owner, &d);
    // The dialog is disabled while the wait window shows and enabled again once it closes.
    EXPECT_FALSE(waits.seen[0].ownerEnabled);
    EXPECT_TRUE(d.isEnabled());
    // Any wait window left as a child of the dialog must be hidden by now.
    for (const TfrmWait *wait : d.findChildren<TfrmWait *>())
        EXPECT_FALSE(wait->isVisible());

    // The user saw the address before anything was fetched or run.
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().buttons, ui::MsgButtons::YesNo);
    EXPECT_TRUE(services.boxes.last().text.contains(fileUrl("/files/setup.exe")));
    EXPECT_EQ(services.boxes.last().owner, &d);
    ASSERT_EQ(services.programs.started.size(), 1u);
    const QString path = services.programs.started[0].program;
    EXPECT_TRUE(services.programs.started[0].arguments.isEmpty());
    // The saved file gets this fixed name whatever the address names, here "setup.exe".
    EXPECT_EQ(QFileInfo(path).fileName(), "quillet_org_setup_update.exe");
    EXPECT_TRUE(path.startsWith(QDir::tempPath() + "/quillet_update_"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), program);
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "owner only, with its run bit";
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a private folder";
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
}

// Every way a download can fail, each expected to end in the question and then one failure box,
// with no program started and no update folder left.
TEST_F(UpdateTest, FailedDownloadsLeaveNothingAndStartNothing)
{
    struct Case {
        const char *what;
        Reply reply;
        QString text; // the caption alone says it, unless the client refused a 200's file
    };
    Reply dropped;
    dropped.dropConnection = true;
    // Announces 4000 bytes but the connection is cut after 100 of them.
    Reply truncated{200, std::string(4000, 'x'), "application/octet-stream"};
    truncated.truncateAfter = 100;
    // A longer program cut after 500 bytes, as a reply that libcurl reads to the connection's
    // end although it claims a framing of its own.
    const std::string program = "#!/bin/sh\n" + std::string(1990, '#');
    // Status and headers, then "Connection: close", a blank line and only the first 500 body
    // bytes, so whatever framing the headers claim, the reply ends early.
    const auto cut = [&](const std::string &statusAndHeaders, const std::string &body) {
        return Reply{.raw = statusAndHeaders + "Connection: close\r\n\r\n" + body.substr(0, 500)};
    };
    const std::string chunk = "7d0\r\n" + program;
    const QString noLength = QStringLiteral("服务器没有给出文件长度，未保存。");
    // A 200 that announces `length` yet sends a short body and closes the connection.
    const auto announcing = [](const std::string &length) {
        return Reply{.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + length +
                            "\r\n\r\n#!/bin/sh\necho cut\n"};
    };
    // The status line and everything after it are used exactly as written, so malformed header
    // blocks can be scripted.
    const auto status = [](const std::string &statusLine, const std::string &rest) {
        return Reply{.raw = "HTTP/1.1 " + statusLine + "\r\n" + rest};
    };
    // A 100 Continue block carrying a Content-Length, then a final 404 with the 4-byte body
    // "gone"; the length must not make the interim block count as the final reply.
    const auto interim = [&](const std::string &length) {
        return status("100 Continue", "Content-Length: " + length +
                                          "\r\n\r\nHTTP/1.1 404 Not Found\r\n"
                                          "Content-Length: 4\r\n\r\ngone");
    };
    // 314572800 bytes is 300 × 1048576, above the limit the expected text names;
    // 99999999999999999999 is beyond 2^63, about 9.22 × 10^18.
    const Case cases[] = {
        {"404", Reply{404, "not here"}, {}},
        {"500", Reply{500, ""}, {}},
        // Any status but 200 fails as such, however plainly its reply marks its end.
        {"301",
         Reply{301, "<a href=\"/other\">moved</a>", "text/html", {{"Location", "/other"}}},
         {}},
        {"302, chunked",
         status("302 Found", "Location: /other\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "5\r\nmoved\r\n0\r\n\r\n"),
         {}},
        {"204", status("204 No Content", "\r\n"), {}},
        {"304", status("304 Not Modified", "ETag: \"1\"\r\nContent-Length: 2000\r\n\r\n"), {}},
        {"206", status("206 Partial Content", "Content-Length: 5\r\n\r\n#!/bi"), {}},
        {"302 without a length", status("302 Found", "Location: /other\r\n\r\nmoved"), {}},
        {"302 announcing 300 MB",
         status("302 Found", "Location: /other\r\nContent-Length: 314572800\r\n\r\nmoved"),
         {}},
        {"dropped connection", dropped, {}},
        {"cut short", truncated, {}},
        {"cut inside the header block",
         status("200 OK", "Content-Type: application/octet-stream\r\n"),
         {}},
        // An interim status is no final 200, whatever its block lacks.
        {"101", status("101 Switching Protocols", "\r\n#!/bin/sh\necho 101\n"), {}},
        {"interim block with a length, then 404", interim("21"), {}},
        {"interim block with a length that is no number, then 404", interim("1e3"), {}},
        // libcurl reads a length it cannot parse as none, and the body to the connection's end.
        {"length beyond 2^63", announcing("99999999999999999999"),
         QStringLiteral("服务器给出的文件长度无效，未保存。")},
        {"300 MB announced", announcing("314572800"),
         QStringLiteral("文件超过 256 MB 的大小限制，未保存。")},
        // Without a length or chunks, a connection closed early looks like the end.
        {"no length, whole",
         Reply{.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"
                      "#!/bin/sh\necho whole\n"},
         QStringLiteral("服务器没有给出文件长度，未保存。")},
        {"no length, cut",
         Reply{.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n#!/bin/sh\nec"},
         QStringLiteral("服务器没有给出文件长度，未保存。")},
        {"HTTP/2 status line on HTTP/1.1, cut", cut("HTTP/2 200\r\n", program), noLength},
        {"HTTP/2.0 status line on HTTP/1.1, cut", cut("HTTP/2.0 200 OK\r\n", program), noLength},
        {"blank before the colon, cut",
         cut("HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\n", chunk), noLength},
        {"folded Transfer-Encoding, cut",
         cut("HTTP/1.1 200 OK\r\nX-A: 1\r\n Transfer-Encoding: chunked\r\n", chunk), noLength},
        // libcurl ends the headers at a line that opens with CR.
        {"line opening with CR, cut",
         Reply{.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\rX\r\n" + program.substr(0, 500)},
         noLength},
        {"lower-case status line after an interim chunked reply, cut",
         cut("HTTP/1.1 100 Continue\r\nTransfer-Encoding: chunked\r\n\r\n"
             "http/1.1 200 OK\r\nHTTP/1.1 200 OK:x\r\n",
             program),
         noLength},
        // libcurl reads a 204 without a body: the file would be empty.
        {"204 under a line claiming 200",
         cut("HTTP/1.1 204 No Content\r\nHTTP/1.1 200 OK:x\r\nTransfer-Encoding: chunked\r\n",
             chunk),
         {}},
    };
    // Each case starts with no boxes recorded, one reply queued and a fresh dialog.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        services.boxes.shown.clear();
        stand.enqueue(Service::Main, "/files/setup.exe", c.reply);
        TfrmUpdate d(nullptr);
        confirmDownload(d);
        // The first box is the confirming question answered Yes in confirmDownload, the second the
        // failure.
        ASSERT_EQ(services.boxes.shown.size(), 2u) << "the question, then the failure";
        EXPECT_EQ(services.boxes.last().caption, QStringLiteral("下载失败"));
        EXPECT_EQ(services.boxes.last().text, c.text);
        EXPECT_EQ(services.boxes.last().owner, &d);
        EXPECT_TRUE(services.programs.started.empty());
        EXPECT_TRUE(updateFolders().isEmpty());
    }
}

// The chunks are 0xa = 10 bytes ("#!/bin/sh\n") and 0xb = 11 bytes ("echo whole\n"), then the zero
// chunk; the saved file must be all 21 bytes, even when the trailer claims a length of 5.
TEST_F(UpdateTest, AChunkedDownloadMarksItsEndAndIsStarted)
{
    // A trailer after the chunks is no header: not even a length there changes the verdict.
    for (const std::string trailer : {"", "Content-Length: 5\r\nX-Sum: 1\r\n"}) {
        SCOPED_TRACE(trailer);
        // Cleared so that the size-1 assertion counts only this pass.
        services.programs.started.clear();
        stand.enqueue(Service::Main, "/files/setup.exe",
                      Reply{.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   "a\r\n#!/bin/sh\n\r\nb\r\necho whole\n\r\n0\r\n" +
                                   trailer + "\r\n"});
        TfrmUpdate d(nullptr);
        confirmDownload(d);
        ASSERT_EQ(services.programs.started.size(), 1u);
        QFile f(services.programs.started[0].program);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "#!/bin/sh\necho whole\n");
    }
}

TEST_F(UpdateTest, AnotherPortOfTheServiceHostIsRefused)
{
    // Something else listening on the service's host, on a port of its own.
    quillet::standin::StandIn other;
    other.enqueue(Service::Main, "/files/setup.exe", Reply{200, "#!/bin/sh\n", "text/plain"});
    TfrmUpdate d(nullptr);
    // Same loopback host as the main service but another port; the plain-http allowance covers
    // only the service's own port, so this is refused before any question.
    d.SetInfo("m",
              QStringLiteral("http://127.0.0.1:%1/files/setup.exe").arg(other.port(Service::Main)),
              "n");
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().caption, QStringLiteral("下载失败"));
    EXPECT_TRUE(services.boxes.last().text.contains(QString::number(other.port(Service::Main))));
    // The other server received no request at all.
    EXPECT_TRUE(other.requests(Service::Main).empty());
    EXPECT_TRUE(services.programs.started.empty());
}

TEST_F(UpdateTest, PlainHttpAddressIsRefusedWithTheReason)
{
    // With the allowance off, the http address of `stand` is refused outright: one failure box
    // with a reason, no request, no folder.
    quillet::shell::allowPlainHttpUpdatesOnLoopbackForTests(false);
    TfrmUpdate d(nullptr);
    d.SetInfo("m", fileUrl("/files/setup.exe"), "n");
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().caption, QStringLiteral("下载失败"));
    EXPECT_FALSE(services.boxes.last().text.isEmpty()) << "says why";
    EXPECT_TRUE(stand.requests(Service::Main).empty());
    EXPECT_TRUE(services.programs.started.empty());
    EXPECT_TRUE(updateFolders().isEmpty());
}

TEST_F(UpdateTest, OnlyTheMainServiceHostOrTheConfiguredOneIsOfferedForDownload)
{
    // The blanks around the host are ignored, as in the address checks.
    ASSERT_TRUE(ini().writeString("SERVER", "UPDATEHOST", " dl.example.cn "));
    struct Case {
        const char *address;
        bool offered; // the user is asked; else refused with the reason
    };
    const Case cases[] = {
        {"https://127.0.0.1/setup.exe", true},
        {"https://DL.example.cn/setup.exe", true},
        {"http://dl.example.cn/setup.exe", false},
        {"https://elsewhere.example.cn/setup.exe", false},
        {"https://dl.example.cn.evil.example/setup.exe", false},
    };
    // Off, so the http case is refused even though its host is the configured one.
    quillet::shell::allowPlainHttpUpdatesOnLoopbackForTests(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        services.boxes.shown.clear();
        TfrmUpdate d(nullptr);
        d.SetInfo("m", QString::fromLatin1(c.address), "n");
        // Offered addresses are declined, so nothing is fetched and the question is the only box.
        if (c.offered)
            services.boxes.answer(ui::MsgAnswer::No);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        ASSERT_EQ(services.boxes.shown.size(), 1u);
        EXPECT_EQ(services.boxes.last().buttons,
                  c.offered ? ui::MsgButtons::YesNo : ui::MsgButtons::Ok);
        if (!c.offered) {
            EXPECT_EQ(services.boxes.last().caption, QStringLiteral("下载失败"));
        }
    }
    // The last case is refused, and its reason names the service's host.
    EXPECT_TRUE(services.boxes.last().text.contains("127.0.0.1")) << "names the service's host";
    // With UPDATEHOST emptied, the formerly configured host is refused, and the reason names the
    // setting that would admit it.
    ASSERT_TRUE(ini().writeString("SERVER", "UPDATEHOST", ""));
    services.boxes.shown.clear();
    TfrmUpdate d(nullptr);
    d.SetInfo("m", "https://dl.example.cn/setup.exe", "n");
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_TRUE(services.boxes.last().text.contains("UPDATEHOST")) << "says how to allow it";
    // Across the whole test nothing reached `stand`: offered addresses were declined, refused ones
    // never fetched.
    EXPECT_TRUE(stand.requests(Service::Main).empty());
    EXPECT_TRUE(services.programs.started.empty());
    EXPECT_TRUE(updateFolders().isEmpty());
}

TEST_F(UpdateTest, ChineseAddressGoesOutInCodePage936)
{
    // The two characters' code page 936 bytes, percent-encoded.
    ASSERT_EQ(quillet::platform::toCodePage936(QStringLiteral("升级")), "\xC9\xFD\xBC\xB6");
    const std::string path = "/files/%C9%FD%BC%B6.exe";
    // The reply waits only on the percent-encoded path, and the recorded request must use exactly
    // that path.
    stand.enqueue(Service::Main, path, Reply{200, "x", "application/octet-stream"});
    TfrmUpdate d(nullptr);
    d.SetInfo("m", fileUrl("/files/") + QStringLiteral("升级.exe"), "n");
    services.boxes.answer(ui::MsgAnswer::Yes);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    const auto requests = stand.requests(Service::Main);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, path);
    EXPECT_EQ(services.programs.started.size(), 1u);
}

// Only the first, https address is opened through the URL service; a file address, a script
// address and a bare file name are ignored, so the count stays at one.
TEST_F(UpdateTest, AddressLinkOpensOnlyWebAddresses)
{
    TfrmUpdate d(nullptr);
    d.SetInfo("m", "https://dl.example.cn/setup.exe", "n");
    QTest::mouseClick(d.Label2, Qt::LeftButton);
    ASSERT_EQ(services.urls.opened.size(), 1u);
    EXPECT_EQ(services.urls.opened[0], QUrl("https://dl.example.cn/setup.exe"));
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "setup.exe"}) {
        d.SetInfo("m", QString::fromLatin1(address), "n");
        // Called directly, without a click, to reach the same handler for each refused address.
        d.Label2Click();
    }
    EXPECT_EQ(services.urls.opened.size(), 1u);
    EXPECT_TRUE(stand.requests(Service::Main).empty()) << "opening the link downloads nothing";
}

TEST_F(UpdateTest, DialogShowsServerTextsPlainlyAndNeedsAnAddress)
{
    TfrmUpdate d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("检测到新版本"));
    // An empty address leaves the download button disabled, and markup in the message and notes
    // stays literal text.
    d.SetInfo("<b>x</b>", "", "<i>notes</i>");
    EXPECT_EQ(d.Label1->textFormat(), Qt::PlainText);
    EXPECT_EQ(d.Label2->textFormat(), Qt::PlainText);
    EXPECT_EQ(d.RichEdit_updatecontent->toPlainText(), "<i>notes</i>");
    EXPECT_FALSE(d.Button1->isEnabled());
    // A second SetInfo with an address enables the button and replaces the earlier notes.
    d.SetInfo("m", "https://a.b/c", "second");
    EXPECT_TRUE(d.Button1->isEnabled());
    EXPECT_EQ(d.RichEdit_updatecontent->toPlainText(), "second") << "notes replaced";
    d.show();
    // Button2 hides the dialog with a Rejected result.
    QTest::mouseClick(d.Button2, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(UpdateTest, LoginCheckOutcomes)
{
    // Latest version.
    answer("getconfigurl", 0, "{}");
    // Code 0 means the version is current: with showLatest true a plain box with no owner says so,
    // with false nothing is shown.
    CheckForNewVersion(nullptr, true);
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("已经是最新版本，无需更新"));
    EXPECT_EQ(services.boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(services.boxes.last().icon, ui::MsgIcon::None) << "a plain OK box";
    EXPECT_EQ(services.boxes.last().owner, nullptr) << "the application's box";
    answer("getconfigurl", 0, "{}");
    CheckForNewVersion(nullptr, false);
    EXPECT_EQ(services.boxes.shown.size(), 1u) << "nothing without showLatest";

    // A newer version without an item: no address, so no dialog.
    services.boxes.shown.clear();
    // A newer version (code 100) with no item: no address means no update dialog, only the box
    // saying a newer version exists.
    answer("getconfigurl", 100);
    CheckForNewVersion(nullptr, true);
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("检测到新版本!"));

    // The server unreachable.
    services.boxes.shown.clear();
    // When the server cannot be reached, the connection failure is reported instead of any version
    // result.
    makeMainUnreachable();
    CheckForNewVersion(nullptr, true);
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("连接服务器失败"));
}

// From the about box each box is owned by `about` and has no caption; a newer version with an
// updateurl opens the update dialog showing that address.
TEST_F(UpdateTest, AboutBoxCheckOutcomes)
{
    QWidget about;
    answer("getconfigurl", 0, "{}");
    CheckForNewVersionFromAbout(&about);
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("已经是最新版本"));
    EXPECT_TRUE(services.boxes.last().caption.isEmpty());
    EXPECT_EQ(services.boxes.last().icon, ui::MsgIcon::None);
    EXPECT_EQ(services.boxes.last().owner, &about);

    answer("getconfigurl", 100, R"({"updateurl":"https://dl.example.cn/s.exe"})");
    QString address;
    whenModal<TfrmUpdate>([&](TfrmUpdate *d) {
        address = d->Label2->text();
        // Rejecting returns control to CheckForNewVersionFromAbout, which then returns.
        d->reject();
    });
    CheckForNewVersionFromAbout(&about);
    EXPECT_EQ(address, "https://dl.example.cn/s.exe");

    services.boxes.shown.clear();
    makeMainUnreachable();
    // Unreachable again: the connection failure must be reported, not the current-version text.
    CheckForNewVersionFromAbout(&about);
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("连接服务器失败"))
        << "not reported as the latest version";
}

} // namespace

namespace
{

// Saves what the user sees of a refused update, window manager's frames included, from the
// screen: the question, the refusal over the update dialog, and the dialog after it. Run under
// a display with a window manager:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/shell_tests
//     --gtest_filter='UpdateTest.PictureForALookByEye'
TEST_F(UpdateTest, PictureForALookByEye)
{
    // Skipped unless screenshots are asked for.
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const auto centre = [](QWidget *w) { return w->frameGeometry().center(); };
    // A 200 with no length, so after the question the download fails with the no-length text.
    stand.enqueue(Service::Main, "/files/setup.exe",
                  Reply{.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n#!/bin/sh\necho cu"});
    const QLocale locale;
    UseChineseLocale(); // as the program does at its start: Qt's own buttons in Chinese
    // Setting null switches to real message boxes and returns the scripted service, which is put
    // back once the click returns.
    ui::MessageBoxService *scripted = ui::setMessageBoxes(nullptr); // the real boxes
    mainWindow->setWindowTitle("Quillet 企业名片管理");
    mainWindow->resize(900, 600);
    mainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get(), quillet::test::kEventWaitMs));
    TfrmUpdate d(mainWindow.get());
    d.SetInfo(QStringLiteral("检测到新版本 2.0.3，建议立即升级。"), fileUrl("/files/setup.exe"),
              QStringLiteral("1. 名片列表显示更快\n2. 修正模板预览的字体"));
    d.show();
    quillet::test::saveScreenWhenActive(&d, "update_dialog.png");

    QPoint questionCentre, refusalCentre;
    QString refusal;
    // The refusal's handler is set inside the question's, so it catches the second box, which
    // opens only after Yes is clicked.
    whenModal<QMessageBox>([&](QMessageBox *question) {
        quillet::test::saveScreenWhenActive(question, "update_question.png");
        questionCentre = centre(question);
        whenModal<QMessageBox>([&](QMessageBox *box) {
            quillet::test::saveScreenWhenActive(box, "update_refused.png");
            refusalCentre = centre(box);
            refusal = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        question->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    ui::setMessageBoxes(scripted);

    EXPECT_EQ(refusal, QStringLiteral("服务器没有给出文件长度，未保存。"));
    // Both boxes sit over the dialog that asked (within a pixel of rounding).
    EXPECT_LE((questionCentre - centre(&d)).manhattanLength(), 2);
    EXPECT_LE((refusalCentre - centre(&d)).manhattanLength(), 2);
    EXPECT_TRUE(d.isVisible()) << "Enter closed the box only";
    quillet::test::saveScreenWhenActive(&d, "update_after.png");
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    // Restores the locale that UseChineseLocale replaced, so later tests see the default they
    // started with.
    QLocale::setDefault(locale);
}

} // namespace
