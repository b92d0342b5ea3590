#pragma once
// The pages behind the main window's tabs come from other parts of the client. The program's
// start registers a maker per tab; the main window asks the factory, so the shell does not
// depend on the page libraries. A tab without a registered maker gets an empty page that carries
// the class name of the page it stands for.
#include <QString>
#include <functional>

class QWidget;
class TfmBaseP;

// Tab tags of the main window.
enum TMainTab : int {
    TabTemplate = 1,
    TabCard = 2,
    TabGroup = 3,
    TabMerchant = 4,
    TabExhibitions = 5,
    TabJoinExhibition = 6,
};

struct TPageMaker {
    // Makes the page with the main window as its owner.
    std::function<TfmBaseP *(QWidget *owner)> make;
    // Re-reads the card workflow setting; only the card page has one.
    std::function<void(TfmBaseP *page)> reloadWorkflowMode;
};

// The class name of the page of a tab (1 to 6); empty for any other tag.
QString PageClassName(int tag);

// Registers (or replaces, or with an empty maker removes) the maker of a tab.
void RegisterPage(int tag, TPageMaker maker);
// The registered maker of a tab; an empty one when none is registered.
const TPageMaker &PageMaker(int tag);

// The page of a tab 1 to 6, owned by `owner`: the registered maker's, else an empty placeholder
// page whose objectName and "pageClass" property are the tab's class name. Null for other tags.
TfmBaseP *CreatePage(int tag, QWidget *owner);
