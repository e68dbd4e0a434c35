// One open editor as the session file records it: the file, where the caret
// and the view stood, the text encoding, the window group and the kind of
// editor. Lives only while a session is written or read; its stored
// properties become the attributes of a "SessionOpenFile" element.
#pragma once

#include <QObject>
#include <QString>

class SessionOpenFile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int x READ x WRITE setX)
    Q_PROPERTY(int y READ y WRITE setY)
    Q_PROPERTY(int top READ top WRITE setTop)
    Q_PROPERTY(int left READ left WRITE setLeft)
    Q_PROPERTY(int selected READ selected WRITE setSelected)
    Q_PROPERTY(QString path READ path WRITE setPath)
    Q_PROPERTY(QString codecName READ codecName WRITE setCodecName)
    Q_PROPERTY(QString windowGroup READ windowGroup WRITE setWindowGroup)
    Q_PROPERTY(int useBinaryEdit READ useBinaryEdit WRITE setUseBinaryEdit)
    Q_PROPERTY(int useTextEdit READ useTextEdit WRITE setUseTextEdit)
    Q_PROPERTY(QString openedFrom READ openedFrom WRITE setOpenedFrom)
public:
    using QObject::QObject;

    // Caret column and line.
    int x() const { return m_x; }
    void setX(int x) { m_x = x; }
    int y() const { return m_y; }
    void setY(int y) { m_y = y; }
    // First visible line and column.
    int top() const { return m_top; }
    void setTop(int top) { m_top = top; }
    int left() const { return m_left; }
    void setLeft(int left) { m_left = left; }
    // Non-zero for the editor that was current.
    int selected() const { return m_selected; }
    void setSelected(int selected) { m_selected = selected; }
    // Relative to the session file's folder where a relative form exists;
    // may hold macros.
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QString codecName() const { return m_codecName; }
    void setCodecName(const QString &name) { m_codecName = name; }
    // Object name of the window group that held the editor.
    QString windowGroup() const { return m_windowGroup; }
    void setWindowGroup(const QString &name) { m_windowGroup = name; }
    int useBinaryEdit() const { return m_useBinaryEdit; }
    void setUseBinaryEdit(int use) { m_useBinaryEdit = use; }
    int useTextEdit() const { return m_useTextEdit; }
    void setUseTextEdit(int use) { m_useTextEdit = use; }
    QString openedFrom() const { return m_openedFrom; }
    void setOpenedFrom(const QString &path) { m_openedFrom = path; }

private:
    int m_x = 0;
    int m_y = 0;
    int m_top = 0;
    int m_left = 0;
    int m_selected = 0;
    QString m_path;
    QString m_codecName = QStringLiteral("Latin1");
    QString m_windowGroup;
    int m_useBinaryEdit = 0;
    int m_useTextEdit = 0;
    QString m_openedFrom;
};
