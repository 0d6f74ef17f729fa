// The status bar with panels: panels of fixed widths side by side from the left edge, the last one
// reaching to the size grip (to the right edge while the grip is hidden), each showing its text
// exactly as it stands.
#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    // One panel per width, from left to right; the last one is at least that wide. The size
    // grip is shown.
    explicit StatusBar(const QList<int> &panelWidths, QWidget *parent = nullptr);

    [[nodiscard]] int panelCount() const { return int(m_panels.size()); }
    // The panel's label; its text is plain text, never markup.
    [[nodiscard]] QLabel *panel(int index) const { return m_panels.at(index); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placePanels();

    QList<int> m_widths;
    QList<QLabel *> m_panels;
};
