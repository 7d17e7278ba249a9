#include "afterfirstframe.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace {

class AfterFirstFrame : public QObject
{
public:
    AfterFirstFrame(QWidget *window, std::function<void()> work)
        : QObject(window), m_window(window), m_work(std::move(work))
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
                m_work();
                deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_work;
};

} // namespace

void runAfterFirstFrame(QWidget *window, std::function<void()> work)
{
    new AfterFirstFrame(window, std::move(work));
}
