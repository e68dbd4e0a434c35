// Precompiled header of the levels without widgets: the Qt Core and Gui
// headers nearly every file uses.
#pragma once
#ifdef __cplusplus
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#endif
