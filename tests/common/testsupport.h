// Small helpers shared by the test suites: where the sources, the build tree
// and the shared test data are.
#pragma once
#include <QString>

namespace testsupport {

inline QString sourceDir() { return QStringLiteral(ZORVAN_SOURCE_DIR); }
inline QString binaryDir() { return QStringLiteral(ZORVAN_BINARY_DIR); }
inline QString testDataDir() { return QStringLiteral(ZORVAN_TESTDATA_DIR); }

} // namespace testsupport
