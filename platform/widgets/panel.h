// A panel: a frame with a raised bevel and a caption drawn in its middle, behind its children.
#pragma once

#include <QFrame>
#include <QString>

class Panel : public QFrame
{
    Q_OBJECT

public:
    explicit Panel(QWidget *parent = nullptr);

    [[nodiscard]] QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};
