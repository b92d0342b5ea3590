#pragma once
// What the client asks of the desktop: message boxes, file dialogs, opening a link or mail
// address, starting a program. Each is a small service behind a global accessor, so widget tests
// can install scripted ones that answer for the user and record what the user was shown.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace quillet::ui
{

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    QWidget *owner = nullptr; // the window the box belongs to (the shortcuts find it: dialogOwner)
    QString text;
    QString caption; // an empty caption is an empty title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

class MessageBoxService
{
  public:
    virtual ~MessageBoxService() = default;
    // Shows the box modally and returns the button the user chose. Enter answers as the first
    // button (OK, Yes) on every desktop; closing the box without a button answers Cancel, or No
    // where there is no Cancel.
    virtual MsgAnswer show(const MessageBoxRequest &request) = 0;
};

struct FileDialogRequest {
    enum Kind { Open, Save, Folder, OpenMany };
    Kind kind = Open;
    QWidget *owner = nullptr; // as for a message box
    QString title;            // the real dialog shows its kind's usual title for an empty one
    QString directory;     // initial folder (the shortcuts below hand the service the one to use)
    QString fileName;      // proposed name (save) or preselected file (open)
    QString filter;        // "description|pattern|description|pattern...", patterns split by ';'
    QString defaultSuffix; // appended by a save dialog when the user types no extension
};

class FileDialogService
{
  public:
    virtual ~FileDialogService() = default;
    // The chosen path, or an empty text when the user cancelled. A save dialog does not ask about
    // overwriting: callers ask their own question.
    virtual QString choose(const FileDialogRequest &request) = 0;
    // Several existing files (kind OpenMany), in the order the dialog gives them; empty when the
    // user cancelled. By default the one file choose() gives.
    virtual QStringList chooseMany(const FileDialogRequest &request);
};

class UrlService
{
  public:
    virtual ~UrlService() = default;
    // Opens a web address in the default browser or a "mailto:" address in the mail program.
    virtual bool open(const QUrl &url) = 0;
};

class ProgramService
{
  public:
    virtual ~ProgramService() = default;
    // Starts the program file directly (no shell) and does not wait for it.
    virtual bool start(const QString &program, const QStringList &arguments) = 0;
};

// The services in use. Real ones unless a test installed others.
MessageBoxService &messageBoxes();
FileDialogService &fileDialogs();
UrlService &urls();
ProgramService &programs();

// Install a service (not owned; it must outlive its use); nullptr restores the real one. Each
// returns the one installed before, so a test can put it back.
MessageBoxService *setMessageBoxes(MessageBoxService *service);
FileDialogService *setFileDialogs(FileDialogService *service);
UrlService *setUrls(UrlService *service);
ProgramService *setPrograms(ProgramService *service);

// Shortcuts through the installed services. A file dialog starts in the folder where the same
// kind of dialog (kind, title and filter) was left last in this session, else in `directory`
// when that is a folder, else in the documents folder.
MsgAnswer messageBox(QWidget *owner, const QString &text, const QString &caption,
                     MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok);
QString openFileName(QWidget *owner, const QString &title, const QString &directory,
                     const QString &filter, const QString &fileName = QString());
QStringList openFileNames(QWidget *owner, const QString &title, const QString &directory,
                          const QString &filter);
QString saveFileName(QWidget *owner, const QString &title, const QString &directory,
                     const QString &fileName, const QString &filter,
                     const QString &defaultSuffix = QString());
QString folderName(QWidget *owner, const QString &title, const QString &directory);
// The folders the file dialogs were left in this session, by kind of dialog.
QHash<QString, QString> &fileDialogFolders();
bool openUrl(const QUrl &url);
bool openUrl(const QString &address);
bool startProgram(const QString &program, const QStringList &arguments = {});

// How a file chooser matches a filter's patterns: Qt's own dialog without case, as Windows does;
// a desktop's chooser (GTK's, shown through Qt's GTK theme) with case.
enum class PatternMatch { WithoutCase, WithCase };

// "QUC|*.QUC|ALL|*.*" -> "QUC (*.QUC);;ALL (*)", as Qt's file dialogs want it: the Windows
// pattern for every file becomes the one that matches names without a dot too, and a description
// that names patterns itself ("JPEG (*.jpg)" over *.jpg;*.jpeg) shows the filter's own, once.
// For a chooser that matches with case, each letter of a pattern becomes the class of both its
// cases ("*.[xX][lL][sS]"), so that SHEET.XLS is listed as it is on Windows; such a chooser shows
// a filter's description only.
QString qtFileFilter(const QString &filter, PatternMatch match = PatternMatch::WithoutCase);

} // namespace quillet::ui
