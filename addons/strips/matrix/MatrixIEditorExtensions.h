// MatrixIEditorExtensions: the MATRIX window, the eight matrix buses side by side as foldable
// strips whose sends all show the same source.
#pragma once

#include "IEditorExtensions.h"
#include "MatrixChannelStrip.h"
#include "TCacheServer.h"
#include "TLayerWindow.h"

#include <QList>
#include <QVariant>

class IMemAPI;
class MatrixAddOn;

class MatrixIEditorExtensions : public TLayerWindow<MatrixChannelStrip>,
                                public IEditorExtensions,
                                public TCacheServer {
    Q_OBJECT
public:
    static constexpr int kStripCount = 8;

    MatrixIEditorExtensions(MatrixAddOn* addOn, QWidget* parent, const char* name,
        Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel);
    ~MatrixIEditorExtensions() override;

    // The fold mask as an unsigned number.
    LONG savePrivateData(QVariant& data) override;
    // A number restores the fold mask (from any thread); anything else leaves it.
    LONG loadPrivateData(const QVariant& data) override;
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG execModal() override { return E_NOTIMPL; }
    LONG addOn(IGenericEditorPluginInterface** out) override;

    virtual IMemAPI* memAPI() const { return m_memApi; }
    QList<MatrixChannelStrip*> matrixStrips() const;
    // The source the sends of every strip show (MatrixChannelStrip::Source).
    int sendSource() const { return m_sendSource; }

public slots:
    // A strip's pop-up chose a source: every strip shows it, each pop-up holds it.
    void handle_sendStateChanged(int state);

private:
    IMemAPI* m_memApi = nullptr;
    MatrixAddOn* m_addOn;
    int m_sendSource = 0;
};
