#pragma once

#include <functional>

class QWidget;

// Runs work once the window has painted its first frame and handed it to the window system:
// for what the first frame does not show, so that the window shows itself sooner. work runs
// on the window's thread, from its event loop, and not at all if the window goes first.
void runAfterFirstFrame(QWidget *window, std::function<void()> work);
