// The file drop target of a window: accepts files dropped anywhere on it (controls that take no
// drops themselves hand them to the window), always as a copy, and reports their paths.
#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

class DropTarget : public QObject
{
    Q_OBJECT

public:
    // Owned by the window it serves; the window accepts drops from now on.
    explicit DropTarget(QWidget *window);

    // The local paths a drag carries, in the order given (text/uri-list, as file managers send).
    [[nodiscard]] static QStringList droppedPaths(const QMimeData *data);

Q_SIGNALS:
    // Once for each drop of one or more files or folders.
    void dropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
