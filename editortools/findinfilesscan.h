// The byte-level part of find in files: a file in UTF-8 is searched as it
// was read, without decoding it, for a text that every matching line must
// hold (the literal itself, or the run of plain characters that a regular
// expression cannot match without); only the lines holding it are decoded
// and tested as before. Newlines are counted in bulk to keep line numbers.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class FindInFilesScan
{
public:
    FindInFilesScan() = default;
    // Looks for text's UTF-8 bytes; with caseFree, ASCII letters of either
    // case match (and the text must then be ASCII).
    FindInFilesScan(const QString &text, bool caseFree);

    bool isEmpty() const { return m_needle.isEmpty(); }
    const QByteArray &needle() const { return m_needle; }

    // Where the bytes are first found in data at or after from, or -1.
    qsizetype find(QByteArrayView data, qsizetype from) const;
    // Whether a search of these bytes finds every line that holds the text
    // as the decoded search would see it: false when a case-free text has a
    // letter that a non-ASCII character folds to (as the Kelvin sign to "k")
    // and the data is not all ASCII.
    bool suits(QByteArrayView data) const;

    // The run of plain characters that every match of the expression (in
    // the form the expression engine reads) holds, the longest one when
    // there are several; empty when none is sure. With asciiOnly, only ASCII
    // characters make up the run (a case-free search folds only those).
    static QString requiredText(QStringView pattern, bool asciiOnly);

    // The number of line feeds in data.
    static qsizetype countLineFeeds(QByteArrayView data);
    // Whether every byte is ASCII.
    static bool isAscii(QByteArrayView data);

private:
    bool matchesAt(const char *at) const;

    QByteArray m_needle; // folded to lower case when case-free
    QByteArray m_masks;  // 0x20 where a byte is a letter to fold, else 0
    bool m_foldedFromNonAscii = false;
};
