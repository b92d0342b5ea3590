// Screenshots of the template page, the card page's tree, the card dialogs and a batch's end
// message for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/cardmgmt_tests
//     --gtest_filter='Screenshots.*'
#include "card/ufmCard.h"
#include "card_page_fixture.h"
#include "cardmgmt/ufmTempManage.h"
#include "cardmgmt/ufrmCheckCard.h"
#include "cardmgmt/ufrmGenMultXml.h"
#include "cardmgmt/ufrmMakeCard.h"
#include "cardmgmt/ufrmMakeTemp.h"
#include "cardmgmt/ufrmTempate.h"
#include "cardmgmt/ufrmUpdateCard.h"
#include "cardmgmt/ufrmViewCard.h"
#include "common/Screenshots.h"
#include "shell/uApplication.h"

#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillet::test;

namespace
{

// Fixture for the screenshot tests. It reuses the card page set-up, and every picture is written
// by save() into the folder fixed in SetUp().
class Screenshots : public CardPageTest
{
  public:
    // The screenshot check comes first, and the folder is read before the base set-up. Every later
    // save() in the test writes under that one folder.
    void SetUp() override
    {
        QUILLET_SKIP_WITHOUT_SCREENSHOTS();
        dir = screenshotFolder();
        CardPageTest::SetUp();
    }
    // Waits until the widget is on screen, grabs it and writes the image under dir with the given
    // file name. An ASSERT that fails here returns only from this helper: the failure is recorded,
    // but the calling test goes on.
    void save(QWidget *w, const char *name)
    {
        ASSERT_TRUE(waitUntilShown(w));
        ASSERT_TRUE(w->grab().save(QDir(dir).filePath(QString::fromLatin1(name))));
    }
    QString dir;
};

TEST_F(Screenshots, TemplatePage)
{
    TfmTempManage templates(nullptr);
    templates.resize(1000, 600);
    templates.show();
    // The grab waits until Timer1 has stopped and WaitForm is null, so the picture shows the page
    // after loading rather than while it loads.
    ASSERT_TRUE(waitUntil([&] { return !templates.Timer1->isActive() && !templates.WaitForm; }));
    save(&templates, "template_page.png");

    // The handler is registered before the menu call that opens the dialog, because that call runs
    // the dialog modally and only returns after the handler has closed it.
    whenModal<TfrmMakeTemp>([this](TfrmMakeTemp *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
        save(d, "designer.png");
        d->close();
    });
    templates.mnutempnewexsitsClick();

    // Reseeding with an empty templates array and then refreshing gives the picture of a page with
    // no templates.
    reseed([](Json::Value &s) { s["templates"] = Json::Value(Json::arrayValue); });
    templates.mnu_frushtempClick();
    save(&templates, "template_page_empty.png");
}

TEST_F(Screenshots, MakingAndEditing)
{
    // A fatal failure inside open() stops the test here, so nothing below runs against a page that
    // failed to open.
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    // Two handlers are queued for one menu call. The chooser is answered first, accepting its
    // current template with BitBtn1, and then the card-making dialog opens and is pictured once
    // fmCard1 holds a card.
    whenModal<TfrmTempate>([this](TfrmTempate *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && !d->WaitForm; }));
        save(d, "chooser.png");
        d->BitBtn1->click();
    });
    whenModal<TfrmMakeCard>([this](TfrmMakeCard *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && d->fmCard1->Card(); }));
        save(d, "make_card.png");
        d->close();
    });
    page->menu_e_newcardClick();

    // The card node is looked up under the department node found above, so selecting it depends on
    // the department having been selected first.
    select(child(rd, QStringLiteral("张三")));
    whenModal<TfrmUpdateCard>([this](TfrmUpdateCard *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && d->fmCard1->Card(); }));
        save(d, "update_card.png");
        d->close();
    });
    page->menu_e_updatecardClick();
}

// The tree with a department opened by its arrow (others not fetched yet keep theirs), then the
// real end message of a batch whose template lacks items.
TEST_F(Screenshots, DepartmentTreeAndBatchMessage)
{
    // The default locale is saved before switching to Chinese and is set back after the batch, so
    // the tests that follow run with the locale they started with.
    const QLocale before;
    UseChineseLocale();
    ASSERT_NO_FATAL_FAILURE(open());
    page->resize(1000, 600);
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    // The department is opened with its expand arrow rather than by selection, so only that node
    // is fetched and expanded in the picture.
    clickExpandArrow(page->TreeView1, rd);
    save(page.get(), "card_page_tree.png");

    select(child(page->RootNode(), QStringLiteral("市场部")));
    whenModal<TfrmTempate>([](TfrmTempate *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && !d->WaitForm; }));
        // Index 1 picks the second template of the chooser instead of the one it proposes.
        d->ListView1->setCurrentItem(d->ListView1->topLevelItem(1)); // 基本模板
        d->BitBtn1->click();
    });
    whenModal<TfrmGenMultXml>([this](TfrmGenMultXml *d) {
        // The scripted file chooser is given the fixture sheet before btnSelectfile is clicked, so
        // that click receives it; Button1 then starts the batch.
        ui.files.choosePath(fixturePath(QStringLiteral("sheets/members.xls")));
        QTest::mouseClick(d->btnSelectfile, Qt::LeftButton);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    whenModal<QMessageBox>([this](QMessageBox *box) {
        save(box, "batch_message.png");
        box->accept();
    });
    // With no scripted message boxes installed, the batch shows a real QMessageBox, which the
    // handler above grabs. The scripted boxes are put back straight after the call.
    quillet::ui::setMessageBoxes(nullptr); // the real box
    page->menu_e_newMultcardClick();
    quillet::ui::setMessageBoxes(&ui.boxes);
    QLocale::setDefault(before);

    // The template the chooser proposes takes the same list: the cards, one previewed.
    whenModal<TfrmTempate>([](TfrmTempate *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && !d->WaitForm; }));
        d->BitBtn1->click();
    });
    whenModal<TfrmGenMultXml>([this](TfrmGenMultXml *d) {
        ui.files.choosePath(fixturePath(QStringLiteral("sheets/members.xls")));
        QTest::mouseClick(d->btnSelectfile, Qt::LeftButton);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    // The second batch uses the chooser's proposed template, and its cards fill ListView1 for the
    // preview click that follows.
    page->menu_e_newMultcardClick();
    page->ListView1Click(1, QPoint(200, 5)); // 张三, the fullest row
    save(page.get(), "batch_cards.png");
}

// Each dialog is grabbed only after its Timer1 has stopped. The viewer is closed before the review
// dialog is opened through its own menu call.
TEST_F(Screenshots, ViewerAndReview)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    select(child(rd, QStringLiteral("张三")));
    whenModal<TfrmViewCard>([this](TfrmViewCard *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
        save(d, "viewer.png");
        d->close();
    });
    page->menu_e_viewcardClick();
    whenModal<TfrmCheckCard>([this](TfrmCheckCard *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
        save(d, "review.png");
        d->close();
    });
    page->menu_e_confirmcardClick();
}

} // namespace
