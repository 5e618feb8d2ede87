// The sweep: one row (temperature, clamped code) per temperature step.

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>

#include "model/Thermistor.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"
#include "util/StopToken.h"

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
    const long double min = Configuration.TempratureMin;
    const long double max = Configuration.TempratureMax;
    const long double span = max - min;
    const long double step = Configuration.TemperatureSteps;
    if (step == 0)
        throw Error(std::string(msg::kStepMustNotBeZero));
    const long double quotient = span / step;
    CheckFinite(quotient);
    // Checked as a real before the cast: a count outside long long must not reach it.
    const long double rows = std::ceil(SnapToWholeNumber(quotient)) + 1;
    if (rows < 1)
        throw Error(msg::FormatSweepNoRows(min, max, step));
    if (rows > kMaxSweepRows)
        throw Error(msg::FormatSweepTooManyRows(min, max, step, rows, kMaxSweepRows));
    return static_cast<long long>(rows);
}

void TThermistor::CheckSweepTemperatures(long long rowCount) {
    const char unit =
        Configuration.ResultTemperatureUnits == TTemperatureUnitsEnum::mCelsius ? 'C' : 'F';
    for (const long long row : {0LL, rowCount - 1}) {
        const long double t = RowTemperature(static_cast<int>(row));
        if (!(std::fabs(t) <= std::numeric_limits<double>::max()))
            RaiseNotFinite(std::numeric_limits<long double>::infinity());
        const double celsius = static_cast<double>(ResultTemperatureInCelsius(t));
        if (celsius + TResistanceSolver::kKelvinOffset <= 0)
            throw Error(msg::FormatAtOrBelowAbsoluteZero(t, unit));
        // The rows between lie between these two.
        CheckWithinRange(*PrepareCharacteristic(), t, celsius);
    }
}

double TThermistor::CalcRow(int i) {
    const long double t = RowTemperature(i);
    const double code = static_cast<double>(CodeAt(t));
    ResultTable.Add(static_cast<double>(t), code);
    return code;
}

namespace {

/// What follows storing a row: clamping its code and reporting progress.
class TSweepRows {
  public:
    TSweepRows(TTableData& table, const TADCCodeRange& range, const TProgressCallback& progress,
               long long rowCount)
        : FTable(table),
          FLow(range.NADCMin),
          FHigh(range.NADCMax),
          FProgress(progress),
          FRowCount(rowCount) {}

    /// Stores `count` rows from row `first` as CalcRow does, then finishes them.
    void Add(int first, const double* temperatures, const double* codes, int count) {
        FTable.AddRows(temperatures, codes, count);
        for (int k = 0; k < count; ++k) Finish(first + k, codes[k]);
    }

    /// Row i is stored with `code`: the table keeps the unclamped code's maximum, so the
    /// row goes in before clamping.
    void Finish(int i, double code) {
        if (code < FLow)
            FTable.SetValue(i, FLow);
        if (code > FHigh)
            FTable.SetValue(i, FHigh);
        if (!FProgress || i < FNextChange)
            return;
        const int position = ProgressPosition(FRowCount, i);
        if (position != FLastPosition) {
            FLastPosition = position;
            FProgress(position);
        }
        FNextChange = FirstRowAfterPosition(i, position);
    }

  private:
    /// The first row after `row` whose position is not `position`: the position never falls
    /// as the rows go on, so the rows between need no look. Found from the formula's
    /// estimate, then by the exact position of the rows around it.
    long long FirstRowAfterPosition(long long row, int position) const {
        const long long n = FRowCount;
        long long next =
            n - static_cast<long long>((99.5 - position) * static_cast<double>(n) / 100);
        next = std::clamp(next, row + 1, n);
        while (next - 1 > row && ProgressPosition(n, next - 1) != position) --next;
        while (next < n && ProgressPosition(n, next) == position) ++next;
        return next;
    }

