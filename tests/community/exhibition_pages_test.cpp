// The two exhibition pages against the seeded organisation: the tree of the organisation's own
// exhibitions with their details and commands, and the search with its pager.
#include "community/ufmExhibitions.h"
#include "community/ufmJoinExhibition.h"
#include "community/ufrmExhbCreateExhibit.h"
#include "community/ufrmExhbGroup.h"
#include "community/ufrmExhbShowinfo.h"
#include "community/ufrmExhbUpdateExhibit.h"
#include "core/Ubase64.h"
#include "exhibition_test_support.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;

namespace
{

// Fixture for TfmExhibitions. A test seeds, optionally queues replies, then builds and shows the
// page at a fixed size.
class MyExhibitionsTest : public ExhibitionTest
{
  public:
    void TearDown() override
    {
        // The page is destroyed first, while the base fixture's state is still in place.
        page.reset();
        ExhibitionTest::TearDown();
    }

    // `script` queues replies once the seed serves.
    void open(const std::function<void(Json::Value &)> &change = {},
              const std::function<void()> &script = {})
    {
        // reseed runs even when no change is given, so every test starts from the seed.
        reseed([&](Json::Value &s) {
            if (change)
                change(s);
        });
        // The script runs after reseeding but before the page exists, so its queued replies answer
        // the page's first requests.
        if (script)
            script();
        page = std::make_unique<TfmExhibitions>(nullptr);
        page->resize(943, 581);
        page->show();
        ASSERT_TRUE(waitUntil([this] { return exhibitionSent("listexhibitinfo") == 1; }));
        // Loading counts as done once the page is enabled again and RootNode is set.
        ASSERT_TRUE(waitUntil([this] { return page->isEnabled() && page->RootNode; }));
    }

    TExhibitionNode *exhibition(int i) const
    {
        // Children of the root are cast to TExhibitionNode without a check. Only the page's own
        // exhibition rows are expected under it.
        return static_cast<TExhibitionNode *>(page->RootNode->child(i));
    }
    void select(QTreeWidgetItem *item) { page->TreeView1->setCurrentItem(item); }

    std::unique_ptr<TfmExhibitions> page;
};

// The first load sends loginvalidate and then listexhibitinfo, nothing else. With the root
// current, the details panel is hidden and only refresh and create are enabled.
TEST_F(MyExhibitionsTest, TheFirstLoadRenewsTheExhibitionLoginAndListsTheExhibitions)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(exhibitionMethods(), (std::vector<std::string>{"loginvalidate", "listexhibitinfo"}));
    ASSERT_EQ(page->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(page->RootNode->text(0), "创建的会展");
    ASSERT_EQ(page->RootNode->childCount(), 1);
    EXPECT_EQ(exhibition(0)->text(0), "示例博览会");
    // The root: no details, no exhibition commands.
    EXPECT_EQ(page->TreeView1->currentItem(), page->RootNode);
    EXPECT_FALSE(page->Panel3->isVisible());
    EXPECT_TRUE(page->mnurefush->isEnabled());
    EXPECT_TRUE(page->mnucreateexhibition->isEnabled());
    for (QAction *a : {page->mnuenumexhbgroup, page->mnudeleteexhb, page->mnuupdateexhb})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    page->PopupMenu1Popup();
    EXPECT_FALSE(page->popmnugroup->isVisible());

    // Refreshing does not renew the login.
    page->mnurefush->trigger();
    EXPECT_EQ(exhibitionSent("loginvalidate"), 1u);
    EXPECT_EQ(exhibitionSent("listexhibitinfo"), 2u);
}

TEST_F(MyExhibitionsTest, AFailedListLeavesTheRootAloneWithoutAMessage)
{
    // The -1 reply is queued before the page is built, so it answers the first list request. The
    // root stays empty and no message box appears.
    ASSERT_NO_FATAL_FAILURE(open({}, [this] { answerExhibition("listexhibitinfo", -1); }));
    EXPECT_EQ(page->RootNode->childCount(), 0);
    EXPECT_TRUE(ui.boxes.shown.empty());
}

// Selecting an exhibition shows the details panel, enables its three commands and fills the fields
// from the fetched details. The record's loaded flag is then set to 1.
TEST_F(MyExhibitionsTest, AnExhibitionsDetailsAreFetchedOnceAndShown)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(exhibition(0));
    EXPECT_TRUE(page->Panel3->isVisible());
    for (QAction *a : {page->mnuenumexhbgroup, page->mnudeleteexhb, page->mnuupdateexhb})
        EXPECT_TRUE(a->isEnabled());
    EXPECT_EQ(page->Panel2->edtname->text(), "示例博览会");
    EXPECT_EQ(page->Panel2->edtcity->text(), "广州");
    EXPECT_EQ(page->Panel2->edtsheng->text(), "广东");
    EXPECT_EQ(page->Panel2->editclass->toPlainText(), "工业");
    EXPECT_EQ(page->Panel2->edtstartdate->date(), QDate(2026, 1, 1));
    EXPECT_EQ(page->Panel2->edtenddate->date(), QDate(2026, 1, 4));
    EXPECT_EQ(exhibition(0)->Record()->loaded, 1);

