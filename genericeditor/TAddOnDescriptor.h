// The record of one loaded plug-in file, and the plug-in list that loads them from a folder.
#pragma once

#include <QDir>
#include <QList>
#include <QUuid>

class IGenericEditorPluginInterface;
class QLibrary;

// One per loaded plug-in file. Destruction releases the plug-in object, then unloads the file.
struct TAddOnDescriptor {
    TAddOnDescriptor(
        const QUuid& id, QLibrary* library, IGenericEditorPluginInterface* addOn, const QDir& dir);
    ~TAddOnDescriptor();
    TAddOnDescriptor(const TAddOnDescriptor&) = delete;
    TAddOnDescriptor& operator=(const TAddOnDescriptor&) = delete;

    // Null at load; the class id of the plug-in's window descriptors once the menus are built.
    QUuid id;
    QLibrary* library; // owned
    IGenericEditorPluginInterface* addOn; // the one reference is the descriptor's
    QDir dir; // the folder that holds the file
};

// The plug-ins in load order; owns its descriptors and destroys them in that order. The list
// changes only while the component is built and disposed, so walking it needs no lock.
class TAddOnList {
public:
    TAddOnList() = default;
    ~TAddOnList();
    TAddOnList(const TAddOnList&) = delete;
    TAddOnList& operator=(const TAddOnList&) = delete;

    // Loads every file below folder, sub-folders included, whose name ends in the platform's
    // module suffix (compared case-insensitively), in name order without regard to case.
    // A file that does not load, lacks zt4r_factory or whose factory gives null is unloaded
    // again and skipped without a word; a file that is not a whole module of this build (cut
    // short, another machine's) is skipped with a warning that names it, before it is loaded.
    void load(const QString& folder);

    const QList<TAddOnDescriptor*>& descriptors() const { return m_descriptors; }

    // Set by the first hand-out of services; they are handed out once in the component's life.
    bool servicesHandedOut = false;

private:
    QList<TAddOnDescriptor*> m_descriptors;
};
