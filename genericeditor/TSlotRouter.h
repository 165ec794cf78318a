// TSlotRouter: carries one menu item's choice to the client services, with the window kind,
// the plug-in record and the keyboard modifiers held at that moment.
#pragma once

#include <QObject>

struct TAddOnDescriptor;

class TSlotRouter : public QObject {
    Q_OBJECT
public:
    TSlotRouter(TAddOnDescriptor* descriptor, quint32 kind, QObject* parent);

    TAddOnDescriptor* descriptor() const { return m_descriptor; }
    quint32 kind() const { return m_kind; }

public slots:
    // Every menu item calls it.
    void menuActionRouter();

signals:
    // Modifier flags: Shift 0x100, Ctrl 0x200, Alt 0x400.
    void trigger_editor_helper(quint32 kind, TAddOnDescriptor* desc, quint32 modifierFlags);

private:
    TAddOnDescriptor* m_descriptor;
    quint32 m_kind;
};
