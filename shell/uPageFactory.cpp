/*
 * Keeps one maker per main-window tab in a table built on first use and indexed by tag minus one.
 * RegisterPage replaces a slot and PageMaker reads one. CreatePage builds from the slot, or makes
 * a white placeholder page named after the tab's class when the slot's make is empty or returns
 * null.
 */
#include "shell/uPageFactory.h"

#include "core/ufmBaseP.h"
#include "shell/ufmShangjia.h"

#include <QPalette>
#include <array>

namespace
{

// Indexed by tag minus one, so tag 1 maps to "TfmTempManage" and tag 6 to "TfmJoinExhibition"; its
// size also bounds validTag.
constexpr std::array<const char *, 6> kPageClasses = {"TfmTempManage",  "TfmQuilletMain",
                                                      "TfmGroup",       "TfmShangjia",
                                                      "TfmExhibitions", "TfmJoinExhibition"};

bool validTag(int tag)
{
    return tag >= 1 && tag <= static_cast<int>(kPageClasses.size());
}

std::array<TPageMaker, 6> &makers()
{
    // The merchant page belongs to the shell itself.
    static std::array<TPageMaker, 6> table = [] {
        std::array<TPageMaker, 6> t;
        // Only slot 3 (TabMerchant = 4) is filled here; the other five start empty until
        // RegisterPage fills them.
        t[TabMerchant - 1].make = [](QWidget *owner) -> TfmBaseP * {
            return new TfmShangjia(owner);
        };
        return t;
    }();
    return table;
}

} // namespace

QString PageClassName(int tag)
{
    return validTag(tag) ? QString::fromLatin1(kPageClasses[tag - 1]) : QString();
}

void RegisterPage(int tag, TPageMaker maker)
{
    if (validTag(tag))
        makers()[tag - 1] = std::move(maker);
}

const TPageMaker &PageMaker(int tag)
{
    // A static empty maker, so an invalid tag still gets a reference that outlives the call.
    static const TPageMaker none;
    return validTag(tag) ? makers()[tag - 1] : none;
}

TfmBaseP *CreatePage(int tag, QWidget *owner)
{
    if (!validTag(tag))
        return nullptr;
    const TPageMaker &maker = makers()[tag - 1];
    TfmBaseP *page = maker.make ? maker.make(owner) : nullptr;
    if (!page) {
        page = new TfmBaseP(owner);
        // A tab 2 with no registered maker gets a placeholder whose objectName and "pageClass" are
        // both "TfmQuilletMain".
        page->setObjectName(PageClassName(tag));
        page->setProperty("pageClass", PageClassName(tag));
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, Qt::white);
        page->setPalette(pal);
    }
    return page;
}
