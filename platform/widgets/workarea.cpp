/*
 * Gives the size of the primary screen's available area, or the size returned by a function set in
 * its place; that function lives in one function-local static shared by both calls.
 */
#include "workarea.h"

#include <limits>
#include <QGuiApplication>
#include <QScreen>

namespace {

std::function<QSize()> &source()
{
    static std::function<QSize()> function;
    return function;
}

} // namespace

QSize WorkArea::size()
{
    if (const auto &replacement = source())
        return replacement();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    constexpr int unlimited = std::numeric_limits<int>::max();
    return QSize(unlimited, unlimited);
}

void WorkArea::setSource(std::function<QSize()> source)
{
    ::source() = std::move(source);
}
