#pragma once

#include "benchmain.h"
#include "mainwindow.h"

#include <QString>

// The window that takes a failure message instead of showing a modal box.
class BenchMainWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

protected:
    void showFailure(const QString &) override { anyRefused = true; }
};
