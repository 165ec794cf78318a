// The transfer curve of a gate or ducker: below the threshold the level drops by the range.
#pragma once

#include "CDynamicsCurve.h"

class CGateCurve : public CDynamicsCurve {
    Q_OBJECT
public:
    explicit CGateCurve(QWidget* parent = nullptr, const char* name = nullptr);
    ~CGateCurve() override;

protected:
    double transfer(double input, double threshold) const override;
};
