// The GUI tests' entry point: an offscreen Qt application (unless a display
// is asked for), numbers in the "C" locale as the program has them, then
// every test.
#include "ui/shared/UiResources.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's file dialog keeps its history in the user's settings: the tests keep theirs apart.
    const std::string config = std::string(KANTRIX_BINARY_DIR) + "/test-tmp/qt-config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    LoadUiResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
