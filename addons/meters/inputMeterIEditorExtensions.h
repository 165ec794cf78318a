// The input meter page: 56 meter cells for the input and stereo input channels, the input
// meter point and peak hold.
#pragma once

#include "TEditorWindow.h"
#include "ui_inputMeter.h"

#include <QList>

class inputMeterIEditorExtensions : public TEditorWindow<Ui::inputMeter> {
    Q_OBJECT
public:
    static constexpr int kCells = 56;
    // The cells of input channels 33-48, hidden on the 32-channel frame.
    static constexpr int kFirst32FrameHidden = 32;
    static constexpr int kLast32FrameHidden = 47;

    explicit inputMeterIEditorExtensions(
        IGenericEditorPluginInterface* addOn, QWidget* parent = nullptr);

    LONG setMemAPI(IMemAPI* memApi) override;
    LONG savePrivateData(QVariant&) override { return E_NOTIMPL; }
    LONG loadPrivateData(const QVariant&) override { return E_NOTIMPL; }

    // The cells in channel order.
    const QList<QWidget*>& cells() const { return m_cells; }
    IMemAPI* boundMemAPI() const { return m_api; }

public slots:
    void inWidgetCreated(QWidget* cell);
    void handle_meterModeInputChange(int point);

protected:
    void postInitialize() override;

private:
    void languageChange();

    QList<QWidget*> m_cells;
    IMemAPI* m_api = nullptr;
};
