#pragma once
// The login record and the client's version and language, sent with "login", "getconfigurl" and
// "register".
#include <QString>

// Request and reply record of "login". In a request, password is the plain password; in the
// record LoadSavedLogin returns, it is the stored container text (see DecodeStoredPassword).
struct tagLoginParam {
    QString aid;           // request "aid": the account, trimmed
    QString password;      // request "password"
    QString version;       // request "version": always ClientVersion
    int tries = 0;         // reply "tries": password attempts left (0: the account is now locked)
    QString userid;        // reply "userid": organisation id, also its root department id
    int type = 0;          // request "type" (callers send 10), reply "usertype"
    int userno = 0;        // reply "userno"
    QString name;          // reply "name": the organisation's name
    QString updateurl;     // reply "updateurl"
    QString updatecontent; // reply "updatecontent"
};

// The user type of an organisation, which every account request of this client names.
inline constexpr int kOrganisationUserType = 10;

// Fixed for the whole run.
inline constexpr char ClientVersion[] = "2.0.2.0.12";
inline constexpr int ClientLang = 0;
