/*
 * Implements the desktop services with Qt, and the shortcut functions that go through them. Each
 * service sits in a Slot. When its installed pointer is set, that service wins over a
 * function-static real instance, so the accessors and setters only read and swap that pointer. The
 * file-dialog shortcuts build a FileDialogRequest and replace its directory with a start folder
 * looked up in the session map fileDialogFolders(). After the dialog they write the folder of the
 * first chosen path back under the same key. Filters in the "description|pattern" form are
 * rewritten by qtFileFilter into Qt's form before the real dialog sees them.
 */
#include "core/uUiServices.h"

#include "core/uDialogWindow.h"
#include "core/uFileDialogColumns.h"
#include "platform/StandardFolders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QWidget>
#include <algorithm>

namespace quillet::ui
{

namespace
{

// A dialog made on the heap and freed at the end of the scope, unless its parent, which may go
// while the dialog is open, already took it along.
template <class T> class OwnedDialog
{
  public:
    // The pointer is held in a QPointer, which Qt nulls when the parent deletes the dialog, so the
    // destructor never deletes it a second time.
    explicit OwnedDialog(T *dialog) : dialog_(dialog) {}
    // Deleting a null pointer does nothing, so a dialog already taken by its parent is skipped
    // here.
    ~OwnedDialog() { delete dialog_.data(); }
    OwnedDialog(const OwnedDialog &) = delete;
    OwnedDialog &operator=(const OwnedDialog &) = delete;
    T &operator*() const { return *dialog_; }
    // False once the dialog was destroyed, for instance by its parent during exec(); the dialog
    // must not be read after that.
    bool alive() const { return !dialog_.isNull(); }

  private:
    QPointer<T> dialog_;
};

// The real service maps the request's icon and buttons onto a modal QMessageBox, then maps the
// pressed standard button back to MsgAnswer.
class RealMessageBoxes final : public MessageBoxService
{
  public:
    MsgAnswer show(const MessageBoxRequest &r) override
    {
        const OwnedDialog<QMessageBox> owned(new QMessageBox(dialogOwner(r.owner)));
        QMessageBox &box = *owned;
        useDialogTitleBar(&box);
        CentreWhenFirstShown(&box, true);
        box.setWindowTitle(r.caption);
        box.setText(r.text);
        switch (r.icon) {
        case MsgIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        }
        // Enter answers as the first of the buttons, whatever order the desktop lays them out
        // in (GNOME's puts 否 before 是); Escape as closing the box.
        QMessageBox::StandardButtons buttons;
        // These defaults fit OkCancel, which sets only the buttons; every other case overrides one
        // or both of them.
        QMessageBox::StandardButton enter = QMessageBox::Ok;
        QMessageBox::StandardButton escape = QMessageBox::Cancel;
        switch (r.buttons) {
        case MsgButtons::Ok:
            buttons = QMessageBox::Ok;
            // A lone OK box has no Cancel, so Escape has to press OK itself.
            escape = QMessageBox::Ok;
            break;
        case MsgButtons::OkCancel:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case MsgButtons::YesNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            enter = QMessageBox::Yes;
            escape = QMessageBox::No;
            break;
        case MsgButtons::YesNoCancel:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            // Escape keeps the default Cancel here, since this set has one.
            enter = QMessageBox::Yes;
            break;
        }
        box.setStandardButtons(buttons);
        box.setDefaultButton(enter);
        box.setEscapeButton(escape);
        WidenForCaption(box);
        // exec() returns the value of the standard button that ended the box.
        const int chosen = box.exec();
        switch (chosen) {
        case QMessageBox::Ok:
            return MsgAnswer::Ok;
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        default:
            // Cancel and any other value land here. A YesNo box has no Cancel, so it answers No;
            // every other box answers Cancel.
            return r.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
        }
    }

