// GoogleTest main for every test program: a QApplication on the offscreen
// platform and a temporary home for the whole run, so no test reads or
// writes the real user's settings.
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kv::test::TempHome home;
    return RUN_ALL_TESTS();
}
