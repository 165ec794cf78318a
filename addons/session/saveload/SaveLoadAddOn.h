// The save/load plug-in: the session commands of the File, Edit, Help and View menus, as window
// kinds that run their command and open no window.
#pragma once

#include "TAddOn.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class IClientServices;
class IMemAPI;

// One deferred file command: holds the model lock from the menu choice until it runs.
class SaveLoadHelper : public QObject {
    Q_OBJECT
public:
    enum Action { New = 1, Open = 2, Save = 3, SaveAs = 4 };

    SaveLoadHelper(IMemAPI* memApi, QWidget* parent, int action);
    // Gives the lock back when the command has not run (destroyed early: quit, unload).
    ~SaveLoadHelper() override;

    bool holdsLock() const { return m_locked; }

public slots:
    void performAction();

private:
    void releaseLock();

    IMemAPI* const m_memApi;
    QPointer<QWidget> m_parentWidget;
    const int m_action;
    bool m_locked = false;
};

// Fills the View menu with the layers of the active layer window each time it shows.
class SaveLoadQObject : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kViewMenu = "&View";

    explicit SaveLoadQObject(IClientServices* services)
        : m_services(services)
    {
    }

public slots:
    void layerMenuAboutToShow();

private:
    IClientServices* const m_services;
};

class SaveLoadAddOn : public TAddOn<SaveLoadAddOn> {
public:
    static constexpr char kClassName[] = "SaveLoadAddOn";
    // {9D2D1E8B-FBF8-4B34-8E98-DB7F619DFAEF}
    static constexpr Z_GUID kClassId { 0x9D2D1E8B, 0xFBF8, 0x4B34, 0x8E, 0x98, 0xDB, 0x7F, 0x61,
        0x9D, 0xFA, 0xEF };
    static constexpr int kViewPlaceholder = 8;
    static const TWindowKind<SaveLoadAddOn> kKinds[8];

    explicit SaveLoadAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    // Runs the kind's command; never a window. result: the command's result.
    QWidget* createWindow(int kind, LONG* result) override;

    SaveLoadQObject* menuObject() const { return m_menuObject; }

protected:
    void deleteSelf() override;

private:
    SaveLoadQObject* m_menuObject = nullptr;
};
