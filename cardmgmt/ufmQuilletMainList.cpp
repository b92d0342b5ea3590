// The card page's list: paging through a department's cards, the status filter, check marks,
// sorting and the preview of a clicked card.
#include "card/ufmViewCard.h"
#include "cardmgmt/uCardList.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "core/Uutil.h"
#include "core/uUiServices.h"
#include "shell/uSessionCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

// Lists one page of the node's cards, which are the children from FirstCardChild on, keeping only
// those whose status matches (-1 keeps all). Paging counts every card child, and the status filter
// is applied afterwards, so a filtered page can show fewer rows than RowsPerPage. A node that is
// not department-like, or one with no card children, resets the paging to a single page.
void TfmQuilletMain::ShowCardPage(int page, TCardTreeNode *node, int status)
{
    const auto onePage = [this] {
        PageCount = CurrentPage = 1;
        labPageno->setText(QStringLiteral("第1/1页"));
    };
    if (!IsDepartmentLike(node)) {
        onePage();
        return;
    }
    // The range is checked against PageCount from the previous listing, before it is recomputed
    // below. Page 1 therefore always passes. A page number beyond the old count returns early and
    // leaves the list as it was.
    if (page <= 0 || page > PageCount)
        return;
    TCardListModel *rows = ListView1->Model();
    ListView1->ClearHover();
    rows->Clear();
    const int first = node->FirstCardChild();
    if (first >= node->childCount()) {
        onePage();
        return;
    }
    const int count = node->childCount() - first;
    // Any count up to RowsPerPage fits on one page. For example, with RowsPerPage 10, counts of 9
    // and 10 both give 1 page, and 25 gives DivRoundUp(25, 10) = 3.
    PageCount = count <= RowsPerPage - 1 ? 1 : DivRoundUp(count, RowsPerPage);
    CurrentPage = page;
    labPageno->setText(QStringLiteral("第%1/%2页").arg(page).arg(PageCount));

    // With 25 cards, RowsPerPage 10 and page 3, this gives from = first + 20 and to = first +
    // min(25, 30) = first + 25, so the last page holds 5 rows.
    const int from = first + (page - 1) * RowsPerPage;
    const int to = first + std::min(count, page * RowsPerPage);
    std::vector<tagCARDINFO *> cards;
    cards.reserve(static_cast<size_t>(std::max(0, to - from)));
    for (int i = from; i < to; ++i) {
        TCardTreeNode *child = AsCardNode(node->child(i));
        // Children that are not cards, or whose card data is absent, are skipped and do not take a
        // row.
        if (!child || child->ImageIndex() != nkCard || !child->Card())
            continue;
        tagCARDINFO *card = child->Card();
        if (status != -1 && card->status != status)
            continue;
        if (child->text(0) != card->name) // an unchanged text costs the tree nothing
            child->setText(0, card->name);
        cards.push_back(card);
    }
    rows->SetRows(cards);
}

// Lists the selected card on its own when it passes the status filter. Otherwise the list is set
// to no rows at all.
void TfmQuilletMain::ShowSingleCard(tagCARDINFO *card, int status)
{
    ListView1->ClearHover();
    std::vector<tagCARDINFO *> rows;
    if (card && (status == -1 || status == card->status))
        rows.push_back(card);
    ListView1->Model()->SetRows(rows);
}

QString TfmQuilletMain::StatusText(int status) const
{
    return CardStatusText(status, SimplifiedFlow);
}

// Changing the filter lists a department's cards again from page 1, or lists a selected card
// alone, using the status mapped from the combo index.
void TfmQuilletMain::ComboBox1Change()
{
    TCardTreeNode *node = SelectedNode();
    if (!node)
        return;
    const int status = StatusOfFilterIndex(ComboBox1->currentIndex());
    if (IsDepartmentLike(node))
        ShowCardPage(1, node, status);
    else if (node->Card())
        ShowSingleCard(node->Card(), status);
}

