#pragma once
// TProject: every input of the pipeline as one plain value, shared by the window, the
// command line and the project file. It holds what the user chose, never what the
// pipeline computed from it (no fitted coefficients, no element type, no tables).
//
// Paths are kept as given, already joined with the project file's folder when they came
// from a file: "sensors/ntc.csv" read from "fw/ntc.quenlox" is "fw/sensors/ntc.csv".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "budget/Tolerances.h"
#include "codegen/CodeStyle.h"
#include "codegen/OutputNames.h"
#include "codegen/TableShape.h"
#include "formula/FormulaEvaluator.h"
#include "formula/FormulaParameters.h"
#include "model/Configuration.h"

namespace quenlox {

/// A number with the decimal text it was given as ("." as decimal point). The text is
/// what a writer puts out and what the pipeline parses, so a number read from a file or
/// an option reaches the pipeline exactly as the user wrote it.
struct TProjectNumber {
    long double Value = 0;
    std::string Text = "0";

    /// The double nearest to `value` with the shortest general text that reads back as it.
    static TProjectNumber Of(long double value);
    /// The text parsed as the command line parses a number option; raises
    /// "'%s' is not a valid floating point value".
    static TProjectNumber Parse(std::string text);
    /// The text kept exactly as given, its value parsed when it is a number and NaN
    /// otherwise: the pipeline reads the text and names a bad one in its own message.
    static TProjectNumber FromText(std::string text);
    /// A resistance as typed on the command line or in a grid: a number, or one with the
    /// multiplier K or M ("10K", "4.7k", "1M"), kept as its value in ohms (the shortest
    /// text). A text that is neither stays as given with a NaN value, like FromText.
    static TProjectNumber FromResistanceText(std::string text);

    bool operator==(const TProjectNumber&) const = default;
};

/// One measured pair: temperature in the characteristic's units, resistance in ohms.
struct TMeasuredPoint {
    TProjectNumber Temperature;
    TProjectNumber Resistance;
    bool operator==(const TMeasuredPoint&) const = default;
};

/// The beta form: R0 ohms at T0 (the characteristic's units), B in kelvin.
struct TBetaInput {
    TProjectNumber R0;
    TProjectNumber T0 = TProjectNumber::Parse("25");
    TProjectNumber B;
    bool operator==(const TBetaInput&) const = default;
};

/// The platinum RTD form: R0 ohms at 0 C; the Callendar-Van Dusen A, B, C when given, else
/// those of IEC 60751.
struct TRtdInput {
    TProjectNumber R0;
    std::optional<std::array<TProjectNumber, 3>> Coefficients;
    bool operator==(const TRtdInput&) const = default;
};

/// The silicon PTC form: R25 ohms at t_ref (the characteristic's units), A in 1/K, B in
/// 1/K^2.
struct TKtyInput {
    TProjectNumber R25;
    TProjectNumber A;
    TProjectNumber B;
    TProjectNumber TRef = TProjectNumber::Parse("25");
    bool operator==(const TKtyInput&) const = default;
};

struct TCharacteristicInput {
    TRepresentationForm Form = TRepresentationForm::rfAnalytical;
    /// Analytical form only; the table form derives the type from the fit.
    TThermistorType Type = TThermistorType::ttNTC;
    /// Units of every temperature of the characteristic.
    TTemperatureUnitsEnum Units = TTemperatureUnitsEnum::mCelsius;
    /// A, B, C of 1/T = A + B ln R + C (ln R)^3 (analytical form).
    std::array<TProjectNumber, 3> Coefficients;
    /// Table and R-T table form: a measured-data file, or (when empty) the pairs of Data.
    std::string DataFile;
    std::vector<TMeasuredPoint> Data;
    /// Beta form.
    TBetaInput Beta;
    /// Three-point form: (temperature, ohms) in any order.
    std::array<TMeasuredPoint, 3> Points;
    /// Platinum RTD form.
    TRtdInput Rtd;
    /// Silicon PTC form.
    TKtyInput Kty;
    bool operator==(const TCharacteristicInput&) const = default;
};

struct TFormulaInput {
    /// The formula's lines, as the editor keeps them; at start the start formula.
    std::vector<std::string> Lines = kStartFormulaLines;
    /// The preset file the lines were read from; empty when they were typed.
    std::string File;
    /// The shipped circuit preset the lines are (presets/CircuitPresets.h); empty when
    /// they were typed or read from File.
    std::string Preset;
    /// Values for parameters the formula declares, in place of the declared ones.
    TParameterSettings Parameters;
    /// Where the lines stand in the file they were read from (the preset file, or the
    /// project file's text), for the places errors name. Not an input: it takes no part
    /// in comparisons.
    TFormulaOrigin Origin;
    bool operator==(const TFormulaInput& other) const {
        return Lines == other.Lines && File == other.File && Preset == other.Preset &&
               Parameters == other.Parameters;
    }
};

struct TAdcInput {
    int Bits = 8;  ///< kMinAdcBits..kMaxAdcBits
    bool Signed = false;
    bool operator==(const TAdcInput&) const = default;
};

struct TSweepInput {
    TProjectNumber Min = TProjectNumber::Parse("-20");
    TProjectNumber Max = TProjectNumber::Parse("80");
    TProjectNumber Step = TProjectNumber::Parse("5");
    /// Units of the table's temperatures; unset = the characteristic's units.
    std::optional<TTemperatureUnitsEnum> Units;
    /// The largest lookup error wanted, in the result units: when set, the step is the
    /// largest of the step ladder that keeps the lookup within it, and Step is not used.
    std::optional<TProjectNumber> MaxError;
    bool operator==(const TSweepInput&) const = default;
};

/// The size of a breakpoint or indexed table when neither its own key nor a target error
/// gives one.
inline constexpr int kDefaultBreakpointEntries = 32;
inline constexpr int kDefaultIndexShift = 4;

struct TCodeInput {
    std::string Identifier = "ResistanceLookupTable";
    std::string PartNumber = "PART-NUM";
    /// Base file name of the four outputs (BASE.c, .h, .asm, .inc).
    std::string Out{kDefaultBaseFileName};
    /// Folder of the four templates; empty = the program's own.
    std::string Templates;
    /// The assembler the assembler files are written for (code.asm).
    TAsmDialect Asm = TAsmDialect::adIntel;
    /// The line end of the outputs (code.line_ends); unset = each template's own.
    std::optional<TLineEnd> LineEnds;
    /// All four outputs, or only the C pair (code.only = "c").
    TOutputSelection Outputs = TOutputSelection::osAll;
    /// The table's shape (code.shape).
    TTableShape Shape = TTableShape::tsUniform;
    /// The breakpoints' number of entries (code.entries) and the indexed table's shift
    /// (code.index_shift); each given only for its shape, and neither with Sweep.MaxError,
    /// which then chooses it. Unset = the default (EntriesOrDefault, IndexShiftOrDefault).
    std::optional<int> Entries;
    std::optional<int> IndexShift;
    bool operator==(const TCodeInput&) const = default;