  private:
    // The box sizes itself to its text when shown; a row as wide as the caption needs keeps the
    // caption whole in the title bar.
    static void WidenForCaption(QMessageBox &box)
    {
        // Only a grid layout can take the extra full-width row; any other layout leaves the box as
        // it is.
        auto *grid = qobject_cast<QGridLayout *>(box.layout());
        if (!grid)
            return;
        const QMargins margins = grid->contentsMargins();
        // The spacer's width leaves out the layout's side margins: with widthForCaption at 400 and
        // margins of 20 on each side, the spacer is 360 wide.
        const int width = widthForCaption(&box) - margins.left() - margins.right();
        // The spacer is added as a new bottom row spanning all columns, zero high, with a fixed
        // width so the layout cannot shrink below it.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
};

// The real service builds a QFileDialog from the request and returns its selected files.
class RealFileDialogs final : public FileDialogService
{
  public:
    // value(0) gives an empty text when run() returns no paths, which is how a cancel reaches the
    // caller.
    QString choose(const FileDialogRequest &r) override { return run(r).value(0); }
    QStringList chooseMany(const FileDialogRequest &r) override { return run(r); }

  private:
    // A desktop's own chooser (GNOME's) shows no title of its own: an untitled dialog takes the
    // usual title of its kind.
    static QString titleOf(const FileDialogRequest &r)
    {
        // A caller's title always wins; only an empty one falls back to the kind's default.
        if (!r.title.isEmpty())
            return r.title;
        switch (r.kind) {
        case FileDialogRequest::Save:
            return QStringLiteral("另存为");
        case FileDialogRequest::Folder:
            return QStringLiteral("选择文件夹");
        // Both open kinds fall through to the open title after the switch.
        case FileDialogRequest::Open:
        case FileDialogRequest::OpenMany:
            break;
        }
        return QStringLiteral("打开");
    }

    // Qt's own dialog builds its widgets as it is made; where the desktop's chooser stands in
    // for it (GTK's, through Qt's GTK theme), the dialog has none.
    static bool isDesktopsChooser(const QFileDialog &dialog)
    {
        // This must run after construction, since it looks at the child widgets the constructor
        // did or did not build.
        return !dialog.findChild<QWidget *>();
    }