    select(page->RootNode);
    EXPECT_FALSE(page->Panel3->isVisible());
    select(exhibition(0));
    // After returning from the root, the second selection reads the stored record instead of
    // sending getexhibitinfo again.
    EXPECT_EQ(exhibitionSent("getexhibitinfo"), 1u) << "the second selection uses the record";

    page->PopupMenu1Popup();
    EXPECT_TRUE(page->popmnugroup->isVisible());
    QString title;
    // The group dialog is opened from the popup entry. Its title is the exhibition name in
    // brackets.
    whenModal<TfrmExhbGroup>([&](TfrmExhbGroup *d) {
        title = d->TitleLabel->text();
        d->reject();
    });
    page->popmnugroup->trigger();
    EXPECT_EQ(title, "会展群 - [示例博览会]");
}

// When the details fetch fails, the panel still shows the listed name and loaded stays unset. The
// next selection therefore sends getexhibitinfo again.
TEST_F(MyExhibitionsTest, AFailedDetailFetchShowsTheListedRecord)
{
    ASSERT_NO_FATAL_FAILURE(open());
    answerExhibition("getexhibitinfo", -1);
    select(exhibition(0));
    EXPECT_EQ(page->Panel2->edtname->text(), "示例博览会");
    EXPECT_NE(exhibition(0)->Record()->loaded, 1);
    select(page->RootNode);
    select(exhibition(0));
    EXPECT_EQ(exhibitionSent("getexhibitinfo"), 2u) << "asked again until it came";
}

TEST_F(MyExhibitionsTest, CreatingAnExhibitionSendsTheFormAndReloads)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The create sheet's start date begins at ExhibitionToday(). The test fills name, dates, city
    // and class and confirms with Button1.
    whenModal<TfrmCreateExhb>([](TfrmCreateExhb *d) {
        EXPECT_EQ(d->Sheet->edtstartdate->dateTime(), ExhibitionToday());
        d->Sheet->edtname->setText(QStringLiteral("春季展"));
        d->Sheet->edtstartdate->setDate(QDate(2027, 3, 1));
        d->Sheet->edtenddate->setDate(QDate(2027, 3, 5));
        d->Sheet->edtcity->setText(QStringLiteral("上海"));
        d->Sheet->editclass->setPlainText(QStringLiteral("纺织"));
        d->Button1->click();
    });
    page->mnucreateexhibition->trigger();
    const auto bodies = exhibitionBodies("addexhibitinfo");
    ASSERT_EQ(bodies.size(), 1u);
    const Json::Value &b = bodies[0];
    EXPECT_EQ(b["name"].asString(), "春季展");
    EXPECT_EQ(b["city"].asString(), "上海");
    EXPECT_EQ(b["fsclass"].asString(), "纺织");
    EXPECT_EQ(b["logo"].asString(), "");
    // Dates go out as milliseconds through ExhibitionUnixMs; here that is midnight at the start of
    // 2027-03-01. The untouched logo is sent as an empty string.
    EXPECT_EQ(b["startdate"].asInt64(), ExhibitionUnixMs(QDateTime(QDate(2027, 3, 1), QTime())));
    EXPECT_EQ(ui.boxes.last().text, "创建成功");
    // Creating reloads the list without renewing the login, and the new exhibition appears second.
    EXPECT_EQ(exhibitionSent("listexhibitinfo"), 2u);
    EXPECT_EQ(exhibitionSent("loginvalidate"), 1u);
    ASSERT_EQ(page->RootNode->childCount(), 2);
    EXPECT_EQ(exhibition(1)->text(0), "春季展");
}

