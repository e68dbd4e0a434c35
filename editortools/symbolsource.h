// What the go-to-symbol chooser asks of the source browser: the symbol rows
// it lists now and whether its index is complete. The source browser
// installs itself; without one there are no symbols.
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

class SymbolSource
{
public:
    struct Row
    {
        // The row's text: a name, with its parameter list for functions.
        QString text;
        QPixmap pixmap;
        // The browser's own item; not owned.
        void *item = nullptr;
    };

    virtual ~SymbolSource();
    // Every symbol row, all depths, in tree order.
    virtual QList<Row> symbolRows() const = 0;
    // False while the browser is still indexing (the rows are then partial).
    virtual bool isIndexComplete() const { return true; }
    // Shows the definition of a row's item (its file, line and column) in
    // the source browser.
    virtual void goToDefinition(void *item) { Q_UNUSED(item); }

    // The installed source, null when none; not owned.
    static SymbolSource *installed();
    // Installs (or with null removes) the source.
    static void install(SymbolSource *source);
};
