// The session file: the participants' elements, one record per open editor,
// the window's own settings; and putting them back after a solution loads.
#include "ide/idewindow.h"

#include "binaryedit/binaryedit.h"
#include "editor/codeedit.h"
#include "foundation/damagedfile.h"
#include "foundation/path.h"
#include "foundation/savefile.h"
#include "foundation/xml/macroexpander.h"
#include "mainwindow/sessionopenfile.h"
#include "mainwindow/sessionparticipant.h"
#include "mainwindow/storedproperties.h"
#include "mainwindow/windowgroup.h"
#include "projectwindow/projectwindow.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomImplementation>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

WindowGroup *groupOf(QWidget *widget)
{
    for (QWidget *ancestor = widget ? widget->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget())
        if (auto *group = qobject_cast<WindowGroup *>(ancestor))
            return group;
    return nullptr;
}

WindowGroup *groupNamed(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (WindowGroup *group : std::as_const(windowGroups))
        if (group->objectName() == name)
            return group;
    return nullptr;
}

// Damaged sessions that could not be moved aside: never saved over.
QSet<QString> &damagedInPlace()
{
    static QSet<QString> paths;
    return paths;
}

// A session that does not parse would be replaced by the next save and the
// last session's editors lost for good: it is kept beside, and the user told
// where.
void keepDamagedSessionAside(const QString &path, const QString &reason)
{
    QString asideError;
    const QString aside = QTx::setDamagedFileAside(path, &asideError);
    const QString consequence = aside.isEmpty()
        ? QCoreApplication::translate("IdeWindow",
                                      "It could not be moved aside (%1), so the session will "
                                      "not be saved over it: move or remove it yourself.")
              .arg(asideError)
        : QCoreApplication::translate("IdeWindow",
                                      "The solution opened without the last session's editors; "
                                      "the kept file lists them.");
    if (aside.isEmpty())
        damagedInPlace().insert(path);
    QTx::tellUser(QCoreApplication::translate("IdeWindow", "Damaged session file"),
                  QTx::damagedFileText(QCoreApplication::translate("IdeWindow", "session file"),
                                       path, reason, aside, consequence));
}

// The name the editor's records and the opened-from path keep.
constexpr const char *openedFromProperty = "openedFrom";

} // namespace

bool IdeWindow::saveSessionFile(const QString &path)
{
    const QString directory = QFileInfo(path).absolutePath();
    QDomDocument document(
        QDomImplementation().createDocumentType(QStringLiteral("Quilldar_Session_File"),
                                                QString(), QString()));
    QDomElement session = document.createElement(QStringLiteral("session"));
    document.appendChild(session);
    for (auto it = sessionParticipants().cbegin(); it != sessionParticipants().cend(); ++it) {
        QDomElement element = document.createElement(it.key());
        session.appendChild(element);
        it.value()->writeSessionState(document, element, directory);
    }

    QDomElement files = document.createElement(QStringLiteral("Files"));
    session.appendChild(files);
    QList<WindowGroup *> groups;
    for (Edit *edit : openEditors()) {
        if (edit->fileName().isEmpty())
            continue;
        WindowGroup *group = groupOf(dynamic_cast<QWidget *>(edit));
        if (group && !groups.contains(group))
            groups.append(group);
    }
    CodeEdit *current = qobject_cast<CodeEdit *>(currentCodeEdit(1));
    for (WindowGroup *group : std::as_const(groups)) {
        for (QWidget *widget : group->editorsInButtonOrder()) {
            Edit *edit = qobject_cast<Edit *>(widget);
            if (!edit || edit->fileName().isEmpty())
                continue;
            SessionOpenFile record;
            if (auto *code = qobject_cast<CodeEdit *>(widget)) {
                record.setX(code->caret().column);
                record.setY(code->caret().line);
                record.setTop(code->topLine());
                record.setLeft(code->leftColumn());
                record.setSelected(code == current ? 1 : 0);
                record.setCodecName(code->codecName());
                record.setUseTextEdit(code->isKind(0) ? 1 : 0);
                record.setOpenedFrom(code->property(openedFromProperty).toString());
            } else if (qobject_cast<BinaryEdit *>(widget)) {
                record.setUseBinaryEdit(1);
            }
            record.setPath(relativeFilePath(directory, edit->fileName().toString()));
            record.setWindowGroup(group->objectName());
            writeStoredProperties(document, files, &record, "SessionOpenFile");
        }
    }
    writeStoredProperties(document, session, this, "ZorvanWindow");

    // Replaced whole or not at all, once every byte is on disk: a full disk,
    // a read-only folder or a kill leaves the last session whole and makes
    // saveSession ask, rather than leaving a cut file that would open
    // nothing next time. UTF-8 with its declaration, so any file name
    // survives the round trip.
    if (damagedInPlace().contains(path)) {
        setSessionWriteError(QCoreApplication::translate(
            "IdeWindow", "it holds a damaged session that could not be moved aside"));
        return false;
    }
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        + document.toString(1).toUtf8();
    QString error;
    if (!QTx::writeFileSafely(path, bytes, &error)) {
        setSessionWriteError(error);
        return false;
    }
    return true;
}

