// The save dialog component: keeps its title, proposed file name and default extension, and runs
// the save dialog of Dialogs with them.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

class SaveDialog : public QObject
{
    Q_OBJECT

public:
    explicit SaveDialog(QObject *parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // The proposed name before execute(); the full path chosen after a confirmed one.
    [[nodiscard]] QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    [[nodiscard]] QString defaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString &extension) { m_defaultExt = extension; }

    // Modal to `parent`; false when the user cancelled, and then the file name is unchanged.
    bool execute(QWidget *parent);

private:
    QString m_title;
    QString m_fileName;
    QString m_defaultExt;
};
