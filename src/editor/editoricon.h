#pragma once

#include <QIcon>

class QWidget;

// The program's icon at every size it is drawn in, the same as the desktop's entry shows.
QIcon editorIcon();

// Gives the window and the program the icon once the window has painted its first frame:
// decoding its eight sizes took a fifth of the time the editor needs to show itself.
void setEditorIconAfterFirstFrame(QWidget *window);