bool IdeWindow::loadSessionFile(const QString &path)
{
    for (SessionParticipant *participant : sessionParticipants())
        participant->clearSessionState();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    QString parseError;
    int errorLine = 0;
    int errorColumn = 0;
    if (!document.setContent(&file, &parseError, &errorLine, &errorColumn)) {
        file.close();
        keepDamagedSessionAside(path,
                                QCoreApplication::translate("IdeWindow", "%1 at line %2, column %3")
                                    .arg(parseError)
                                    .arg(errorLine)
                                    .arg(errorColumn));
        return false;
    }
    // Well-formed XML that is no session (a web page, another program's
    // file under this name) holds no editors to open; read as an empty
    // session, it would be replaced by the next save.
    const QDomElement session = document.documentElement();
    if (session.tagName() != QLatin1String("session")) {
        file.close();
        keepDamagedSessionAside(
            path,
            session.isNull()
                ? QCoreApplication::translate("IdeWindow", "it holds no element")
                : QCoreApplication::translate("IdeWindow",
                                              "its outermost element is %1, not session")
                      .arg(session.tagName()));
        return false;
    }
    const QString directory = QFileInfo(path).absolutePath();
    for (auto it = sessionParticipants().cbegin(); it != sessionParticipants().cend(); ++it) {
        QDomElement element = session.firstChildElement(it.key());
        it.value()->readSessionState(document, element, directory);
    }
    // The element is named after the window's own class (a host's
    // subclass writes its own name).
    restoreObjectProperties(
        session.firstChildElement(QString::fromLatin1(metaObject()->className())), this);
    applyRestoredSelection();

    Edit *selected = nullptr;
    const QDomElement files = session.firstChildElement(QStringLiteral("Files"));
    for (QDomElement element = files.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        SessionOpenFile record;
        if (!restoreObjectProperties(element, &record) || record.path().isEmpty())
            continue;
        QString filePath = MacroExpander::instance()->expandAll(record.path());
        if (QFileInfo(filePath).isRelative())
            filePath = directory + QLatin1Char('/') + record.path();
        WindowGroup *group = groupNamed(record.windowGroup());
        const Path file(filePath);
        if (!file.exists())
            continue;
        Edit *opened = nullptr;
        if (record.useBinaryEdit()) {
            opened = openBinaryFile(file, 0, QPixmap(), group);
        } else if (record.useTextEdit()) {
            CodeEdit *code = openTextFile(file, 0, record.codecName(), QPixmap(), group);
            opened = code;
            if (code) {
                // One undoable step, as any caret move of the person's.
                code->core().beginTransaction();
                code->deselect();
                code->setCaret(CodeEditBufferPosition(record.y(), record.x()));
                code->core().endTransaction();
                code->setTopLine(record.top());
                code->setLeftColumn(record.left());
                code->setProperty(openedFromProperty, record.openedFrom());
            }
        } else {
            opened = openFile(file, 0);
        }
        if (record.selected() && opened)
            selected = opened;
    }
    if (selected)
        focusEdit(selected);
    return true;
}

void IdeWindow::applyRestoredSelection()
{
    // The restored configuration is selected by name: no second entry, and
    // a name the solution no longer offers falls back to the first.
    setBuildConfiguration(ZorvanWindow::buildConfiguration());
    if (projectWindow)
        projectWindow->setActiveProjectByName(ZorvanWindow::activeProject());
}
