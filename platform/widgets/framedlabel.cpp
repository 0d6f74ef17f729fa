/*
 * Paints the label as QLabel does, then strokes over it an octagon whose corners are cut by
 * m_cornerCut pixels; each setter stores its value and schedules a repaint.
 */
#include "framedlabel.h"

#include <QPainter>
#include <QPolygon>

FramedLabel::FramedLabel(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(false);
}

void FramedLabel::setFrameColor(const QColor &color)
{
    m_frameColor = color;
    update();
}

void FramedLabel::setCornerCut(int pixels)
{
    m_cornerCut = pixels;
    update();
}

void FramedLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // The last pixel column and row: a 100x40 label with a cut of 5 gives corners (5,0), (94,0),
    // (99,5), (99,34), (94,39), (5,39), (0,34) and (0,5).
    const int right = width() - 1;
    const int bottom = height() - 1;
    const int cut = m_cornerCut;
    const QPolygon frame({QPoint(cut, 0), QPoint(right - cut, 0), QPoint(right, cut),
                          QPoint(right, bottom - cut), QPoint(right - cut, bottom), QPoint(cut, bottom),
                          QPoint(0, bottom - cut), QPoint(0, cut)});
    QPainter painter(this);
    // Pen width 0 is a cosmetic pen, one pixel wide whatever the transform.
    painter.setPen(QPen(m_frameColor, 0));
    painter.drawPolygon(frame);
}
