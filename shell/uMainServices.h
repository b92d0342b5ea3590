#pragma once
// What the main window asks of the rest of the client: the session, the reachability of the
// main service, the font service and the account dialogs. The program's start fills these in
// with the real ones; tests script them. An empty entry counts as "not available".
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

struct TMainClientServices {
    // Whether somebody is logged in.
    std::function<bool()> loggedIn;
    // Grade of the main service's host: 1 (best) to 5, or 100 when unreachable.
    std::function<int()> reachabilityGrade;

    // The font service's base URL from the client configuration; nullopt when none came.
    std::function<std::optional<QString>()> fontServiceUrl;
    // Font synchronisation steps, in the order the main window calls them.
    std::function<void()> registerLocalFonts;
    std::function<void(const QString &fontUrl)> syncFontTable;
    std::function<QStringList()> listInstalledFonts;
    std::function<QStringList(const QStringList &installed)> findMissingFonts;
    std::function<void(const QString &name, const QString &fontUrl)> downloadFont;
    // Rebuilds the list of fonts the card editor offers.
    std::function<void()> refreshKnownFonts;

    // The password change dialog and the new-version check, owned by `owner`.
    std::function<void(QWidget *owner)> modifyPassword;
    std::function<void(QWidget *owner)> checkNewVersion;

    // Ends the program (every event loop returns).
    std::function<void()> terminate;
};

// The services in use; the start fills them in once.
TMainClientServices &MainClientServices();

// Ends the program through the installed service, else by leaving every event loop.
void TerminateClient();
