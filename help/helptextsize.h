// The text size of help and web pages: an environment option the web browser
// window's commands set and every help view follows.
#pragma once

#include <QString>

class EnvironmentPropertyValue;

// The option (0 smallest to 4 largest, default 2), made on first use when
// the host has not registered one.
EnvironmentPropertyValue *helpTextSizeOption();
QString helpTextSizeKey();
// The zoom of a text size, relative to a view's base zoom.
double helpTextSizeFactor(int size);
