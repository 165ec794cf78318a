// selectedChannelIEditorExtensions: the Selected Channel window as the host binds, saves and
// restores it: the form with its model, its plug-in, its lock and the EQ library choice.
#pragma once

#include "IEditorExtensions.h"
#include "selectedChannel.h"

class IGenericEditorPluginInterface;

namespace NSLibraryCommon {
class libHelper;
}

class selectedChannelIEditorExtensions : public selectedChannel, public IEditorExtensions {
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setchannel)
public:
    // A locked window ("Additional View") keeps a channel of its own; its caption says so.
    selectedChannelIEditorExtensions(bool locked, IGenericEditorPluginInterface* addOn,
        QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    LONG savePrivateData(QVariant& data) override;
    LONG loadPrivateData(const QVariant& data) override;
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG addOn(IGenericEditorPluginInterface** out) override;

    IMemAPI* memAPI() override { return m_memApi; }
    bool isLocked() override { return m_locked; }

    // The EQ library button's helper, whose library kind the window sets before each opening.
    void setEqLibraryHelper(NSLibraryCommon::libHelper* helper);
    NSLibraryCommon::libHelper* eqLibraryHelper() const { return m_eqLibraryHelper; }

    // The channel shown: the channel proxy's value, 0 without one.
    int channel() const;

public slots:
    void showLib(QObject* sender);
    void setchannel(int channel);

private:
    IMemAPI* m_memApi = nullptr;
    IGenericEditorPluginInterface* m_addOn;
    const bool m_locked;
    NSLibraryCommon::libHelper* m_eqLibraryHelper = nullptr;
};
