/*
 * A change of the typed text rebuilds the drop-down list from scratch: refreshMatches chooses its
 * source by what was typed, a folder on disk or the open solution's tree, and both ways add their
 * rows through addRow. It then sizes the list, places it under the box and shows it, or hides it
 * when no row was added. The slots for a picked row only close the list. Matching has to be
 * switched on first, since until then a change merely empties the list.
 */
#include "debugviews/addresscombobox.h"

#include "debugviews/forthinterpreter.h"
#include "debugviews/source.h"
#include "gui/filedisplayinfo.h"
#include "gui/filetypefilters.h"
#include "gui/lists/match.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

AddressComboBox::AddressComboBox(QWidget *parent, const char *name)
    : SearchBox(parent, name, SearchBox::NoButton)
{
    m_list = createDropDownList(this, "address-list");
    connect(m_list, qOverload<Q3ListBoxItem *>(&Q3ListBox::clicked), this,
            &AddressComboBox::itemClicked);
    connect(m_list, qOverload<int>(&Q3ListBox::selected), this, &AddressComboBox::matchActivated);
    connect(lineEdit(), &QLineEdit::textChanged, this, &AddressComboBox::refreshMatches);
    connect(lineEdit(), &QLineEdit::returnPressed, this, &AddressComboBox::returnPressed);
    keyTarget = m_list;
}

AddressComboBox::~AddressComboBox() = default;

void AddressComboBox::setText(const QString &text)
{
    // Without the blocker textChanged would run refreshMatches and could open the list for a text
    // that nobody typed. It ends with the scope, so later typing is matched again.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(text);
}

void AddressComboBox::selectAll()
{
    lineEdit()->selectAll();
}

QString AddressComboBox::text() const
{
    return lineEdit()->text();
}

void AddressComboBox::clear()
{
    // Signals are not blocked here, unlike in setText: emptying a filled field emits textChanged
    // and so runs refreshMatches.
    lineEdit()->clear();
}

void AddressComboBox::addRow(const QString &path, const QString &fileName, const QPixmap &icon)
{
    Match match;
    match.text = path;
    match.name = fileName;
    match.pixmap = icon;
    m_list->insertItem(new MatchListBoxItem(match));
}

void AddressComboBox::refreshMatches()
{
    // The folder part keeps its case: on Linux "/home/Ann" and "/home/ann"
    // are different folders. Only the comparisons use the lower-cased text.
    const QString typed = lineEdit()->text().simplified();
    const QString text = typed.toLower();
    {
        const QSignalBlocker blocker(m_list);
        m_list->clear();
    }
    if (!m_matching)
        return;
    {
        const QSignalBlocker blocker(m_list);
        if (typed.contains(QLatin1Char('/')) || typed.contains(QLatin1Char('\\'))) {
            const QString path = QDir::fromNativeSeparators(typed);
            QString folder = path;
            QString filter;
            // A text that is itself a folder lists that folder unfiltered. Otherwise the part
            // after the last slash becomes the filter: "/home/ann/Pro" gives the folder
            // "/home/ann" and the filter "pro".
            if (!QFileInfo(path).isDir()) {
                const int slash = int(path.lastIndexOf(QLatin1Char('/')));
                // In "/et" the only slash is at 0, where left(0) would give an empty path, which
                // QDir takes for the current directory.
                folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
                filter = path.mid(slash + 1).toLower();
            }
            const QStringList patterns = allFileTypePatterns();
            const QDir dir(folder);
            const QFileInfoList entries = dir.entryInfoList(
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &entry : entries) {
                if (entry.isSymLink())
                    continue;
                // The filter may match anywhere in the name, so "pro" also finds "MyProject".
                if (!filter.isEmpty() && !entry.fileName().toLower().contains(filter))
                    continue;
                // Folders need no known suffix; a file's suffix must be in the list, and the
                // comparison heeds case.
                if (!entry.isDir() && !patterns.contains(entry.suffix()))
                    continue;
                const FileDisplayInfo info = getFileDisplayInfo(entry, FileDisplayTypeIcon);
                addRow(QDir::toNativeSeparators(entry.absoluteFilePath()), entry.fileName(),
                       info.icon);
            }
        } else if (projectSystem && projectSystem->solution()) {
            // Takes the lower-cased text because loadMatches lower-cases only the file names. An
            // empty text is contained in every name and so lists all the files.
            loadMatches(projectSystem->solution(),
                        mainWindow ? mainWindow->buildConfiguration() : QString(), text);
        }
        if (m_list->count() > 0)
            m_list->setCurrentItem(0);
    }

    const int rows = std::min(m_list->count(), MostRowsShown);
    // Row 0 is asked for its height only when it exists. With 50 matches the list is 20 rows high
    // and the rest is reached by scrolling.
    m_list->setFixedHeight(rows > 0 ? rows * m_list->item(0)->height(m_list) + 2 : 0);
    m_list->setFixedWidth(width());
    m_list->move(mapToGlobal(QPoint(0, height())));
    if (m_list->count() > 0) {
        m_list->show();
        m_list->ensureCurrentVisible();
        lineEdit()->setStatusText(
                QStringLiteral("%1 of %2").arg(m_list->currentItem() + 1).arg(m_list->count()));
    } else {
        m_list->hide();
        lineEdit()->setStatusText(QStringLiteral("No matches"));
    }
    setFocus();
}

void AddressComboBox::loadMatches(ProjectElement *element, const QString &configuration,
                                  const QString &text)
{
    // Siblings in a loop, children by recursion: the tree's depth is that of
    // the solution's folders.
    for (; element; element = element->nextSiblingElement()) {
        if (element->kind == ProjectElement::Configuration)
            continue;
        if (element->kind == ProjectElement::File) {
            // Must come before the reads of resolvedPath below, which depend on the configuration.
            element->resolvePath(configuration);
            const QString fileName = element->resolvedPath.fileName();
            if (fileName.toLower().contains(text))
                addRow(element->resolvedPath.toString(), fileName, QPixmap());
        }
        // An element without children passes null, for which the loop makes no turn, and that ends
        // the recursion.
        loadMatches(element->firstChildElement(), configuration, text);
    }
}

void AddressComboBox::matchActivated(int row)
{
    if (dynamic_cast<MatchListBoxItem *>(m_list->item(row)))
        m_list->hide();
}

void AddressComboBox::itemClicked(Q3ListBoxItem *item)
{
    // A click beside the rows brings a null item, which the cast passes on as null, so the list
    // stays open.
    if (dynamic_cast<MatchListBoxItem *>(item))
        m_list->hide();
}

void AddressComboBox::returnPressed()
{
    // What the text does is up to the words an interpreter knows; this one
    // knows none, so only numbers are pushed and the result is dropped.
    ForthInterpreter forth;
    StringSource source(lineEdit()->text());
    forth.setSource(&source);
    forth.interpret();
    // The source is declared after the interpreter and so is destroyed before it; detaching it
    // keeps the interpreter from holding a dangling pointer.
    forth.setSource(nullptr);
}
