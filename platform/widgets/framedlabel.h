// A label with a transparent background and a one-pixel frame along its edges whose corners are
// cut off by short diagonals.
#pragma once

#include <QColor>
#include <QLabel>

class FramedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FramedLabel(QWidget *parent = nullptr);

    void setFrameColor(const QColor &color);
    // How far from each corner the diagonal starts on both edges; 0 draws square corners.
    void setCornerCut(int pixels);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_frameColor = Qt::black;
    int m_cornerCut = 0;
};
