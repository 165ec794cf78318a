// MatrixIEditorExtensions: the MATRIX window, the eight matrix buses side by side as foldable
// strips whose sends all show the same source.
#pragma once

#include "MatrixChannelStrip.h"
#include "TCacheServer.h"
#include "TStripWindow.h"

class IMemAPI;
class MatrixAddOn;

class MatrixIEditorExtensions : public TStripWindow<MatrixChannelStrip>, public TCacheServer {
    Q_OBJECT
public:
    static constexpr int kStripCount = 8;

    MatrixIEditorExtensions(MatrixAddOn* addOn, QWidget* parent, const char* name,
        Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel);
    ~MatrixIEditorExtensions() override;

    LONG setMemAPI(IMemAPI* memApi) override;
    QList<MatrixChannelStrip*> matrixStrips() const { return strips(); }
    // The source the sends of every strip show (MatrixChannelStrip::Source).
    int sendSource() const { return m_sendSource; }

public slots:
    // A strip's pop-up chose a source: every strip shows it, each pop-up holds it.
    void handle_sendStateChanged(int state);

private:
    int m_sendSource = 0;
};
