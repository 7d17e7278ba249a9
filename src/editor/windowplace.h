#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QSettings;
class QWidget;
QT_END_NAMESPACE

// Where a window stood: the rectangle of its frame on the desktop and the size inside it.
struct WindowPlace
{
    QRect frame;
    QSize inner;
};

namespace WindowPlaces {

// The place kept under group, when it is one the screens can show: none when it is missing,
// malformed, of a size no window has, or off every screen.
std::optional<WindowPlace> stored(const QSettings &settings, const QString &group, const QList<QRect> &screens);
void store(QSettings &settings, const QString &group, const WindowPlace &place);

// The place moved into the available area, frame included, and made smaller where it is
// larger than the area.
WindowPlace inside(const WindowPlace &place, const QRect &available);

// The available area of the screen that holds most of the frame, else of the first screen.
QRect availableAreaFor(const QRect &frame);

} // namespace WindowPlaces

// Keeps a window's place in the settings under a group and puts it back there: the frame
// where it stood and the size inside it, whatever frame the window manager draws, so that
// the window opens exactly where it was left and never creeps by its title bar.
class WindowPlaceKeeper : public QObject
{
public:
    WindowPlaceKeeper(QWidget *window, QString group);
    ~WindowPlaceKeeper() override;

    // Puts the window where it was last left, inside the available area; false when no place
    // is kept or the kept one cannot be used.
    bool restore();
    // Moves the window's frame to topLeft, inside the available area.
    void placeAt(const QPoint &topLeft);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const WindowPlace &place);
    void follow();
    void keep();

    QWidget *m_window;
    QString m_group;
    std::optional<WindowPlace> m_place;
    // The frame around the inside as last seen: a window shown again is put inside it.
    QMargins m_frameMargins;
    bool m_changed = false;
    bool m_shownBefore = false;
    // Shown, the window waits for its frame to be fitted into the available area.
    bool m_fitPending = false;
};
