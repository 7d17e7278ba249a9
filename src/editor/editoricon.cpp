#include "editoricon.h"

#include "afterfirstframe.h"

#include <QApplication>
#include <QWidget>

QIcon editorIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/menueditor-%1.png").arg(size), QSize(size, size));
    return icon;
}

void setEditorIconAfterFirstFrame(QWidget *window)
{
    runAfterFirstFrame(window, [window] {
        const QIcon icon = editorIcon();
        QApplication::setWindowIcon(icon);
        window->setWindowIcon(icon);
    });
}
