#pragma once

#include "editorstate.h"

#include <QTemporaryDir>

// An editor without a window, started with a temporary folder as its program folder: the
// menu file and the export it writes land there and go with it.
struct ScratchState
{
    ScratchState()
    {
        if (!directory.isValid())
            qFatal("no temporary folder: %s", qPrintable(directory.errorString()));
        state.startUp(directory.path());
    }

    QTemporaryDir directory;
    EditorState state;
};
