// The GUI tests' entry point: widgets need their QApplication before the
// first test builds one, and they run offscreen (no display on the machines
// that build). Numbers in log lines and files stay in the C locale, as in the
// program.
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
