#pragma once
// What the main window asks of the rest of the client when it is first shown and when it
// updates the fonts. Each entry left empty uses the real one; tests script them.
#include <QString>
#include <functional>
#include <optional>

using TProgressSink = std::function<void(int)>;

struct TMainClientServices {
    // Whether somebody is logged in.
    std::function<bool()> loggedIn;
    // Grade of the main service's host: 1 (best) to 5, or 100 when unreachable.
    std::function<int()> reachabilityGrade;
    // The font service's base URL ("fonturl" of the client configuration); nullopt when the
    // configuration gave no item or an empty address.
    std::function<std::optional<QString>()> fontServiceUrl;
    // Registers earlier downloads, updates the font table, downloads the missing fonts and
    // refills the list of fonts the card editor offers.
    std::function<void(const QString &fontUrl, const TProgressSink &setMax,
                       const TProgressSink &setPosition)>
        synchroniseFonts;
};

// The scripted services of a test; all empty in the program.
TMainClientServices &MainClientServices();

bool ClientLoggedIn();
int MainServiceGrade();
std::optional<QString> FontServiceUrl();
void SynchroniseClientFonts(const QString &fontUrl, const TProgressSink &setMax,
                            const TProgressSink &setPosition);
