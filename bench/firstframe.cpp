#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// Loaded into a Qt program before it starts (LD_PRELOAD), ends it as soon as its first window
// has painted its first frame and handed it to the window system, so that the process's time
// is the time to the first frame: the editor's and a hello-world's can be timed alike, and so
// can an older build of the editor.
namespace {

class FirstFrame : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            // Queued: the window's paint and the flush of its backing store come first.
            QMetaObject::invokeMethod(
                this,
                [] {
                std::fflush(nullptr);
                std::_Exit(0);
                },
                Qt::QueuedConnection);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

void watchForTheFirstFrame()
{
    qApp->installEventFilter(new FirstFrame);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheFirstFrame)
