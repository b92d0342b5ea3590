// The card viewer and the review dialog, opened from the card page on a department with a
// sub-department, a server card and local cards: stepping (never onto a department), fetching a
// card's XML once, the messages at either end, and reviews that change only the local library.
#include "card/ufmViewCard.h"
#include "card_page_fixture.h"
#include "cardmgmt/ufrmCheckCard.h"
#include "cardmgmt/ufrmViewCard.h"
#include "common/Desktops.h"
#include "core/uKeyboardRules.h"
#include "core/udm_com.h"
#include "core/ufrmShowInfo.h"
#include "core/ufrmWait.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace
{

class CardViewerDialogsTest : public CardPageTest
{
  public:
    // 研发部: 网页组 (a department), 张三 (on the server, XML not fetched), then local cards.
    void openDepartment(const std::vector<std::pair<QString, int>> &localCards)
    {
        // Local cards are added before open(), so the page lists them after 网页组 and 张三 when the
        // department loads.
        for (const auto &[name, status] : localCards)
            localIds << addLocalCard(name, status, QStringLiteral("d-rd"));
        ASSERT_NO_FATAL_FAILURE(open());
        rd = child(page->RootNode(), QStringLiteral("研发部"));
        select(rd);
        // Expects 网页组 and 张三 plus one child per local card. A mismatch ends the helper through
        // ASSERT, which callers catch with ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(rd->childCount(), 2 + int(localCards.size()));
        // Clears what opening sent, so later checks see only the dialog's requests.
        forgetRequests();
    }

    // The record of rd's child at index. Index 0 is the sub-department 网页组, 1 is 张三, and local
    // cards start at 2.
    tagCARDINFO *card(int index) const { return AsCardNode(rd->child(index))->Card(); }
    // The dialogs move the tree's current item, so its text names the card shown.
    QString shownName() const { return page->TreeView1->currentItem()->text(0); }
    // Waits for the dialog's Timer1 to stop, which the tests take as the first card being loaded.
    void waitForStart(TCardStepDialog *d)
    {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
    }

    TCardTreeNode *rd = nullptr;
    QStringList localIds;
};

class EnterOnADesktop : public CardViewerDialogsTest
{
  public:
    // A KeyboardRules built on the running application lives for each test of this fixture.
    const quillet::ui::KeyboardRules keyboard{*qApp};
};

TEST_F(CardViewerDialogsTest, TheViewerStepsThroughTheCardsOfTheDepartment)
{
    ASSERT_NO_FATAL_FAILURE(openDepartment(
        {{QStringLiteral("赵敏"), CardStatusAwaitingReview}, {QStringLiteral("钱七"), 30}}));
    select(child(rd, QStringLiteral("张三")));

    // whenModal runs the checks once the viewer is shown modally. The close() at the end of the
    // block lets menu_e_viewcardClick return.
    whenModal<TfrmViewCard>([this](TfrmViewCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForStart(d));
        // frmViewCard is the global the page points at the open viewer.
        EXPECT_EQ(frmViewCard, d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("查看Tessel"));
        // Opened on the first card after a sub-department: no step back.
        EXPECT_EQ(ViewCardIndex, 1);
        EXPECT_FALSE(d->Button_prev->isEnabled());
        EXPECT_TRUE(d->Button_next->isEnabled());
        // The server card's XML was fetched once and stays with its record.
        EXPECT_EQ(methodsSent(), std::vector<std::string>{"downcard_g"});
        EXPECT_EQ(bodiesOf("downcard_g").at(0)["cardid"].asString(), "c-zhang");
        EXPECT_EQ(bodiesOf("downcard_g").at(0)["type"].asInt(), 0);
        EXPECT_FALSE(card(1)->data.isEmpty());
        EXPECT_NE(d->fmViewCard1->Card(), nullptr);

        // Button_prevClick is called directly because the disabled button would ignore click(). At
        // the first card it only shows a message.
        d->Button_prevClick();
        EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("已经是第一张")});

        d->Button_next->click();
        EXPECT_EQ(ViewCardIndex, 2);
        EXPECT_EQ(shownName(), QStringLiteral("赵敏"));
        EXPECT_TRUE(d->Button_prev->isEnabled());
        d->Button_next->click();
        EXPECT_EQ(ViewCardIndex, 3);
        EXPECT_FALSE(d->Button_next->isEnabled());
        // Called directly for the same reason, at the last card.
        d->Button_nextClick();
        EXPECT_EQ(ui.boxes.last().text, QStringLiteral("已经是最后一张"));
        EXPECT_EQ(ui.boxes.last().caption, QString());

        forgetRequests();
        d->Button_prev->click();
        d->Button_prev->click();
        EXPECT_EQ(ViewCardIndex, 1);
        EXPECT_EQ(shownName(), QStringLiteral("张三"));
        EXPECT_FALSE(d->Button_prev->isEnabled());
        EXPECT_TRUE(methodsSent().empty()); // the kept XML is shown again
        d->close();
    });
    page->menu_e_viewcardClick();
    // Closing the viewer clears the node, index and form globals it used.
    EXPECT_EQ(ViewCardNode, nullptr);
    EXPECT_EQ(ViewCardIndex, -1);
    EXPECT_EQ(frmViewCard, nullptr);
}