TEST_F(MyExhibitionsTest, ChangingAnExhibitionSendsTheWholeRecordBack)
{
    const QString logo = QString::fromLatin1(Base64Encode(pictureBytes("PNG")));
    ASSERT_NO_FATAL_FAILURE(
        open([&](Json::Value &s) { s["exhibitions"][0]["logo"] = logo.toStdString(); }));
    select(exhibition(0));
    EXPECT_FALSE(page->Panel2->Imagelogo->pixmap().isNull());
    whenModal<TfrmUpdateExhb>([](TfrmUpdateExhb *d) {
        EXPECT_EQ(d->Sheet->edtname->text(), "示例博览会");
        d->Sheet->edtgallery->setText(QStringLiteral("B馆"));
        d->Button1->click();
    });
    page->mnuupdateexhb->trigger();
    // Only the gallery was edited. The body still carries the seeded address and the unchanged
    // logo text, so the whole record is sent.
    const auto bodies = exhibitionBodies("modifyexhibitinfo");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["exhibitid"].asString(), "e-expo");
    EXPECT_EQ(bodies[0]["gallery"].asString(), "B馆");
    EXPECT_EQ(bodies[0]["address"].asString(), "会展路1号");
    EXPECT_EQ(QString::fromStdString(bodies[0]["logo"].asString()), logo)
        << "an untouched logo goes back";
    EXPECT_EQ(ui.boxes.last().text, "修改成功");
    EXPECT_EQ(exhibitionSent("listexhibitinfo"), 2u);
}

// Three attempts: answering No sends nothing; a -1 reply gives a warning titled with the failure
// and keeps the node; a Yes with the default reply removes the node and makes the root current.
TEST_F(MyExhibitionsTest, DeletingAsksAndReportsTheOutcome)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(exhibition(0));
    ui.boxes.answer(quillet::ui::MsgAnswer::No);
    page->mnudeleteexhb->trigger();
    EXPECT_EQ(ui.boxes.last().text, "您确定要删除[ 示例博览会 ]吗？");
    EXPECT_EQ(ui.boxes.last().caption, "确认");
    EXPECT_EQ(exhibitionSent("deleteexhibitinfo"), 0u);

    answerExhibition("deleteexhibitinfo", -1);
    ui.boxes.answer(quillet::ui::MsgAnswer::Yes);
    page->mnudeleteexhb->trigger();
    EXPECT_EQ(ui.boxes.last().caption, "删除失败");
    EXPECT_EQ(ui.boxes.last().icon, quillet::ui::MsgIcon::Warning);
    EXPECT_EQ(page->RootNode->childCount(), 1);

    ui.boxes.answer(quillet::ui::MsgAnswer::Yes);
    page->mnudeleteexhb->trigger();
    EXPECT_EQ(exhibitionBodies("deleteexhibitinfo").back()["exhibitid"].asString(), "e-expo");
    EXPECT_EQ(ui.boxes.last().text, "删除成功");
    EXPECT_EQ(page->RootNode->childCount(), 0);
    EXPECT_EQ(page->TreeView1->currentItem(), page->RootNode);
}

TEST(ExhibitionLogo, EachFormatIsShownClearedOrLeftAlone)
{
    QLabel label;
    label.resize(128, 128);
    const QByteArray png = pictureBytes("PNG");
    // A little-endian TIFF signature followed by 60 zero bytes. ShowExhibitionLogo returns 4 for
    // it and leaves the earlier picture in place.
    const QByteArray tiff = QByteArray("II*\0", 4) + QByteArray(60, '\0');
    EXPECT_EQ(ShowExhibitionLogo(&label, png), 3);
    EXPECT_FALSE(label.pixmap().isNull());
    EXPECT_EQ(ShowExhibitionLogo(&label, tiff), 4);
    EXPECT_FALSE(label.pixmap().isNull()) << "another format leaves the picture";
    // An empty logo text clears the label.
    ShowExhibitionLogoText(&label, QString());
    EXPECT_TRUE(label.pixmap().isNull()) << "an empty logo clears it";
    ShowExhibitionLogo(&label, pictureBytes("JPEG"));
    EXPECT_FALSE(label.pixmap().isNull());
    // Bytes whose start matches no known format give a negative result and clear the label.
    EXPECT_LT(ShowExhibitionLogo(&label, QByteArray("x")), 0);
    EXPECT_TRUE(label.pixmap().isNull()) << "an unknown start clears it";
    // A large picture is scaled down in proportion.
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    ShowExhibitionLogo(&label, bytes);
    // The 400x100 picture is scaled to fit the 128x128 label: the width factor 128/400 = 0.32
    // turns the height 100 into 32, giving 128x32.
    EXPECT_EQ(label.pixmap().size(), QSize(128, 32));
}

