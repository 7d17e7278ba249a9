#pragma once

#include "mainwindow.h"

#include <QString>

// A refused operation would measure nothing; a window benchmark that meets one fails the run.
inline bool anyRefused = false;

// The window that takes a failure message instead of showing a modal box.
class BenchMainWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

protected:
    void showFailure(const QString &) override { anyRefused = true; }
};
