#include "gui/zorvanclipboard.h"

#include <QGuiApplication>

ZorvanClipboard *ZorvanClipboard::instance()
{
    static ZorvanClipboard *const clipboard = [] {
        auto *object = new ZorvanClipboard;
        connect(QGuiApplication::clipboard(), &QClipboard::changed, object,
                &ZorvanClipboard::changed);
        return object;
    }();
    return clipboard;
}

void ZorvanClipboard::setText(const QString &text, bool block)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    m_block = block;
}

void ZorvanClipboard::changed(QClipboard::Mode mode)
{
    // The X11 selection changes with every selection the user makes; only
    // the clipboard proper carries what was copied.
    if (mode == QClipboard::Clipboard)
        m_block = false;
}
