// Stands in for the desktop while it lives: records every link the program
// asks to open, and answers as told.
#pragma once

#include "platform/shellopener.h"

#include <QList>
#include <QUrl>

class ShellOpenerRecorder : public ShellOpener
{
public:
    ShellOpenerRecorder() { ShellOpener::setInstance(this); }
    ~ShellOpenerRecorder() override { ShellOpener::setInstance(nullptr); }
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return answer;
    }
    QList<QUrl> opened;
    bool answer = true;
};
