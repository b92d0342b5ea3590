#pragma once
// GTK's file chooser, which Qt's GTK theme shows in place of Qt's own file dialog (GNOME's
// desktop), reached in this process as GTK has it: what its filters and its file list show, and
// a file chosen as a user chooses one. Programs that include this link GTK 3 and compile
// GtkChooser.cpp; its calls are made on the GUI thread while Qt's GTK theme shows the chooser.
#include <QString>
#include <QStringList>

namespace quillet::test
{

class GtkChooser
{
  public:
    // The file chooser GTK shows now; one that is not open() when it shows none, which lists
    // nothing and presses nothing.
    static GtkChooser shown();
    // Returns once the X server has handled every request GTK made so far (its connection is
    // its own: a window it took from the screen may still be there for the server).
    static void reachServer();
    bool open() const { return dialog_ != nullptr; }

    // The names of the filters, as its list of them shows them.
    QStringList filterNames() const;
    // Whether the filter at `index` lists a file of this name: GTK's own verdict.
    bool filterLists(int index, const QString &fileName) const;
    // The same for the filter in use (every file when none is).
    bool filterInUseLists(const QString &fileName) const;
    // The folder whose files it lists.
    QString folder() const;
    // The names its file list shows now (the folder's as loaded so far).
    QStringList listed() const;
    // Selects the listed file of this name in its file list and presses its accept button, as a
    // user does; false, and nothing pressed, when the list does not show the file.
    bool choose(const QString &fileName);
    // Presses its cancel button.
    void cancel();
    // The name its name field held (a chooser that saves) when the chooser last took what was
    // typed there: a moment after the last key it says its selection changed, and Enter pressed
    // before that moment may be lost. Empty until then; the first call starts listening.
    QString takenName() const;
    // Its window on the X server; 0 when it has none.
    unsigned long windowId() const;

  private:
    explicit GtkChooser(void *dialog) : dialog_(dialog) {}
    void *dialog_ = nullptr; // GTK's, alive while the chooser is open
};

} // namespace quillet::test
