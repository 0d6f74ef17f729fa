// The check states of a form's check items kept in the settings file.
#include "mq32_ini.h"

#include "components.h"

#include <QAction>
#include <QWidget>

namespace {

constexpr QStringView kSection = u"CASES_A_COCHER";

// The form's actions whose name holds "chk_" in that case, in the order the form created them.
QList<QAction *> checkItems(const QWidget *form)
{
    QList<QAction *> items;
    for (QObject *component : ownedComponents(form)) {
        auto *action = qobject_cast<QAction *>(component);
        if (action && action->objectName().contains(QLatin1String("chk_"), Qt::CaseSensitive))
            items.append(action);
    }
    return items;
}

} // namespace

void SaveComponentStates(QWidget *form, const QString &iniPath)
{
    for (QAction *item : checkItems(form))
        IniWriteBool(kSection.toString(), item->objectName(), item->isChecked(), iniPath);
}

void RestoreComponentStates(QWidget *form, const QString &iniPath)
{
    for (QAction *item : checkItems(form))
        item->setChecked(IniReadBool(kSection.toString(), item->objectName(), item->isChecked(), iniPath));
}
