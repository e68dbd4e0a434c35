// Precompiled header of the library: the Qt headers nearly every file uses.
#pragma once
#ifdef __cplusplus
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#endif
