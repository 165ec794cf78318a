// Gate and compressor transfer curves.
#include "CCompCurve.h"
#include "CGateCurve.h"

#include <algorithm>
#include <cmath>

// Gives the two transfer shapes: the gate lowers levels below the threshold by a fixed amount, the
// compressor flattens those above it.
CGateCurve::CGateCurve(QWidget* parent, const char* name)
    : CDynamicsCurve(parent, name)
{
}

CGateCurve::~CGateCurve()
{
    releaseRegistration();
}

double CGateCurve::transfer(double input, double threshold) const
{
    const double range = fraction(kRange, 0.6);
    // With threshold 0.6 and range 0.2 an input of 0.5 gives 0.3, while 0.6 itself passes
    // unchanged.
    return input >= threshold ? input : std::max(0.0, input - range);
}

CCompCurve::CCompCurve(QWidget* parent, const char* name)
    : CDynamicsCurve(parent, name)
{
}

CCompCurve::~CCompCurve()
{
    releaseRegistration();
}

double CCompCurve::transfer(double input, double threshold) const
{
    // Ratio from 1:1 up to about 20:1 across its range; the knee widens the bend.
    const double ratio = 1.0 + 19.0 * fraction(kRatio, 0.2);
    // Half the width of the bend, at most 0.15; zero skips the knee branch, which divides by it.
    const double knee = 0.15 * fraction(kKnee, 0.0);
    const double over = input - threshold;
    if (over <= -knee)
        return input;
    if (knee > 0.0 && over < knee) {
        const double t = (over + knee) / (2.0 * knee);
        return input - (1.0 - 1.0 / ratio) * t * t * knee / 2.0;
    }
    // Threshold 0.5, ratio 4.8 and input 0.98 give 0.5 + 0.48 / 4.8 = 0.6.
    return threshold + over / ratio;
}
