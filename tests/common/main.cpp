// Test entry point shared by every suite: a QApplication on the offscreen
// platform with the fonts ctest pins (unless the caller chose others), then
// GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A suite run by hand gets the fonts ctest gives it (cmake/TestFonts.cmake).
    if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", ZORVAN_SOURCE_DIR "/tests/fontconfig/dejavu.conf");
    // ctest runs each suite in shards through GTEST_TOTAL_SHARDS and
    // GTEST_SHARD_INDEX. A run that names its tests (a child process a test
    // starts on itself, or a run by hand) runs all it names, so it drops the
    // shard it inherited, and the result file too, which is its parent's.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_filter", 14) == 0) {
            if (qEnvironmentVariableIsSet("GTEST_SHARD_INDEX"))
                unsetenv("GTEST_OUTPUT");
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
        }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
