// The interface of an object that keeps its own state in the session file:
// the session writer hands each participant its own element.
#pragma once

#include <QString>

class QDomDocument;
class QDomElement;

class SessionParticipant
{
public:
    virtual ~SessionParticipant() = default;
    // Forgets the state restored from an earlier session.
    virtual void clearSessionState() = 0;
    // Adds the state to the element (already under the session's root); the
    // directory lets paths be stored relative to the session file.
    virtual void writeSessionState(QDomDocument &document, QDomElement &element,
                                   const QString &directory) = 0;
    // Restores the state from the element, which is null when the file has
    // none of the participant's name.
    virtual void readSessionState(QDomDocument &document, QDomElement &element,
                                  const QString &directory) = 0;
};