    int EntriesOrDefault() const { return Entries.value_or(kDefaultBreakpointEntries); }
    int IndexShiftOrDefault() const { return IndexShift.value_or(kDefaultIndexShift); }
};

/// The error budget's inputs: the tolerances given, in order (a later one for the same
/// source replaces an earlier: SetTolerance), and the largest worst case allowed.
struct TToleranceInput {
    TToleranceSettings Settings;
    /// In the result units; a run whose budget exceeds it fails before it writes anything.
    std::optional<TProjectNumber> MaxBudget;
    bool operator==(const TToleranceInput&) const = default;
    /// True when the inputs ask for a budget: some tolerance, or a limit, is given.
    bool Asked() const { return !Settings.empty() || MaxBudget.has_value(); }
};

struct TProject {
    TCharacteristicInput Characteristic;
    TFormulaInput Formula;
    TAdcInput Adc;
    TSweepInput Sweep;
    TCodeInput Code;
    TToleranceInput Tolerance;
    bool operator==(const TProject&) const = default;

    /// The result units in effect: Sweep.Units, or the characteristic's units.
    TTemperatureUnitsEnum ResultUnits() const { return Sweep.Units.value_or(Characteristic.Units); }
};

/// What is wrong with a sweep's numbers, in the order minimum, maximum, step.
struct TSweepProblem {
    int Field = 0;  ///< 0 the minimum, 1 the maximum, 2 the step
    std::string Message;
};

/// The first of: a number that is not finite ("'%s' must be a finite number"), a minimum
/// or maximum at or below absolute zero in `units` ("'%s' must be above absolute zero
/// (-273.15 C), not -300 C"), a step of 0 ("'%s' must not be 0"); `names` are the
/// minimum's, the maximum's and the step's as the user gave them ("sweep.min", "--tmin").
/// Nothing when the sweep's numbers are sound.
std::optional<TSweepProblem> FindSweepProblem(const TSweepInput& sweep, TTemperatureUnitsEnum units,
                                              const std::array<std::string, 3>& names);

}  // namespace quenlox
