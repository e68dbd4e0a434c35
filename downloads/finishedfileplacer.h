// Makes a download's finished ".part" file the file at its target, in the
// ".part" file's writer thread; tests install one that holds the placing up.
#pragma once

class QString;

class FinishedFilePlacer
{
public:
    virtual ~FinishedFilePlacer() = default;
    // As QTx::placeWrittenFile: the file lands at target's name, never
    // through a link there; with overwrite an older file at target is
    // replaced in one step and keeps what the user set on it, and a link is
    // replaced itself; without, anything already there is never replaced.
    // False, with the system's reason, when the part file could not be
    // placed. Called in the writers' threads, from several at once.
    virtual bool place(const QString &part, const QString &target, bool overwrite, QString *reason) const = 0;

    // The placer in use: placeWrittenFile unless a test installed one
    // (finishedfileplacer_p.h).
    static const FinishedFilePlacer *instance();
};
