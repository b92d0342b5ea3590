/*
 * Provides the shared card-management fixture and its helpers. One standIn server serves a whole
 * suite. For each test, a seed is parsed from organisation.json and served as an organisation, and
 * fresh Tdm and Tdm_com objects become the dm and dm_com globals, pointed at the standIn's Main
 * and Exhibition URLs. The library is marked as logged in, so pages can call the service at once.
 * Tests reseed or forgetRequests to change what is served, then read back method names and JSON
 * bodies; TearDown undoes all of it.
 */
#include "cardmgmt_test_support.h"

#include "common/UiWait.h"
#include "core/Ulog.h"
#include "core/uLoginMethod.h"
#include "core/uMethodBase.h"
#include "core/uThreadBaseP.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "platform/CodePage.h"
#include "shell/uShellLook.h"
#include "shell/ufrmLogin.h"

#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <json/reader.h>
#include <json/writer.h>

namespace quillet::test
{

using standin::Service;

// A single server for the whole suite. TearDown only resets it between tests.
std::unique_ptr<standin::StandIn> CardMgmtTest::standIn;

void CardMgmtTest::SetUpTestSuite()
{
    standIn = std::make_unique<standin::StandIn>();
}

void CardMgmtTest::TearDownTestSuite()
{
    standIn.reset();
}

void CardMgmtTest::SetUp()
{
    QuilletTest::SetUp();
    QFile file(fixturePath(QStringLiteral("standin/organisation.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(quillet::json::parse(file.readAll().toStdString(), seed));
    // An empty change serves the seed exactly as parsed.
    reseed({});
    data = std::make_unique<Tdm>();
    library = std::make_unique<Tdm_com>();
    ASSERT_TRUE(library->IsOpen()) << library->OpenError().toStdString();
    // The code under test reaches these objects through the dm and dm_com globals.
    dm = data.get();
    dm_com = library.get();
    PrintLog = 0; // the default config.ini switches the log on
    data->SetServiceUrls(QByteArray::fromStdString(standIn->baseUrl(Service::Main)),
                         QByteArray::fromStdString(standIn->baseUrl(Service::Exhibition)));
    // The stand-in takes half a second to build a list of ten thousand cards when the machine is
    // quiet and many more when it is busy; no test here is about the read and low-speed limits,
    // so a slow reply never ends a call.
    for (platform::HttpClient *client : {&data->IdHTTP1, &data->IdHTTP2})
        client->setReadTimeoutMs(kEventWaitMs);
    TTransferLimits limits = data->Limits();
    // lowSpeedSeconds follows the same wait, truncated to whole seconds. For example, 7500 ms
    // would give 7.
    limits.lowSpeedSeconds = kEventWaitMs / 1000;
    data->SetLimits(limits);
    // The login state is set directly, so no login request comes before the tests' own calls.
    library->LoggedIn = true;
    library->UserInfo.Account = "demo";
    library->UserInfo.UserId = "org-demo";
    library->UserInfo.OrgName = platform::toCodePage936(QStringLiteral("示例科技有限公司"));
    library->UserType = 10;
    LastResultCode = 0;
}

void CardMgmtTest::TearDown()
{
    library.reset();
    data.reset();
    standIn->reset();
    organisation.reset();
    ClearSessionLogin();
    LastResultCode = 0;
    PrintLog = 0;
    QuilletTest::TearDown();
}

void CardMgmtTest::reseed(const std::function<void(Json::Value &seed)> &change)
{
    // The change is applied to a copy, so each reseed starts again from the parsed file.
    Json::Value copy = seed;
    if (change)
        change(copy);
    std::string error;
    // reset() drops the handlers and recorded requests before the new organisation serves.
    standIn->reset();
    organisation = standin::Organisation::fromJson(quillet::json::writeCompact(copy), &error);
    ASSERT_NE(organisation, nullptr) << error;
    organisation->serveOn(*standIn);
}

std::vector<std::string> CardMgmtTest::methodsSent() const
{
    std::vector<std::string> names;
    for (const standin::Request &r : standIn->requests(Service::Main))
        names.push_back(r.path.substr(r.path.rfind('/') + 1));
    return names;
}

std::vector<Json::Value> CardMgmtTest::bodiesOf(const std::string &method) const
{
    std::vector<Json::Value> bodies;
    // Only Main requests to /qu/<method> are read, in the order they were made.
    for (const standin::Request &r : standIn->requests(Service::Main, "/qu/" + method)) {
        Json::Value v;
        quillet::json::parse(r.body, v);
        bodies.push_back(v);
    }
    return bodies;
}

void CardMgmtTest::forgetRequests()
{
    // reset() forgets the handlers too, so the organisation serves again.
    standIn->reset();
    organisation->serveOn(*standIn);
}

int CardMgmtTest::runJob(TThreadBaseP *job)
{
    QEventLoop loop;
    int success = -1;
    job->OnDone = [&](TThreadBaseP *, int, int s, int, void *) {
        // The third argument of OnDone is taken as the job's success value.
        success = s;
        loop.quit();
    };
    // A timeout also quits the loop, leaving success at -1.
    QTimer::singleShot(kEventWaitMs, &loop, &QEventLoop::quit);
    job->Start();
    loop.exec();
    return success;
}

QString CardMgmtTest::addLocalCard(const QString &name, int status, const QString &departId)
{
    const QString id = InsertLocalCard(cardXml(name), name, departId);
    // Only a status other than awaiting review needs a second call after the insert.
    if (status != CardStatusAwaitingReview)
        SetLocalCardStatus(id, status);
    return id;
}

void signInWhenAsked(bool &signedIn)
{
    whenModal<TfrmLogin>([&signedIn](TfrmLogin *w) {
        w->Edit_UserName->setText(QStringLiteral("demo@example.com"));
        w->Edit_Password->setText(QStringLiteral("demo1234"));
        // Types the demo credentials and clicks Label_name. signedIn records that the login window
        // appeared.
        QTest::mouseClick(w->Label_name, Qt::LeftButton);
        signedIn = true;
    });
}

QString cardXml(const QString &name, const QString &mobile, const QString &email)
{
    // Each field is given as its kind number, '=', then its value.
    return Tdm_com::MakeCardXml({QStringLiteral("101=") + name, QStringLiteral("179=") + mobile,
                                 QStringLiteral("133=") + email});
}

namespace
{

QModelIndex indexOf(const QTreeWidget *tree, QTreeWidgetItem *node)
{
    QTreeWidgetItem *parent = node->parent();
    // Builds the model index recursively, from the top-level item down through each parent.
    return parent ? tree->model()->index(parent->indexOfChild(node), 0, indexOf(tree, parent))
                  : tree->model()->index(tree->indexOfTopLevelItem(node), 0);
}

} // namespace

bool showsExpandArrow(const QTreeWidget *tree, QTreeWidgetItem *node)
{
    return tree->model()->hasChildren(indexOf(tree, node));
}

void clickExpandArrow(QTreeWidget *tree, QTreeWidgetItem *node)
{
    // The arrow sits in the indentation left of the node's text and icon.
    const QRect text = tree->visualItemRect(node);
    // The click lands half an indentation left of the item's rect. For example, with indentation
    // 20 and a left edge at 40, it lands at x 30.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(text.left() - tree->indentation() / 2, text.center().y()));
}

QString templateWith(const QList<int> &kinds)
{
    QString s = QStringLiteral("<C><S><NO>1</NO>");
    double y = 2;
    // Each kind becomes one item at x 5, stacked 6 units apart from y 2: kinds {101, 133} give y 2
    // and 8.
    for (int kind : kinds) {
        s += QStringLiteral("<I><TP>%1</TP><T>x</T><P><x>5</x><y>%2</y><h>5</h><w>40</w><d>0</d>"
                            "</P></I>")
                 .arg(kind)
                 .arg(y);
        y += 6;
    }
    // Page properties follow the items and close the single sheet.
    return s + QStringLiteral("<P><h>55</h><w>90</w><c>FFFFFF</c></P></S></C>");
}

} // namespace quillet::test
