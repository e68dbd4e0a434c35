// What a later start hands over, the search box's search and the favourites
// command.
#include "ide/idewindow.h"

#include "editor/spotlightinterface.h"
#include "editor/urlinterface.h"
#include "editortools/historylistview.h"
#include "editortools/historymanager.h"
#include "foundation/hexception.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/filetype.h"
#include "mainwindow/windowgroup.h"
#include "packages/packageinstaller.h"
#include "packages/packagesystem.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>

// Any message brings the window forward, even an empty one, a relative path or a file whose type
// is not handed over.
void IdeWindow::handleMessage(const QString &message)
{
    // Another process of this user sent the message; it names a file by
    // its absolute path, or nothing.
    const QFileInfo file(message);
    // A relative path is passed over, since it would be resolved against this process's working
    // directory and not the sender's.
    if (!message.isEmpty() && file.isAbsolute()) {
        const QString suffix = file.completeSuffix();
        if (suffix.compare(QLatin1String("hvProject"), Qt::CaseInsensitive) == 0
            || suffix.compare(QLatin1String("tzp"), Qt::CaseInsensitive) == 0) {
            try {
                openSolution(message, true);
            } catch (const HException &error) {
                displayError(error.text());
            }
        } else if (suffix.compare(QLatin1String("hvPackage"), Qt::CaseInsensitive) == 0
                   || suffix.compare(QLatin1String("tzq"), Qt::CaseInsensitive) == 0) {
            installHandedOverPackage(message);
        } else if (FileType *type = findFileType(fileTypeRegistry(), Path(message));
                   type && type->kind() == FileType::HandOverKind) {
            openFile(Path(message), 0);
        }
    }
    // Only the minimized bit is cleared, so a maximized or full-screen window keeps that state.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void IdeWindow::installHandedOverPackage(const QString &path)
{
    // Installing runs the package's content on this machine: a package only
    // another program asked for is installed when the user agrees.
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Question, this, tr("Package Manager"), tr("Install package?"),
        tr("Another program asked to install the package archive\n\n%1\n\nDo you want to "
           "install it?")
            .arg(path.toHtmlEscaped()),
        ZorvanDialog::Yes, ZorvanDialog::No | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
    // No is both the default and the escape button, so Enter or Escape alone installs nothing.
    if (answer != ZorvanDialog::Yes || !packageSystem)
        return;
    // The package name is the file name up to its first dot: /tmp/arm.2.hvPackage gives arm.
    QString name = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
    try {
        installPackage(packageSystem, path, name, true, false, nullptr);
    } catch (const HException &error) {
        displayError(error.text());
    }
}

// Built on the first call and owned by the window; later calls return the same box, so
// returnPressed is connected once.
QComboBox *IdeWindow::searchBox()
{
    if (!m_searchBox) {
        m_searchBox = new QComboBox(this);
        m_searchBox->setObjectName(QStringLiteral("SearchComboBox"));
        // Must come before lineEdit() is used below, which is null for a combo box that is not
        // editable.
        m_searchBox->setEditable(true);
        m_searchBox->hide(); // the host places it
        connect(m_searchBox->lineEdit(), &QLineEdit::returnPressed, this, &IdeWindow::searchZorvan);
    }
    return m_searchBox;
}

void IdeWindow::searchZorvan()
{
    QComboBox *box = searchBox();
    const QString text = box->currentText().simplified();
    if (!text.isEmpty()) {
        auto *results = new HistoryManager(QString(), 0);
        // findChildren descends through the whole object tree but leaves out the window itself,
        // which is therefore appended.
        QList<QObject *> searched = findChildren<QObject *>();
        searched.append(this);
        for (QObject *object : searched)
            if (auto *searchable = dynamic_cast<SpotlightInterface *>(object))
                searchable->spotlightFind(text, results);
        auto *list = new HistoryListView(results, nullptr, "Search");
        results->setParent(list);
        HistorySortKeys keys;
        keys.primary = 26;
        keys.secondary = 1;
        list->setSortKeys(keys);
        list->clear();
        list->header()->hide();
        // Columns the list already has go first, so Title ends up as the sole column and
        // LastColumn resizing applies to it.
        while (list->columns() > 0)
            list->removeColumn(0);
        list->addColumn(tr("Title"));
        list->setResizeMode(Q3ListView::LastColumn);
        list->setAllColumnsShowFocus(true);
        list->fillHistoryRichText();
        list->calculateItemHeights();
        addEditor(list, nullptr);
    }
    // Reached for blank input too, so the box is emptied either way; the blocker holds back the
    // box's own signals while that happens.
    const QSignalBlocker blocker(box);
    box->setEditText(QString());
}

void IdeWindow::addToFavorites()
{
    // Climbs from the focused widget to the nearest enclosing window group and stops there, even
    // when its current window has no location to record. With focus outside every group nothing is
    // added.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        auto *group = qobject_cast<WindowGroup *>(widget);
        if (!group)
            continue;
        if (auto *located = dynamic_cast<URLInterface *>(group->currentWindow())) {
            Bookmark location = located->location();
            if (!location.location().isEmpty())
                m_favourites->visit(location);
        }
        return;
    }
}
