// The master plug-in: the master window, the "Offline Edit" switch and the synchronisation
// dialog, and the object that keeps the "&Synchronization" menu current.
#pragma once

#include "TAddOn.h"

#include <QObject>

class IClientServices;
class IMemAPI;

// Updates the check mark of "Offline Edit" and the enabled state of "Re-Synchronize..." from
// the model's online state each time the menu is about to show.
class MasterQObject : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kMenuTitle = "&Synchronization";

    MasterQObject(IClientServices* services, IMemAPI* memApi)
        : m_services(services)
        , m_memApi(memApi)
    {
    }

public slots:
    void menuAboutToShow();

private:
    IClientServices* const m_services;
    IMemAPI* const m_memApi;
};

class MasterAddOn : public TAddOn<MasterAddOn> {
public:
    static constexpr char kClassName[] = "MasterAddOn";
    // {2786BF57-952C-403C-ADDE-93E0F040CC0B}
    static constexpr Z_GUID kClassId { 0x2786BF57, 0x952C, 0x403C, 0xAD, 0xDE, 0x93, 0xE0, 0xF0,
        0x40, 0xCC, 0x0B };
    static constexpr int kMasterWindow = 1;
    static constexpr int kOfflineEdit = 2;
    static constexpr int kSyncDialog = 3;
    static const TWindowKind<MasterAddOn> kKinds[3];

    explicit MasterAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    QWidget* createWindow(int kind, LONG* result) override;

    MasterQObject* menuObject() const { return m_menuObject; }
    // Flips bit 0 of the online state (working online), leaving the link's bit as it is.
    void toggleOfflineEdit();

protected:
    // The menu object goes before the plug-in object.
    void deleteSelf() override;

private:
    void prepareMenu();

    MasterQObject* m_menuObject = nullptr;
};
