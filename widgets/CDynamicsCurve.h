// The transfer curve of a dynamics processor, bound to its threshold.
#pragma once

#include "CCurveWidget.h"

// Draws output level against input level from the threshold and, as the processor has them,
// ratio, knee and range. Display only.
class CDynamicsCurve : public CCurveWidget {
    Q_OBJECT
public:
    enum { kThreshold, kRatio, kKnee, kRange, kOn };

    explicit CDynamicsCurve(QWidget* parent = nullptr, const char* name = nullptr);

protected:
    QStringList parameterNames() const override;
    void paintEvent(QPaintEvent* event) override;
    // Output level (0 .. 1) for an input level (0 .. 1).
    virtual double transfer(double input, double threshold) const = 0;
    // A parameter as a fraction of its range; fallback while unbound.
    double fraction(int index, double fallback) const;
};
