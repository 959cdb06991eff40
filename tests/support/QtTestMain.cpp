#include "base/qt/QtMainLoop.h"

#include <QApplication>
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Qt tests run offscreen with a real QApplication and the Qt main loop installed; a test that
// wants virtual time installs a ManualMainLoop of its own.
int main(int argc, char** argv)
{
    test::prepareTestProcess();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    return RUN_ALL_TESTS();
}
