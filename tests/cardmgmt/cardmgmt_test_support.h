#pragma once
// What the card-management tests share: a private data folder with the local card library, a
// logged-in organisation, and the stand-in answering as the seeded organisation.
#include "common/ScriptedServices.h"
#include "common/TestEnv.h"
#include "core/uCardInfo.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "standin/Organisation.h"
#include "standin/StandIn.h"

#include <QList>
#include <QString>
#include <functional>
#include <json/value.h>
#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TThreadBaseP;

namespace quillet::test
{

// Public, so that tables of cases outside the fixture can arrange and check through it.
class CardMgmtTest : public QuilletTest
{
  public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Serves a changed copy of the seed (tests/fixtures/standin/organisation.json).
    void reseed(const std::function<void(Json::Value &seed)> &change);
    // The methods the main service received, in order.
    std::vector<std::string> methodsSent() const;
    // The bodies of one method's requests, parsed.
    std::vector<Json::Value> bodiesOf(const std::string &method) const;
    void forgetRequests();
    // Starts the job and runs the event loop until its completion arrived; the job's Success.
    int runJob(TThreadBaseP *job);
    // A card made in the local library, with the status given.
    QString addLocalCard(const QString &name, int status, const QString &departId);

    static std::unique_ptr<standin::StandIn> standIn;
    std::unique_ptr<standin::Organisation> organisation;
    std::unique_ptr<Tdm> data;
    std::unique_ptr<Tdm_com> library;
    ScriptedServices ui;
    Json::Value seed;
};

// Signs in with the seeded account in the login window that the session check opens next;
// `signedIn` turns true when it came.
void signInWhenAsked(bool &signedIn);

// A card XML text with a name, a mobile number and an e-mail address.
QString cardXml(const QString &name, const QString &mobile = QStringLiteral("13800000000"),
                const QString &email = QStringLiteral("a@example.com"));

// Whether the tree draws the expand arrow at the node: its model says the node has children.
bool showsExpandArrow(const QTreeWidget *tree, QTreeWidgetItem *node);
// Clicks the node's expand arrow, as the user opens a node without selecting it.
void clickExpandArrow(QTreeWidget *tree, QTreeWidgetItem *node);

// A one-sided template with a field item of each kind given, in order.
QString templateWith(const QList<int> &kinds);
// Kinds that take every usable row of sheets/members.xls (up to three titles, two mobiles).
inline const QList<int> kMemberKinds{101, 102, 103, 104, 104, 104, 133, 179, 179};

} // namespace quillet::test
