/*
 * Creates the Qt application, names it and its organisation, shows the main window and returns the
 * event loop's exit code.
 */
#include <QApplication>

#include "orvia/ui/MainWindow.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvia");
    QApplication::setOrganizationName("Orvia");
    orvia::MainWindow window;
    window.show();
    return QApplication::exec();
}