namespace
{

// Pages by the paging links always list every status; the filter goes back to "全部".
void showPageOfSelection(TfmQuilletMain *page, int number)
{
    TCardTreeNode *node = page->SelectedNode();
    if (!page->IsDepartmentLike(node))
        return;
    page->ShowCardPage(number, node, -1);
    // The blocker keeps setCurrentIndex from firing ComboBox1Change, which would list page 1 again
    // and replace the page just shown.
    const QSignalBlocker block(page->ComboBox1);
    page->ComboBox1->setCurrentIndex(0);
}

} // namespace

void TfmQuilletMain::labPagefirstClick()
{
    showPageOfSelection(this, 1);
}

void TfmQuilletMain::labPagePreClick()
{
    showPageOfSelection(this, CurrentPage - 1);
}

void TfmQuilletMain::labPageNextClick()
{
    showPageOfSelection(this, CurrentPage + 1);
}

void TfmQuilletMain::labPageendClick()
{
    showPageOfSelection(this, PageCount);
}

// A click within CheckZoneWidth of the left edge toggles that row's check mark. A click anywhere
// else opens the preview panel for the row. Rows outside the model's range are ignored.
void TfmQuilletMain::ListView1Click(int row, const QPoint &pos)
{
    TCardListModel *rows = ListView1->Model();
    if (row < 0 || row >= rows->Count())
        return;
    if (pos.x() <= TCardListView::CheckZoneWidth) {
        const bool checked = !rows->IsChecked(row);
        rows->SetChecked(row, checked);
        // The header image is 1 while any row is checked and 0 when none is. A row that was just
        // checked sets 1 without scanning the other rows.
        rows->SetHeaderImageIndex(checked || rows->AnyChecked() ? 1 : 0);
        return;
    }
    Panel8->show();
    PreviewCard(row);
    ListView1->setFocus();
}

// SortAscending flips on every header click, including clicks on the check column. Because of
// this, the direction of the next real sort also depends on those check-column clicks.
void TfmQuilletMain::ListView1ColumnClick(int column)
{
    SortAscending = !SortAscending;
    TCardListModel *rows = ListView1->Model();
    if (column == TCardListModel::ColCheck) {
        // Header image 0 means no rows are marked, so the click marks every row and shows image 2.
        // Any other image unmarks every row and shows 0.
        const bool checkAll = rows->HeaderImageIndex() == 0;
        rows->SetHeaderImageIndex(checkAll ? 2 : 0);
        CheckAllRows(checkAll);
        return;
    }
    SortColumn = column;
    rows->SortBy(SortColumn, SortAscending);
}

void TfmQuilletMain::CheckBox1Click()
{
    CheckAllRows(CheckBox1->isChecked());
}

bool TfmQuilletMain::AnyRowChecked() const
{
    return ListView1->Model()->AnyChecked();
}

void TfmQuilletMain::CheckAllRows(bool checked)
{
    ListView1->Model()->SetAllChecked(checked);
}

// Fetches the card's data only when it has none yet, using a qcGetCardData job, and caches the
// result on the card. An empty param.Text is treated as failure: a warning is shown, the session
// is checked, and the preview is left unchanged.
void TfmQuilletMain::PreviewCard(int row)
{
    tagCARDINFO *card = ListView1->Model()->Card(row);
    if (!card)
        return;
    if (card->data.isEmpty()) {
        tagQucardParam param;
        param.Input = card;
        // param lives on this stack frame and is read right after RunJob. The result is therefore
        // expected to be in place by the time RunJob returns.
        auto *job = new TThreadQuCard(true);
        job->Command = qcGetCardData;
        job->Param = &param;
        RunJob(job, QStringLiteral("正在加载名片数据，请稍候......"));
        if (param.Text.isEmpty()) {
            quillet::ui::messageBox(this, QStringLiteral("获取名片数据失败"),
                                    QStringLiteral("失败"), quillet::ui::MsgIcon::Warning);
            CheckSessionAndRelogin();
            return;
        }
        card->data = param.Text; // kept for the next preview
    }
    fmViewCard1->ClearCard();
    fmViewCard1->SetZoom(1.2);
    fmViewCard1->ShowCard(card->data, false);
}

// Hides the preview panel that ListView1Click shows.
void TfmQuilletMain::Image14Click()
{
    Panel8->hide();
}
