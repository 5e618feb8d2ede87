#pragma once
// The unrounded code as a function of the result-unit temperature, on a formula evaluator
// and a thermistor of its own made from an accuracy input: what the generated table
// approximates, evaluated as the sweep evaluates its rows.

#include <cstddef>

#include "accuracy/AccuracyInput.h"
#include "formula/FormulaEvaluator.h"
#include "model/Configuration.h"
#include "model/TableData.h"
#include "model/Thermistor.h"

namespace quenlox {

/// Members in the order they are built: each refers to those above. Not copyable, and
/// used by one thread at a time.
class TCodeCurve {
  public:
    explicit TCodeCurve(const TAccuracyInput& input);
    TCodeCurve(const TCodeCurve&) = delete;
    TCodeCurve& operator=(const TCodeCurve&) = delete;

    /// TThermistor::CodeAt: the code at t, with its errors.
    long double CodeAt(long double t) { return Thermistor.CodeAt(t); }
    /// TThermistor::CodesAt: CodeAt of many temperatures, the same values and errors.
    void CodesAt(const long double* t, long double* codes, std::size_t count) {
        Thermistor.CodesAt(t, codes, count);
    }

    TThermistorConfiguration Configuration;
    /// The thermistor needs a measured-data table; the code does not read it.
    TTableData Measured{1};
    TFormulaEvaluator Evaluator;
    TThermistor Thermistor;
};

}  // namespace quenlox
