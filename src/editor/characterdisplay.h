#pragma once

#include "menuwalk.h"

#include <QStringList>
#include <QWidget>

// A character display as the device has it: cells of a fixed pitch on a backlit panel, one
// character a cell, and the cursor's mark beside its row, left of the panel. It scales with
// the widget and is drawn at the screen's own resolution, so it stays sharp at any device
// pixel ratio. It shows what it is given; the keys it takes it passes on.
class CharacterDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit CharacterDisplay(QWidget *parent = nullptr);

    void setSize(DisplaySize size);
    DisplaySize displaySize() const { return m_size; }
    // The rows, each as wide as the display, and the row of the cursor (-1 for none).
    void setLines(const QStringList &lines, int cursorRow);
    const QStringList &lines() const { return m_lines; }
    int cursorRow() const { return m_cursorRow; }

    // Where a cell is drawn, in the widget's coordinates: for tests and screenshots.
    QRectF cellRect(int row, int column) const;
    // The dark frame round the panel, the cursor's mark in its left strip.
    QRectF bezelRect() const;
    // The line the focus frame is drawn on, round the bezel.
    QRect focusFrameRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void keyPressed(MenuWalk::Key key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Geometry
    {
        qreal cellWidth = 0;
        qreal cellHeight = 0;
        qreal gap = 0;
        QRectF bezel;
        QRectF panel;
        QRectF cells; // the area of the cells within the panel
    };
    Geometry geometry() const;

    DisplaySize m_size;
    QStringList m_lines;
    int m_cursorRow = -1;
};
