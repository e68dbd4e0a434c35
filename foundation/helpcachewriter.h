// Writes the contents cache that sits beside a help file: the file's nested
// lists of links become the contents tree, and every page those links reach
// is read once into the word index that the help window searches. The word
// rule lives here too, so that the writer and the search split text alike.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Whether the character belongs to a help search word: ASCII letters and
// digits and ! # $ % & - / @ \ _ ; everything else separates words.
inline bool isHelpWordCharacter(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c) {
    case u'!': case u'#': case u'$': case u'%': case u'&': case u'-': case u'/': case u'@':
    case u'\\': case u'_':
        return true;
    default:
        return false;
    }
}

// The words of the text by that rule, in order, with their case kept.
QStringList helpSearchWords(QStringView text);

// One node of a help file's contents, as the cache stores it.
struct HelpContentsNode
{
    QString title;
    QString url;
    qint32 pageId = 0;
    std::vector<HelpContentsNode> children;
};

class HelpCacheWriter
{
public:
    // The cache of a help file: its folder, its base name (up to the first
    // '.') and ".bin".
    static QString cachePathFor(const QString &helpFile);

    // The contents of a help file's HTML: a root titled by its <title> whose
    // address is the file's own name, and below it one node per link found
    // in the file's (nested) ul/li lists; identifiers in tree order from 0.
    static HelpContentsNode readContents(const QByteArray &html, const QString &fileName);

    // The words of an HTML page in lower case with how often each occurs:
    // tags, scripts, styles and comments dropped, character references read.
    static QList<QPair<QByteArray, int>> pageWordCounts(const QByteArray &html);

    // Builds the cache of the help file and writes it to cachePath; false
    // with a reason when the help file cannot be read or the cache cannot be
    // written. Linked pages that cannot be read are left out of the index.
    bool write(const QString &helpFile, const QString &cachePath, QString *error = nullptr);

    // Counts the pages written by the last write and the index's words.
    int pagesRead() const { return m_pagesRead; }
    int wordsWritten() const { return m_wordsWritten; }

private:
    int m_pagesRead = 0;
    int m_wordsWritten = 0;
};
