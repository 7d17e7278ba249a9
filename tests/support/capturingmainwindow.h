#pragma once

#include "mainwindow.h"

#include <QString>
#include <QStringList>

// The window that takes its failure messages and notices instead of showing a modal box
// nobody could close.
class CapturingMainWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    QStringList failures;
    QStringList notices;

protected:
    void showFailure(const QString &message) override { failures.append(message); }
    void showNotice(const QString &message) override { notices.append(message); }
};
