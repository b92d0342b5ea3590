/*
 * Each overload writes one Qt value to GoogleTest's stream in readable form; GoogleTest calls a
 * matching PrintTo in place of its byte dump, so any Qt type without an overload here still prints
 * as raw bytes.
 */
#pragma once
// How GoogleTest prints Qt's values in failures: as they read, rather than as their raw bytes.
// Every test program is compiled with this header included first (quillet_test in
// cmake/Quillet.cmake), so no test declares its own.
#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QDateTime>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <cstdio>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(QChar c, std::ostream *out)
{
    // A character goes through QString, so it prints quoted in UTF-8 just as text does.
    PrintTo(QString(c), out);
}

// Bytes are often code page 936: what is not printable ASCII is shown as \xNN.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"';
    for (const char c : bytes) {
        // Cast to unsigned so bytes 0x80 and above compare as 128 to 255 rather than as negatives.
        const auto byte = static_cast<unsigned char>(c);
        // Quote and backslash get a backslash of their own, so a"b prints as "a\"b".
        if (byte == '"' || byte == '\\') {
            *out << '\\' << c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            *out << c;
        } else {
            // Five characters hold \xNN and the terminator; byte 0xB0 prints as \xB0.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            *out << escaped;
        }
    }
    *out << '"';
}

inline void PrintTo(const QPoint &p, std::ostream *out)
{
    *out << p.x() << "," << p.y();
}

inline void PrintTo(const QPointF &p, std::ostream *out)
{
    *out << p.x() << "," << p.y();
}

inline void PrintTo(const QSize &s, std::ostream *out)
{
    *out << s.width() << "x" << s.height();
}

inline void PrintTo(const QSizeF &s, std::ostream *out)
{
    *out << s.width() << "x" << s.height();
}

// Corner then size: QRect(1, 2, 30, 40) prints as "1,2 30x40".
inline void PrintTo(const QRect &r, std::ostream *out)
{
    *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

inline void PrintTo(const QRectF &r, std::ostream *out)
{
    *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

inline void PrintTo(const QMargins &m, std::ostream *out)
{
    *out << "left " << m.left() << " top " << m.top() << " right " << m.right() << " bottom "
         << m.bottom();
}

inline void PrintTo(const QMarginsF &m, std::ostream *out)
{
    *out << "left " << m.left() << " top " << m.top() << " right " << m.right() << " bottom "
         << m.bottom();
}

inline void PrintTo(const QUrl &url, std::ostream *out)
{
    // A URL prints as its string, quoted like any QString.
    PrintTo(url.toString(), out);
}

// An invalid time prints as a phrase, so the failure does not show an empty value.
inline void PrintTo(const QDateTime &time, std::ostream *out)
{
    *out << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : "invalid time");
}

inline void PrintTo(const QDate &date, std::ostream *out)
{
    *out << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : "invalid date");
}

// HexArgb puts alpha first, so opaque red prints as #ffff0000.
inline void PrintTo(const QColor &color, std::ostream *out)
{
    *out << (color.isValid() ? color.name(QColor::HexArgb).toStdString() : "invalid colour");
}
