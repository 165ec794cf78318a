// The output meter page: 32 meter cells for the mix, matrix, stereo, monitor and cue outputs,
// the output meter point and peak hold.
#pragma once

#include "TEditorWindow.h"
#include "ui_outputMeter.h"

#include <QList>

class outputMeterIEditorExtensions : public TEditorWindow<Ui::outputMeter> {
    Q_OBJECT
public:
    static constexpr int kCells = 32;
    // Cells from here on (monitor and cue) keep their fader displays unbound.
    static constexpr int kFirstUnfadedCell = 27;

    explicit outputMeterIEditorExtensions(
        IGenericEditorPluginInterface* addOn, QWidget* parent = nullptr);

    LONG setMemAPI(IMemAPI* memApi) override;
    LONG savePrivateData(QVariant&) override { return E_FAIL; }
    LONG loadPrivateData(const QVariant&) override { return E_FAIL; }

    const QList<QWidget*>& cells() const { return m_cells; }
    IMemAPI* boundMemAPI() const { return m_api; }

public slots:
    void outWidgetCreated(QWidget* cell);
    void handle_meterModeOutputChange(int point);
    void handle_meterModeCueChange(int point);

private:
    void languageChange();

    QList<QWidget*> m_cells;
    IMemAPI* m_api = nullptr;
};
