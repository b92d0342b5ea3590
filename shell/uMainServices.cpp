/*
 * Each service function calls the matching hook in the process-wide TMainClientServices when a
 * test has set one. Otherwise it asks the data modules, the client configuration or the font
 * manager.
 */
#include "shell/uMainServices.h"

#include "core/uFontManager.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "shell/uctrlUser.h"

TMainClientServices &MainClientServices()
{
    static TMainClientServices services;
    return services;
}

bool ClientLoggedIn()
{
    if (const auto &hook = MainClientServices().loggedIn)
        return hook();
    // With no library module, nobody counts as logged in.
    return dm_com && dm_com->LoggedIn;
}

int MainServiceGrade()
{
    if (const auto &hook = MainClientServices().reachabilityGrade)
        return hook();
    // Without the data module the host gets grade 100, the unreachable grade.
    return dm ? dm->GetReachabilityGrade(ServerUrl) : 100;
}

std::optional<QString> FontServiceUrl()
{
    if (const auto &hook = MainClientServices().fontServiceUrl)
        return hook();
    // No item, or an item without an address: there is no font service to ask.
    const std::unique_ptr<tagConfigParam> config = GetConfig();
    if (!config || config->fonturl.isEmpty())
        return std::nullopt;
    return config->fonturl;
}

void SynchroniseClientFonts(const QString &fontUrl, const TProgressSink &setMax,
                            const TProgressSink &setPosition)
{
    if (const auto &hook = MainClientServices().synchroniseFonts)
        return hook(fontUrl, setMax, setPosition);
    // The URL is passed on as UTF-8 bytes.
    SynchroniseFonts(fontUrl.toUtf8(), setMax, setPosition);
}
