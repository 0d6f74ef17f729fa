/*
 * Filters the drag and drop events of the window it serves. droppedPaths reads the local file
 * paths a drag carries, and acceptAsCopy accepts the drag only as a copy or refuses it. A drop
 * that is accepted emits dropped with the same paths.
 */
#include "droptarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {
// A drop is taken only as a copy, whatever keys the user holds: a source that was told "moved"
// may delete the user's file.
bool acceptAsCopy(QDropEvent *drop, const QStringList &paths)
{
    // Refused when no local path is carried or the source does not offer copying, as with a
    // move-only drag.
    if (paths.isEmpty() || !(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return false;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    return true;
}
} // namespace

DropTarget::DropTarget(QWidget *window) : QObject(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QStringList DropTarget::droppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        // URLs that are not local files, such as web links, are skipped, so a drag of only web
        // links gives an empty list and is refused.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        acceptAsCopy(drag, droppedPaths(drag->mimeData()));
        // Returning true keeps the window's own drag handling out, whether the drag was accepted
        // or not.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = droppedPaths(drop->mimeData());
        if (acceptAsCopy(drop, paths))
            Q_EMIT dropped(paths);
        return true;
    }
    default:
        // Every other event goes on to the window unchanged.
        return QObject::eventFilter(watched, event);
    }
}
