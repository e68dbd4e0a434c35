// Shared pieces of the help tests: contents caches written field by field
// (so that a test states exactly what a cache holds), and the help system
// with its contents window inside a recording main window.
#pragma once

#include "webtestsupport.h"

#include "editortools/historymanager.h"
#include "foundation/helpcachewriter.h"
#include "help/contentslistview.h"
#include "help/contentslistviewitem.h"
#include "help/helpcontentswindow.h"
#include "help/helpsystem.h"
#include "helphostwindow.h"

#include <QDataStream>
#include <QFile>

#include <memory>
#include <vector>

namespace helptest {

using Node = HelpContentsNode;

struct Word
{
    QString word;
    std::vector<std::pair<qint32, qint32>> pages; // identifier, frequency
};

inline void writeNode(QDataStream &stream, const Node &node)
{
    stream << qint32(node.children.size()) << node.title << node.url << node.pageId;
    for (const Node &child : node.children)
        writeNode(stream, child);
}

// A cache file in the stored layout: no pairs, the root node, the words.
inline void writeCache(const QString &path, const Node &root, const std::vector<Word> &words)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_4_8);
    stream << qint32(0);
    writeNode(stream, root);
    stream << qint32(words.size());
    for (const Word &word : words) {
        stream << word.word << qint32(word.pages.size());
        for (const auto &[id, frequency] : word.pages)
            stream << id << frequency;
    }
}

// The main window, the help contents window and the help system.
class HelpFixture : public ::testing::Test
{
protected:
    HelpFixture()
    {
        contents = std::make_unique<HelpContentsWindow>();
        contents->setPackageDocumentStore(&packageDocuments);
        system = std::make_unique<HelpSystem>();
    }

    ContentsListView *list() const { return contents->contentsList(); }
    // The titles of the top-level entries.
    QStringList topTitles() const
    {
        QStringList titles;
        for (Q3ListViewItem *item = list()->firstChild(); item; item = item->nextSibling())
            titles << item->text(0);
        return titles;
    }
    // The result rows: title, address and total, one text each.
    QStringList results() const
    {
        QStringList rows;
        for (Q3ListViewItem *item = contents->resultsList()->firstChild(); item;
             item = item->nextSibling())
            rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
        return rows;
    }
    void search(const QString &text)
    {
        contents->setSearchText(text);
        contents->doSearch();
    }

    webtest::Installation installation;
    HelpHostWindow window;
    HistoryManager packageDocuments { QString() };
    std::unique_ptr<HelpContentsWindow> contents;
    std::unique_ptr<HelpSystem> system;
};

} // namespace helptest
