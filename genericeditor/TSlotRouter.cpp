/*
 * Relays a parameterless menu trigger as a signal carrying the stored kind and record, with the
 * modifiers read on emission.
 */
#include "TSlotRouter.h"

#include "WidgetUtilities.h"

TSlotRouter::TSlotRouter(TAddOnDescriptor* descriptor, quint32 kind, QObject* parent)
    : QObject(parent)
    , m_descriptor(descriptor)
    , m_kind(kind)
{
}

void TSlotRouter::menuActionRouter()
{
    emit trigger_editor_helper(m_kind, m_descriptor, quint32(NS_Utilities::modifierState()));
}