TEST(ExhibitionDates, PickerValuesRoundTripThroughTheServiceTime)
{
    // Each time, including the epoch and a time with seconds, must survive ExhibitionUnixMs
    // followed by ExhibitionDateTime unchanged.
    for (const QDateTime &t :
         {QDateTime(QDate(1970, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
          QDateTime(QDate(2027, 7, 15), QTime(13, 45, 10))})
        EXPECT_EQ(ExhibitionDateTime(ExhibitionUnixMs(t)), t) << t.toString().toStdString();
}

// --- search -------------------------------------------------------------------------------------

class JoinExhibitionTest : public ExhibitionTest
{
  public:
    // Unlike MyExhibitionsTest, no reseed happens here. The page is built and shown in SetUp,
    // before each test queues its replies.
    void SetUp() override
    {
        ExhibitionTest::SetUp();
        page = std::make_unique<TfmJoinExhibition>(nullptr);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        ExhibitionTest::TearDown();
    }

    // A page of `count` matches named from `first` on, with the total.
    void answerPage(int first, int count, int total)
    {
        std::string list;
        for (int i = first; i < first + count; ++i)
            list += (list.empty() ? "" : ",") + std::string(R"({"exhibitid":"e)") +
                    std::to_string(i) + R"(","name":"展)" + std::to_string(i) + "\"}";
        std::string value = "{\"list\":[" + list + "]";
        if (total >= 0)
            value += ",\"tcount\":" + std::to_string(total);
        answerExhibition("searchexhibitinfo", 0, value + "}");
    }
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < page->ListView1->topLevelItemCount(); ++i)
            texts << page->ListView1->topLevelItem(i)->text(0);
        return texts;
    }

    std::unique_ptr<TfmJoinExhibition> page;
};

// The dates start at today and today plus 30 days, and Next is disabled before any search. A
// search renews the login first and asks for page 1 of 50.
TEST_F(JoinExhibitionTest, ASearchSendsTheCriteriaAfterRenewingTheLogin)
{
    EXPECT_EQ(page->edtstartdate->dateTime(), ExhibitionToday());
    EXPECT_EQ(page->edtenddate->dateTime(), ExhibitionToday().addDays(30));
    EXPECT_FALSE(page->labPageNext->isEnabled());
    page->edtname->setText(QStringLiteral("博览"));
    page->edtsheng->setText(QStringLiteral("广东"));
    page->edtcity->setText(QStringLiteral("广州"));
    page->edtstartdate->setDate(QDate(2025, 12, 1));
    page->edtenddate->setDate(QDate(2026, 2, 1));
    QTest::mouseClick(page->Button1, Qt::LeftButton);
    EXPECT_EQ(exhibitionMethods(),
              (std::vector<std::string>{"loginvalidate", "searchexhibitinfo"}));
    const Json::Value b = exhibitionBodies("searchexhibitinfo").at(0);
    EXPECT_EQ(b["name"].asString(), "博览");
    EXPECT_EQ(b["shenfen"].asString(), "广东");
    EXPECT_EQ(b["city"].asString(), "广州");
    EXPECT_EQ(b["pageno"].asInt(), 1);
    EXPECT_EQ(b["pagesize"].asInt(), 50);
    EXPECT_EQ(b["startdate"].asInt64(), ExhibitionUnixMs(QDateTime(QDate(2025, 12, 1), QTime())));
    // The seed's exhibition is the only match, so the pager reads 第1/1页 and Next becomes enabled.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("示例博览会")});
    EXPECT_EQ(page->labPageno->text(), "第1/1页");
    EXPECT_TRUE(page->labPageNext->isEnabled());

    page->ListView1->setCurrentItem(page->ListView1->topLevelItem(0));
    page->PopupMenu2Popup();
    EXPECT_TRUE(page->popmnuexhbdetail->isVisible());
    // The details entry opens a window filled from the selected match; here it checks the city.
    whenModal<TfrmExhbShowinfo>([](TfrmExhbShowinfo *d) {
        EXPECT_EQ(d->Panel2->edtcity->text(), "广州");
        d->reject();
    });
    page->popmnuexhbdetail->trigger();
}

