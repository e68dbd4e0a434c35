// The window the base widgets' dialogs and message boxes belong to. The
// application shell installs its main window; without one, dialogs have no
// owner and take no icon from it.
#pragma once

class QWidget;

namespace DialogParent {

// The installed window, or null when there is none or it is gone.
QWidget *window();
// Not owned; the seam forgets the window when it is destroyed.
void setWindow(QWidget *window);

} // namespace DialogParent
