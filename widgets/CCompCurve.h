// The transfer curve of a compressor, expander or compander: above the threshold the level
// rises by one over the ratio, through a soft knee.
#pragma once

#include "CDynamicsCurve.h"

class CCompCurve : public CDynamicsCurve {
    Q_OBJECT
public:
    explicit CCompCurve(QWidget* parent = nullptr, const char* name = nullptr);
    ~CCompCurve() override;

protected:
    double transfer(double input, double threshold) const override;
};
