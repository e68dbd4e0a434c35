// The seam through which the main window lends its shared Copy, Paste and
// Select All commands to the context menus of the text logs. Until one is
// installed the widgets add items of their own.
#pragma once

class Q3PopupMenu;

class SharedEditCommands
{
public:
    enum Command { Copy, Paste, SelectAll };

    virtual ~SharedEditCommands() = default;
    // Adds the command's entry to the menu; false when the command is not
    // offered, so the widget adds its own item instead.
    virtual bool addTo(Command command, Q3PopupMenu *menu) = 0;

    // Process-wide; null (the default) for none. Not owned.
    static void install(SharedEditCommands *commands);
    static SharedEditCommands *installed();
};
