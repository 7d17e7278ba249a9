#pragma once

#include <QIcon>

// The program's icon at every size it is drawn in, the same as the desktop's entry shows.
QIcon editorIcon();
