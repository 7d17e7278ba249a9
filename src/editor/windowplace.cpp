#include "windowplace.h"

#include "editorsettings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace {

const QString frameKey = QStringLiteral("Rahmen");
const QString innerKey = QStringLiteral("Innen");

// No screen is larger; a kept value beyond it comes from a hand-edited file.
constexpr int largestSide = 16384;

bool isUsableSize(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= largestSide && size.height() <= largestSide;
}

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

namespace WindowPlaces {

std::optional<WindowPlace> stored(const QSettings &settings, const QString &group, const QList<QRect> &screens)
{
    const QVariant frame = settings.value(group + u'/' + frameKey);
    const QVariant inner = settings.value(group + u'/' + innerKey);
    if (frame.typeId() != QMetaType::QRect || inner.typeId() != QMetaType::QSize)
        return std::nullopt;
    const WindowPlace place{frame.toRect(), inner.toSize()};
    if (!isUsableSize(place.frame.size()) || !isUsableSize(place.inner) || place.inner.width() > place.frame.width()
        || place.inner.height() > place.frame.height())
        return std::nullopt;
    if (std::none_of(screens.begin(), screens.end(),
                     [&](const QRect &screen) { return screen.intersects(place.frame); }))
        return std::nullopt;
    return place;
}

void store(QSettings &settings, const QString &group, const WindowPlace &place)
{
    settings.setValue(group + u'/' + frameKey, place.frame);
    settings.setValue(group + u'/' + innerKey, place.inner);
}

WindowPlace inside(const WindowPlace &place, const QRect &available)
{
    WindowPlace result = place;
    const QSize excess(std::max(0, place.frame.width() - available.width()),
                       std::max(0, place.frame.height() - available.height()));
    result.frame.setSize(place.frame.size() - excess);
    result.inner = (place.inner - excess).expandedTo(QSize(1, 1));
    const int left = std::clamp(result.frame.left(), available.left(), available.right() + 1 - result.frame.width());
    const int top = std::clamp(result.frame.top(), available.top(), available.bottom() + 1 - result.frame.height());
    result.frame.moveTopLeft(QPoint(left, top));
    return result;
}

QRect availableAreaFor(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return frame;
    const auto most = std::max_element(screens.begin(), screens.end(), [&](const QScreen *a, const QScreen *b) {
        return overlap(a->geometry(), frame) < overlap(b->geometry(), frame);
    });
    const QScreen *screen = overlap((*most)->geometry(), frame) > 0 ? *most : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

} // namespace WindowPlaces

WindowPlaceKeeper::WindowPlaceKeeper(QWidget *window, QString group)
    : QObject(window), m_window(window), m_group(std::move(group))
{
    m_window->installEventFilter(this);
}

WindowPlaceKeeper::~WindowPlaceKeeper()
{
    keep();
}

bool WindowPlaceKeeper::restore()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const std::optional<WindowPlace> kept = WindowPlaces::stored(*editorSettings(), m_group, screens);
    if (!kept)
        return false;
    apply(WindowPlaces::inside(*kept, WindowPlaces::availableAreaFor(kept->frame)));
    return true;
}

void WindowPlaceKeeper::placeAt(const QPoint &topLeft)
{
    // A window never shown has the size of its contents only once it is.
    const QSize inner = m_window->testAttribute(Qt::WA_Resized) ? m_window->size() : m_window->sizeHint();
    const QRect frame(topLeft, inner.grownBy(m_frameMargins));
    apply(WindowPlaces::inside({frame, inner}, WindowPlaces::availableAreaFor(frame)));
}

// Before the window is first shown, a point given to move() is its frame's, which the window
// manager puts there; once it has been shown, the inside is put where the frame leaves it.
void WindowPlaceKeeper::apply(const WindowPlace &place)
{
    m_place = place;
    m_window->resize(place.inner);
    if (m_window->testAttribute(Qt::WA_WState_Created) && m_shownBefore) {
        const QPoint insideTopLeft = place.frame.topLeft() + QPoint(m_frameMargins.left(), m_frameMargins.top());
        m_window->setGeometry(QRect(insideTopLeft, place.inner));
    } else {
        m_window->move(place.frame.topLeft());
    }
}

void WindowPlaceKeeper::follow()
{
    if (!m_window->isVisible()
        || (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect frame = m_window->frameGeometry();
    const QRect inside = m_window->geometry();
    m_frameMargins = QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                              frame.bottom() - inside.bottom());
    m_place = WindowPlace{frame, inside.size()};
    m_changed = true;
    // The frame a window manager draws is known only once the window is shown: a window that
    // it makes reach beyond the available area is moved inside.
    if (m_fitPending && frame != inside) {
        m_fitPending = false;
        const WindowPlace fitted = WindowPlaces::inside(*m_place, WindowPlaces::availableAreaFor(frame));
        if (fitted.frame != frame)
            apply(fitted);
    }
}

void WindowPlaceKeeper::keep()
{
    if (!m_changed || !m_place)
        return;
    m_changed = false;
    WindowPlaces::store(*editorSettings(), m_group, *m_place);
}

bool WindowPlaceKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        follow();
        break;
    case QEvent::Show:
        m_shownBefore = true;
        m_fitPending = true;
        follow();
        break;
    case QEvent::Hide:
    case QEvent::Close:
        keep();
        break;
    default:
        break;
    }
    return false;
}
