// The product's texts that the About box and the crash report share: the
// platform the program was built for and the legal notice lines.
#pragma once

#include <QString>
#include <QStringList>

// "Linux" and the processor architecture of the build ("Linux x64" on
// x86-64); reports and the About box tell builds apart by it.
QString buildPlatformText();
// The legal notice lines of the product identity, in order.
QStringList copyrightLines();
