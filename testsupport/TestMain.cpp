// GoogleTest main for every test program: a QApplication on the offscreen
// platform and a temporary home for the whole run, so no test reads or
// writes the real user's settings. Every thread ends before main returns:
// the leak check at exit stops them all and fails on one still ending.
#include "ProcessThreads.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <iostream>

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        kv::test::TempHome home;
        result = RUN_ALL_TESTS();
    } // the application's end stops Qt's threads and the chart's
    std::vector<std::string> left;
    if (!kv::test::WaitForOtherThreadsToEnd(left)) {
        std::cerr << "Threads still running at the end of the test program:";
        for (const std::string &name : left)
            std::cerr << " \"" << name << '"';
        std::cerr << '\n';
        return EXIT_FAILURE;
    }
    return result;
}
