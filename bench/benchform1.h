#pragma once

#include "form1.h"

#include <QString>

// A refused operation would measure nothing; a window benchmark that meets one fails the run.
inline bool anyRefused = false;

// The window that takes a failure message instead of showing a modal box.
class BenchForm1 : public Form1
{
public:
    using Form1::Form1;

protected:
    void showFailure(const QString &) override { anyRefused = true; }
};
