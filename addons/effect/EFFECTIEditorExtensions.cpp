// The effect editor as the host opens it: its unit, its caption and its layout record.
#include "EFFECTIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "EffectAddOn.h"

EFFECTIEditorExtensions::EFFECTIEditorExtensions(EFFECTAddOn* addOn, bool locked)
    : EFFECT(addOn)
    , m_locked(locked)
{
    if (m_locked)
        setWindowTitle(QStringLiteral("%1 [Locked]").arg(windowTitle()));
}

LONG EFFECTIEditorExtensions::savePrivateData(QVariant& data)
{
    // A free window leaves data as the caller passed it and still reports success.
    if (m_locked)
        data = unit();
    return S_OK;
}

LONG EFFECTIEditorExtensions::loadPrivateData(const QVariant& data)
{
    bool ok = false;
    const int stored = data.toInt(&ok);
    // The holder is made at the first binding, so a record loaded before that has no effect;
    // neither has one that is not a number or names no unit.
    if (m_locked && ok && unitHolder() && stored >= 0 && stored < kUnits)
        unitHolder()->setValue(stored);
    return S_OK;
}

void EFFECTIEditorExtensions::setChannel(int ch)
{
    if (unitHolder() && ch >= 0 && ch < kUnits)
        unitHolder()->setValue(ch);
}