TEST_F(CardViewerDialogsTest, ACardWithoutDataStaysOnThePreviousCard)
{
    ASSERT_NO_FATAL_FAILURE(openDepartment({{QStringLiteral("赵敏"), CardStatusAwaitingReview}}));
    select(child(rd, QStringLiteral("赵敏")));
    // 张三 no longer exists on the server.
    reseed([](Json::Value &s) { s["cards"] = Json::Value(Json::arrayValue); });

    whenModal<TfrmViewCard>([this](TfrmViewCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForStart(d));
        EXPECT_EQ(ViewCardIndex, 2);
        EXPECT_TRUE(d->Button_prev->isEnabled());
        d->Button_prev->click();
        EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("获取名片数据失败")});
        EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("失败"));
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
        // A failed fetch keeps the viewer on 赵敏, with step back still enabled and no XML stored on
        // 张三's record.
        EXPECT_EQ(ViewCardIndex, 2);
        EXPECT_TRUE(d->Button_prev->isEnabled());
        EXPECT_TRUE(card(1)->data.isEmpty());
        // Escape closes the viewer as its close button does.
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        // Closed here only if Escape failed, so the modal run still ends.
        if (d->isVisible()) {
            ADD_FAILURE() << "Escape left the viewer open";
            d->close();
        }
    });
    page->menu_e_viewcardClick();
    EXPECT_EQ(frmViewCard, nullptr);
    EXPECT_EQ(ViewCardIndex, -1);
}

TEST_F(CardViewerDialogsTest, TheReviewPassesAndRejectsLocalCardsOnly)
{
    ASSERT_NO_FATAL_FAILURE(openDepartment({{QStringLiteral("赵敏"), CardStatusAwaitingReview},
                                            {QStringLiteral("钱七"), CardStatusAwaitingReview},
                                            {QStringLiteral("孙八"), CardStatusAwaitingUpload}}));
    select(child(rd, QStringLiteral("赵敏")));

    whenModal<TfrmCheckCard>([this](TfrmCheckCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForStart(d));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("审核Tessel"));
        EXPECT_EQ(d->Panel1->text(), QStringLiteral("未审核"));
        EXPECT_TRUE(d->Button_pass->isEnabled());
        EXPECT_TRUE(d->Button_unpass->isEnabled());

        d->Button_pass->click(); // 赵敏 -> 待上载, on to 钱七
        EXPECT_EQ(CheckCardIndex, 3);
        EXPECT_EQ(shownName(), QStringLiteral("钱七"));
        EXPECT_EQ(d->Panel1->text(), QStringLiteral("未审核"));
        d->Button_unpass->click(); // 钱七 -> 未通过, on to 孙八
        EXPECT_EQ(CheckCardIndex, 4);
        // 孙八 is already awaiting upload, so it counts as reviewed and both review buttons are
        // disabled.
        EXPECT_EQ(d->Panel1->text(), QStringLiteral("已审核"));
        EXPECT_FALSE(d->Button_pass->isEnabled());
        EXPECT_FALSE(d->Button_unpass->isEnabled());

        // The last card: reviewing it only disables "下一张", without a message.
        d->Button_passClick();
        EXPECT_FALSE(d->Button_next->isEnabled());
        EXPECT_TRUE(ui.boxes.shown.empty());

        // Back to the server card: its XML comes from the service under a wait window.
        d->Button_prev->click();
        d->Button_prev->click();
        d->Button_prev->click();
        // Index 1 is 张三, whose status 0 also counts as reviewed.
        EXPECT_EQ(CheckCardIndex, 1);
        EXPECT_EQ(d->Panel1->text(), QStringLiteral("已审核"));
        EXPECT_FALSE(d->Button_pass->isEnabled());
        EXPECT_EQ(methodsSent(), std::vector<std::string>{"downcard_g"});
        d->close();
    });
    page->menu_e_confirmcardClick();

    // The tree records carry the new statuses, and 张三's record is untouched.
    EXPECT_EQ(card(2)->status, CardStatusAwaitingUpload);
    EXPECT_EQ(card(3)->status, CardStatusReviewFailed);
    EXPECT_EQ(card(4)->status, CardStatusAwaitingUpload);
    EXPECT_EQ(card(1)->status, 0);
    // ListLocalCards reads the statuses back from the library, matched by the ids addLocalCard
    // returned.
    const auto stored = ListLocalCards(QStringLiteral("d-rd"));
    ASSERT_TRUE(stored);
    std::map<QString, int> statuses;
    for (const tagCARDINFO &c : *stored)
        statuses[c.cardid] = c.status;
    EXPECT_EQ(statuses[localIds[0]], CardStatusAwaitingUpload);
    EXPECT_EQ(statuses[localIds[1]], CardStatusReviewFailed);
    EXPECT_EQ(statuses[localIds[2]], CardStatusAwaitingUpload);
    EXPECT_EQ(CheckCardNode, nullptr);
    EXPECT_EQ(CheckCardIndex, -1);
}

