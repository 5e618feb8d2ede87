#pragma once
// The subcommands of quenlox-cli as functions of their parsed options. Each builds the
// inputs as a TProject (from a project file and the options beside it), applies it to
// one flow object and prints what the command reports; failures are raised as
// quenlox::Error with the system's message.

#include <functional>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/OutputNames.h"
#include "project/Project.h"

namespace quenlox::cli {

/// The name of standard output as the file of --csv.
inline constexpr std::string_view kStandardOutputName = "-";

struct TCharacteristicOptions {
    std::string Coefficients;      ///< "A,B,C" as typed (analytical form)
    std::string Type = "ntc";      ///< ntc | ptc
    std::string Measured;          ///< measured-data CSV (table form)
    std::string Beta;              ///< "R0,T0,B" as typed (beta form; R0 with K/M)
    std::string Points;            ///< "T1,R1,T2,R2,T3,R3" as typed (three-point form)
    std::string Rtd;               ///< "R0" as typed (platinum RTD, IEC 60751; K/M)
    std::string Cvd;               ///< "R0,A,B,C" as typed (platinum RTD, given coefficients)
    std::string Kty;               ///< "R25,A,B" as typed (silicon PTC; R25 with K/M)
    std::string KtyRef;            ///< t_ref of the silicon PTC (input units); empty = 25
    std::string RtTable;           ///< a manufacturer's R-T table CSV (R-T table form)
    std::string InputUnits = "c";  ///< c | f
};

struct TAdcOptions {
    int Bits = 8;
    bool Signed = false;
};

struct TSweepOptions {
    std::string TMin = "-20";
    std::string TMax = "80";
    std::string Step = "5";
    std::string ResultUnits;  ///< c | f; empty = the input units
    std::string MaxError;     ///< a target lookup error choosing the step; empty = none
    std::string Shape;        ///< uniform | breakpoints | indexed; empty = the project's
    int Entries = 0;          ///< --entries, when given
    int IndexShift = 0;       ///< --index-shift, when given
};

struct TBudgetOptions {
    std::vector<std::string> Tolerances;  ///< --tolerance NAME=VALUE, in order
    std::string MaxBudget;                ///< the largest worst case allowed; empty = none
    std::string Choose;                   ///< --choose NAME=SERIES; empty = none
};

struct TGenerateOptions {
    TCharacteristicOptions Characteristic;
    std::string Formula;  ///< preset file or circuit preset name; empty = the start formula
    std::vector<std::string> Parameters;  ///< --param NAME=VALUE, in order
    TAdcOptions Adc;
    TSweepOptions Sweep;
    TBudgetOptions Budget;
    std::string Identifier = "ResistanceLookupTable";
    std::string PartNumber = "PART-NUM";
    std::string Out = "./" + std::string(kDefaultBaseFileName);
    std::string Csv;        ///< generate: the results table; report: the per-row table; "-": stdout
    std::string Templates;  ///< empty = beside the program
    std::string Asm;        ///< intel | gnu; empty = the project's (intel)
    std::string LineEnds;   ///< lf | crlf; empty = the project's (each template's own)
    std::string Only;       ///< c | all; empty = the project's (all four)
    bool Check = false;     ///< generate: compare with the files instead of writing them
    std::string Depfile;    ///< generate: the dependency file to write
    bool Quiet = false;     ///< generate: print nothing on success
    bool StrictTemplates = false;  ///< generate: an unknown placeholder is an error
    bool Raw = false;              ///< table only
    std::string Project;           ///< a project file; the options given beside it override it
    /// Write the inputs in effect here first; outputs no option named go beside it.
    std::string SaveProject;
    /// Names ("--bits") of the options given on the command line.
    std::set<std::string> Given;
};

struct TEvalOptions {
    std::string Formula;
    std::vector<std::string> Parameters;
    std::string Rt;
    std::string Tk;
    TAdcOptions Adc;
    std::string Coefficients;  ///< "A,B,C"; empty = all 0
};

/// Whether one of the forms was given.
bool HasCharacteristic(const TCharacteristicOptions& options);

/// The comma-separated fields of a coefficient list.
std::vector<std::string> SplitCoefficients(const std::string& text);

/// The folder of the running executable, with a trailing "/".
std::string ProgramFolder();

/// The formula of --formula: the file when `formula` names an existing file or looks like a
/// path (holds a "/" or ends with ".f"), else the shipped circuit preset of that name.
/// Raises "Cannot open file "%s". %s" or "Unknown circuit preset '%s': ...".
TFormulaInput FormulaOption(const std::string& formula);

/// The settings of --param options laid over `formula`'s (a setting for the same name, any
/// case, replaces it). Raises "'%s' is not NAME=VALUE", the value's message, or "Unknown
/// parameter '%s': the formula declares %s" when the formula declares no such name.
void OverrideParameters(TFormulaInput& formula, const std::vector<std::string>& assignments);

/// The inputs of a pipeline command: the project file's (or the program's defaults, with
/// the base name in the current folder), each option given replacing its value as if the
/// file had said it. Paths of options are as typed (relative to the current folder).
/// --max-error sets the target error that chooses the step; a --step given beside a
/// project file drops the file's max_error. Each --tolerance replaces the setting for the
/// same source; --max-budget sets the budget limit. Raises "'%s' is not NAME=VALUE" and the
/// number's message. `baseNameKnown`, when given, is called with the base name of the
/// generated code as soon as it is known (from the options, or once the project file is
/// read) and before any other option is looked at.
TProject BuildProject(const TGenerateOptions& options,
                      const std::function<void(const std::string&)>& baseNameKnown = {});

/// What generate does first with its base name, before any other input is checked: the
/// name's own check (CheckBaseFileName), then a save of it that a stopped process left
/// unfinished is finished, so that no refusal of the run can leave a mixed set; with
/// --check, which never writes, a pending record is refused instead ("... unfinished save
/// ..."). Raises those messages and the recovery's.
void FinishStoppedSave(const TGenerateOptions& options, const std::string& baseFileName);
/// FinishStoppedSave of the base name the options give (as BuildProject finds it: --out,
/// else the project file's out, else the name the project file gives when it cannot be
/// read), for a generate refused before it runs; no other option is looked at. Raises
/// FinishStoppedSave's errors.
void FinishStoppedSaveOf(const TGenerateOptions& options);

/// The usage error of the options that size a table for the run's shape (--shape, else the
/// project file's, else uniform): --step for a breakpoint or indexed table, --entries for
/// any but breakpoints, --index-shift for any but indexed. Nothing when they agree, or when
/// the project file is refused (the run then names why).
std::optional<std::string> ShapeOptionsProblem(const TGenerateOptions& options);

/// The exit status of a --check that found files to differ.
inline constexpr int kCheckDiffersStatus = 3;

/// Before anything else, finishes a save of the base name that a stopped process left
/// unfinished; then checks every file the run writes (the four, BASE.lock, --csv,
/// --save-project, --depfile) against every file it reads, runs the pipeline, saves the
/// four files as one unit (the C pair with --only c) and prints their names (to `err` when
/// --csv - takes `out`; nothing with --quiet), then writes the dependency file. Unknown
/// placeholders of the templates are warned of on `err` (an error with StrictTemplates).
/// --choose picks the parameter's value once those checks pass and before the pipeline
/// (printing "NAME: VALUE" to `err`, but with --quiet), and a
/// budget limit is checked after the sweep, before anything is written or compared
/// (generate, table and report alike).
/// With Check it writes and finishes nothing: it fails naming the record of an unfinished
/// save, and otherwise prints the files that would change, one per line. Returns 0, or
/// kCheckDiffersStatus when Check found one.
int RunGenerate(const TGenerateOptions& options, std::ostream& out, std::ostream& err);
void RunTable(const TGenerateOptions& options, std::ostream& out, std::ostream& err);
/// The accuracy report of the table `table` would print, as `name: value` lines, then, with
/// any tolerance or a budget limit, the error budget's lines; with Csv, also its per-row
/// table (with the budget's columns) in that file (a pipe or device is written into), or on
/// `out` for "-", the lines then going to `err`.
void RunReport(const TGenerateOptions& options, std::ostream& out, std::ostream& err);
void RunResistance(const TCharacteristicOptions& options, const std::vector<std::string>& temps,
                   std::ostream& out, std::ostream& err);
/// Prints A, B, C and the first-stage A, B; with `report`, then "rms,<value>",
/// "max,<value>,<temperature>" and "<T>,<R>,<T model>,<residual>" per measured pair in
/// the table's sorted order (input units).
void RunFit(const TCharacteristicOptions& options, bool report, std::ostream& out,
            std::ostream& err);
void RunEval(const TEvalOptions& options, std::ostream& out, std::ostream& err);
/// Lists the shipped circuit presets (PresetListing).
void RunPresets(std::ostream& out);
/// The project's identifier, then every file it reads, one absolute path per line (the
/// templates of `templates` when it is not empty). Raises the identifier's message when it
/// is not a C identifier. Finishes no unfinished save.
void RunInputs(const std::string& projectPath, const std::string& templates, std::ostream& out);

}  // namespace quenlox::cli
