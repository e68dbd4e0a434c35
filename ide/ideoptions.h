// The environment options the IDE window's own commands read: the external
// web browser command, the tag lists of the find commands, the package
// dependency check and the data tips. An option the host registered under the key is used;
// otherwise one of the process's own, made on first use, with its default.
#pragma once

#include <QString>

class EnvironmentPropertyValue;

namespace IdeOptions {
// "Environment/Web Browser/External Web Browser": a command, empty for the
// desktop's browser.
EnvironmentPropertyValue *externalWebBrowser();
// "Environment/Find/Fixme Tags", ".../Attention Tags", ".../Lint Tags":
// ';'-separated tag lists.
EnvironmentPropertyValue *fixmeTags();
EnvironmentPropertyValue *attentionTags();
EnvironmentPropertyValue *lintTags();
// "Environment/Packages/Check Package Dependencies": whether a loaded
// solution's missing packages are offered (Yes).
EnvironmentPropertyValue *checkPackageDependencies();
// "Environment/Debugger/Data Tips": whether code editors show the value of
// the expression under the mouse while debugging (Yes).
EnvironmentPropertyValue *dataTips();
// "Environment/Updates/Check for Updates": whether the IDE looks for a newer
// release of itself.
EnvironmentPropertyValue *checkForUpdates();
} // namespace IdeOptions
