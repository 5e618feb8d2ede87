// The sweep: one row (temperature, clamped code) per temperature step.

#include <climits>
#include <cmath>
#include <string>

#include "model/Thermistor.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"

namespace quenlox {

namespace {

/// A quotient this close (relatively) to a whole number is that number: (100 / 0.001)
/// in extended precision is 100000.000000000000007 and must not gain a row.
constexpr long double kWholeNumberTolerance = 1e-12L;

long double SnapToWholeNumber(long double quotient) {
    const long double whole = std::nearbyint(quotient);
    const long double scale = std::fabs(whole) > 1 ? std::fabs(whole) : 1.0L;
    return std::fabs(quotient - whole) <= kWholeNumberTolerance * scale ? whole : quotient;
}

int ProgressPosition(long long n, long long i) {
    const double share = static_cast<double>((n - i) * 100) / static_cast<double>(n);
    return 100 - static_cast<int>(std::nearbyint(share));
}

}  // namespace

long long TThermistor::SweepRowCount() const {
    const long double span = Configuration.TempratureMax - Configuration.TempratureMin;
    const long double step = Configuration.TemperatureSteps;
    if (step == 0) {
        throw Error(std::string(span == 0 ? msg::kInvalidFloatingPointOperation
                                          : msg::kFloatingPointDivisionByZero));
    }
    const long double quotient = span / step;
    CheckFinite(quotient);
    const long double rows = std::ceil(SnapToWholeNumber(quotient)) + 1;
    // The table is indexed by int; a count beyond it is a bad range, not a long wait.
    if (rows > INT_MAX)
        throw Error(std::string(msg::kRangeCheckError));
    return static_cast<long long>(rows);
}

double TThermistor::CalcRow(int i) {
    const long double t = Configuration.TempratureMin + Configuration.TemperatureSteps * i;
    const double code = static_cast<double>(CodeAt(t));
    ResultTable.Add(static_cast<double>(t), code);
    return code;
}

void TThermistor::BuildCodeTable(const TProgressCallback& progress) {
    const TADCCodeRange range = ADCCodeRange(Configuration.ADCSigned(), Configuration.ADCBits());
    ResultTable.Clear();
    const long long n = SweepRowCount();
    ResultTable.SetCapacity(static_cast<int>(n > 0 ? n : 1));
    if (n <= 0)
        return;
    const double low = range.NADCMin;
    const double high = range.NADCMax;
    int lastPosition = -1;
    for (int i = 0; i < n; ++i) {
        // The table keeps the unclamped code's maximum, so the row goes in before clamping.
        const double code = CalcRow(i);
        if (code < low)
            ResultTable.SetValue(i, low);
        if (code > high)
            ResultTable.SetValue(i, high);
        if (!progress)
            continue;
        const int position = ProgressPosition(n, i);
        if (position != lastPosition) {
            lastPosition = position;
            progress(position);
        }
    }
}

}  // namespace quenlox
