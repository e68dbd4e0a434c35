// The IDE's keys: keyboard map files (the installation's default and the
// user's copy), applying a map to the commands, finding commands by name and
// by key, and the report of keys that two commands claim.
//
// The commands are the children, in child order, of the object that owns
// the main window's action holder (the main window), the same set that
// activation by name searches; every function takes that owner.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>

class Q3Action;
class QObject;

// Action name + ".primary" and + ".secondary" to the key.
using KeyboardMap = QMap<QString, QKeySequence>;

// The owner of the main window's commands; null without a main window.
QObject *keyboardActionOwner();
// Makes the commands a main window makes on first use, so that its children
// hold every command; anything that lists them calls it first.
void makeOwnerCommands(QObject *owner);

// Adds the file's entries to the map: every "item" element at any depth with
// a non-empty "name" gives its first descendant "key" as the primary and its
// first "alt" as the alternate key; a later item of one name replaces the
// earlier. False (the map unchanged) when the file cannot be read or is not
// well-formed XML; then *damage (when given) says where it stops being XML.
bool readKeyboardMap(const QString &fileName, KeyboardMap &map, QString *damage = nullptr);
// Writes the keys of the owner's named commands in the form readKeyboardMap
// reads, replacing the file whole or not at all; false when it cannot be
// written, with the system's reason in *error.
bool writeKeyboardMap(const QString &fileName, QObject *owner, QString *error = nullptr);
// Sets every named command's primary key (and a ZorvanAction's alternate key)
// to the map's entry, or to no key when the map has none. Of the commands a
// main window makes on first use (keyless when made), it makes those the map
// gives a key.
void applyKeyboardMap(QObject *owner, const KeyboardMap &map);
// Applies the installation's default map and then the user's copy over it;
// a missing file is passed over. A user's copy that is not well-formed is
// moved aside to a ".damaged" sibling and the user told once.
void applyInstalledKeyboardMaps(QObject *owner);

// Whether either key matches the other at least partly: equal, or one a
// prefix of the other chord by chord. Empty keys overlap nothing.
bool keysOverlap(const QKeySequence &a, const QKeySequence &b);
// The first command of that exact name, in child order.
Q3Action *findActionByName(QObject *owner, const QString &name);
// The commands whose primary key (alternates: whose ZorvanAction alternate
// key) equals the key (exact) or overlaps it, in child order.
QList<Q3Action *> findActionsByKey(QObject *owner, const QKeySequence &key, bool exact,
                                   bool alternates);
// One line per key that overlaps a key an earlier command claimed first:
// "name conflicts with owner (key[ and owner's key])", joined by line feeds;
// empty when no key is claimed twice.
QString keymapConflicts(QObject *owner);
