// The session file: the participants' elements, one record per open editor,
// the window's own settings; and putting them back after a solution loads.
#include "ide/idewindow.h"

#include "binaryedit/binaryedit.h"
#include "editor/codeedit.h"
#include "foundation/path.h"
#include "foundation/savefile.h"
#include "foundation/xml/macroexpander.h"
#include "mainwindow/sessionopenfile.h"
#include "mainwindow/sessionparticipant.h"
#include "mainwindow/storedproperties.h"
#include "mainwindow/windowgroup.h"
#include "projectwindow/projectwindow.h"

#include <QDomDocument>
#include <QDomImplementation>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

    // Written beside and renamed over the old file once every byte is on
    // disk: a full disk or a read-only folder leaves the last session whole
    // and makes saveSession ask, rather than leaving a truncated file that
    // would open nothing next time.
    QSaveFile file(path);
    const auto failed = [this, &file] {
        setSessionWriteError(file.errorString());
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    // UTF-8 with its declaration, so any file name survives the round trip.
    const QByteArray declaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const QByteArray body = document.toString(1).toUtf8();
    // An uncommitted file removes its temporary file when it goes.
    if (file.write(declaration) != declaration.size() || file.write(body) != body.size())
        return failed();
    return QTx::commitSaveFile(file) || failed();
}

bool IdeWindow::loadSessionFile(const QString &path)
{
    for (SessionParticipant *participant : sessionParticipants())
        participant->clearSessionState();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    if (!document.setContent(&file))
        return false;
    const QString directory = QFileInfo(path).absolutePath();
    QDomElement session = document.firstChildElement(QStringLiteral("session"));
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
