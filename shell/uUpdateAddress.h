#pragma once
// Where the update program may come from. Its address comes with a reply that may have travelled
// in the clear, and what it points to is run: it is taken only over https, from the main
// service's host (on the service's own port or 443) or from the one host the user named in
// config.ini ([SERVER] UPDATEHOST, on 443 or on a port written after it). The check is made on
// the very URL the transport is handed, as the transport reads it.
#include <QByteArray>
#include <QString>

namespace quillet::shell
{

struct TUpdateAddress {
    // The URL to fetch: ASCII, its host in ACE form, its path and query in code page 936,
    // percent-encoded, no fragment. Empty when the address is refused.
    QByteArray Wire;
    // Why the address was refused, for the user.
    QString Refusal;
};

// `userHost` is the UPDATEHOST setting ("" when none); `plainHttpOnLoopback` lets tests fetch
// over http from 127.0.0.1.
TUpdateAddress CheckUpdateAddress(const QString &address, const QByteArray &mainServiceUrl,
                                  const QString &userHost, bool plainHttpOnLoopback = false);

} // namespace quillet::shell