    static QStringList run(const FileDialogRequest &r)
    {
        // The dialog is built with the chosen title and with the start folder that runFileDialog
        // already put in r.directory.
        const OwnedDialog<QFileDialog> owned(
            new QFileDialog(dialogOwner(r.owner), titleOf(r), r.directory));
        QFileDialog &dialog = *owned;
        useDialogTitleBar(&dialog);
        CentreWhenFirstShown(&dialog, true);
        UseLocaleFileColumns(dialog);
        switch (r.kind) {
        case FileDialogRequest::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case FileDialogRequest::OpenMany:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFiles);
            break;
        case FileDialogRequest::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // Callers ask about overwriting themselves, so the dialog's own question is switched
            // off.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            break;
        case FileDialogRequest::Folder:
            // Accept mode stays at its default for folders; only the file mode and the
            // folders-only option change.
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
        }
        // Folder dialogs take no filter. The desktop's chooser matches with case, so it gets
        // patterns with both-case letter classes; Qt's own dialog gets them as given.
        if (!r.filter.isEmpty() && r.kind != FileDialogRequest::Folder)
            dialog.setNameFilter(qtFileFilter(r.filter, isDesktopsChooser(dialog)
                                                            ? PatternMatch::WithCase
                                                            : PatternMatch::WithoutCase));
        // Empty values leave the dialog's defaults for suffix and preselected file untouched.
        if (!r.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(r.defaultSuffix);
        if (!r.fileName.isEmpty())
            dialog.selectFile(r.fileName);
        // exec() runs first. If the owner was deleted meanwhile, it took the dialog with it, and
        // returning empty keeps selectedFiles() from being read on a destroyed object.
        if (dialog.exec() != QDialog::Accepted || !owned.alive())
            return {};
        return dialog.selectedFiles();
    }
};

// Thin wrappers over Qt's desktop calls; the booleans they return are the ones Qt gives back.
class RealUrls final : public UrlService
{
  public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

class RealPrograms final : public ProgramService
{
  public:
    bool start(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};

// get() returns the installed service when one is set, else a Real that is made on the first get()
// call and kept until the program ends.
template <class Service, class Real> struct Slot {
    Service *installed = nullptr;
    Service &get()
    {
        static Real real;
        return installed ? *installed : real;
    }
    // Returns the previous pointer so a test can put it back; passing nullptr makes get() fall
    // back to the real service.
    Service *set(Service *service)
    {
        Service *before = installed;
        installed = service;
        return before;
    }
};

// There is one slot per service at namespace scope; the real instances live inside get(), not
// here.
Slot<MessageBoxService, RealMessageBoxes> messageBoxSlot;
Slot<FileDialogService, RealFileDialogs> fileDialogSlot;
Slot<UrlService, RealUrls> urlSlot;
Slot<ProgramService, RealPrograms> programSlot;

} // namespace

MessageBoxService &messageBoxes()
{
    return messageBoxSlot.get();
}
FileDialogService &fileDialogs()
{
    return fileDialogSlot.get();
}
UrlService &urls()
{
    return urlSlot.get();
}
ProgramService &programs()
{
    return programSlot.get();
}

MessageBoxService *setMessageBoxes(MessageBoxService *s)
{
    return messageBoxSlot.set(s);
}
FileDialogService *setFileDialogs(FileDialogService *s)
{
    return fileDialogSlot.set(s);
}
UrlService *setUrls(UrlService *s)
{
    return urlSlot.set(s);
}
ProgramService *setPrograms(ProgramService *s)
{
    return programSlot.set(s);
}

// Default for services that pick only one file: an empty path (cancel) becomes an empty list, and
// any other path a list of one.
QStringList FileDialogService::chooseMany(const FileDialogRequest &request)
{
    const QString path = choose(request);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

// The braced request follows MessageBoxRequest's field order: owner, text, caption, icon, buttons.
MsgAnswer messageBox(QWidget *owner, const QString &text, const QString &caption, MsgIcon icon,
                     MsgButtons buttons)
{
    return messageBoxes().show({dialogOwner(owner), text, caption, icon, buttons});
}

namespace
{

// Builds the key for remembering folders, with kind written as its enum number. For example, a
// Save dialog titled Export with filter "X|*.x" gets the key "1|Export|X|*.x".
QString folderKey(const FileDialogRequest &r)
{
    return QString::number(r.kind) + u'|' + r.title + u'|' + r.filter;
}

bool isFolder(const QString &path)
{
    // An empty path is rejected before QFileInfo is asked.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Where a dialog opens: where this kind of dialog was left last, else the caller's folder, else
// the documents folder (never the program's working folder).
QString startFolder(const FileDialogRequest &r)
{
    // A remembered folder that no longer exists is passed over.
    const QString last = fileDialogFolders().value(folderKey(r));
    if (isFolder(last))
        return last;
    if (isFolder(r.directory))
        return r.directory;
    const QString documents = platform::documentsFolder();
    // The home folder is the last resort when the documents folder is missing.
    return isFolder(documents) ? documents : QDir::homePath();
}

// The request is taken by value, so rewriting owner and directory changes only this copy.
QStringList runFileDialog(FileDialogRequest r)
{
    r.owner = dialogOwner(r.owner);
    r.directory = startFolder(r);
    // Single-path kinds are wrapped in a list, which holds one empty text on cancel.
    QStringList chosen = r.kind == FileDialogRequest::OpenMany
                             ? fileDialogs().chooseMany(r)
                             : QStringList{fileDialogs().choose(r)};
    // Dropping empty texts makes a cancel end as an empty list, so nothing is remembered for it.
    chosen.removeAll(QString());
    if (!chosen.isEmpty()) {
        const QString &first = chosen.constFirst();
        // A folder dialog remembers the chosen folder itself; file dialogs remember the first
        // file's folder, e.g. /home/u/a for /home/u/a/b.txt. The key ignores directory, so the
        // rewrite above does not change it.
        fileDialogFolders().insert(folderKey(r), r.kind == FileDialogRequest::Folder
                                                     ? first
                                                     : QFileInfo(first).absolutePath());
    }
    return chosen;
}

} // namespace

QHash<QString, QString> &fileDialogFolders()
{
    // This function-local static lives for the whole session, and because it is returned by
    // reference, callers can read or edit it.
    static QHash<QString, QString> folders;
    return folders;
}

// The braced lists fill FileDialogRequest in field order: kind, owner, title, directory, fileName,
// filter, defaultSuffix. value(0) turns no choice into an empty text.
QString openFileName(QWidget *owner, const QString &title, const QString &directory,
                     const QString &filter, const QString &fileName)
{
    return runFileDialog(
               {FileDialogRequest::Open, owner, title, directory, fileName, filter, QString()})
        .value(0);
}

QStringList openFileNames(QWidget *owner, const QString &title, const QString &directory,
                          const QString &filter)
{
    return runFileDialog(
        {FileDialogRequest::OpenMany, owner, title, directory, QString(), filter, QString()});
}

// Here fileName comes before filter in the parameters, unlike openFileName; the braced list still
// puts each into its own field.
QString saveFileName(QWidget *owner, const QString &title, const QString &directory,
                     const QString &fileName, const QString &filter, const QString &defaultSuffix)
{
    return runFileDialog(
               {FileDialogRequest::Save, owner, title, directory, fileName, filter, defaultSuffix})
        .value(0);
}

QString folderName(QWidget *owner, const QString &title, const QString &directory)
{
    return runFileDialog({FileDialogRequest::Folder, owner, title, directory, QString(), QString(),
                          QString()})
        .value(0);
}

bool openUrl(const QUrl &url)
{
    return urls().open(url);
}

bool openUrl(const QString &address)
{
    // Addresses come from labels and server replies: only web pages and mail addresses are
    // opened, never local files or programs.
    const QString text = address.trimmed();
    const QUrl url = text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
                         ? QUrl(text)
                         : QUrl::fromUserInput(text);
    // The scheme is lowercased so HTTP or MailTo pass. A file address, or one that failed to
    // parse, returns false without reaching the service.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("mailto")))
        return false;
    return urls().open(url);
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    return programs().start(program, arguments);
}

namespace
{

// "*.xls" -> "*.[xX][lL][sS]". Qt hands a desktop's chooser patterns of ASCII characters only.
QString anyCasePattern(const QString &pattern)
{
    // Only ASCII characters with two distinct cases are expanded: "a1?" becomes "[aA]1?", while
    // wildcards, digits and non-ASCII letters pass unchanged.
    QString out;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (c.unicode() < 0x80 && lower != upper)
            out += u'[' + lower + upper + u']';
        else
            out += c;
    }
    return out;
}

} // namespace

QString qtFileFilter(const QString &filter, PatternMatch match)
{
    // A filter not in the bar-separated form, such as one already written for Qt, comes back
    // unchanged.
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return filter;
    QStringList out;
    // The loop walks description and pattern pairs; a trailing description without patterns is
    // dropped, so "A|*.a|B" yields only the A entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'));
        // Qt shows a filter's patterns after its description, and a description may name some
        // already, in part or in another case ("JPEG Image File (*.jpg)" over *.jpg;*.jpeg): the
        // patterns the filter takes stand in their place, once.
        QString description = parts.at(i);
        // For "JPEG (*.jpg)", open is 5, the text inside the brackets is "*.jpg" and the
        // description becomes "JPEG". Brackets holding words without a wildcard, as in "Sheet
        // (2003)", stay in the description.
        if (const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            open >= 0 && description.endsWith(QLatin1Char(')'))) {
            const QStringList named =
                description.sliced(open + 1, description.size() - open - 2)
                    .split(QRegularExpression(QStringLiteral("[; ]+")), Qt::SkipEmptyParts);
            if (!named.isEmpty() && std::all_of(named.begin(), named.end(), [](const QString &p) {
                    return p.contains(QLatin1Char('*')) || p.contains(QLatin1Char('?'));
                }))
                description = description.first(open).trimmed();
        }
        // On Windows "*.*" is every file; here it would leave out the names without a dot.
        for (QString &pattern : patterns) {
            // Only the exact pattern *.* is rewritten; a WithCase chooser gets every other pattern
            // in both-case form.
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
            else if (match == PatternMatch::WithCase)
                pattern = anyCasePattern(pattern);
        }
        // Each entry reads "description (p1 p2)", and the entries are joined with ";;" as Qt
        // expects.
        out << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace quillet::ui
