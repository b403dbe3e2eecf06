/*
 * Checks that the main window opens visible with its title. A zero-delay timer closes it once exec
 * has started the loop, and closing the last window ends the loop with exit code 0.
 */
#include "orvia/ui/MainWindow.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

namespace {

TEST(MainWindow, OpensTitledAndQuitsWhenClosed) {
    int argc = 1;
    char name[] = "orvia_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    orvia::MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Orvia");
    EXPECT_TRUE(window.isVisible());
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
