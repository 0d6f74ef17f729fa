// A list of small images shared by menu items and actions, addressed by index.
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

class ImageList : public QObject
{
    Q_OBJECT

public:
    explicit ImageList(QObject *parent = nullptr);

    void add(const QIcon &image);
    [[nodiscard]] int count() const { return int(m_images.size()); }
    // A null icon for an index outside the list.
    [[nodiscard]] QIcon image(int index) const;

private:
    QList<QIcon> m_images;
};