TEST_F(JoinExhibitionTest, ThePageCountFollowsTheTotal)
{
    // The page count is the total divided by 50, rounded up. 49 and 50 give 1, 51 gives 2, and 101
    // gives 3. A reply without tcount, total -1, counts as one page.
    const struct {
        int total;
        int pages;
    } cases[] = {{49, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}, {-1, 1}};
    for (const auto &c : cases) {
        answerPage(1, 3, c.total);
        page->Button1Click();
        EXPECT_EQ(page->PageCount, c.pages) << c.total;
        EXPECT_EQ(page->labPageno->text(), QStringLiteral("第1/%1页").arg(c.pages)) << c.total;
    }
}

// 120 matches give 3 pages. The name edit is changed after the search to show that paging reuses
// the stored criteria, and forgetRequests clears the counts.
TEST_F(JoinExhibitionTest, ThePagerRepeatsTheLastSearchWithinItsPages)
{
    page->edtname->setText(QStringLiteral("展"));
    answerPage(1, 50, 120);
    page->Button1Click();
    ASSERT_EQ(page->PageCount, 3);
    page->edtname->setText(QStringLiteral("不用"));
    forgetRequests();

    // Previous on page 1 sends nothing.
    QTest::mouseClick(page->labPagePre, Qt::LeftButton);
    EXPECT_EQ(exhibitionSent("searchexhibitinfo"), 0u) << "no page before the first";

    answerPage(51, 50, 120);
    QTest::mouseClick(page->labPageNext, Qt::LeftButton);
    answerPage(101, 20, 120);
    QTest::mouseClick(page->labPageend, Qt::LeftButton);
    EXPECT_EQ(page->labPageno->text(), "第3/3页");
    EXPECT_EQ(rows().size(), 20);
    EXPECT_EQ(rows().first(), "展101");
    // Next on the last page sends nothing, but End on the last page reloads it. That yields three
    // bodies: pages 2, 3 and 3.
    QTest::mouseClick(page->labPageNext, Qt::LeftButton);
    answerPage(101, 20, 120);
    QTest::mouseClick(page->labPageend, Qt::LeftButton);
    const auto bodies = exhibitionBodies("searchexhibitinfo");
    ASSERT_EQ(bodies.size(), 3u) << "nothing after the last page; the last page reloads";
    EXPECT_EQ(bodies[0]["pageno"].asInt(), 2);
    EXPECT_EQ(bodies[1]["pageno"].asInt(), 3);
    EXPECT_EQ(bodies[2]["pageno"].asInt(), 3);
    for (const Json::Value &b : bodies)
        EXPECT_EQ(b["name"].asString(), "展") << "the stored criteria, not the edit";
    // Paging never renews the login.
    EXPECT_EQ(exhibitionSent("loginvalidate"), 0u);

    // A failed page change resets the pager text and says nothing.
    const size_t boxes = ui.boxes.shown.size();
    answerExhibition("searchexhibitinfo", -1);
    QTest::mouseClick(page->labPagefirst, Qt::LeftButton);
    EXPECT_EQ(page->labPageno->text(), "第1/1页");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(ui.boxes.shown.size(), boxes);
    // After the failure the pager reads 1/1 and the list is empty, yet Next stays enabled.
    EXPECT_TRUE(page->labPageNext->isEnabled());
}

// The first search fills three rows. The second gets no queued page, and its new name finds
// nothing: the list is cleared, a notice appears, all four pager images are disabled, and the
// details entry is hidden.
TEST_F(JoinExhibitionTest, ASearchWithoutMatchesSaysSoAndDisablesThePager)
{
    answerPage(1, 3, 3);
    page->Button1Click();
    ASSERT_EQ(rows().size(), 3);
    page->edtname->setText(QStringLiteral("没有这个展"));
    page->Button1Click();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(ui.boxes.last().text, "没有查询到符合条件展会");
    EXPECT_EQ(ui.boxes.last().caption, "提示");
    for (TImage *l : {page->labPagefirst, page->labPagePre, page->labPageNext, page->labPageend})
        EXPECT_FALSE(l->isEnabled());
    page->PopupMenu2Popup();
    EXPECT_FALSE(page->popmnuexhbdetail->isVisible());
}

} // namespace
