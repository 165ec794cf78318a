// libHelper_setProp: a library button helper that also sets a property on one object inside
// the library window it opened.
#pragma once

#include "libHelper.h"

#include <QString>
#include <QVariant>

class libHelper_setProp : public NSLibraryCommon::libHelper {
    Q_OBJECT
public:
    // childPath: object names separated by "/", each looked for below the one before.
    libHelper_setProp(QObject* parent, IClientServices* services, QAbstractButton* button, int kind,
        const QString& childPath, const QString& property, const QVariant& value);

public slots:
    QWidget* doLibrary() override;

private:
    QString m_childPath;
    QString m_property;
    QVariant m_value;
};

libHelper_setProp* createLibHelper_setProp(QObject* parent, IClientServices* services,
    QAbstractButton* button, int kind, const QString& childPath, const QString& property,
    const QVariant& value);
