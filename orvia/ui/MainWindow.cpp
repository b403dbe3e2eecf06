/*
 * Gives the main window its object name, its title and a starting size of 1024 by 720.
 */
#include "orvia/ui/MainWindow.hpp"

namespace orvia {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("window-main-map");
    setWindowTitle("Orvia");
    resize(1024, 720);
}

}  // namespace orvia
