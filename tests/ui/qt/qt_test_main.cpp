// Runs the window tests inside one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "child_process.h"

int main(int argc, char** argv) {
    tessarin::prepare_for_child_processes();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings the windows remember go to a folder of the run's own.
    char config[] = "/tmp/tessarin-qt-config.XXXXXX";
    if (mkdtemp(config) != nullptr) {
        setenv("XDG_CONFIG_HOME", config, 1);
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
