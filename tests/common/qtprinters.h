// Lets GoogleTest print Qt's strings, string lists and byte arrays readably in
// failures.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list.at(i).toStdString() << '"';
    *os << '}';
}

// Bytes as a C string literal: printable ASCII as itself, the rest escaped
// (\r, \n, \t, \\, \", else \xNN), so a line end or a stray byte shows where it
// differs. A long array prints its first 4 KiB and says how long it is.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    constexpr qsizetype shown = 4096;
    *os << '"';
    const qsizetype n = qMin(bytes.size(), shown);
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        switch (c) {
        case '\r': *os << "\\r"; break;
        case '\n': *os << "\\n"; break;
        case '\t': *os << "\\t"; break;
        case '\\': *os << "\\\\"; break;
        case '"': *os << "\\\""; break;
        default:
            if (c >= 0x20 && c < 0x7f) {
                *os << char(c);
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                *os << hex;
            }
        }
    }
    *os << '"';
    if (bytes.size() > shown)
        *os << "... (" << bytes.size() << " bytes)";
}
