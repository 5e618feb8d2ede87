// quenlox-cli: the wizard's pipeline from the command line. Errors go to standard error
// as the system's message (exit 1), usage errors exit 2, success exits 0.

#include <CLI/CLI.hpp>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <set>

#include "CliCommands.h"
#include "project/Project.h"
#include "util/AdcRange.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/StopToken.h"

namespace {

using namespace quenlox::cli;

// Shared by --input-units and --result-units, so both take the same two letters. The match is
// exact: "C" or "celsius" is refused as a usage error.
const std::vector<std::string> kUnits = {"c", "f"};

/// `count` comma-separated fields, named in `fields`.
CLI::Validator FieldCount(std::size_t count, const std::string& fields) {
    // A CLI11 validator answers with an empty string to accept and with the error text to refuse.
    // `count` and `fields` are captured by value because the validator is kept and called long
    // after this function has returned.
    return CLI::Validator(
        [count, fields](std::string& text) {
            // Just the number of fields is judged here, not whether they are numbers: for a count
            // of 3, a text that splits into two fields gives "expected 3 values A,B,C", while
            // three fields of letters pass and are left to the command that reads them.
            return SplitCoefficients(text).size() == count
                       ? std::string()
                       : "expected " + std::to_string(count) + " values " + fields;
        },
        fields);
}

/// A,B,C: three comma-separated fields.
const CLI::Validator kThreeValues = FieldCount(3, "A,B,C");

/// The default budget of a whole run of generate or table, in seconds.
constexpr double kDefaultTimeLimitSeconds = 10;

// Checks the typed text before CLI11 converts it to a double, so that a value the conversion might
// take but a time limit cannot use ends as a usage error with its own wording.
const CLI::Validator kTimeLimitSeconds(
    [](std::string& text) {
        char* end = nullptr;
        const double seconds = std::strtod(text.c_str(), &end);
        // `end` equal to the start means nothing was read ("" or "abc"); a character left at `end`
        // means trailing text ("10s"). strtod also reads "inf" and "nan" and turns "1e999" into
        // infinity, which is why isfinite is needed besides the sign test. 0 passes, as it stands
        // for no limit.
        const bool valid =
            end != text.c_str() && *end == '\0' && std::isfinite(seconds) && seconds >= 0;
        return valid ? std::string() : std::string("expected a number of seconds, 0 or more");
    },
    "SECONDS");

// Binds the option to the caller's variable, which must still exist when the command line is
// parsed. The help shows the value `seconds` holds at this moment, so the caller has to set the
// default before calling.
void AddTimeLimit(CLI::App& command, double& seconds) {
    command
        .add_option("--time-limit", seconds,
                    "Budget for the whole run in seconds; 0 means no limit")
        ->check(kTimeLimitSeconds)
        ->capture_default_str();
}

// With `analytical` the command gets every form of the characteristic and the options that go with
// them; without it, as for fit, just --measured, which then becomes required. The values land in
// `options` during parsing, so that object must outlive the parse.
void AddCharacteristic(CLI::App& command, TCharacteristicOptions& options, bool analytical) {
    CLI::Option* measured = command.add_option(
        "--measured", options.Measured,
        "Table form: a measured-data CSV of temperature,resistance pairs, fitted by "
        "Levenberg-Marquardt");
    if (analytical) {
        // Exactly one form: each option excludes every other.
        const std::vector<CLI::Option*> forms = {
            measured,
            command
                .add_option("--coefficients", options.Coefficients,
                            "Analytical form: Steinhart-Hart coefficients A,B,C of "
                            "1/T = A + B*ln(R) + C*ln(R)^3 (T in kelvin, R in ohms)")
                ->check(kThreeValues),
            command
                .add_option("--beta", options.Beta,
                            "Beta form: R0 ohms (K and M multipliers allowed) at T0 (input "
                            "units), B in kelvin; 1/T = 1/T0 + ln(R/R0)/B, an NTC")
                ->check(FieldCount(3, "R0,T0,B")),
            command
                .add_option("--points", options.Points,
                            "Three points T1,R1,T2,R2,T3,R3 (input units, ohms with K and M "
                            "allowed): the exact Steinhart-Hart curve through them; the type "
                            "follows from the points")
                ->check(FieldCount(6, "T1,R1,T2,R2,T3,R3")),
            command
                .add_option("--rtd", options.Rtd,
                            "Platinum RTD: R0 ohms at 0 C (K multiplier allowed) with the "
                            "Callendar-Van Dusen coefficients of IEC 60751; valid -200 to "
                            "850 C")
                ->check(FieldCount(1, "R0")),
            command
                .add_option("--cvd", options.Cvd,
                            "Platinum RTD with given coefficients R0,A,B,C: R = R0(1 + A t + "
                            "B t^2 + C (t - 100) t^3) below 0 C, without the C term from 0 C")
                ->check(FieldCount(4, "R0,A,B,C")),
            command
                .add_option("--kty", options.Kty,
                            "Silicon PTC R25,A,B: R = R25(1 + A (t - t_ref) + B (t - t_ref)^2), "
                            "R25 ohms at t_ref; valid -55 to 150 C")
                ->check(FieldCount(3, "R25,A,B")),
            command.add_option("--rt-table", options.RtTable,
                               "A manufacturer's R-T table: a CSV of temperature,resistance pairs "
                               "read like --measured, interpolated through every point as given "
                               "(no fit); a sweep beyond its ends is refused"),
        };
        // excludes() works in both directions, so each pair is visited once: the 8 forms make 28
        // pairs. Starting at i + 1 also keeps an option from being paired with itself, which CLI11
        // rejects with an exception. A form added to the list above is covered without further
        // change.
        for (std::size_t i = 0; i < forms.size(); ++i)
            for (std::size_t k = i + 1; k < forms.size(); ++k) forms[i]->excludes(forms[k]);
        // get_option throws when the name is not declared, so this has to come after --kty is
        // added. Without --kty on the command line, a --kty-ref is a usage error instead of being
        // silently ignored.
        command
            .add_option("--kty-ref", options.KtyRef,
                        "Reference temperature t_ref of --kty, in the input units (default 25)")
            ->needs(command.get_option("--kty"));
        // The exclusions set below look at whether --type was typed, not at its value, so the
        // preset "ntc" does not clash with --beta or --kty. Of the 8 forms, 6 refuse --type;
        // --coefficients and --measured may stand beside it.
        CLI::Option* type =
            command.add_option("--type", options.Type, "Thermistor type of the analytical form")
                ->check(CLI::IsMember({"ntc", "ptc"}))
                ->capture_default_str();
        // The other forms decide the type themselves.
        for (CLI::Option* form : forms)
            if (form->get_name() != "--coefficients" && form->get_name() != "--measured")
                type->excludes(form);
    } else {
        // With a single form CLI11 can enforce it by itself. For the other commands nothing is
        // marked required, because a project file may supply the characteristic of a pipeline
        // command; Run checks that after parsing.
        measured->required();
    }
    // Outside the branch because measured data has temperatures too, so fit needs the units as
    // much as the analytical forms do.
    command
        .add_option("--input-units", options.InputUnits,
                    "Units of the characteristic's temperatures: c (Celsius) or f (Fahrenheit)")
        ->check(CLI::IsMember(kUnits))
        ->capture_default_str();
}

// Used by the pipeline commands and by eval, so that both accept the same resolutions. The range
// includes both of its ends.
void AddAdc(CLI::App& command, TAdcOptions& adc) {
    command.add_option("--bits", adc.Bits, "ADC resolution in bits")
        ->check(CLI::Range(quenlox::kMinAdcBits, quenlox::kMaxAdcBits))
        ->capture_default_str();
    command.add_flag("--signed", adc.Signed, "Signed ADC codes (default: unsigned)");
}

// Used by the pipeline commands and by eval. The name or path is not checked here: an unknown
// preset or an unreadable file is raised when the command runs and so exits with 1, not with the
// usage status 2.
void AddFormula(CLI::App& command, std::string& formula, std::vector<std::string>& parameters) {
    command.add_option("--formula", formula,
                       "Formula preset file computing Nadc from Rt, Tk, NADCMin, NADCMax, A, B, C, "
                       "or the name of a shipped circuit preset (see the presets command; "
                       "default: the start formula)");
    // take_all keeps every occurrence in the order typed, and allow_extra_args(false) limits each
    // --param to one value. Without the latter a vector option goes on collecting the words after
    // it, so a stray argument would be read as another setting instead of being reported.
    command
        .add_option("--param", parameters,
                    "NAME=VALUE: a value for a parameter the formula declares, in place of "
                    "its declared one (repeatable; K and M multipliers as in 4.7K)")
        ->take_all()
        ->allow_extra_args(false);
}

// Declares the inputs that generate, table and report have in common. The temperatures stay text
// here and are read later; the defaults -20, 80 and 5 describe a uniform table of 21 temperatures.
void AddSweep(CLI::App& command, TGenerateOptions& options) {
    AddCharacteristic(command, options.Characteristic, true);
    AddFormula(command, options.Formula, options.Parameters);
    AddAdc(command, options.Adc);
    command.add_option("--tmin", options.Sweep.TMin, "First temperature of the table")
        ->capture_default_str();
    command.add_option("--tmax", options.Sweep.TMax, "Last temperature of the table")
        ->capture_default_str();
    command.add_option("--step", options.Sweep.Step, "Temperature step of the table")
        ->capture_default_str();
    // No default is captured for the help, since the empty value means "the same as the input
    // units" and is not itself one of the choices. CLI11 checks given values only, so the empty
    // start value is not refused.
    command
        .add_option("--result-units", options.Sweep.ResultUnits,
                    "Units of the table's temperatures: c or f (default: the input units)")
        ->check(CLI::IsMember(kUnits));
    // The pointer is kept for the exclusions further down. --step is not among them: it may be
    // typed beside --max-error, which then overrides it.
    CLI::Option* maxError = command.add_option(
        "--max-error", options.Sweep.MaxError,
        "Choose the table for this largest lookup error (result units): the largest step "
        "(overriding --step; printed to standard error as step: S), the fewest breakpoints "
        "(entries: N) or the largest index shift (index-shift: K)");
    command
        .add_option("--shape", options.Sweep.Shape,
                    "Shape of the table: uniform (one code per temperature step, the default), "
                    "breakpoints (code and temperature pairs chosen for the error) or indexed "
                    "(a temperature per 2^K codes, found without a search)")
        ->check(CLI::IsMember({"uniform", "breakpoints", "indexed"}));
    CLI::Option* entries =
        command
            .add_option("--entries", options.Sweep.Entries,
                        "Entries of a breakpoint table (default " +
                            std::to_string(quenlox::kDefaultBreakpointEntries) + ")")
            ->check(CLI::Range(quenlox::kMinBreakpointEntries, quenlox::kMaxBreakpointEntries));
    // 0 is both the start value of IndexShift and a valid K (one temperature per code), so the
    // value cannot tell whether the option was given. The `Given` set filled in Run can.
    CLI::Option* indexShift =
        command
            .add_option("--index-shift", options.Sweep.IndexShift,
                        "K of an indexed table, one temperature per 2^K codes (default " +
                            std::to_string(quenlox::kDefaultIndexShift) + ")")
            ->check(CLI::Range(0, quenlox::kMaxIndexShift));
    // These three each fix the size of the table, so at most one may be typed. Whether the chosen
    // one suits the shape cannot be settled here, because the shape may come from the project
    // file; ShapeOptionsProblem decides that after parsing.
    entries->excludes(maxError);
    indexShift->excludes(maxError);
    entries->excludes(indexShift);
    // One value per occurrence, as with --param. The text is not checked here, so a setting
    // without "=" is raised by the pipeline and exits with 1 instead of 2.
    command
        .add_option("--tolerance", options.Budget.Tolerances,
                    "NAME=VALUE: a source of the error budget (repeatable): r0=1%, b=1%, "
                    "t0=25 (input units), class=AA|A|B|C, a formula parameter as NAME=1% or "
                    "param_NAME=1% (or a value in its unit), offset=2 and inl=1 (LSB), "
                    "gain=0.5%, dissipation=1.5 (mW/K, the formula assigns Pth); 0 removes one")
        ->take_all()
        ->allow_extra_args(false);
    command.add_option("--max-budget", options.Budget.MaxBudget,
                       "Fail before anything is written when the error budget's worst case "
                       "(result units) exceeds this anywhere in the range");
    command.add_option("--choose", options.Budget.Choose,
                       "NAME=E12|E24|E48|E96|E192: use the standard value within a decade of "
                       "the parameter's value that gives the smallest worst case (with no "
                       "tolerance, the finest resolution); printed as NAME: VALUE on standard "
                       "error");
}

// Declares what generate alone needs. It must be called after AddProject, because the exclusions
// of --check at its end look up --save-project, which is declared there.
void AddOutput(CLI::App& command, TGenerateOptions& options) {
    command
        .add_option("--identifier", options.Identifier, "Name of the table in the generated code")
        ->capture_default_str();
    command
        .add_option("--part-number", options.PartNumber,
                    "Part number written into the code's comments (no control characters, /* "
                    "or */)")
        ->capture_default_str();
    command
        .add_option("--out", options.Out,
                    "Base file name: writes BASE.c, BASE.h, BASE.asm and BASE.inc as one set "
                    "(a trailing .c, .h, .asm or .inc of BASE is dropped, other dots are kept)")
        ->capture_default_str();
    command.add_option("--csv", options.Csv,
                       "Also write the results table to this CSV file (a pipe or device is "
                       "written into; - for standard output, the file names then go to "
                       "standard error)");
    command.add_option("--templates", options.Templates,
                       "Folder of the templates (default: beside the program, then "
                       "../share/quenlox relative to it)");
    // This option, --line-ends and --only start empty and show no captured default: empty means
    // that the project file's setting applies, or the program's own when there is none.
    command
        .add_option("--asm", options.Asm,
                    "Assembler of the .asm and .inc files: intel (DB/DW, the Intel/IAR family; "
                    "the default) or gnu (.byte/.2byte/.4byte, the GNU assembler)")
        ->check(CLI::IsMember({"intel", "gnu"}));
    command
        .add_option("--line-ends", options.LineEnds,
                    "Line ends of the generated files: lf or crlf (default: each template's)")
        ->check(CLI::IsMember({"lf", "crlf"}));
    command
        .add_option("--only", options.Only,
                    "c: write only BASE.c and BASE.h (no assembler templates needed); all: "
                    "the four files")
        ->check(CLI::IsMember({"c", "all"}));
    command.add_option("--depfile", options.Depfile,
                       "Also write a Make-syntax dependency file: the generated files depend "
                       "on every file the run reads");
    command.add_flag("--quiet", options.Quiet, "Print nothing on success");
    command.add_flag("--strict-templates", options.StrictTemplates,
                     "A %NAME% in a template that is not a placeholder is an error, not a "
                     "warning");
    CLI::Option* check = command.add_flag(
        "--check", options.Check,
        "Write nothing: exit 0 when the generated files hold exactly what this run would "
        "write, 3 listing those that differ or are missing (one per line), 1 on an error");
    // get_option_no_throw gives null for a name that is not declared, and the loop then skips it
    // without a word. Calling AddOutput before AddProject would therefore let --check and
    // --save-project be combined, although --check promises to write nothing.
    for (const char* name : {"--csv", "--depfile", "--save-project"})
        if (CLI::Option* other = command.get_option_no_throw(name))
            check->excludes(other);
}

// Neither path is checked here. A non-empty `Project` also lifts the demand for a characteristic
// on the command line, as Run tests after parsing.
void AddProject(CLI::App& command, TGenerateOptions& options) {
    command.add_option("--project", options.Project,
                       "Every input from a .quenlox project file; options given beside it "
                       "override the file's values");
    command.add_option("--save-project", options.SaveProject,
                       "Write the inputs in effect as a project file, then run as usual");
}

/// Names of the options the command line gave to `command`.
std::set<std::string> GivenOptions(const CLI::App& command) {
    std::set<std::string> given;
    // The count is of occurrences on the command line, so "--bits 8" is listed even though 8 is
    // the default. That difference matters beside a project file: a typed default replaces the
    // file's value, an untouched one does not. For a command that was not run the set is empty.
    for (const CLI::Option* option : command.get_options())
        if (option->count() > 0)
            given.insert(option->get_name());
    return given;
}

/// The command the arguments name: the first one that is not an option (the program itself
/// takes only flags), or empty.
std::string_view NamedCommand(int argc, char** argv) {
    // Starts at 1 to pass over the program's name. For "--version" alone nothing is found and the
    // result is empty. The view points into argv, which lasts for the whole run.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            return argv[i];
    return {};
}

int Run(int argc, char** argv) {
    // Only the command being run declares its options: declaring them all costs CLI11 more
    // than the rest of a small run. Every command is still listed, so help and errors read
    // as before.
    const std::string_view named = NamedCommand(argc, argv);
    // True for at most one command, as their names differ. With a misspelt command it holds for
    // none, so no options are declared and CLI11 reports the unknown word itself.
    const auto runs = [named](const CLI::App* command) { return command->get_name() == named; };

    CLI::App app{"quenlox-cli: thermistor ADC lookup tables as C and assembler source"};
    // Exactly one command per run. The chain of ifs that starts the commands relies on this: no
    // more than one of them is taken.
    app.require_subcommand(1, 1);
    app.set_version_flag("--version", std::string("quenlox-cli ") + QUENLOX_VERSION,
                         "Print the version and exit");

    // One variable serves generate, table and report, since one command runs at a time. It has its
    // default before AddTimeLimit puts that into the help.
    double timeLimit = kDefaultTimeLimitSeconds;
    // The option objects live here and not inside the ifs because CLI11 holds references to their
    // members and fills them later, in app.parse.
    TGenerateOptions generate;
    CLI::App* generateCommand =
        app.add_subcommand("generate", "Range check, sweep, the four generated files and the save");
    if (runs(generateCommand)) {
        // AddProject comes before AddOutput so that --save-project exists when AddOutput makes
        // --check exclude it.
        AddProject(*generateCommand, generate);
        AddSweep(*generateCommand, generate);
        AddOutput(*generateCommand, generate);
        AddTimeLimit(*generateCommand, timeLimit);
    }

    TGenerateOptions table;
    CLI::App* tableCommand =
        app.add_subcommand("table", "Print the results table as the results grid saves it");
    if (runs(tableCommand)) {
        AddProject(*tableCommand, table);
        AddSweep(*tableCommand, table);
        tableCommand->add_flag("--raw", table.Raw,
                               "One line temperature,code per row, unrounded, no title line");
        AddTimeLimit(*tableCommand, timeLimit);
    }

    TGenerateOptions report;
    CLI::App* reportCommand = app.add_subcommand(
        "report", "Print how far the generated lookup's temperature lies from the true one");
    if (runs(reportCommand)) {
        AddProject(*reportCommand, report);
        AddSweep(*reportCommand, report);
        reportCommand->add_option("--csv", report.Csv,
                                  "Also write the per-row table "
                                  "temperature,code,stored_code,degrees_per_count,max_error "
                                  "(a pipe or device is written into; - for standard output, "
                                  "the report's lines then go to standard error)");
        AddTimeLimit(*reportCommand, timeLimit);
    }

    TCharacteristicOptions resistance;
    std::vector<std::string> temperatures;
    CLI::App* resistanceCommand = app.add_subcommand(
        "resistance", "Print TEMP,OHMS for each temperature (in the input units)");
    if (runs(resistanceCommand)) {
        AddCharacteristic(*resistanceCommand, resistance, true);
        resistanceCommand->add_option("TEMP", temperatures, "Temperatures")->required();
    }

    TCharacteristicOptions fit;
    CLI::App* fitCommand = app.add_subcommand(
        "fit", "Fit a measured-data CSV: prints A, B, C, then the first-stage A and B");
    bool fitReport = false;
    if (runs(fitCommand)) {
        // Passing false leaves --measured as the one form and makes it required: there is nothing
        // to fit in the analytical forms.
        AddCharacteristic(*fitCommand, fit, false);
        fitCommand->add_flag("--report", fitReport,
                             "Then rms,VALUE and max,VALUE,TEMP of the residuals (model minus "
                             "measured, input units) and T,R,T_MODEL,RESIDUAL per measured pair");
    }

    TEvalOptions eval;
    CLI::App* evalCommand = app.add_subcommand("eval", "Print the formula's Nadc for Rt and Tk");
    if (runs(evalCommand)) {
        AddFormula(*evalCommand, eval.Formula, eval.Parameters);
        evalCommand->add_option("--rt", eval.Rt, "Thermistor resistance in ohms")->required();
        evalCommand->add_option("--tk", eval.Tk, "Temperature in degrees Celsius")->required();
        AddAdc(*evalCommand, eval.Adc);
        evalCommand
            ->add_option("--coefficients", eval.Coefficients, "Values of the variables A,B,C")
            ->check(kThreeValues);
    }

    CLI::App* presetsCommand =
        app.add_subcommand("presets",
                           "List the shipped circuit presets: NAME<TAB>description, then each "
                           "parameter as NAME = VALUE UNIT  description");

    std::string inputsProject;
    std::string inputsTemplates;
    CLI::App* inputsCommand = app.add_subcommand(
        "inputs", "Print the project's identifier, then every file it reads, one per line");
    if (runs(inputsCommand)) {
        inputsCommand->add_option("--project", inputsProject, "The .quenlox project file")
            ->required();
        inputsCommand->add_option("--templates", inputsTemplates,
                                  "The folder of templates generate is given with --templates");
    }

    try {
        // CLI11 reports --help and --version by exceptions derived from ParseError as well, so the
        // handler below serves successful exits and usage errors alike.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error and returns 0 for help and version, otherwise a code
        // of CLI11's own. Those codes, such as 106 for a missing required option, are folded into
        // 2 below, which keeps the exit statuses of the program to its documented few.
        const int status = app.exit(e);
        // --help and --version print to standard output, which may be full.
        if (!std::cout.flush()) {
            std::cerr << quenlox::msg::kCannotWriteStandardOutput << '\n';
            return 1;
        }
        return status == 0 ? 0 : 2;
    }

    // An App converts to true when its command was parsed. A project file excuses the three
    // pipeline commands from naming a form; resistance has no --project and needs one in every
    // case.
    const bool characteristicMissing =
        (*generateCommand && generate.Project.empty() &&
         !HasCharacteristic(generate.Characteristic)) ||
        (*tableCommand && table.Project.empty() && !HasCharacteristic(table.Characteristic)) ||
        (*reportCommand && report.Project.empty() && !HasCharacteristic(report.Characteristic)) ||
        (*resistanceCommand && !HasCharacteristic(resistance));
    // Even a generate refused before it runs leaves no save of its base name unfinished.
    const auto finishStoppedSave = [&generate] {
        // A failure here is printed but goes no further, so the caller still prints the usage
        // error that refused the run and returns 2.
        try {
            FinishStoppedSaveOf(generate);
        } catch (const quenlox::Error& e) {
            std::cerr << e.message() << '\n';
        }
    };
    if (characteristicMissing) {
        if (*generateCommand)
            finishStoppedSave();
        std::cerr << quenlox::msg::kCliCharacteristicRequired << '\n';
        return 2;
    }

    // Declared before the scope that points to it, so that it is destroyed after the scope has
    // ended.
    quenlox::TStopToken stop;
    // The other commands have no --time-limit option and so run without a limit, instead of under
    // the default of 10 seconds.
    if (*generateCommand || *tableCommand || *reportCommand)
        stop.SetTimeLimit(timeLimit);
    const quenlox::TStopScope stopScope(&stop);
    int status = 0;
    try {
        // Must follow app.parse, which sets the counts, and precede ShapeOptionsProblem and the
        // Run functions, which receive the set within their options.
        generate.Given = GivenOptions(*generateCommand);
        table.Given = GivenOptions(*tableCommand);
        report.Given = GivenOptions(*reportCommand);
        // A misfit of shape and size option is a usage error (2), so it is looked for before the
        // command starts. The first element spells out std::pair because the type of the list is
        // deduced from it; bare braces alone would not compile.
        for (const auto& [command, options] : {std::pair{generateCommand, &generate},
                                               {tableCommand, &table},
                                               {reportCommand, &report}})
            if (*command)
                if (const auto problem = ShapeOptionsProblem(*options)) {
                    // Comparing addresses tells which command the entry belongs to: table and
                    // report write no set of generated files, so they have no save to finish.
                    if (options == &generate)
                        finishStoppedSave();
                    std::cerr << *problem << '\n';
                    return 2;
                }
        // The one command with a status of its own: 0, or kCheckDiffersStatus when --check found
        // differences. After the others `status` keeps its 0, and their failures arrive as
        // exceptions.
        if (*generateCommand)
            status = RunGenerate(generate, std::cout, std::cerr);
        if (*tableCommand)
            RunTable(table, std::cout, std::cerr);
        if (*reportCommand)
            RunReport(report, std::cout, std::cerr);
        if (*resistanceCommand)
            RunResistance(resistance, temperatures, std::cout, std::cerr);
        if (*fitCommand)
            RunFit(fit, fitReport, std::cout, std::cerr);
        if (*evalCommand)
            RunEval(eval, std::cout, std::cerr);
        if (*inputsCommand)
            RunInputs(inputsProject, inputsTemplates, std::cout);
        if (*presetsCommand)
            RunPresets(std::cout);
    } catch (const quenlox::Error& e) {
        // The expected failures, with a message ready to print. An exception of another type
        // passes through to main, which reports it as unexpected and also ends with 1.
        std::cerr << e.message() << '\n';
        return 1;
    }
    // Output is buffered, so a full disk or a closed pipe may show up no earlier than this flush.
    // The test comes before `status` is returned, so that neither 0 nor the 3 of --check is
    // reported when the output did not arrive.
    if (!std::cout.flush()) {
        std::cerr << quenlox::msg::kCannotWriteStandardOutput << '\n';
        return 1;
    }
    return status;
}

/// Written without allocating: there may be no memory left.
void ReportOutOfMemory() {
    // The length is passed explicitly, so the message needs no terminating null here.
    std::fwrite(quenlox::msg::kOutOfMemory.data(), 1, quenlox::msg::kOutOfMemory.size(), stderr);
    std::fputc('\n', stderr);
}

void ReportUnexpected(const char* what) {
    // `what` is read as a C string, so the kUnknownError handed over by ReportCurrentException
    // must be null-terminated although just its data() is passed.
    std::cerr << quenlox::msg::FormatUnexpectedError(what) << '\n';
}

/// Reports the exception being handled (with none, an unknown error) on standard error.
void ReportCurrentException() {
    // Rethrowing the current exception lets the handlers sort it by type in one place for both
    // callers. It is null when std::terminate was reached without an exception, and the try block
    // then reports an unknown error itself.
    try {
        if (const std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
        ReportUnexpected(quenlox::msg::kUnknownError.data());
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, the base of bad_alloc; in
        // the other order an exhausted memory would be reported through the path that formats a
        // message.
        ReportOutOfMemory();
    } catch (const std::exception& e) {
        ReportUnexpected(e.what());
    } catch (...) {
        ReportUnexpected(quenlox::msg::kUnknownError.data());
    }
}

/// An exception that escapes where it cannot be caught (a destructor, a noexcept
/// function) still ends the run with a message and exit status 1, not an abort.
[[noreturn]] void TerminateWithMessage() {
    // A terminate handler must not return, and _Exit ends the process without destructors or
    // atexit handlers, which could fail again in this state. It need not flush streams either,
    // hence the fflush after the message is written.
    ReportCurrentException();
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before Run so that it covers the whole run, including the destructors of Run's own
    // objects.
    std::set_terminate(TerminateWithMessage);
    // Past a file size limit (ulimit -f) a write then fails with "File too large" and the
    // save reports it, instead of the process being killed halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return Run(argc, argv);
    } catch (...) {
        // Must be called inside the handler, where the exception is still the current one. Besides
        // failures of the commands, this catches CLI11's exceptions for wrongly declared options,
        // such as a name added twice, because Run declares them outside its try blocks.
        ReportCurrentException();
    }
    return 1;
}
