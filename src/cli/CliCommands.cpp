#include "CliCommands.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "accuracy/AccuracyReport.h"
#include "accuracy/AccuracyReportText.h"
#include "budget/BudgetText.h"
#include "codegen/DataFolder.h"
#include "codegen/DependencyFile.h"
#include "codegen/OutputNames.h"
#include "codegen/SaveGenerated.h"
#include "flow/ChooseValue.h"
#include "flow/Flow.h"
#include "io/PosixFile.h"
#include "io/Presets.h"
#include "io/TextFile.h"
#include "model/FitReport.h"
#include "presets/CircuitPresets.h"
#include "project/ProjectFile.h"
#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"
#include "util/RealFormat.h"
#include "util/Rounding.h"
#include "util/StopToken.h"

namespace quenlox::cli {

namespace {

/// "%.17g" of a number, independent of the locale.
std::string G17(long double value) {
    return FormatSignificant(value, 17);
}

/// "%.17g" of a double appended; the same text as G17 of the value.
void AppendG17(std::string& out, double value) {
    // The longest text has 24 characters: a sign, 17 digits, a point and an exponent such as
    // e-308. The conversion therefore always fits and its error code is not looked at.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    out.append(buffer, result.ptr);
}

/// The table's rows as "temperature,value" lines of G17 text, given to `sink` in pieces:
/// a sweep's table, or the results view of a breakpoint or indexed table (its entries).
int RowCountOf(const TTableData& table) {
    return table.Count;
}
double TemperatureOf(const TTableData& table, int i) {
    return table.GetTemperature(i);
}
double ValueOf(const TTableData& table, int i) {
    return table.GetValue(i);
}
int RowCountOf(const TResultsView& view) {
    return view.RowCount();
}
double TemperatureOf(const TResultsView& view, int i) {
    return view.Temperature(i);
}
double ValueOf(const TResultsView& view, int i) {
    return view.Code(i);
}

template <typename TRows>
void WriteRawRows(const TRows& table, const TTextSink& sink) {
    constexpr std::size_t kPieceBytes = 64 * 1024;
    std::string piece;
    piece.reserve(kPieceBytes + 128);
    for (int i = 0; i < RowCountOf(table); ++i) {
        AppendG17(piece, TemperatureOf(table, i));
        piece += ',';
        AppendG17(piece, ValueOf(table, i));
        piece += '\n';
        if (piece.size() >= kPieceBytes) {
            sink(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        sink(piece);
}

/// The number of an option (--rt) or of one of its fields (--coefficients), refused
/// naming the option when it is beyond the range of a double.
TNumberReading ReadOption(std::string_view option, const std::string& text, TQuantity quantity) {
    const TNumberReading reading = quantity == TQuantity::qNumber
                                       ? ReadFloatStrict(NormalizeDecimalSeparator(text, '.'), '.')
                                       : ReadQuantity(text, quantity, '.');
    if (reading.Fault == TNumberFault::nfNotFinite)
        throw Error(msg::FillFields(msg::kProjectNotFiniteFormat, {option}));
    return reading;
}

/// A number option's value; raises the option's message or "'%s' is not a valid floating
/// point value".
long double Number(std::string_view option, const std::string& text) {
    const TNumberReading reading = ReadOption(option, text, TQuantity::qNumber);
    if (!reading.Ok())
        throw Error(msg::FormatNotValidFloat(text));
    return reading.Value;
}

/// A number option as typed, for the flow to read as the pages read their cells (which
/// name a bad number by its field); one beyond the range of a double is refused here, and
/// a text that is no resistance with the resistance's message, naming the option
/// ("--beta: '4.7KK' is not a resistance: ...").
TProjectNumber NumberText(std::string_view option, const std::string& text,
                          TQuantity quantity = TQuantity::qNumber) {
    const TNumberReading reading = ReadOption(option, text, quantity);
    if (quantity == TQuantity::qNumber)
        return TProjectNumber::FromText(text);
    if (!reading.Ok())
        throw Error(msg::FormatOptionValue(
            option,
            NumberFaultMessage(reading.Fault, NormalizeDecimalSeparator(text, '.'), quantity)));
    return TProjectNumber::FromResistanceText(text);
}

TTemperatureUnitsEnum Units(const std::string& units) {
    // Any text but "f" means Celsius, the empty one included, so a caller for whom empty means
    // "not given" must test that first.
    return units == "f" ? TTemperatureUnitsEnum::mFahrenheit : TTemperatureUnitsEnum::mCelsius;
}

void PrintMessagesTo(TQuenloxFlow& flow, std::ostream& err) {
    // The handler holds `err` by reference, so the stream must outlive the flow's use of it.
    flow.SetMessageHandler([&err](const std::string& text) { err << text << '\n'; });
}

/// Whether an option's value replaces the base project's: always without a project file,
/// else when it was given.
class TGivenOptions {
  public:
    TGivenOptions(const std::set<std::string>& given, bool fromProjectFile)
        : FGiven(given), FFromProjectFile(fromProjectFile) {}
    // Without a project file the answer is yes for every name, which lets the option defaults in.
    // With a file that says 10 bits, the default of 8 must not replace them unless --bits was
    // typed.
    bool operator()(const char* name) const { return !FFromProjectFile || FGiven.count(name) > 0; }

  private:
    // Refers to the caller's set without copying it, so an object of this class must not outlive
    // that set.
    const std::set<std::string>& FGiven;
    bool FFromProjectFile;
};

void OverrideCharacteristic(TCharacteristicInput& characteristic,
                            const TCharacteristicOptions& options, const TGivenOptions& given) {
    if (!options.Measured.empty()) {
        characteristic.Form = TRepresentationForm::rfTable;
        characteristic.DataFile = options.Measured;
        characteristic.Data.clear();
    } else if (!options.Beta.empty()) {
        characteristic.Form = TRepresentationForm::rfBeta;
        const std::vector<std::string> fields = SplitCoefficients(options.Beta);
        characteristic.Beta = {NumberText("--beta", fields.at(0), TQuantity::qResistance),
                               NumberText("--beta", fields.at(1)),
                               NumberText("--beta", fields.at(2))};
    } else if (!options.Points.empty()) {
        characteristic.Form = TRepresentationForm::rfPoints;
        const std::vector<std::string> fields = SplitCoefficients(options.Points);
        for (std::size_t i = 0; i < characteristic.Points.size(); ++i)
            characteristic.Points[i] = {
                NumberText("--points", fields.at(2 * i)),
                NumberText("--points", fields.at(2 * i + 1), TQuantity::qResistance)};
    } else if (!options.Rtd.empty() || !options.Cvd.empty()) {
        characteristic.Form = TRepresentationForm::rfRtd;
        const char* option = options.Rtd.empty() ? "--cvd" : "--rtd";
        const std::vector<std::string> fields =
            SplitCoefficients(options.Rtd.empty() ? options.Cvd : options.Rtd);
        characteristic.Rtd = {NumberText(option, fields.at(0), TQuantity::qResistance),
                              std::nullopt};
        if (options.Rtd.empty())
            characteristic.Rtd.Coefficients = {NumberText(option, fields.at(1)),
                                               NumberText(option, fields.at(2)),
                                               NumberText(option, fields.at(3))};
    } else if (!options.Kty.empty()) {
        characteristic.Form = TRepresentationForm::rfKty;
        const std::vector<std::string> fields = SplitCoefficients(options.Kty);
        characteristic.Kty = {NumberText("--kty", fields.at(0), TQuantity::qResistance),
                              NumberText("--kty", fields.at(1)), NumberText("--kty", fields.at(2))};
        if (!options.KtyRef.empty())
            characteristic.Kty.TRef = NumberText("--kty-ref", options.KtyRef);
    } else if (!options.RtTable.empty()) {
        characteristic.Form = TRepresentationForm::rfRtTable;
        characteristic.DataFile = options.RtTable;
        characteristic.Data.clear();
    } else if (given("--coefficients")) {
        characteristic.Form = TRepresentationForm::rfAnalytical;
        const std::vector<std::string> fields = SplitCoefficients(options.Coefficients);
        for (std::size_t i = 0; i < characteristic.Coefficients.size(); ++i)
            characteristic.Coefficients[i] =
                NumberText("--coefficients", i < fields.size() ? fields[i] : "0");
    }
    if (given("--type"))
        characteristic.Type =
            options.Type == "ptc" ? TThermistorType::ttPTC : TThermistorType::ttNTC;
    if (given("--input-units"))
        characteristic.Units = Units(options.InputUnits);
}

/// The sweep options given over the project's sweep; each number is checked here, naming
/// its option (or its key, when the project file gave it and another option made it
/// wrong, as --result-units can).
void OverrideSweep(TProject& project, const TSweepOptions& options, const TGivenOptions& given) {
    const std::array<std::pair<const char*, const char*>, 3> names = {
        {{"--tmin", "sweep.min"}, {"--tmax", "sweep.max"}, {"--step", "sweep.step"}}};
    const std::string* texts[] = {&options.TMin, &options.TMax, &options.Step};
    TProjectNumber* numbers[] = {&project.Sweep.Min, &project.Sweep.Max, &project.Sweep.Step};
    std::array<std::string, 3> shown;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool option = given(names[i].first);
        shown[i] = option ? names[i].first : names[i].second;
        if (!option)
            continue;
        Number(names[i].first, *texts[i]);
        *numbers[i] = TProjectNumber::FromText(*texts[i]);
    }
    if (!options.ResultUnits.empty())
        project.Sweep.Units = Units(options.ResultUnits);
    if (const auto problem = FindSweepProblem(project.Sweep, project.ResultUnits(), shown))
        throw Error(problem->Message);
}

/// The shape options over the project's shape: a size given replaces a target error (and a
/// target error a size), and a shape keeps no size of another.
void OverrideShape(TProject& project, const TGenerateOptions& options) {
    TCodeInput& code = project.Code;
    if (!options.Sweep.Shape.empty())
        code.Shape = ShapeFromName(options.Sweep.Shape).value_or(TTableShape::tsUniform);
    if (options.Given.count("--entries") > 0) {
        code.Entries = options.Sweep.Entries;
        project.Sweep.MaxError.reset();
    }
    if (options.Given.count("--index-shift") > 0) {
        code.IndexShift = options.Sweep.IndexShift;
        project.Sweep.MaxError.reset();
    }
    if (!options.Sweep.MaxError.empty() || code.Shape != TTableShape::tsBreakpoints)
        code.Entries.reset();
    if (!options.Sweep.MaxError.empty() || code.Shape != TTableShape::tsIndexed)
        code.IndexShift.reset();
}

/// A flow with page 1 applied, for the commands that need only the characteristic.
void ApplyCharacteristic(TQuenloxFlow& flow, const TCharacteristicOptions& options) {
    TProject project;
    // The temporary empty set lives until this call ends, which is as long as the object refers to
    // it. With `false`, each option counts as given.
    OverrideCharacteristic(project.Characteristic, options, TGivenOptions({}, false));
    TApplyOptions apply;
    apply.Through = TApplyStage::asCharacteristic;
    flow.ApplyProject(project, apply);
}

/// The project's inputs applied through the sweep or the generated texts; the range
/// check's saturation warning goes to `err`.
void ApplyInputs(TQuenloxFlow& flow, const TProject& project, TApplyStage through, bool resultsView,
                 std::ostream& err, bool quiet = false) {
    PrintMessagesTo(flow, err);
    TApplyOptions apply;
    apply.Through = through;
    apply.ResultsView = resultsView;
    apply.RangeChecked = [&err](const TRangeLabels& labels) {
        if (labels.WarningRed)
            err << labels.WarningText << '\n';
    };
    if (!quiet) {
        apply.StepChosen = [&err](long double step) { err << "step: " << G17(step) << '\n'; };
        apply.SizeChosen = [&err](TTableShape shape, int size) {
            err << (shape == TTableShape::tsIndexed ? "index-shift: " : "entries: ") << size
                << '\n';
        };
    }
    flow.ApplyProject(project, apply);
}

/// Where the templates are looked up when the project names no folder of its own: beside
/// the program, then in its ../share/quenlox.
std::string ProgramDataFolder(const TProject& project) {
    return project.Code.Templates.empty() ? FindDataFolder(ProgramFolder()) : ProgramFolder();
}

/// The inputs as --save-project writes them: outputs that no option named go beside the
/// project file.
TProject ProjectToSave(TProject project, const TGenerateOptions& options) {
    if (options.Project.empty() && options.Given.count("--out") == 0)
        project.Code.Out = kDefaultBaseFileName;
    PlaceDefaultOutputsBeside(project, options.SaveProject);
    return project;
}

bool CsvToStandardOutput(const TGenerateOptions& options) {
    return options.Csv == kStandardOutputName;
}

/// Every file a run reads: the project's files, the project file itself and, for a run
/// that generates code, the templates in effect.
std::vector<std::string> RunInputFiles(const TGenerateOptions& options, const TProject& project,
                                       bool generates) {
    std::vector<std::string> files =
        ProjectInputFiles(project, generates ? ProgramDataFolder(project) : std::string());
    if (!options.Project.empty())
        files.push_back(options.Project);
    return files;
}

/// Every file a run writes; a clash names the one given later as replacing the earlier.
std::vector<TWrittenFile> RunWrittenFiles(const TGenerateOptions& options, const TProject& project,
                                          bool generates) {
    std::vector<TWrittenFile> files;
    if (generates)
        files = SavedFiles(project.Code.Out);
    if (!options.SaveProject.empty())
        files.push_back({options.SaveProject, kProjectFileRole});
    if (!options.Csv.empty() && !CsvToStandardOutput(options))
        files.push_back({options.Csv, kResultsFileRole, true});
    if (!options.Depfile.empty())
        files.push_back({options.Depfile, kDependencyFileRole});
    return files;
}

/// Raises what the write of `path` would say when its folder can take no new file (it is
/// missing, no folder or not writable), for a file written after others: the run then
/// stops before anything is written.
void CheckFolderTakesFile(const std::string& path) {
    if (::access(posix::FolderOrCurrent(posix::FollowFinalLinks(path)).c_str(), W_OK | X_OK) != 0)
        throw Error(msg::FormatCannotCreateFile(path, std::strerror(errno)));
}

/// The inputs in effect as --save-project's file, when it is given.
void SaveProjectAsked(const TGenerateOptions& options, const TProject& project) {
    if (!options.SaveProject.empty())
        SaveProjectFile(ProjectToSave(project, options), options.SaveProject);
}

/// The inputs of the options, checked before anything is written: the names of the
/// generated code (a save of that base name that a stopped process left unfinished is
/// finished as soon as the name is known, FinishStoppedSave), the part number, and every
/// file the run writes against every file it reads. Then --choose's value is searched for,
/// and --save-project is written (with a budget limit, once the limit is checked:
/// CheckBudgetLimit).
TProject ProjectToRun(const TGenerateOptions& options, bool generates, std::ostream& err) {
    const auto baseNameKnown = [&options](const std::string& base) {
        FinishStoppedSave(options, base);
    };
    TProject project = RunStep(msg::kStepProjectRead, [&] {
        return generates ? BuildProject(options, baseNameKnown) : BuildProject(options);
    });
    if (generates)
        CheckIdentifier(project.Code.Identifier);
    CheckPartNumber(project.Code.PartNumber);
    CheckWrittenFiles(RunWrittenFiles(options, project, generates),
                      RunInputFiles(options, project, generates));
    // The dependency file is written last, after the generated files.
    if (!options.Depfile.empty())
        CheckFolderTakesFile(options.Depfile);
    // The search sweeps the table for each standard value: it waits for the cheap checks.
    if (!options.Budget.Choose.empty()) {
        const TValueChoice choice = ParseValueChoice(options.Budget.Choose);
        const long double value =
            RunStep(msg::kStepValueChoice, [&] { return ChooseStandardValue(project, choice); });
        if (!options.Quiet)
            err << choice.Name << ": " << G17(value) << '\n';
        project = WithParameterValue(std::move(project), choice.Name, value);
    }
    // A run with a budget limit writes nothing before the limit is checked.
    if (!project.Tolerance.MaxBudget)
        SaveProjectAsked(options, project);
    return project;
}

/// With a budget limit: raises when the table's budget (`budget`, or the one computed here)
/// exceeds it, else writes --save-project's file, which waited for the check.
void CheckBudgetLimit(const TQuenloxFlow& flow, const TGenerateOptions& options,
                      const TProject& project, const std::optional<TErrorBudget>& budget = {}) {
    if (!flow.Tolerances().MaxBudget)
        return;
    flow.CheckBudgetLimit(
        budget ? *budget : RunStep(msg::kStepErrorBudget, [&] { return flow.ComputeBudget(); }));
    SaveProjectAsked(options, project);
}

/// The results table of a generate run: into the file of --csv, or to standard output.
void WriteResultsTable(const TGenerateOptions& options, const TQuenloxFlow& flow,
                       std::ostream& out) {
    if (options.Csv.empty())
        return;
    if (CsvToStandardOutput(options))
        WriteResultsCsv(flow.Results(), [&out](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        });
    else
        flow.SaveResultsTable(options.Csv);
}

}  // namespace

bool HasCharacteristic(const TCharacteristicOptions& options) {
    for (const std::string* option :
         {&options.Coefficients, &options.Beta, &options.Points, &options.Measured, &options.Rtd,
          &options.Cvd, &options.Kty, &options.RtTable})
        if (!option->empty())
            return true;
    return false;
}

std::vector<std::string> SplitCoefficients(const std::string& text) {
    std::vector<std::string> fields;
    // An empty text gives no fields rather than one empty field, which RunEval and the zero
    // filling of coefficients rely on.
    if (text.empty())
        return fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(text.substr(start, comma - start));
    // The text after the last comma always counts as a field: "1,,3" gives "1", "" and "3", and
    // "1," ends with an empty one. Blanks are not trimmed.
    fields.push_back(text.substr(start));
    return fields;
}

std::string ProgramFolder() {
    std::error_code error;
    // Linux keeps a link to the running executable here, so the result does not depend on the
    // current folder. If it cannot be read, the folder is empty.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return exe.parent_path().string() + "/";
}

TFormulaInput FormulaOption(const std::string& formula) {
    TFormulaInput input;
    std::error_code error;
    const bool isFile = std::filesystem::exists(formula, error) ||
                        formula.find_first_of("/\\") != std::string::npos ||
                        formula.ends_with(kPresetExtension);
    if (isFile) {
        input.File = formula;
        input.Lines = LoadPresetFile(formula);
        input.Origin = {formula, 1, 1};
        return input;
    }
    TCircuitPreset preset = FindCircuitPreset(FindPresetsFolder(ProgramFolder()), formula);
    input.Preset = preset.Name;
    input.Lines = std::move(preset.Lines);
    input.Origin = {preset.Path, 1, 1};
    return input;
}

void OverrideParameters(TFormulaInput& formula, const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
        TParameterSetting setting = ParseParameterAssignment(assignment);
        std::erase_if(formula.Parameters, [&setting](const TParameterSetting& earlier) {
            return script::SameName(earlier.Name, setting.Name);
        });
        formula.Parameters.push_back(std::move(setting));
    }
    TFormulaParameters declared;
    try {
        declared = ParseFormulaParameters(formula.Lines);
    } catch (const Error& error) {
        RaiseAtOrigin(error, formula.Origin);
    }
    ResolveParameterSettings(declared, formula.Parameters);
}

TProject BuildProject(const TGenerateOptions& options,
                      const std::function<void(const std::string&)>& baseNameKnown) {
    const bool fromFile = !options.Project.empty();
    const TGivenOptions given(options.Given, fromFile);
    const bool outOption = given("--out");
    if (baseNameKnown && outOption)
        baseNameKnown(options.Out);
    TProject project;
    if (fromFile) {
        try {
            project = LoadProjectFile(options.Project);
        } catch (const Error&) {
            // A project refused for anything else still names its base.
            if (baseNameKnown && !outOption)
                if (const auto base = ProjectFileBaseName(options.Project))
                    baseNameKnown(*base);
            throw;
        }
    }
    if (outOption)
        project.Code.Out = options.Out;
    else if (baseNameKnown)
        baseNameKnown(project.Code.Out);
    OverrideCharacteristic(project.Characteristic, options.Characteristic, given);
    if (!options.Formula.empty())
        project.Formula = FormulaOption(options.Formula);
    OverrideParameters(project.Formula, options.Parameters);
    if (given("--bits"))
        project.Adc.Bits = options.Adc.Bits;
    if (options.Adc.Signed)
        project.Adc.Signed = true;
    OverrideSweep(project, options.Sweep, given);
    // --max-error chooses the step over any --step; an explicit --step overrides the
    // project file's max_error.
    if (!options.Sweep.MaxError.empty()) {
        Number("--max-error", options.Sweep.MaxError);
        project.Sweep.MaxError = TProjectNumber::Parse(options.Sweep.MaxError);
        if (!(project.Sweep.MaxError->Value > 0))
            throw Error(msg::FormatTargetErrorNotPositive(project.Sweep.MaxError->Text));
    } else if (fromFile && given("--step")) {
        project.Sweep.MaxError.reset();
    }
    OverrideShape(project, options);
    if (given("--identifier"))
        project.Code.Identifier = options.Identifier;
    if (given("--part-number"))
        project.Code.PartNumber = options.PartNumber;
    if (!options.Templates.empty())
        project.Code.Templates = options.Templates;
    if (!options.Asm.empty())
        project.Code.Asm = options.Asm == "gnu" ? TAsmDialect::adGnu : TAsmDialect::adIntel;
    if (!options.LineEnds.empty())
        project.Code.LineEnds = options.LineEnds == "crlf" ? TLineEnd::leCrLf : TLineEnd::leLf;
    if (!options.Only.empty())
        project.Code.Outputs =
            options.Only == "c" ? TOutputSelection::osCOnly : TOutputSelection::osAll;
    for (const std::string& assignment : options.Budget.Tolerances)
        SetTolerance(project.Tolerance.Settings, ParseToleranceAssignment(assignment));
    if (!options.Budget.MaxBudget.empty())
        project.Tolerance.MaxBudget = TProjectNumber::Parse(options.Budget.MaxBudget);
    return project;
}

void FinishStoppedSave(const TGenerateOptions& options, const std::string& baseFileName) {
    CheckBaseFileName(baseFileName);
    if (!options.Check)
        RecoverUnfinishedSave(baseFileName);
    else if (const auto record = UnfinishedSaveRecord(baseFileName))
        throw Error(msg::FillFields(msg::kCheckUnfinishedSaveFormat, {*record}));
}

void FinishStoppedSaveOf(const TGenerateOptions& options) {
    // Found as BuildProject finds it, without reading any other option.
    std::optional<std::string> base;
    if (TGivenOptions(options.Given, !options.Project.empty())("--out"))
        base = options.Out;
    else
        try {
            base = LoadProjectFile(options.Project).Code.Out;
        } catch (const Error&) {
            base = ProjectFileBaseName(options.Project);
        }
    if (base)
        FinishStoppedSave(options, *base);
}

std::optional<std::string> ShapeOptionsProblem(const TGenerateOptions& options) {
    TTableShape shape = TTableShape::tsUniform;
    if (!options.Sweep.Shape.empty())
        shape = ShapeFromName(options.Sweep.Shape).value_or(TTableShape::tsUniform);
    else if (!options.Project.empty())
        try {
            shape = LoadProjectFile(options.Project).Code.Shape;
        } catch (const Error&) {
            // The run names what is wrong with the project, in its own order.
            return std::nullopt;
        }
    const std::pair<const char*, TTableShape> sizes[] = {
        {"--step", TTableShape::tsUniform},
        {"--entries", TTableShape::tsBreakpoints},
        {"--index-shift", TTableShape::tsIndexed},
    };
    for (const auto& [option, owner] : sizes)
        if (options.Given.count(option) > 0 && shape != owner)
            return msg::FillFields(msg::kProjectKeyNeedsShapeFormat, {option, ShapeName(owner)});
    return std::nullopt;
}

int RunGenerate(const TGenerateOptions& options, std::ostream& out, std::ostream& err) {
    const TProject project = ProjectToRun(options, true, err);
    // Made before anything is written, so that a path it cannot hold stops the run first.
    const std::string dependencies =
        options.Depfile.empty()
            ? std::string()
            : DependencyFileText(GeneratedFileNames(project.Code.Out, project.Code.Outputs),
                                 RunInputFiles(options, project, true));
    TQuenloxFlow flow(ProgramDataFolder(project));
    flow.SetTemplateWarningHandler([&options, &err](const std::string& message) {
        if (options.StrictTemplates)
            throw Error(message);
        err << message << '\n';
    });
    // The results table is the one use of the results view here.
    ApplyInputs(flow, project, TApplyStage::asCode, !options.Csv.empty(), err, options.Quiet);
    CheckBudgetLimit(flow, options, project);
    if (options.Check) {
        const std::vector<std::string> differing =
            DifferingGeneratedFiles(project.Code.Out, flow.GeneratedTexts(), project.Code.Outputs);
        for (const std::string& file : differing) out << file << '\n';
        return differing.empty() ? 0 : kCheckDiffersStatus;
    }
    flow.SaveGeneratedCode();
    if (!options.Quiet) {
        // Standard output carries the table when --csv - asks for it; the names go aside.
        std::ostream& names = CsvToStandardOutput(options) ? err : out;
        for (const std::string& file : GeneratedFileNames(project.Code.Out, project.Code.Outputs))
            names << file << '\n';
    }
    WriteResultsTable(options, flow, out);
    if (!options.Depfile.empty())
        if (const auto reason = TryWriteFileAtomic(options.Depfile, dependencies))
            throw Error(msg::FormatCannotCreateFile(options.Depfile, *reason));
    return 0;
}

void RunTable(const TGenerateOptions& options, std::ostream& out, std::ostream& err) {
    const TProject project = ProjectToRun(options, false, err);
    TQuenloxFlow flow;
    ApplyInputs(flow, project, TApplyStage::asSweep, !options.Raw, err);
    CheckBudgetLimit(flow, options, project);
    const auto write = [&out](std::string_view piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    };
    if (!options.Raw) {
        WriteResultsCsv(flow.Results(), write);
        return;
    }
    if (flow.ShapedTable())
        WriteRawRows(flow.Results(), write);
    else
        WriteRawRows(flow.ResultTable(), write);
}

void RunReport(const TGenerateOptions& options, std::ostream& out, std::ostream& err) {
    const TProject project = ProjectToRun(options, false, err);
    TQuenloxFlow flow;
    ApplyInputs(flow, project, TApplyStage::asSweep, false, err);
    std::optional<TErrorBudget> budget;
    if (flow.BudgetAsked())
        budget = RunStep(msg::kStepErrorBudget, [&] { return flow.ComputeBudget(); });
    CheckBudgetLimit(flow, options, project, budget);
    const TAccuracyReport report =
        RunStep(msg::kStepAccuracyReport, [&] { return flow.AccuracyReportJob()(); });
    // The lines go out in pieces: a table whose codes are out of order names every row.
    const auto writeLines = [&report, &budget](std::ostream& stream) {
        WriteAccuracyReportLines(report, [&stream](std::string_view piece) {
            stream.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        });
        if (budget)
            stream << ErrorBudgetLines(*budget);
    };
    TExtraRowColumns columns;
    if (budget)
        columns = ErrorBudgetColumns(*budget);
    if (CsvToStandardOutput(options)) {
        out << AccuracyRowsCsvText(report, columns);
        writeLines(err);
        return;
    }
    if (!options.Csv.empty())
        if (const auto reason =
                TryWriteOutputFile(options.Csv, AccuracyRowsCsvText(report, columns)))
            throw Error(msg::FormatCannotCreateFile(options.Csv, *reason));
    writeLines(out);
}

void RunResistance(const TCharacteristicOptions& options, const std::vector<std::string>& temps,
                   std::ostream& out, std::ostream& err) {
    TQuenloxFlow flow;
    PrintMessagesTo(flow, err);
    ApplyCharacteristic(flow, options);
    for (const std::string& text : temps) {
        const long double t = Number("TEMP", text);
        const double ohms = flow.ResistanceAtInputTemperature(t);
        out << G17(t) << ',' << G17(ohms) << '\n';
    }
}

void RunFit(const TCharacteristicOptions& options, bool report, std::ostream& out,
            std::ostream& err) {
    TQuenloxFlow flow;
    PrintMessagesTo(flow, err);
    ApplyCharacteristic(flow, options);
    for (int i = 0; i < 3; ++i) out << G17(flow.Configuration.GetCoefficient(i).Value) << '\n';
    // These two come from indexes 1 and 2, whereas GetCoefficient above counts from 0. Without
    // `report` the output ends after these five lines.
    out << G17(flow.Thermistor().TwoTermCoefficients[1]) << '\n'
        << G17(flow.Thermistor().TwoTermCoefficients[2]) << '\n';
    if (!report)
        return;
    const TFitReport fit =
        ComputeFitReport(flow.MeasuredData(), flow.Thermistor().FittedCoefficients,
                         flow.Configuration.InputTemperatureUnits);
    out << "rms," << G17(fit.Rms) << '\n'
        << "max," << G17(fit.MaxAbsResidual) << ',' << G17(fit.MaxAbsResidualTemperature) << '\n';
    for (const TFitReportPoint& point : fit.Points)
        out << G17(point.Temperature) << ',' << G17(point.Resistance) << ','
            << G17(point.ModelTemperature) << ',' << G17(point.Residual) << '\n';
}

void RunEval(const TEvalOptions& options, std::ostream& out, std::ostream& err) {
    TThermistorConfiguration configuration;
    TFormulaEvaluator evaluator(configuration);
    evaluator.SetMessageHandler([&err](const std::string& text) { err << text << '\n'; });
    evaluator.SetFormulaLines(kStartFormulaLines);
    const std::vector<std::string> coefficients = SplitCoefficients(options.Coefficients);
    for (std::size_t i = 0; i < coefficients.size() && i < 3; ++i)
        configuration.SetCoefficientValue(static_cast<int>(i),
                                          Number("--coefficients", coefficients[i]));
    configuration.SetADCResolution(AdcResolutionIndex(options.Adc.Bits));
    configuration.ADCType = options.Adc.Signed ? 1 : 0;
    TFormulaInput formula;
    formula.Lines = kStartFormulaLines;
    if (!options.Formula.empty())
        formula = FormulaOption(options.Formula);
    OverrideParameters(formula, options.Parameters);
    evaluator.SetFormulaLines(formula.Lines);
    evaluator.SetFormulaOrigin(formula.Origin);
    evaluator.SetParameterSettings(formula.Parameters);
    out << G17(evaluator.EvaluateFormula(Number("--rt", options.Rt), Number("--tk", options.Tk)))
        << '\n';
}

void RunPresets(std::ostream& out) {
    // Looks in the same folder as FormulaOption, so the listing shows the presets that --formula
    // searches.
    out << PresetListing(LoadCircuitPresets(FindPresetsFolder(ProgramFolder())));
}

void RunInputs(const std::string& projectPath, const std::string& templates, std::ostream& out) {
    TProject project = LoadProjectFile(projectPath);
    if (!templates.empty())
        project.Code.Templates = templates;
    CheckIdentifier(project.Code.Identifier);
    out << project.Code.Identifier << '\n';
    for (const std::string& file : ProjectInputFiles(project, ProgramDataFolder(project)))
        out << file << '\n';
}

}  // namespace quenlox::cli
