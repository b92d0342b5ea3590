#pragma once
// Where a click on a card item leads in the viewer: a mail, telephone or fax address, a web site
// or the map page of an address. Values are encoded so that a card's text cannot add anything to
// the link (mail headers, other schemes, local files).
#include <QByteArray>
#include <QString>
#include <QUrl>

// The service's public web site: scheme, host and port of the main service's base URL.
QString ServiceWebHost(const QByteArray &serverUrl);

// The link of an item of that kind with that text; an invalid QUrl when the item leads nowhere
// (other kinds, an empty text, a web address that is not http or https).
QUrl ItemLinkUrl(int kind, const QString &text, const QByteArray &serverUrl);