    TTableData& FTable;
    const double FLow;
    const double FHigh;
    const TProgressCallback& FProgress;
    const long long FRowCount;
    int FLastPosition = -1;
    long long FNextChange = 0;
};

/// Rows per block of the sweep: resistances first, then the block's codes.
constexpr int kSweepBlock = 256;

/// Rows first..first+count-1: their temperatures (RowTemperature) rounded to double, in °C
/// (ResultTemperatureInCelsius) and that rounded to double, as CalcRow computes them.
void BlockTemperatures(const TThermistor& thermistor, int first, int count, double* temperatures,
                       long double* celsius, double* solved) {
    const TThermistorConfiguration& configuration = thermistor.Configuration;
    const long double min = configuration.TempratureMin;
    const long double step = configuration.TemperatureSteps;
    // The row number counted in the FPU (exactly: far below 2^64), not converted from an
    // integer through memory at every row.
    long double row = first;
    for (int k = 0; k < count; ++k) {
        const long double t = min + step * row;
        row += 1;
        temperatures[k] = static_cast<double>(t);
        celsius[k] = t;
    }
    if (configuration.ResultTemperatureUnits == TTemperatureUnitsEnum::mCelsius) {
        std::copy(temperatures, temperatures + count, solved);
        return;
    }
    for (int k = 0; k < count; ++k) {
        celsius[k] = FahrenheitToCelsius(celsius[k]);
        solved[k] = static_cast<double>(celsius[k]);
    }
}

/// A stop requested since the last CheckStop ends the sweep before the next row, as
/// CheckStop would: the request costs one load a row, the clock of a time limit is read
/// once a block.
void CheckStopRequest(const TStopToken* token) {
    if (token != nullptr && token->StopRequested()) [[unlikely]]
        token->ThrowIfStopped();
}

/// The resistances at `count` Celsius temperatures (as doubles) into R: runs of them by the
/// characteristic's run, each one it leaves by ResistanceAt. Returns how many leading ones it
/// computed; the error of the next one, if any, goes to `failure`.
int BlockResistances(const TCharacteristic& characteristic, const double* solved, double* R,
                     int count, std::exception_ptr& failure) {
    int ready = 0;
    try {
        while (ready < count) {
            ready += static_cast<int>(characteristic.ResistancesAt(
                &solved[ready], &R[ready], static_cast<std::size_t>(count - ready)));
            if (ready < count) {
                R[ready] = characteristic.ResistanceAt(solved[ready]);
                ++ready;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    return ready;
}

/// The sweep in blocks of rows: row for row the same table, errors and progress as
/// calling CalcRow for every row. A failing resistance ends the sweep after the rows
/// before it.
void SweepInBlocks(TThermistor& thermistor, int rowCount, TSweepRows& rows) {
    const std::shared_ptr<const TCharacteristic> characteristic =
        thermistor.PrepareCharacteristic();
    const TCodeFunction& code = thermistor.CodeFunction;
    const TStopToken* token = CurrentStopToken();
    std::array<double, kSweepBlock> temperatures;
    std::array<long double, kSweepBlock> celsius;
    std::array<double, kSweepBlock> solved;
    std::array<double, kSweepBlock> resistances;
    std::array<double, kSweepBlock> codes;
    // A long long start: the step past the last block must not overflow.
    for (long long first = 0; first < rowCount; first += kSweepBlock) {
        CheckStop();
        const int start = static_cast<int>(first);
        const int count = std::min(kSweepBlock, rowCount - start);
        BlockTemperatures(thermistor, start, count, temperatures.data(), celsius.data(),
                          solved.data());
        std::exception_ptr failure;
        const int ready =
            BlockResistances(*characteristic, solved.data(), resistances.data(), count, failure);
        int done = 0;
        try {
            for (; done < ready; ++done) {
                CheckStopRequest(token);
                codes[done] = static_cast<double>(code(resistances[done], celsius[done]));
            }
        } catch (const Error& error) {
            rows.Add(start, temperatures.data(), codes.data(), done);
            thermistor.RaiseFormulaErrorAt(error, temperatures[done], resistances[done]);
        } catch (...) {
            rows.Add(start, temperatures.data(), codes.data(), done);
            throw;
        }
        rows.Add(start, temperatures.data(), codes.data(), ready);
        if (failure)
            std::rethrow_exception(failure);
    }
}

}  // namespace

void TThermistor::CodesAt(const long double* t, long double* codes, std::size_t count) {
    // A copy of the pointer: the CodeAt calls below prepare it again.
    const std::shared_ptr<const TCharacteristic> characteristic = PrepareCharacteristic();
    const TStopToken* token = CurrentStopToken();
    std::array<long double, kSweepBlock> celsius;
    std::array<double, kSweepBlock> solved;
    std::array<double, kSweepBlock> resistances;
    std::size_t first = 0;
    while (first < count) {
        CheckStop();
        const int n = static_cast<int>(std::min<std::size_t>(kSweepBlock, count - first));
        for (int k = 0; k < n; ++k) {
            celsius[k] = ResultTemperatureInCelsius(t[first + k]);
            solved[k] = static_cast<double>(celsius[k]);
        }
        std::exception_ptr failure;
        const int ready =
            BlockResistances(*characteristic, solved.data(), resistances.data(), n, failure);
        long double* const out = codes + first;
        for (int k = 0; k < ready; ++k) {
            CheckStopRequest(token);
            try {
                out[k] = CodeFunction(resistances[k], celsius[k]);
            } catch (const Error& error) {
                RaiseFormulaErrorAt(error, t[first + k], resistances[k]);
            }
        }
        first += static_cast<std::size_t>(ready);
        // The temperature whose resistance failed raises CodeAt's error.
        if (ready < n) {
            codes[first] = CodeAt(t[first]);
            ++first;
        }
    }
}

void TThermistor::BuildCodeTable(const TProgressCallback& progress) {
    const TADCCodeRange range = ADCCodeRange(Configuration.ADCSigned(), Configuration.ADCBits());
    ResultTable.Clear();
    const long long n = SweepRowCount();
    CheckSweepTemperatures(n);
    ResultTable.SetCapacity(static_cast<int>(n));
    TSweepRows rows(ResultTable, range, progress, n);
    SweepInBlocks(*this, static_cast<int>(n), rows);
}

}  // namespace quenlox
