#include "editoricon.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class IconAfterFirstFrame : public QObject
{
public:
    explicit IconAfterFirstFrame(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint) {
            m_window->removeEventFilter(this);
            // Queued: the frame is handed to the window system first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                const QIcon icon = editorIcon();
                QApplication::setWindowIcon(icon);
                m_window->setWindowIcon(icon);
                deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

QIcon editorIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/menueditor-%1.png").arg(size), QSize(size, size));
    return icon;
}

void setEditorIconAfterFirstFrame(QWidget *window)
{
    new IconAfterFirstFrame(window);
}
