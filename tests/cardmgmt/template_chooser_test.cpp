// The template chooser: the offer to make a template when there is none, a template made and
// uploaded from it, the preview on every selection notice, and sorting by the header.
#include "card/ufmCard.h"
#include "card/ufmViewCard.h"
#include "cardmgmt/uMouldList.h"
#include "cardmgmt/ufrmMakeTemp.h"
#include "cardmgmt/ufrmTempate.h"
#include "common/UiWait.h"
#include "core/udm_com.h"
#include "template_test_support.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace
{

// Each test shows the chooser through run. The dialog stays in `chooser` after exec returns, so a
// test can still read its selection and list once the modal loop has ended.
class TemplateChooserTest : public TemplateTest
{
  public:
    // Shows the chooser modally; `act` runs once its list is loaded. The modal result.
    int run(const std::function<void(TfrmTempate *)> &act)
    {
        // The dialog is made and the handler is registered before exec, because exec blocks until
        // the dialog closes. `act` runs from inside that modal loop.
        chooser = std::make_unique<TfrmTempate>(nullptr);
        whenModal<TfrmTempate>([act](TfrmTempate *d) {
            // The list has loaded once Timer1 has stopped and no wait form is up. A failed ASSERT
            // here only leaves the lambda, so `act` is skipped and the test fails.
            ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && !d->WaitForm; }));
            act(d);
        });
        return chooser->exec();
    }

    // Column 0 of every top-level row, in the order shown, so the sort test can compare the
    // display order.
    static QStringList names(const TfrmTempate *d)
    {
        QStringList out;
        for (int i = 0; i < d->ListView1->topLevelItemCount(); ++i)
            out << d->ListView1->topLevelItem(i)->text(0);
        return out;
    }

    std::unique_ptr<TfrmTempate> chooser;
};

TEST_F(TemplateChooserTest, WithoutTemplatesItOffersTheDesignerAndMayReturnNothing)
{
    seedTemplates({});
    // The question offering to make a template is answered with Cancel, so no designer comes up.
    ui.boxes.answer(ui::MsgAnswer::Cancel);
    const int result = run([](TfrmTempate *d) {
        EXPECT_EQ(d->ListView1->topLevelItemCount(), 0);
        // Selecting with an empty list still accepts the dialog, with an empty template.
        d->BitBtn1->click(); // "选中"
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(chooser->GetSelectedTemplate(), QString());
    // Exactly one box, the offer, is shown on the way.
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("没有名片模板，是否新建模板？"));
    EXPECT_EQ(ui.boxes.last().caption, QString());
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Question);
    EXPECT_EQ(ui.boxes.last().buttons, ui::MsgButtons::OkCancel);
}

TEST_F(TemplateChooserTest, ATemplateMadeHereIsUploadedAndChosen)
{
    seedTemplates({});
    const QString xml = cardXml(QStringLiteral("周九"));
    // The designer's file dialog returns this .QUT card file when "打开" asks for one.
    ui.files.choosePath(cardFile(QStringLiteral("zhou.QUT"), xml));
    ui.boxes.answer(ui::MsgAnswer::Ok);
    // Answering OK to the offer opens the designer modally from within the chooser. This handler
    // must be registered before run starts the chooser.
    whenModal<TfrmMakeTemp>([](TfrmMakeTemp *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
        d->Button1->click(); // "打开"
        d->editTempName->setText(QStringLiteral("周九的模板"));
        d->Button_submit->click();
    });
    const int result = run([](TfrmTempate *d) {
        EXPECT_EQ(names(d), QStringList{QStringLiteral("周九的模板")});
        d->BitBtn1->click();
    });

    EXPECT_EQ(result, QDialog::Accepted);
    // Only the list load and the upload are sent, with no download of the template just made.
    EXPECT_EQ(methodsSent(), (std::vector<std::string>{"browmytemp", "addtemp"}));
    const Json::Value add = bodiesOf("addtemp").at(0);
    EXPECT_EQ(add["name"].asString(), "周九的模板");
    // The editor writes the opened card out again: the card from the file, as uploaded.
    const QString uploaded = QString::fromStdString(add["tempdata"].asString());
    EXPECT_EQ(Tdm_com::ParseCardInfo(uploaded).name, QStringLiteral("周九"));
    // The chooser's result is the XML that was uploaded.
    EXPECT_EQ(chooser->GetSelectedTemplate(), uploaded);
}

TEST_F(TemplateChooserTest, AnUploadThatFailsLeavesTheListAsItWas)
{
    seedTemplates({{"t-a", "甲模板"}});
    refuseNext("addtemp");
    whenModal<TfrmMakeTemp>([](TfrmMakeTemp *d) {
        ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive(); }));
        // The card is loaded straight into the designer instead of through the file dialog.
        d->fmCard1->LoadCard(cardXml(QStringLiteral("吴十")));
        d->Button_submit->click();
    });
    const int result = run([](TfrmTempate *d) {
        // With templates listed, the designer is opened with "新建模板".
        d->BitBtn3->click(); // "新建模板"
        // Closing instead of selecting makes exec return Rejected.
        d->close();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("操作失败")});
    EXPECT_EQ(ui.boxes.last().caption, QString());
    EXPECT_EQ(names(chooser.get()), QStringList{QStringLiteral("甲模板")});
}

TEST_F(TemplateChooserTest, TheRowLosingTheSelectionIsPreviewedToo)
{
    seedTemplates({{"t-a", "甲模板"}, {"t-b", "乙模板"}});
    // The first download, of t-a while the list loads, gets no reply, so that row is left without
    // data.
    dropNext("downloadtemp");
    run([this](TfrmTempate *d) {
        // Requests from the load are forgotten, so only those caused by the selection change are
        // counted.
        forgetRequests();
        d->ListView1->setCurrentItem(d->ListView1->topLevelItem(1));
        // The first template's failed download is tried again as it loses the selection.
        EXPECT_EQ(bodiesOf("downloadtemp").size(), 2u);
        // The row losing the selection is downloaded before the row gaining it.
        EXPECT_EQ(bodiesOf("downloadtemp").at(0)["tempid"].asString(), "t-a");
        EXPECT_EQ(bodiesOf("downloadtemp").at(1)["tempid"].asString(), "t-b");
        EXPECT_EQ(d->GetSelectedTemplate(), cardXml(QStringLiteral("乙模板")));
        d->close();
    });
}

TEST_F(TemplateChooserTest, HeaderClicksSortByNameDescendingThenAscending)
{
    seedTemplates({{"t-1", "b"}, {"t-2", "C"}, {"t-3", "B"}, {"t-4", "a"}, {"t-5", "中"}});
    run([](TfrmTempate *d) {
        EXPECT_EQ(names(d), (QStringList{"b", "C", "B", "a", "中"}));
        // ListView1Compare returns 0 for "b" and "B".
        EXPECT_EQ(d->ListView1Compare(d->ListView1->topLevelItem(0), d->ListView1->topLevelItem(2)),
                  0); // only ASCII case differs

        QHeaderView *header = d->ListView1->header();
        // This point is 10 pixels into the name column's section, halfway down the header.
        const QPoint onName(header->sectionPosition(0) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        EXPECT_FALSE(d->SortAscending);
        // Descending puts "中" above the Latin names, then C. The tied b and B keep their original
        // order, b at row 0 before B at row 2.
        EXPECT_EQ(names(d), (QStringList{"中", "C", "b", "B", "a"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        // The second click turns the order to ascending, and the tie still keeps b before B.
        EXPECT_EQ(names(d), (QStringList{"a", "b", "B", "C", "中"}));
        d->close();
    });
}

} // namespace
