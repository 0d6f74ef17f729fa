#include "formfixture.h"

#include "components.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>

FormFixture::FormFixture() : m_form(std::make_unique<TForm1>()) {}

FormFixture::~FormFixture() = default;

bool FormFixture::showActive()
{
    m_form->show();
    m_form->activateWindow();
    return QTest::qWaitForWindowActive(m_form.get());
}

QList<QLabel *> FormFixture::statusPanels()
{
    return component<QStatusBar>("StatusBar1")->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList FormFixture::componentNames(const QObject *form)
{
    QStringList names;
    for (const QObject *component : ownedComponents(form)) {
        const QString name = component->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            names.append(name);
    }
    return names;
}
