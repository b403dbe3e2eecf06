#pragma once

#include <QMainWindow>

namespace orvia {

// The main map window of the station.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace orvia