TEST_F(CardViewerDialogsTest, AReviewThatChangesNoRowSaysSoAndMovesOn)
{
    ASSERT_NO_FATAL_FAILURE(openDepartment({{QStringLiteral("赵敏"), CardStatusAwaitingReview},
                                            {QStringLiteral("钱七"), CardStatusAwaitingReview}}));
    select(child(rd, QStringLiteral("赵敏")));
    DeleteLocalCard(localIds[0]); // gone from the library behind the page's back

    whenModal<TfrmCheckCard>([this](TfrmCheckCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForStart(d));
        d->Button_pass->click();
        // Passing a card whose library row is gone shows this failure, yet the dialog still moves
        // on to 钱七 at index 3.
        EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("审核失败，请刷新后重试")});
        EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("失败"));
        EXPECT_EQ(CheckCardIndex, 3);
        d->close();
    });
    page->menu_e_confirmcardClick();
    // The tree keeps 赵敏 awaiting review, since nothing was stored.
    EXPECT_EQ(card(2)->status, CardStatusAwaitingReview);
}

TEST_F(CardViewerDialogsTest, TheReviewSaysWhenACardHasNoData)
{
    ASSERT_NO_FATAL_FAILURE(openDepartment({}));
    select(child(rd, QStringLiteral("张三")));
    // With the server list emptied, 张三 fails to load as the dialog opens on it.
    reseed([](Json::Value &s) { s["cards"] = Json::Value(Json::arrayValue); });

    whenModal<TfrmCheckCard>([this](TfrmCheckCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForStart(d));
        EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("获取Tessel数据失败")});
        EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("失败"));
        EXPECT_EQ(d->fmViewCard1->Card(), nullptr);
        EXPECT_FALSE(d->Button_next->isEnabled()); // the last child
        d->close();
    });
    page->menu_e_confirmcardClick();
}

// On each desktop, Enter pressed as a user does in the review just opened passes the card shown
// (通过 is the default button).
TEST_F(EnterOnADesktop, EnterInTheReviewPassesTheCardShown)
{
    QUILLET_SKIP_UNLESS_ON_A_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(openDepartment({{QStringLiteral("赵敏"), CardStatusAwaitingReview},
                                            {QStringLiteral("钱七"), CardStatusAwaitingReview}}));
    select(child(rd, QStringLiteral("赵敏")));

    whenModal<TfrmCheckCard>([this](TfrmCheckCard *d) {
        ASSERT_NO_FATAL_FAILURE(waitForStart(d));
        // pressEnterIn sends Enter to the dialog as a user's key press would. The default button
        // passes 赵敏 and moves to 钱七 at index 3, with no second step.
        pressEnterIn(d);
        EXPECT_EQ(CheckCardIndex, 3) << "not on to the next card";
        d->close();
    });
    page->menu_e_confirmcardClick();
    EXPECT_EQ(card(2)->status, CardStatusAwaitingUpload);
    // 钱七 stays awaiting review, so Enter passed one card only.
    EXPECT_EQ(card(3)->status, CardStatusAwaitingReview);
}

} // namespace
