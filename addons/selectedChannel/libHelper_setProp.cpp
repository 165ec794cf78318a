/*
 * Opens a library window through the base helper, then follows a path of object names down from it
 * and sets one property on the object where the path ends.
 */
#include "libHelper_setProp.h"

#include <QStringList>
#include <QWidget>

libHelper_setProp::libHelper_setProp(QObject* parent, IClientServices* services,
    QAbstractButton* button, int kind, const QString& childPath, const QString& property,
    const QVariant& value)
    : libHelper(parent, services, button, kind)
    , m_childPath(childPath)
    , m_property(property)
    , m_value(value)
{
}

QWidget* libHelper_setProp::doLibrary()
{
    QWidget* window = libHelper::doLibrary();
    if (m_property.isEmpty())
        return window;
    QObject* current = window;
    // An empty path leaves current at the window, which then takes the property itself. A name
    // that is not found gives null and ends the walk: nothing is set, but the window is still
    // returned.
    for (const QString& name : m_childPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!current)
            break;
        current = current->findChild<QObject*>(name, Qt::FindChildrenRecursively);
    }
    if (current)
        current->setProperty(m_property.toLatin1().constData(), m_value);
    return window;
}

libHelper_setProp* createLibHelper_setProp(QObject* parent, IClientServices* services,
    QAbstractButton* button, int kind, const QString& childPath, const QString& property,
    const QVariant& value)
{
    return new libHelper_setProp(parent, services, button, kind, childPath, property, value);
}
