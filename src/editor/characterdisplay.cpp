#include "characterdisplay.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <QtMath>

#include <algorithm>

namespace {

// A cell of a 5 × 8 dot matrix and the space between two cells, in units of the cell's width.
constexpr qreal cellAspect = 8.0 / 5.0;
constexpr qreal gapRatio = 0.2;
// The panel's margin around the cells, the strip of the bezel left of it for the cursor's mark,
// the bezel on the other sides, and the room round the bezel for the focus frame, in cell
// widths.
constexpr qreal marginCells = 0.8;
constexpr qreal markCells = 1.6;
constexpr qreal bezelCells = 0.6;
constexpr qreal focusCells = 0.5;
constexpr qreal preferredCellWidth = 14.0;
// Below this a cell's dots run together; a smaller window scrolls instead.
constexpr qreal readableCellWidth = 7.0;

const QColor bezelColour(0x20, 0x24, 0x22);
const QColor backlightColour(0xA6, 0xD0, 0x40);
const QColor backlightEdgeColour(0x86, 0xB0, 0x2C);
const QColor unlitCellColour(0x88, 0xB2, 0x30);
const QColor litColour(0x1B, 0x2A, 0x10);
const QColor markColour(0xE8, 0xF0, 0xD0);

qreal panelWidthInCells(DisplaySize size)
{
    return size.columns + (size.columns - 1) * gapRatio + 2 * marginCells;
}

qreal panelHeightInCells(DisplaySize size)
{
    return size.rows * cellAspect + (size.rows - 1) * gapRatio + 2 * marginCells;
}

qreal widthInCells(DisplaySize size)
{
    return panelWidthInCells(size) + markCells + bezelCells + 2 * focusCells;
}

qreal heightInCells(DisplaySize size)
{
    return panelHeightInCells(size) + 2 * bezelCells + 2 * focusCells;
}

} // namespace

CharacterDisplay::CharacterDisplay(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Anzeige"));
}

void CharacterDisplay::setSize(DisplaySize size)
{
    m_size = size;
    updateGeometry();
    update();
}

void CharacterDisplay::setLines(const QStringList &lines, int cursorRow)
{
    if (lines == m_lines && cursorRow == m_cursorRow)
        return;
    m_lines = lines;
    m_cursorRow = cursorRow;
    QStringList described;
    for (int row = 0; row < lines.size(); ++row)
        described.append((row == cursorRow ? QStringLiteral("> ") : QString()) + lines[row].trimmed());
    setAccessibleDescription(described.join(u'\n'));
    update();
}

QSize CharacterDisplay::sizeHint() const
{
    return QSize(qRound(widthInCells(m_size) * preferredCellWidth), qRound(heightInCells(m_size) * preferredCellWidth));
}

QSize CharacterDisplay::minimumSizeHint() const
{
    return QSize(qCeil(widthInCells(m_size) * readableCellWidth), qCeil(heightInCells(m_size) * readableCellWidth));
}

// The largest cell that lets the whole display fit, centred; the pitch is the same everywhere.
CharacterDisplay::Geometry CharacterDisplay::geometry() const
{
    Geometry g;
    const qreal unit = std::min(width() / widthInCells(m_size), height() / heightInCells(m_size));
    g.cellWidth = unit;
    g.cellHeight = unit * cellAspect;
    g.gap = unit * gapRatio;
    const QSizeF whole(widthInCells(m_size) * unit, heightInCells(m_size) * unit);
    const QPointF origin((width() - whole.width()) / 2, (height() - whole.height()) / 2);
    g.bezel =
        QRectF(origin, whole).adjusted(focusCells * unit, focusCells * unit, -focusCells * unit, -focusCells * unit);
    g.panel = QRectF(g.bezel.topLeft() + QPointF(markCells * unit, bezelCells * unit),
                     QSizeF(panelWidthInCells(m_size) * unit, panelHeightInCells(m_size) * unit));
    g.cells = g.panel.adjusted(marginCells * unit, marginCells * unit, -marginCells * unit, -marginCells * unit);
    return g;
}

QRectF CharacterDisplay::cellRect(int row, int column) const
{
    const Geometry g = geometry();
    return QRectF(g.cells.left() + column * (g.cellWidth + g.gap), g.cells.top() + row * (g.cellHeight + g.gap),
                  g.cellWidth, g.cellHeight);
}

QRectF CharacterDisplay::bezelRect() const
{
    return geometry().bezel;
}

QRect CharacterDisplay::focusFrameRect() const
{
    const Geometry g = geometry();
    const qreal half = focusCells * g.cellWidth / 2;
    return g.bezel.adjusted(-half, -half, half, half).toRect();
}

void CharacterDisplay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    const Geometry g = geometry();
    if (g.cellWidth <= 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(bezelColour);
    painter.drawRoundedRect(g.bezel, g.cellWidth * 0.5, g.cellWidth * 0.5);

    QLinearGradient light(g.panel.topLeft(), g.panel.bottomLeft());
    light.setColorAt(0, backlightEdgeColour);
    light.setColorAt(0.5, backlightColour);
    light.setColorAt(1, backlightEdgeColour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawRoundedRect(g.panel, g.cellWidth * 0.3, g.cellWidth * 0.3);

    // A character fills its cell as the dots of the device's matrix do, descenders included,
    // whatever the font's own pitch.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    const qreal scale = std::min(g.cellHeight / metrics.height(), g.cellWidth / metrics.horizontalAdvance(u'M'));
    font.setPixelSize(std::max(1, int(100 * scale)));
    painter.setFont(font);

    for (int row = 0; row < m_size.rows; ++row) {
        for (int column = 0; column < m_size.columns; ++column)
            painter.fillRect(cellRect(row, column), unlitCellColour);
    }
    painter.setPen(litColour);
    for (int row = 0; row < std::min<int>(m_size.rows, int(m_lines.size())); ++row) {
        const QString &line = m_lines[row];
        for (int column = 0; column < std::min<int>(m_size.columns, int(line.size())); ++column) {
            if (line[column] != u' ')
                painter.drawText(cellRect(row, column), Qt::AlignCenter, QString(line[column]));
        }
    }

    if (m_cursorRow >= 0 && m_cursorRow < m_size.rows) {
        const QRectF first = cellRect(m_cursorRow, 0);
        const qreal size = g.cellWidth * 0.7;
        const QPointF tip(g.panel.left() - g.cellWidth * 0.35, first.center().y());
        QPainterPath mark;
        mark.moveTo(tip);
        mark.lineTo(tip + QPointF(-size, -size * 0.75));
        mark.lineTo(tip + QPointF(-size, size * 0.75));
        mark.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(markColour);
        painter.drawPath(mark);
    }

    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), std::max<qreal>(2, focusCells * g.cellWidth * 0.6)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(focusFrameRect());
    }
}

void CharacterDisplay::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        emit keyPressed(MenuWalk::Key::Up);
        break;
    case Qt::Key_Down:
        emit keyPressed(MenuWalk::Key::Down);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit keyPressed(MenuWalk::Key::Enter);
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        emit keyPressed(MenuWalk::Key::Back);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CharacterDisplay::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CharacterDisplay::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void CharacterDisplay::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
