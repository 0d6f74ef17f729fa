/*
 * Holds icons in the order they were added, so each icon's index is the count before it was added.
 */
#include "imagelist.h"

ImageList::ImageList(QObject *parent) : QObject(parent) {}

void ImageList::add(const QIcon &image)
{
    m_images.append(image);
}

QIcon ImageList::image(int index) const
{
    return m_images.value(index);
}
