#include "statusbar.h"

#include <algorithm>
#include <QEvent>
#include <QLabel>
#include <QSizeGrip>

namespace {
// Space above the panels, as the bar's top edge; they reach down to its bottom.
constexpr int kTopBorder = 2;
} // namespace

StatusBar::StatusBar(const QList<int> &panelWidths, QWidget *parent)
    : QStatusBar(parent), m_widths(panelWidths)
{
    // The panels are children of the bar but not items of its layout, which would put a margin
    // before the first one and gaps between them.
    for (qsizetype i = 0; i < m_widths.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Entries come from any text file: "<b>" or "&lt;" in one is shown as it stands.
        panel->setTextFormat(Qt::PlainText);
        m_panels.append(panel);
    }
    setSizeGripEnabled(true);
    placePanels();
}

bool StatusBar::event(QEvent *event)
{
    const bool handled = QStatusBar::event(event);
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The size grip: its place and visibility bound the last panel.
        if (auto *grip = qobject_cast<QSizeGrip *>(static_cast<QChildEvent *>(event)->child()))
            grip->installEventFilter(this);
        placePanels();
        break;
    case QEvent::ChildRemoved:
    case QEvent::Resize:
        placePanels();
        break;
    default:
        break;
    }
    return handled;
}

bool StatusBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placePanels();
        break;
    default:
        break;
    }
    return QStatusBar::eventFilter(watched, event);
}

void StatusBar::placePanels()
{
    int right = width();
    const QSizeGrip *grip = findChild<QSizeGrip *>(QString(), Qt::FindDirectChildrenOnly);
    if (grip && grip->isVisibleTo(this))
        right = grip->x();
    int left = 0;
    const int height = this->height() - kTopBorder;
    for (qsizetype i = 0; i < m_panels.size(); ++i) {
        const bool last = i + 1 == m_panels.size();
        const int width = last ? std::max(m_widths[i], right - left) : m_widths[i];
        m_panels[i]->setGeometry(left, kTopBorder, width, height);
        left += width;
    }
}
