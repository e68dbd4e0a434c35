// Remembers whether the text on the system clipboard is a block (rectangular)
// selection copied by the code editor, so that pasting can insert it as a
// block. Any change of the clipboard clears the flag, so text copied by
// another program never counts as a block.
#pragma once

#include <QClipboard>
#include <QObject>

class ZorvanClipboard : public QObject
{
    Q_OBJECT
public:
    // The one object, made on first use; it lives until the process ends.
    static ZorvanClipboard *instance();

    bool isBlock() const { return m_block; }
    // Puts the text on the clipboard and then records whether it is a block;
    // the order matters, since the clipboard's change clears the flag.
    void setText(const QString &text, bool block);
    void setBlock(bool block) { m_block = block; }

public slots:
    void changed(QClipboard::Mode mode);

private:
    ZorvanClipboard() = default;

    bool m_block = false;
};
