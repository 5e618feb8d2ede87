/*
 * Turns the TOML text of a project into a TProject and back, with shared tables of enumeration
 * names and of table-size keys for both directions. Reading parses the text, checks the format
 * number and then the keys, and goes through the sections in a fixed order, because later sections
 * are checked against earlier ones: sweep against the characteristic's units, shape against the
 * sweep, tolerances against the formula's parameters. Reader errors carry the file's path, line
 * and column. Writing repeats many of the reader's refusals and raises an error before any file is
 * touched.
 */
#include "project/ProjectFile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include "codegen/OutputNames.h"
#include "codegen/Templates.h"
#include "formula/FormulaEvaluator.h"
#include "io/Presets.h"
#include "io/TextFile.h"
#include "model/Thermistor.h"
#include "presets/CircuitPresets.h"
#include "project/TomlScan.h"
#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/NumberEntry.h"

namespace quenlox {

namespace {

/// Every key a project file may hold, by its dotted path. A key of kind Table must hold
/// a table whose keys are checked in turn; an Open table (named parameters, say) holds
/// keys of the user's choosing.
enum class TKeyKind : std::uint8_t { Value, Table, OpenTable };

// One row of the key list: the full dotted path from the root, and how CollectKeyProblems treats
// what stands below it.
struct TKnownKey {
    std::string_view Path;
    TKeyKind Kind;
};

// CheckKeys rejects a key without a row here before any section is read, so a new key needs its
// row as well as its reader and writer. The list knows nothing of forms: `characteristic.r25` in a
// beta project passes the check and is then not looked at, since ReadBeta does not ask for it.
constexpr TKnownKey kKnownKeys[] = {
    {"format", TKeyKind::Value},
    {"characteristic", TKeyKind::Table},
    {"characteristic.form", TKeyKind::Value},
    {"characteristic.type", TKeyKind::Value},
    {"characteristic.units", TKeyKind::Value},
    {"characteristic.coefficients", TKeyKind::Value},
    {"characteristic.data_file", TKeyKind::Value},
    {"characteristic.data", TKeyKind::Value},
    {"characteristic.beta", TKeyKind::Table},
    {"characteristic.beta.r0", TKeyKind::Value},
    {"characteristic.beta.t0", TKeyKind::Value},
    {"characteristic.beta.b", TKeyKind::Value},
    {"characteristic.points", TKeyKind::Value},
    {"characteristic.r0", TKeyKind::Value},
    {"characteristic.r25", TKeyKind::Value},
    {"characteristic.a", TKeyKind::Value},
    {"characteristic.b", TKeyKind::Value},
    {"characteristic.t_ref", TKeyKind::Value},
    {"formula", TKeyKind::Table},
    {"formula.text", TKeyKind::Value},
    {"formula.file", TKeyKind::Value},
    {"formula.preset", TKeyKind::Value},
    {"formula.parameters", TKeyKind::OpenTable},
    {"adc", TKeyKind::Table},
    {"adc.bits", TKeyKind::Value},
    {"adc.signed", TKeyKind::Value},
    {"sweep", TKeyKind::Table},
    {"sweep.min", TKeyKind::Value},
    {"sweep.max", TKeyKind::Value},
    {"sweep.step", TKeyKind::Value},
    {"sweep.units", TKeyKind::Value},
    {"sweep.max_error", TKeyKind::Value},
    {"code", TKeyKind::Table},
    {"code.identifier", TKeyKind::Value},
    {"code.part_number", TKeyKind::Value},
    {"code.out", TKeyKind::Value},
    {"code.templates", TKeyKind::Value},
    {"code.asm", TKeyKind::Value},
    {"code.line_ends", TKeyKind::Value},
    {"code.only", TKeyKind::Value},
    {"code.shape", TKeyKind::Value},
    {"code.entries", TKeyKind::Value},
    {"code.index_shift", TKeyKind::Value},
    {"tolerance", TKeyKind::OpenTable},
};

/// The budget limit's key in [tolerance], beside the tolerances.
constexpr std::string_view kMaxBudgetKey = "max_budget";

/// The file's names of the enumerations' values, indexed by the value.
constexpr std::string_view kFormNames[] = {"analytical", "table", "beta",    "points",
                                           "rtd",        "kty",   "rt-table"};
// Stops the build when the number of names and the number of forms differ. The order matters too:
// Choice turns a position into the enum value, and ReadAnalytical and ReadBeta take their own
// names from positions 0 and 2 directly.
static_assert(std::size(kFormNames) == kRepresentationFormCount);
// Positions carry the meaning in these lists: "ptc" at position 1 is read as the enum value 1, and
// the writer looks the name up by the same number. Reordering a list would change what already
// saved files mean.
constexpr std::string_view kTypeNames[] = {"ntc", "ptc"};
constexpr std::string_view kUnitNames[] = {"c", "f"};
// The reader matches against these names, but WriteShape takes its text from ShapeName. Both must
// spell a shape alike, or a saved project could not be read again.
constexpr std::string_view kShapeNames[] = {"uniform", "breakpoints", "indexed"};

/// The keys in [code] that size a shape's table, each for one shape.
struct TShapeSizeKey {
    std::string_view Key;
    TTableShape Shape;
    int Min;
    int Max;
    // The TCodeInput field the key fills. As a member pointer it lets ReadShape and WriteShape
    // loop over the rows, so another sized shape needs a row and no new branch.
    std::optional<int> TCodeInput::*Member;
};
// Rows are checked in this order. With shape "breakpoints" and both keys given, `entries` is
// accepted first and `index_shift` is then refused, because it belongs to the indexed shape.
constexpr TShapeSizeKey kShapeSizeKeys[] = {
    {"entries", TTableShape::tsBreakpoints, kMinBreakpointEntries, kMaxBreakpointEntries,
     &TCodeInput::Entries},
    {"index_shift", TTableShape::tsIndexed, 0, kMaxIndexShift, &TCodeInput::IndexShift},
};

/// The most values a project file may hold, so that any file within the size limit is
/// parsed in bounded memory: far beyond the measured pairs of any thermistor.
constexpr std::size_t kMaxProjectValues = std::size_t{1} << 20;

// The result points into the constant table and stays valid for the whole run; null tells the
// caller that the key is unknown.
const TKnownKey* FindKnownKey(std::string_view path) {
    for (const TKnownKey& key : kKnownKeys)
        if (key.Path == path)
            return &key;
    return nullptr;
}

// The separator before the last name is " or ", before the others ", ": two names give "c" or "f",
// three give "uniform", "breakpoints" or "indexed". N comes from the array itself, so a name added
// to a table appears in the messages without further work.
template <std::size_t N>
std::string ChoiceList(const std::string_view (&names)[N]) {
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0)
            list += i + 1 == N ? " or " : ", ";
        list += '"';
        list += names[i];
        list += '"';
    }
    return list;
}

std::string Quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

// A leading backslash counts like a slash. The test for empty has to come first, because front()
// is undefined on an empty string.
bool IsAbsolutePath(const std::string& path) {
    return !path.empty() && (path.front() == '/' || path.front() == '\\');
}

// A strict order: two equal places give false both ways round, as std::sort requires of its
// comparison. CollectKeyProblems relies on that as well, since a second problem at the same place
// does not displace the first.
bool Before(const toml::source_position& a, const toml::source_position& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

/// One section of the file with the section's dotted name for messages.
struct TSection {
    // Points into the reader's parsed tree. Null stands for a section that is absent; Node then
    // gives null for every key, so the section readers run as usual and leave the defaults in
    // place.
    const toml::table* Table = nullptr;
    std::string Name;
    // Where to report something the section lacks, when no key or value of its own can be pointed
    // at.
    toml::source_region Place;

    const toml::node* Node(std::string_view key) const { return Table ? Table->get(key) : nullptr; }
    std::string PathOf(std::string_view key) const { return Name + "." + std::string(key); }
    /// Where the key itself stands (for messages about giving it at all).
    toml::source_region KeyPlace(std::string_view key) const {
        // get() would hand out the value, but the place of the key itself is wanted, so the pairs
        // are walked until the name matches. A key that is absent falls back to the section's
        // place.
        if (Table)
            for (auto&& [name, node] : *Table)
                if (name.str() == key)
                    return name.source();
        return Place;
    }
};

// Reads one text: construct it, call Read once, drop it. It holds a view of the text and
// references to the path and the presets folder, so all three must outlive it; ParseProjectText
// meets this by using it within a single expression.
class TProjectReader {
  public:
    TProjectReader(std::string_view text, const std::string& path, const std::string& presetsFolder)
        : FText(text), FPath(path), FFolder(FolderOf(path)), FPresetsFolder(presetsFolder) {
        IndexLines();
    }

    TProject Read() {
        Parse();
        CheckFormat();
        // Runs before any value is read, so that a misspelt `cofficients` is reported as an
        // unknown key and not as a missing `coefficients`. The empty prefix makes the path of a
        // top-level key the key alone.
        CheckKeys(FRoot, {});
        TProject project;
        // The outputs go beside the project file unless `code.out` says otherwise; ReadCode
        // overwrites this value when the key is given.
        project.Code.Out = FFolder + std::string(kDefaultBaseFileName);
        ReadCharacteristic(Section("characteristic"), project.Characteristic);
        ReadFormula(Section("formula"), project.Formula);
        ReadAdc(Section("adc"), project.Adc);
        ReadSweep(Section("sweep"), project.Characteristic.Units, project.Sweep);
        ReadCode(Section("code"), project.Code);
        // Needs both results from above: the shape's size keys are stored in project.Code, and
        // they are refused when ReadSweep has found a `max_error`.
        ReadShape(Section("code"), project.Sweep, project.Code);
        // Tolerances may name formula parameters, so the formula's lines must already be in place,
        // whether they came from a text, a file or a preset.
        ReadTolerance(Section("tolerance"), project.Formula, project.Tolerance);
        return project;
    }

  private:
    [[noreturn]] void Fail(const toml::source_position& where, std::string_view message) const {
        // Line and column are raised to at least 1, so an unset position of 0 is shown as the
        // start of the file. The place goes into the message and also into the Error as data, for
        // callers that want to jump to it.
        const int line = static_cast<int>(std::max<toml::source_index>(where.line, 1));
        const int column = static_cast<int>(std::max<toml::source_index>(where.column, 1));
        throw Error(msg::FormatProjectPlace(FPath, line, column, message), {line, column});
    }
    [[noreturn]] void Fail(const toml::source_region& where, std::string_view message) const {
        Fail(where.begin, message);
    }
    [[noreturn]] void FailType(const toml::node& node, const std::string& name,
                               std::string_view what) const {
        Fail(node.source(), msg::FillFields(msg::kProjectWrongTypeFormat, {name, what}));
    }

    // FLineStarts[k] is the byte offset where line k + 1 begins; "a\nbc" gives 0 and 2. The
    // leading 0 is there even for an empty text, so Offset can clamp to the list's size without
    // meeting an empty list.
    void IndexLines() {
        FLineStarts.push_back(0);
        for (std::size_t i = 0; i < FText.size(); ++i)
            if (FText[i] == '\n')
                FLineStarts.push_back(i + 1);
    }

    /// Byte offset of a 1-based line and column (columns count characters, not bytes).
    /// Values are read in the file's order, so each search goes on from the last place
    /// found on the same line: a line of many values costs no more than its length.
    std::size_t Offset(const toml::source_position& where) const {
        const std::size_t line = std::clamp<std::size_t>(where.line, 1, FLineStarts.size());
        // The cursor helps only towards the right on its own line. A place further left, or on
        // another line, starts again at that line's first byte.
        const bool onward = line == FCursor.Line && where.column >= FCursor.Column;
        std::size_t at = onward ? FCursor.Offset : FLineStarts[line - 1];
        toml::source_index column = onward ? FCursor.Column : 1;
        // One column step passes a lead byte and then the continuation bytes (10xxxxxx) behind it.
        // In a line that reads "é" 5, quotes included, the 5 is in column 5 but at byte offset 5
        // and not 4, because é takes two bytes. The test against the text's size ends the walk for
        // a column beyond the end.
        for (; column < where.column && at < FText.size(); ++column) {
            ++at;
            while (at < FText.size() && (static_cast<unsigned char>(FText[at]) & 0xC0) == 0x80)
                ++at;
        }
        FCursor = {line, column, at};
        return at;
    }

    /// The characters of a value as they stand in the file.
    std::string SourceText(const toml::node& node) const {
        // The beginning is looked up before the end, so that the second search goes on from the
        // cursor the first one left. An end that is not behind the beginning gives an empty text.
        const std::size_t begin = Offset(node.source().begin);
        const std::size_t end = Offset(node.source().end);
        return end > begin ? std::string(FText.substr(begin, end - begin)) : std::string();
    }

    void Parse() {
        // Counted on the raw text, before the parser builds a node for each value. After parsing,
        // the memory this limit is meant to bound would already be in use.
        if (const auto passed = TomlValueLimitPassed(FText, kMaxProjectValues))
            Fail(Place(*passed), msg::FillFields(msg::kProjectTooManyValuesFormat,
                                                 {std::to_string(kMaxProjectValues)}));
        try {
            FRoot = toml::parse(FText, std::string_view(FPath));
        } catch (const toml::parse_error& error) {
            FailParse(error);
        }
    }

    static toml::source_position Place(TTextPosition position) {
        return {static_cast<toml::source_index>(position.Line),
                static_cast<toml::source_index>(position.Column)};
    }

    /// The parser's message, or for a number beyond what TOML holds (a float beyond the
    /// double range, an integer beyond 64 bits) one naming the key, at the number.
    [[noreturn]] void FailParse(const toml::parse_error& error) const {
        // The cases are told apart by the wording of the TOML library's messages. If an update of
        // the library changes those phrases, such errors fall into the plain branch below and show
        // the parser's own text and place, so these strings have to be checked with each update.
        const std::string_view description = error.description();
        const bool integer = description.find("integer") != std::string_view::npos;
        const bool range = description.ends_with("is not representable in 64 bits") ||
                           description.ends_with("could not be interpreted as a value");
        if (!range)
            Fail(error.source(), description);
        // The parser's place is taken as the end of the number. TomlKeyAt and TomlNumberStart work
        // from there, so the message can name the key and stand at the number's first character.
        const TTextPosition end{static_cast<int>(error.source().begin.line),
                                static_cast<int>(error.source().begin.column)};
        const std::string key = TomlKeyAt(FText, end);
        Fail(Place(TomlNumberStart(FText, end)),
             msg::FillFields(
                 integer ? msg::kProjectIntegerTooLargeFormat : msg::kProjectNotFiniteFormat,
                 {key}));
    }

    // Comes before the key check, so that a file of another format is reported as such, and not
    // through the first key that this format does not know.
    void CheckFormat() {
        const toml::node* format = FRoot.get("format");
        if (!format)
            Fail(toml::source_position{1, 1}, msg::kProjectMissingFormat);
        const auto value = format->value<std::int64_t>();
        // toml++ converts in value<> when nothing is lost, so 1.0 would come back as the integer
        // 1. Asking for the node's own type keeps `format` a true integer.
        if (!format->is_integer() || !value)
            FailType(*format, "format", "an integer");
        if (*value != kProjectFormat)
            Fail(format->source(),
                 msg::FillFields(msg::kProjectUnknownFormatFormat,
                                 {std::to_string(*value), std::to_string(kProjectFormat)}));
    }

    /// Reports the first unknown key (in the file's order) or a section that is no table.
    void CheckKeys(const toml::table& table, const std::string& prefix) const {
        std::optional<std::pair<toml::source_position, std::string>> first;
        CollectKeyProblems(table, prefix, first);
        if (first)
            Fail(first->first, first->second);
    }

    void CollectKeyProblems(
        const toml::table& table, const std::string& prefix,
        std::optional<std::pair<toml::source_position, std::string>>& first) const {
        const auto note = [&first](const toml::source_position& where, std::string message) {
            if (!first || Before(where, first->first))
                first.emplace(where, std::move(message));
        };
        for (auto&& [key, node] : table) {
            const std::string path = prefix + std::string(key.str());
            const TKnownKey* known = FindKnownKey(path);
            if (!known) {
                note(key.source().begin, msg::FillFields(msg::kProjectUnknownKeyFormat, {path}));
                // Nothing below an unknown key is looked at: one wrong section name gives one
                // problem, not one for each of its keys.
                continue;
            }
            // Type and content of a value are left to the section's reader, which knows what it
            // expects and can say so.
            if (known->Kind == TKeyKind::Value)
                continue;
            if (!node.is_table()) {
                note(node.source().begin,
                     msg::FillFields(msg::kProjectWrongTypeFormat, {path, "a table"}));
                continue;
            }
            // An open table has been checked for being a table, but its keys are the user's own
            // names. ReadParameters and ReadTolerance check those against the formula's
            // declarations.
            if (known->Kind == TKeyKind::Table)
                CollectKeyProblems(*node.as_table(), path + ".", first);
        }
    }

    TSection Section(std::string_view name) const {
        TSection section;
        section.Name = std::string(name);
        if (const toml::node* node = FRoot.get(name)) {
            section.Table = node->as_table();
            section.Place = node->source();
        } else {
            section.Place.begin = {1, 1};
        }
        return section;
    }

    TProjectNumber Number(const toml::node& node, const std::string& name) const {
        if (!node.is_number())
            FailType(node, name, "a number");
        // TOML allows inf and nan as floats, but no number of a project may be either. They are
        // stopped here with the key's name, before their text is taken.
        if (const auto real = node.value<double>();
            node.is_floating_point() && real && !std::isfinite(*real))
            Fail(node.source(), msg::FillFields(msg::kProjectNotFiniteFormat, {name}));
        // The characters are taken from the file and not from the parsed double, so that the kept
        // text is what the user wrote: 25.50 stays "25.50". TOML's digit separators have to go,
        // because they are no part of a decimal text: 1_000 becomes "1000".
        std::string text = SourceText(node);
        std::erase(text, '_');
        // Hexadecimal, octal and binary integers have no decimal text: write it.
        if (node.is_integer() && text.find_first_of("xob") != std::string::npos)
            text = std::to_string(*node.value<std::int64_t>());
        try {
            // Parse raises an error without a place in the file; it is caught and raised again at
            // the number.
            return TProjectNumber::Parse(std::move(text));
        } catch (const Error& error) {
            Fail(node.source(), error.message());
        }
    }

    /// A resistance: a number of ohms, or a text in the number entry of resistances
    /// ("4K7", "10 kOhm"), kept as its value in ohms.
    TProjectNumber Resistance(const toml::node& node, const std::string& name) const {
        // Only a string goes through the resistance entry. A bare number takes the same way as the
        // other numbers and keeps its text as written.
        if (!node.is_string())
            return Number(node, name);
        const std::string text = *node.value<std::string>();
        const TNumberReading reading = ReadQuantity(text, TQuantity::qResistance, '.');
        // Reported apart from the other faults, so that a value too large to hold gets the message
        // that names the key.
        if (reading.Fault == TNumberFault::nfNotFinite)
            Fail(node.source(), msg::FillFields(msg::kProjectNotFiniteFormat, {name}));
        if (!reading.Ok())
            Fail(node.source(),
                 NumberFaultMessage(reading.Fault, NormalizeDecimalSeparator(text, '.'),
                                    TQuantity::qResistance));
        // The text becomes the shortest decimal of the ohms: "4K7" is held as 4700, and saving the
        // project writes that plain number.
        return TProjectNumber::Of(reading.Value);
    }

    std::string String(const toml::node& node, const std::string& name,
                       std::string_view what = "a string") const {
        const auto value = node.value<std::string>();
        if (!node.is_string() || !value)
            FailType(node, name, what);
        return *value;
    }

    /// A path value, joined with the project file's folder when relative.
    std::string Path(const toml::node& node, const std::string& name, std::string_view what) const {
        std::string value = String(node, name, what);
        // An empty name would join to the project's folder itself and seem valid, so it is refused
        // as a wrong type.
        if (value.empty())
            FailType(node, name, what);
        return IsAbsolutePath(value) ? value : FFolder + value;
    }

    template <typename TEnum, std::size_t N>
    TEnum Choice(const toml::node& node, const std::string& name,
                 const std::string_view (&names)[N]) const {
        const auto value = node.value<std::string>();
        // The comparison is exact, so "NTC" does not match "ntc". The position of the match is the
        // enum value, which is why each name list has to follow its enum's order. A value of
        // another type and an unknown name both reach the one message below, which lists the
        // choices.
        if (node.is_string() && value)
            for (std::size_t i = 0; i < N; ++i)
                if (*value == names[i])
                    return static_cast<TEnum>(i);
        Fail(node.source(),
             msg::FillFields(msg::kProjectNotOneOfFormat, {name, ChoiceList(names)}));
    }

    void FailOnlyOne(const TSection& section, std::string_view a, std::string_view b) const {
        // This method does not return: it raises the error at whichever key stands later in the
        // file. The message names the two keys in the order of the arguments, whatever their order
        // in the file.
        const toml::source_region placeA = section.KeyPlace(a);
        const toml::source_region placeB = section.KeyPlace(b);
        const std::string both = Quoted(section.PathOf(a)) + " and " + Quoted(section.PathOf(b));
        Fail(Before(placeA.begin, placeB.begin) ? placeB : placeA,
             msg::FillFields(msg::kProjectOnlyOneOfFormat, {both}));
    }

    void ReadCharacteristic(const TSection& section, TCharacteristicInput& characteristic) const {
        const toml::node* form = section.Node("form");
        if (form)
            characteristic.Form =
                Choice<TRepresentationForm>(*form, section.PathOf("form"), kFormNames);
        // Read before the form's own keys, because ReadTable checks its measured pairs in these
        // units.
        if (const toml::node* units = section.Node("units"))
            characteristic.Units =
                Choice<TTemperatureUnitsEnum>(*units, section.PathOf("units"), kUnitNames);
        // A key missing for the chosen form is reported at the `form` value that asks for it. When
        // `form` is left out, the default form applies and the section is the nearest place.
        const toml::source_region formPlace = form ? form->source() : section.Place;
        switch (characteristic.Form) {
            case TRepresentationForm::rfAnalytical:
                ReadAnalytical(section, formPlace, characteristic);
                break;
            case TRepresentationForm::rfTable:
            case TRepresentationForm::rfRtTable:
                ReadTable(section, formPlace, characteristic);
                break;
            case TRepresentationForm::rfBeta:
                ReadBeta(section, formPlace, characteristic);
                break;
            case TRepresentationForm::rfPoints:
                ReadPoints(section, formPlace, characteristic);
                break;
            case TRepresentationForm::rfRtd:
                ReadRtd(section, formPlace, characteristic.Rtd);
                break;
            case TRepresentationForm::rfKty:
                ReadKty(section, formPlace, characteristic.Kty);
                break;
        }
    }

    /// A number the form needs, named by its key.
    TProjectNumber NeededNumber(const TSection& section, const toml::source_region& formPlace,
                                TRepresentationForm form, std::string_view key) const {
        return Number(Needed(section, formPlace, form, key), section.PathOf(key));
    }

    /// An array of three numbers; `what` describes it in the message of a wrong one.
    std::array<TProjectNumber, 3> ThreeNumbers(const toml::node& node, const std::string& name,
                                               std::string_view what) const {
        const toml::array* values = node.as_array();
        std::array<TProjectNumber, 3> numbers;
        // as_array gives null for a value that is no array, so the pointer is tested before the
        // size. A single number and an array of two numbers both get the same message.
        if (!values || values->size() != numbers.size())
            FailType(node, name, what);
        for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = Number(*values->get(i), name);
        return numbers;
    }

    void ReadRtd(const TSection& section, const toml::source_region& formPlace,
                 TRtdInput& rtd) const {
        rtd.R0 = Resistance(Needed(section, formPlace, TRepresentationForm::rfRtd, "r0"),
                            section.PathOf("r0"));
        // When the key is left out, the optional stays unset instead of being filled with the
        // standard's numbers. WriteCharacteristic can then leave the key out again.
        if (const toml::node* coefficients = section.Node("coefficients"))
            rtd.Coefficients = ThreeNumbers(*coefficients, section.PathOf("coefficients"),
                                            "an array of the three numbers A, B, C");
    }

    void ReadKty(const TSection& section, const toml::source_region& formPlace,
                 TKtyInput& kty) const {
        constexpr TRepresentationForm form = TRepresentationForm::rfKty;
        kty.R25 = Resistance(Needed(section, formPlace, form, "r25"), section.PathOf("r25"));
        kty.A = NeededNumber(section, formPlace, form, "a");
        kty.B = NeededNumber(section, formPlace, form, "b");
        // `t_ref` may be left out; the 25 that TKtyInput starts with then stays. The three keys
        // above have no such default, and the first of them that is missing is the one reported.
        if (const toml::node* reference = section.Node("t_ref"))
            kty.TRef = Number(*reference, section.PathOf("t_ref"));
    }

    /// The node the form needs, or the form's message naming it.
    const toml::node& Needed(const TSection& section, const toml::source_region& formPlace,
                             TRepresentationForm form, std::string_view key) const {
        const toml::node* node = section.Node(key);
        if (!node)
            Fail(formPlace,
                 msg::FillFields(msg::kProjectFormNeedsFormat, {kFormNames[static_cast<int>(form)],
                                                                Quoted(section.PathOf(key))}));
        return *node;
    }

    void ReadBeta(const TSection& section, const toml::source_region& formPlace,
                  TCharacteristicInput& characteristic) const {
        const toml::node& beta = Needed(section, formPlace, TRepresentationForm::rfBeta, "beta");
        const std::string name = section.PathOf("beta");
        const toml::table* table = beta.as_table();
        if (!table)
            FailType(beta, name, "a table { r0 = OHMS, t0 = TEMPERATURE, b = KELVIN }");
        // Reads one key of the inline table into its field and fails when the key is absent. Of
        // the three values only `r0` may be a text such as "10K"; `t0` and `b` have to be numbers.
        const auto field = [&](std::string_view key, TProjectNumber& value) {
            const std::string path = name + "." + std::string(key);
            const toml::node* node = table->get(key);
            if (!node)
                Fail(beta.source(),
                     msg::FillFields(msg::kProjectFormNeedsFormat, {kFormNames[2], Quoted(path)}));
            value = key == "r0" ? Resistance(*node, path) : Number(*node, path);
        };
        field("r0", characteristic.Beta.R0);
        // `field` refuses a missing key, so it is called for `t0` only when the key is there;
        // otherwise the default of 25 stays.
        if (table->get("t0"))
            field("t0", characteristic.Beta.T0);
        field("b", characteristic.Beta.B);
    }

    void ReadPoints(const TSection& section, const toml::source_region& formPlace,
                    TCharacteristicInput& characteristic) const {
        const toml::node& points =
            Needed(section, formPlace, TRepresentationForm::rfPoints, "points");
        const std::string name = section.PathOf("points");
        constexpr std::string_view kThreePairs = "an array of three [temperature, ohms] pairs";
        const toml::array* rows = points.as_array();
        if (!rows || rows->size() != characteristic.Points.size())
            FailType(points, name, kThreePairs);
        // Rows are checked one by one, so that the message stands at the faulty row and not at the
        // start of the array. The size test above guarantees that `i` stays within Points.
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const toml::array* pair = rows->get(i)->as_array();
            if (!pair || pair->size() != 2)
                FailType(*rows->get(i), name, kThreePairs);
            characteristic.Points[i] = {Number(*pair->get(0), name),
                                        Resistance(*pair->get(1), name)};
        }
    }

    void ReadAnalytical(const TSection& section, const toml::source_region& formPlace,
                        TCharacteristicInput& characteristic) const {
        // This is the one form that reads `type`. In a table project the type follows from the
        // fit, so a `type` given there passes the key check and is not used.
        if (const toml::node* type = section.Node("type"))
            characteristic.Type =
                Choice<TThermistorType>(*type, section.PathOf("type"), kTypeNames);
        const toml::node* coefficients = section.Node("coefficients");
        if (!coefficients)
            Fail(formPlace,
                 msg::FillFields(msg::kProjectFormNeedsFormat,
                                 {kFormNames[0], Quoted(section.PathOf("coefficients"))}));
        characteristic.Coefficients = ThreeNumbers(*coefficients, section.PathOf("coefficients"),
                                                   "an array of three numbers");
    }

    void ReadTable(const TSection& section, const toml::source_region& formPlace,
                   TCharacteristicInput& characteristic) const {
        const toml::node* file = section.Node("data_file");
        const toml::node* data = section.Node("data");
        if (file && data)
            FailOnlyOne(section, "data_file", "data");
        if (!file && !data)
            Fail(formPlace, msg::FillFields(msg::kProjectFormNeedsFormat,
                                            {kFormNames[static_cast<int>(characteristic.Form)],
                                             Quoted(section.PathOf("data_file")) + " or " +
                                                 Quoted(section.PathOf("data"))}));
        if (file) {
            // Only the path is stored. The file is not opened here, so a missing or faulty data
            // file does not show up while the project is being read.
            characteristic.DataFile = Path(*file, section.PathOf("data_file"), "a file name");
            return;
        }
        const std::string name = section.PathOf("data");
        constexpr std::string_view kPairs = "an array of [temperature, ohms] pairs";
        const toml::array* rows = data->as_array();
        if (!rows)
            FailType(*data, name, kPairs);
        const bool fahrenheit = characteristic.Units == TTemperatureUnitsEnum::mFahrenheit;
        for (const toml::node& row : *rows) {
            const toml::array* pair = row.as_array();
            if (!pair || pair->size() != 2)
                FailType(row, name, kPairs);
            const TMeasuredPoint point{Number(*pair->get(0), name),
                                       Resistance(*pair->get(1), name)};
            // Checked while the row is at hand, so that the message can point at it. CheckPair
            // makes the same test when a project is written, which keeps pairs out of a file that
            // this line would refuse.
            if (auto problem =
                    MeasuredPairProblem(static_cast<double>(point.Temperature.Value),
                                        static_cast<double>(point.Resistance.Value), fahrenheit))
                Fail(row.source(), *problem);
            characteristic.Data.push_back(point);
        }
    }

    void ReadFormula(const TSection& section, TFormulaInput& formula) const {
        const toml::node* text = section.Node("text");
        const toml::node* file = section.Node("file");
        const toml::node* preset = section.Node("preset");
        const std::pair<std::string_view, const toml::node*> sources[] = {
            {"text", text}, {"file", file}, {"preset", preset}};
        // Compares every two of the three sources and raises at the first two that are both given.
        // With all three present, `text` and `file` are the two that are named.
        for (std::size_t i = 0; i < std::size(sources); ++i)
            for (std::size_t k = i + 1; k < std::size(sources); ++k)
                if (sources[i].second && sources[k].second)
                    FailOnlyOne(section, sources[i].first, sources[k].first);
        // At most one source is left here. When there is none, `source` is null, the start formula
        // stays in Lines, and messages about parameters go to the section.
        const toml::node* source = text ? text : file ? file : preset;
        if (text) {
            const std::string name = section.PathOf("text");
            const std::string value = String(*text, name);
            // A formula inside the project has the same size limit as one in a file of its own,
            // and WriteFormula holds to it too.
            if (value.size() > kMaxFormulaFileBytes)
                Fail(text->source(),
                     msg::FillFields(msg::kProjectTextTooLongFormat,
                                     {name, msg::FormatByteSize(kMaxFormulaFileBytes)}));
            formula.Lines = SplitFormulaText(value);
            formula.Origin = TextOrigin(*text);
        }
        if (file) {
            formula.File = Path(*file, section.PathOf("file"), "a file name");
            try {
                // Read at once, because the parameters below are checked against the declarations
                // in these lines. A file that cannot be read is reported at the `file` value in
                // the project.
                formula.Lines = LoadPresetFile(formula.File);
            } catch (const Error& error) {
                Fail(file->source(), error.message());
            }
            formula.Origin = {formula.File, 1, 1};
        }
        if (preset)
            ReadPreset(*preset, section.PathOf("preset"), formula);
        // Has to come last, since the settings are resolved against the lines chosen above.
        // CheckKeys has already refused a `parameters` that is no table, so as_table cannot give
        // null here.
        if (const toml::node* parameters = section.Node("parameters"))
            ReadParameters(*parameters->as_table(), section.PathOf("parameters"),
                           source ? source->source() : section.Place, formula);
    }

    /// Where the content of a string value begins in the file: behind its opening quote,
    /// or on the next line when a multi-line string starts with a line end there.
    TFormulaOrigin TextOrigin(const toml::node& node) const {
        const toml::source_position begin = node.source().begin;
        const std::string_view from = FText.substr(Offset(begin));
        const bool multiLine = from.starts_with(R"(''')") || from.starts_with(R"(""")");
        const std::size_t quotes = multiLine ? 3 : 1;
        const int line = static_cast<int>(begin.line);
        if (multiLine &&
            (from.substr(quotes).starts_with("\n") || from.substr(quotes).starts_with("\r\n")))
            return {FPath, line + 1, 1};
        return {FPath, line, static_cast<int>(begin.column + quotes)};
    }

    void ReadPreset(const toml::node& node, const std::string& name, TFormulaInput& formula) const {
        const std::string presetName = String(node, name);
        try {
            // An empty folder name stands for the shipped presets. They are looked up only when a
            // preset is named, so other projects can be read without that folder; being inside the
            // try, a folder that is not found is reported at the `preset` value.
            const std::string folder =
                FPresetsFolder.empty() ? ShippedPresetsFolder() : FPresetsFolder;
            TCircuitPreset preset = FindCircuitPreset(folder, presetName);
            // The preset's own name is kept and not the one typed, because the lookup also accepts
            // a name that differs in case. A saved project then holds the exact name.
            formula.Preset = preset.Name;
            formula.Lines = std::move(preset.Lines);
            formula.Origin = {preset.Path, 1, 1};
        } catch (const Error& error) {
            Fail(node.source(), error.message());
        }
    }

    /// Each key names a declared parameter, once; its value is a number or a text in the
    /// number entry of the parameter's unit ("4K7", "3V3").
    void ReadParameters(const toml::table& table, const std::string& name,
                        const toml::source_region& formulaPlace, TFormulaInput& formula) const {
        TFormulaParameters declared;
        try {
            declared = ParseFormulaParameters(formula.Lines);
        } catch (const Error& error) {
            // An error with a position in the formula is raised with the origin of its lines, so
            // that it names the place where the formula really stands. Without a position, or for
            // the start formula, which has no origin, the project's own place is the best there
            // is.
            if (!formula.Origin.File.empty() && error.Position().Known())
                RaiseAtOrigin(error, formula.Origin);
            Fail(formulaPlace, error.message());
        }
        const TParameterIndex index(declared);
        // The table is ordered by key; the settings keep the file's order.
        std::vector<std::pair<const toml::key*, const toml::node*>> entries;
        // The pointers lead into the parsed tree, which does not change while the project is read,
        // so they stay valid through the sort and the loop.
        for (auto&& [key, node] : table) entries.emplace_back(&key, &node);
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return Before(a.first->source().begin, b.first->source().begin);
        });
        TParameterIndex given({});
        for (const auto& [keyPointer, nodePointer] : entries) {
            const toml::key& key = *keyPointer;
            const toml::node& node = *nodePointer;
            TParameterSetting setting;
            setting.Name = std::string(key.str());
            const std::string path = name + "." + setting.Name;
            // TOML itself refuses the same key twice. What is caught here are different spellings
            // that TParameterIndex takes for one name. `earlier` is the position in
            // formula.Parameters, so the message can show the spelling used first.
            if (const int earlier = given.Find(setting.Name); earlier >= 0)
                Fail(key.source(),
                     msg::FillFields(msg::kProjectOnlyOneOfFormat,
                                     {Quoted(name + "." + formula.Parameters[earlier].Name) +
                                      " and " + Quoted(path)}));
            // The position is noted before the setting is appended, so it equals the current size.
            // This works because every setting that gets through the loop is appended at its end.
            given.Add(setting.Name, static_cast<int>(formula.Parameters.size()));
            // An undeclared name is a fault of the key and is reported there. Its value has not
            // been read at this point, so a wrong value cannot hide the wrong name.
            if (index.Find(setting.Name) < 0)
                Fail(key.source(), ParameterProblem(declared, index, setting));
            if (node.is_string()) {
                setting.Text = *node.value<std::string>();
            } else {
                if (!node.is_number())
                    FailType(node, path, "a number or a text such as \"4.7K\"");
                // Takes the number's text, not its value, so that the parameter gets the digits
                // the user typed.
                setting.Text = Number(node, path).Text;
            }
            // The name is known to be good by now, so whatever is still wrong lies in the value
            // and is reported at the value. The call also resolves `setting`, which is why it
            // comes before the append.
            if (std::string problem = ParameterProblem(declared, index, setting); !problem.empty())
                Fail(node.source(), problem);
            formula.Parameters.push_back(std::move(setting));
        }
    }

    /// Resolves the setting; the message of what is wrong with it, or nothing.
    static std::string ParameterProblem(const TFormulaParameters& declared,
                                        const TParameterIndex& index, TParameterSetting& setting) {
        // The exception is turned into a text because this method does not know the place: the
        // caller raises it again at the key or at the value.
        try {
            ResolveParameterSetting(declared, index, setting);
        } catch (const Error& error) {
            return error.message();
        }
        return {};
    }

    void ReadAdc(const TSection& section, TAdcInput& adc) const {
        if (const toml::node* bits = section.Node("bits"))
            adc.Bits = Integer(*bits, section.PathOf("bits"), kMinAdcBits, kMaxAdcBits);
        if (const toml::node* isSigned = section.Node("signed")) {
            const auto value = isSigned->value<bool>();
            // value<bool> can convert an integer, so the node's own type is asked as well and
            // `signed = 1` is refused.
            if (!isSigned->is_boolean() || !value)
                FailType(*isSigned, section.PathOf("signed"), "true or false");
            adc.Signed = *value;
        }
    }

    void ReadSweep(const TSection& section, TTemperatureUnitsEnum characteristicUnits,
                   TSweepInput& sweep) const {
        // The order is that of TSweepProblem::Field: 0 the minimum, 1 the maximum, 2 the step. The
        // lookup by problem->Field below depends on it, and `names` has to follow the same order.
        const std::pair<std::string_view, TProjectNumber*> numbers[] = {
            {"min", &sweep.Min}, {"max", &sweep.Max}, {"step", &sweep.Step}};
        for (const auto& [key, target] : numbers)
            if (const toml::node* node = section.Node(key))
                *target = Number(*node, section.PathOf(key));
        if (const toml::node* units = section.Node("units"))
            sweep.Units =
                Choice<TTemperatureUnitsEnum>(*units, section.PathOf("units"), kUnitNames);
        const std::array<std::string, 3> names = {section.PathOf("min"), section.PathOf("max"),
                                                  section.PathOf("step")};
        // Absolute zero is judged in the sweep's own units when they are given, otherwise in the
        // characteristic's, so `units` has to be read first. A minimum of -300 is refused in "c"
        // but accepted in "f", where the limit is -459.67.
        if (const auto problem =
                FindSweepProblem(sweep, sweep.Units.value_or(characteristicUnits), names)) {
            const toml::node* node = section.Node(numbers[problem->Field].first);
            Fail(node ? node->source() : section.Place, problem->Message);
        }
        if (const toml::node* maxError = section.Node("max_error")) {
            const std::string name = section.PathOf("max_error");
            sweep.MaxError = Number(*maxError, name);
            if (!(sweep.MaxError->Value > 0))
                FailType(*maxError, name, "a positive number");
        }
    }

    /// NAME = VALUE per source of the error budget (a text, or a number for LSB, mW/K or a
    /// temperature), each source once, in the file's order; max_budget the limit.
    void ReadTolerance(const TSection& section, const TFormulaInput& formula,
                       TToleranceInput& tolerance) const {
        // Without the section no tolerance and no limit is set, and TToleranceInput::Asked then
        // says that no budget is wanted.
        if (!section.Table)
            return;
        TFormulaParameters declared;
        try {
            declared = ParseFormulaParameters(formula.Lines);
        } catch (const Error&) {
            // The formula's own error is raised where it is read; a formula that declares
            // nothing has no parameter to name here.
        }
        std::vector<std::pair<const toml::key*, const toml::node*>> entries;
        for (auto&& [key, node] : *section.Table) entries.emplace_back(&key, &node);
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return Before(a.first->source().begin, b.first->source().begin);
        });
        for (const auto& [key, node] : entries) {
            const std::string name(key->str());
            const std::string path = section.PathOf(name);
            // The limit shares the table with the tolerances, so its key is picked out before the
            // name would be taken for a source of error.
            if (name == kMaxBudgetKey) {
                tolerance.MaxBudget = Number(*node, path);
                if (!(tolerance.MaxBudget->Value > 0))
                    FailType(*node, path, "a positive number");
                continue;
            }
            // SameTolerance decides what counts as the same source, so two spellings of one source
            // are found although TOML sees two different keys. The entries are in the file's
            // order, so the error stands at the later one.
            for (const TToleranceSetting& earlier : tolerance.Settings)
                if (SameTolerance(earlier.Name, name))
                    Fail(key->source(), msg::FillFields(msg::kProjectOnlyOneOfFormat,
                                                        {Quoted(section.PathOf(earlier.Name)) +
                                                         " and " + Quoted(path)}));
            const TToleranceSetting setting{
                name, node->is_string() ? String(*node, path) : Number(*node, path).Text};
            const TToleranceName meaning = ReadToleranceName(name);
            // A tolerance for a parameter the formula does not declare is a wrong name and is
            // reported at the key. The other problems are reported at the value, by the check that
            // follows.
            if (meaning.Kind == TToleranceKind::tkParameter &&
                FindParameter(declared, meaning.Parameter) < 0)
                Fail(key->source(), ToleranceProblem(setting, declared));
            if (const std::string problem = ToleranceProblem(setting, declared); !problem.empty())
                Fail(node->source(), problem);
            tolerance.Settings.push_back(setting);
        }
    }

    static std::string ToleranceProblem(const TToleranceSetting& setting,
                                        const TFormulaParameters& declared) {
        try {
            // The list holds this one setting, so the message concerns it alone. Duplicates have
            // been dealt with in ReadTolerance before this is called.
            CheckToleranceSettings({setting}, declared);
        } catch (const Error& error) {
            return error.message();
        }
        return {};
    }

    void ReadCode(const TSection& section, TCodeInput& code) const {
        // Keys that are left out keep what `code` already holds: the defaults of TCodeInput, and
        // for `out` the base name in the project's folder that Read has set.
        if (const toml::node* identifier = section.Node("identifier"))
            code.Identifier = String(*identifier, section.PathOf("identifier"));
        if (const toml::node* partNumber = section.Node("part_number")) {
            const std::string name = section.PathOf("part_number");
            code.PartNumber = String(*partNumber, name);
            if (!IsSafeCommentText(code.PartNumber))
                Fail(partNumber->source(), msg::FormatUnsafeCommentText("'" + name + "'"));
        }
        if (const toml::node* out = section.Node("out"))
            code.Out = Path(*out, section.PathOf("out"), "a file name");
        if (const toml::node* templates = section.Node("templates"))
            code.Templates = Path(*templates, section.PathOf("templates"), "a folder name");
        if (const toml::node* dialect = section.Node("asm"))
            code.Asm = Choice<TAsmDialect>(*dialect, section.PathOf("asm"), kAsmDialectNames);
        if (const toml::node* lineEnds = section.Node("line_ends"))
            code.LineEnds = Choice<TLineEnd>(*lineEnds, section.PathOf("line_ends"), kLineEndNames);
        if (const toml::node* only = section.Node("only"))
            code.Outputs =
                Choice<TOutputSelection>(*only, section.PathOf("only"), kOutputSelectionNames);
    }

    /// code.shape and the size of its table: code.entries for breakpoints, code.index_shift
    /// for indexed, neither beside sweep.max_error (which chooses it).
    void ReadShape(const TSection& section, const TSweepInput& sweep, TCodeInput& code) const {
        if (const toml::node* shape = section.Node("shape"))
            code.Shape = Choice<TTableShape>(*shape, section.PathOf("shape"), kShapeNames);
        for (const TShapeSizeKey& size : kShapeSizeKeys) {
            const toml::node* node = section.Node(size.Key);
            if (!node)
                continue;
            const std::string name = section.PathOf(size.Key);
            code.*size.Member = Integer(*node, name, size.Min, size.Max);
            // A size key is accepted only beside its own shape, and a missing `shape` means
            // uniform. So `entries = 32` alone is refused with the hint that it needs the
            // breakpoints shape. Type and range have been checked by then, so an out-of-range
            // value is reported first.
            if (code.Shape != size.Shape)
                Fail(section.KeyPlace(size.Key), msg::FillFields(msg::kProjectKeyNeedsShapeFormat,
                                                                 {name, ShapeName(size.Shape)}));
            // A target error chooses the size of the table itself, so a size given beside it would
            // contradict it.
            if (sweep.MaxError)
                Fail(section.KeyPlace(size.Key),
                     msg::FillFields(msg::kProjectOnlyOneOfFormat,
                                     {"'sweep.max_error' and " + Quoted(name)}));
        }
    }

    /// An integer from `min` to `max`.
    int Integer(const toml::node& node, const std::string& name, int min, int max) const {
        const auto value = node.value<std::int64_t>();
        // value<> would also accept a float without a fraction, so the type is asked too: 8.0 is
        // no integer here.
        if (!node.is_integer() || !value)
            FailType(node, name, "an integer");
        // Compared in 64 bits, before the value is narrowed. 4294967304 cast to a 32-bit int first
        // would become 8 and pass as a valid number of bits.
        if (*value < min || *value > max)
            Fail(node.source(), msg::FillFields(msg::kProjectOutOfRangeFormat,
                                                {name, std::to_string(min), std::to_string(max)}));
        return static_cast<int>(*value);
    }

    // The text as the parser gets it, behind any byte order mark. FLineStarts counts from its
    // first byte too, so the parser's places and the byte offsets refer to the same text.
    std::string_view FText;
    const std::string& FPath;
    std::string FFolder;
    const std::string& FPresetsFolder;
    std::vector<std::size_t> FLineStarts;
    /// The last place Offset found.
    struct TCursor {
        // Offset clamps its line to at least 1, so 0 matches no line and the first search starts
        // from the beginning of its line.
        std::size_t Line = 0;
        toml::source_index Column = 1;
        std::size_t Offset = 0;
    };
    // Mutable so that the const reading methods can move it. It saves work and does not change
    // what Offset returns, but it also means that one reader must not be used from two threads at
    // once.
    mutable TCursor FCursor;
    // The sections and all nodes passed between the methods point into this tree, so it must not
    // change once Parse has filled it.
    toml::table FRoot;
};

// Writing.

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The leading bits of the first byte give the length: é is C3 A9, and C3 shifted right by
        // 5 is 6, so two bytes are expected. A continuation byte in the first place matches none
        // of the patterns and gets length 0.
        const int length = c < 0x80           ? 1
                           : (c >> 5) == 0x6  ? 2
                           : (c >> 4) == 0xE  ? 3
                           : (c >> 3) == 0x1E ? 4
                                              : 0;
        // C0 and C1 would begin two-byte forms of plain ASCII characters, which UTF-8 forbids. The
        // last test refuses a character cut off at the end of the text, and it has to stand before
        // the loop, which reads up to text[i + length - 1].
        if (length == 0 || (length == 2 && c < 0xC2) || i + length > text.size())
            return false;
        for (int k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool IsControl(char c) {
    // char may be signed, and then the bytes of a non-ASCII character are negative. Compared
    // without the cast, they would be below 0x20 and count as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// TOML text has to be UTF-8. The check is made for one string at a time, so that the error can
// name the key whose text is at fault.
void CheckUtf8(std::string_view text, std::string_view key) {
    if (!IsValidUtf8(text))
        throw Error(msg::FillFields(msg::kProjectNotUtf8Format, {key}));
}

/// A basic string's body: backslash, quote and control characters escaped.
std::string Escaped(std::string_view text, bool keepNewlines) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                // In a multi-line string the line ends stay as they are; in a one-line string a
                // raw one would end the line inside the quotes.
                out += keepNewlines ? "\n" : "\\n";
                break;
            case '\r':
                // Escaped in both kinds of string: TOML does not allow a lone carriage return even
                // in a multi-line string, and the escape brings it back unchanged on reading.
                out += "\\r";
                break;
            default:
                if (IsControl(c)) {
                    const auto u = static_cast<unsigned char>(c);
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string BasicString(std::string_view text, std::string_view key) {
    CheckUtf8(text, key);
    return "\"" + Escaped(text, false) + "\"";
}

/// A literal multi-line string keeps a formula as typed (a BASIC "\" stays "\"); a text a
/// literal string cannot hold goes into an escaped basic multi-line string.
std::string MultiLineString(std::string_view text, std::string_view key) {
    CheckUtf8(text, key);
    // A literal string has no escapes, so it cannot hold its own closing quotes or control
    // characters other than tab and line end. A text ending in a single quote is excluded as well,
    // because that quote would run into the closing three.
    const bool literal =
        text.find("'''") == std::string_view::npos && (text.empty() || text.back() != '\'') &&
        std::none_of(text.begin(), text.end(),
                     [](char c) { return c != '\t' && c != '\n' && IsControl(c); });
    // TOML drops the line end right after the opening quotes, so the one added here is not part of
    // the value and a text that starts with an empty line keeps it. None is added before the
    // closing quotes, because that one would count.
    if (literal)
        return "'''\n" + std::string(text) + "'''";
    return "\"\"\"\n" + Escaped(text, true) + "\"\"\"";
}

/// A TOML decimal number: optional sign, digits without a leading zero, optional
/// fraction with digits on both sides of the point, optional exponent.
bool IsTomlDecimal(std::string_view text) {
    std::size_t i = 0;
    // Moves `i` past a run of digits and returns how many there were, so that 0 tells the caller
    // that a needed digit is missing.
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t start = i;
    const std::size_t whole = digits();
    // Refuses ".5", which has no digit before the point, and "05", which has a leading zero. A
    // single zero is fine, so "0.5" passes.
    if (whole == 0 || (whole > 1 && text[start] == '0'))
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // Anything left over makes the text no number: in "4.7K" the scan stops at the K, one
    // character before the end.
    return i == text.size();
}

std::string NumberText(const TProjectNumber& number) {
    // A project may hold a text that was no number, with NaN as its value. It is refused here with
    // that text in the message, so neither nan nor inf gets into a file whose reader would reject
    // it.
    if (!std::isfinite(number.Value))
        throw Error(msg::FormatNotValidFloat(number.Text));
    // The user's text is kept when TOML can hold it. A text such as ".5" reads as a number but is
    // no TOML number, so it is written anew from its value, as 0.5.
    return IsTomlDecimal(number.Text) ? number.Text : TProjectNumber::Of(number.Value).Text;
}

std::filesystem::path Normal(const std::string& path) {
    // A relative path counts from the current folder. The result is worked out from the names
    // alone, so the path need not exist, which matters for outputs that are not yet written.
    return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
}

/// The path relative to `folder` when it lies below it, else absolute.
std::string PathForFile(const std::string& path, const std::string& projectPath) {
    const std::filesystem::path target = Normal(path);
    const std::filesystem::path folder = Normal(projectPath).parent_path();
    const std::filesystem::path relative = target.lexically_relative(folder);
    // For a project in /fw, the target /fw/sensors/ntc.csv gives "sensors/ntc.csv", while
    // /data/ntc.csv gives a path that starts with ".." and is written in full. An empty result
    // means that there is no relative path at all, as between two drives.
    if (relative.empty() || *relative.begin() == "..")
        return target.generic_string();
    return relative.generic_string();
}

/// A measured pair the reader takes (the fit's own refusals).
void CheckPair(const TMeasuredPoint& point, TTemperatureUnitsEnum units) {
    if (auto problem = MeasuredPairProblem(static_cast<double>(point.Temperature.Value),
                                           static_cast<double>(point.Resistance.Value),
                                           units == TTemperatureUnitsEnum::mFahrenheit))
        throw Error(*problem);
}

// Collects the whole text in FOut and raises an error on values it refuses, so the caller gets a
// complete text or none. It serves one call of Write, which moves FOut out, and it refers to the
// caller's path, which has to outlive it.
class TProjectWriter {
  public:
    explicit TProjectWriter(const std::string& path) : FPath(path) {}

    std::string Write(const TProject& project) {
        Line("format = " + std::to_string(kProjectFormat));
        WriteCharacteristic(project.Characteristic);
        WriteFormula(project.Formula);
        Section("adc");
        Line("bits = " + std::to_string(project.Adc.Bits));
        Line(std::string("signed = ") + (project.Adc.Signed ? "true" : "false"));
        WriteSweep(project.Sweep, project.ResultUnits());
        WriteCode(project.Code);
        // Writes its keys without a header of their own, so it has to follow WriteCode directly;
        // after another section they would belong to that one.
        WriteShape(project.Code, project.Sweep);
        WriteTolerance(project.Tolerance);
        return std::move(FOut);
    }

  private:
    void Line(const std::string& text) {
        FOut += text;
        FOut += '\n';
    }
    void Section(std::string_view name) {
        FOut += "\n[";
        FOut += name;
        FOut += "]\n";
    }
    void Key(std::string_view key, const std::string& value) {
        Line(std::string(key) + " = " + value);
    }
    // `section` is used for the name in an error message and writes nothing. The key lands in
    // whichever section was begun last.
    void StringKey(std::string_view section, std::string_view key, const std::string& value) {
        Key(key, BasicString(value, std::string(section) + "." + std::string(key)));
    }
    void PathKey(std::string_view section, std::string_view key, const std::string& path) {
        StringKey(section, key, PathForFile(path, FPath));
    }

    void WriteCharacteristic(const TCharacteristicInput& characteristic) {
        Section("characteristic");
        Key("form", BasicString(kFormNames[static_cast<int>(characteristic.Form)], "form"));
        if (characteristic.Form == TRepresentationForm::rfAnalytical)
            Key("type", BasicString(kTypeNames[static_cast<int>(characteristic.Type)], "type"));
        Key("units", BasicString(kUnitNames[static_cast<int>(characteristic.Units)], "units"));
        // Only the chosen form's inputs are written. What the project holds for other forms is not
        // saved and reads back as defaults.
        switch (characteristic.Form) {
            case TRepresentationForm::rfAnalytical:
                Key("coefficients", NumberArray(characteristic.Coefficients));
                break;
            case TRepresentationForm::rfTable:
            case TRepresentationForm::rfRtTable:
                // The file has priority, and the pairs are then left out, because ReadTable
                // refuses a section that holds both.
                if (!characteristic.DataFile.empty()) {
                    PathKey("characteristic", "data_file", characteristic.DataFile);
                    break;
                }
                Line("data = [");
                for (const TMeasuredPoint& point : characteristic.Data) {
                    CheckPair(point, characteristic.Units);
                    // The comma after the last pair stays as well; TOML allows it in an array.
                    Line("    [" + NumberText(point.Temperature) + ", " +
                         NumberText(point.Resistance) + "],");
                }
                Line("]");
                break;
            case TRepresentationForm::rfBeta: {
                const TBetaInput& beta = characteristic.Beta;
                Key("beta", "{ r0 = " + NumberText(beta.R0) + ", t0 = " + NumberText(beta.T0) +
                                ", b = " + NumberText(beta.B) + " }");
                break;
            }
            case TRepresentationForm::rfPoints: {
                std::string points;
                for (const TMeasuredPoint& point : characteristic.Points)
                    points += std::string(points.empty() ? "" : ", ") + "[" +
                              NumberText(point.Temperature) + ", " + NumberText(point.Resistance) +
                              "]";
                Key("points", "[" + points + "]");
                break;
            }
            case TRepresentationForm::rfRtd:
                Key("r0", NumberText(characteristic.Rtd.R0));
                if (const auto& c = characteristic.Rtd.Coefficients)
                    Key("coefficients", NumberArray(*c));
                break;
            case TRepresentationForm::rfKty: {
                const TKtyInput& kty = characteristic.Kty;
                Key("r25", NumberText(kty.R25));
                Key("a", NumberText(kty.A));
                Key("b", NumberText(kty.B));
                Key("t_ref", NumberText(kty.TRef));
                break;
            }
        }
    }

    static std::string NumberArray(const std::array<TProjectNumber, 3>& numbers) {
        return "[" + NumberText(numbers[0]) + ", " + NumberText(numbers[1]) + ", " +
               NumberText(numbers[2]) + "]";
    }

    void WriteFormula(const TFormulaInput& formula) {
        Section("formula");
        // Writes exactly one source, since ReadFormula refuses two. For a file or a preset the
        // lines themselves are not saved: they are read from it again when the project is loaded.
        if (!formula.File.empty()) {
            PathKey("formula", "file", formula.File);
        } else if (!formula.Preset.empty()) {
            StringKey("formula", "preset", formula.Preset);
        } else {
            std::string text;
            // The line ends stand between the lines and not after the last, so the lines A and B
            // give "A\nB".
            for (std::size_t i = 0; i < formula.Lines.size(); ++i) {
                if (i > 0)
                    text += '\n';
                text += formula.Lines[i];
            }
            if (text.size() > kMaxFormulaFileBytes)
                throw Error(
                    msg::FillFields(msg::kProjectTextTooLongFormat,
                                    {"formula.text", msg::FormatByteSize(kMaxFormulaFileBytes)}));
            Key("text", MultiLineString(text, "formula.text"));
        }
        if (formula.Parameters.empty())
            return;
        Section("formula.parameters");
        for (const TParameterSetting& setting : formula.Parameters)
            Key(ParameterKey(setting.Name), ParameterValueText(setting));
    }

    static std::string ParameterKey(const std::string& name) {
        // TOML allows letters, digits, "_" and "-" in a key without quotes. Other names have to be
        // quoted; a bare dot, for example, would be read as a table within a table.
        const bool bare = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-';
        });
        return bare ? name : BasicString(name, "formula.parameters");
    }

    /// The number as typed when TOML can hold it so, else the text ("4.7K").
    static std::string ParameterValueText(const TParameterSetting& setting) {
        // Both forms read back as the same text, because ReadParameters takes a string as it
        // stands and a number by its characters in the file.
        if (IsTomlDecimal(setting.Text))
            return setting.Text;
        return BasicString(setting.Text, "formula.parameters." + setting.Name);
    }

    /// The sweep as the reader takes it: numbers it refuses are refused here.
    void WriteSweep(const TSweepInput& sweep, TTemperatureUnitsEnum units) {
        // Taken before the check below, so that a text that is no number is refused with the text
        // itself in the message, and not as a value that is not finite.
        const std::string min = NumberText(sweep.Min);
        const std::string max = NumberText(sweep.Max);
        const std::string step = NumberText(sweep.Step);
        if (const auto problem =
                FindSweepProblem(sweep, units, {"sweep.min", "sweep.max", "sweep.step"}))
            throw Error(problem->Message);
        // Written as "not above 0" so that NaN is refused too, which the comparison `Value <= 0`
        // would let through.
        if (sweep.MaxError && !(sweep.MaxError->Value > 0))
            throw Error(msg::FormatTargetErrorNotPositive(sweep.MaxError->Text));
        Section("sweep");
        Key("min", min);
        Key("max", max);
        Key("step", step);
        // Left out when unset, so that the sweep goes on following the characteristic's units
        // after the project is read again.
        if (sweep.Units)
            Key("units", BasicString(kUnitNames[static_cast<int>(*sweep.Units)], "sweep.units"));
        if (sweep.MaxError)
            Key("max_error", NumberText(*sweep.MaxError));
    }

    void WriteTolerance(const TToleranceInput& tolerance) {
        // Writes no section when there is nothing to put in it; a file without one reads back as a
        // project that asks for no budget.
        if (!tolerance.Asked())
            return;
        Section("tolerance");
        for (const TToleranceSetting& setting : tolerance.Settings)
            Key(ParameterKey(setting.Name),
                IsTomlDecimal(setting.Text)
                    ? setting.Text
                    : BasicString(setting.Text, "tolerance." + setting.Name));
        if (tolerance.MaxBudget) {
            if (!(tolerance.MaxBudget->Value > 0))
                throw Error(
                    msg::FillFields(msg::kMaxBudgetNotPositiveFormat, {tolerance.MaxBudget->Text}));
            Key(kMaxBudgetKey, NumberText(*tolerance.MaxBudget));
        }
    }

    void WriteCode(const TCodeInput& code) {
        Section("code");
        StringKey("code", "identifier", code.Identifier);
        if (!IsSafeCommentText(code.PartNumber))
            throw Error(msg::FormatUnsafeCommentText("'code.part_number'"));
        StringKey("code", "part_number", code.PartNumber);
        // Written in every project, even with the default name. A relative Out counts from the
        // current folder, because PathForFile makes it absolute before relating it to the
        // project's folder.
        PathKey("code", "out", code.Out);
        if (!code.Templates.empty())
            PathKey("code", "templates", code.Templates);
        // This key and the two below are written only when they differ from the default, and a
        // missing key reads back as that default.
        if (code.Asm != TAsmDialect::adIntel)
            Key("asm", BasicString(kAsmDialectNames[static_cast<int>(code.Asm)], "code.asm"));
        if (code.LineEnds)
            Key("line_ends",
                BasicString(kLineEndNames[static_cast<int>(*code.LineEnds)], "code.line_ends"));
        if (code.Outputs != TOutputSelection::osAll)
            Key("only",
                BasicString(kOutputSelectionNames[static_cast<int>(code.Outputs)], "code.only"));
    }

    /// The shape, and the size of its table when one is given; the reader's refusals are
    /// refused here.
    void WriteShape(const TCodeInput& code, const TSweepInput& sweep) {
        // Uniform is the default, so without sizes nothing needs to be written. A size left set
        // beside the uniform shape does not take this exit; it reaches the loop and is refused
        // there.
        if (code.Shape == TTableShape::tsUniform && !code.Entries && !code.IndexShift)
            return;
        Key("shape", BasicString(ShapeName(code.Shape), "code.shape"));
        for (const TShapeSizeKey& size : kShapeSizeKeys) {
            const std::optional<int>& value = code.*size.Member;
            if (!value)
                continue;
            const std::string name = "code." + std::string(size.Key);
            if (code.Shape != size.Shape)
                throw Error(msg::FillFields(msg::kProjectKeyNeedsShapeFormat,
                                            {name, ShapeName(size.Shape)}));
            if (*value < size.Min || *value > size.Max)
                throw Error(
                    msg::FillFields(msg::kProjectOutOfRangeFormat,
                                    {name, std::to_string(size.Min), std::to_string(size.Max)}));
            if (sweep.MaxError)
                throw Error(msg::FillFields(msg::kProjectOnlyOneOfFormat,
                                            {"'sweep.max_error' and '" + name + "'"}));
            Key(size.Key, std::to_string(*value));
        }
    }

    const std::string& FPath;
    std::string FOut;
};

std::string AbsolutePath(const std::string& path) {
    return Normal(path).string();
}

}  // namespace

namespace {

std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Removes a single mark at the very start. Offset counts bytes and columns from the first byte
    // it is given, so the mark has to go before the reader is built.
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    return text;
}

}  // namespace

TProject ParseProjectText(std::string_view text, const std::string& path,
                          const std::string& presetsFolder) {
    // `path` serves the messages and the joining of relative paths; the project file itself is not
    // opened here. A formula file or preset that the text names is read, though.
    return TProjectReader(WithoutByteOrderMark(text), path, presetsFolder).Read();
}

// Finds the output base name without a full read, so it also works for a project that
// TProjectReader would refuse, say for an unknown key. Whatever keeps the name from being found,
// such as an unreadable file, broken TOML or an `out` that is no text, gives nothing instead of an
// error.
std::optional<std::string> ProjectFileBaseName(const std::string& path) {
    std::string bytes;
    if (TryReadFile(path, bytes))
        return std::nullopt;
    const std::string_view text = WithoutByteOrderMark(bytes);
    if (TomlValueLimitPassed(text, kMaxProjectValues))
        return std::nullopt;
    toml::table root;
    try {
        root = toml::parse(text, std::string_view(path));
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
    const toml::node* out = root.at_path("code.out").node();
    // The same default that TProjectReader::Read sets. The two have to agree, as does the joining
    // below with TProjectReader::Path, or this name would differ from the one a full read gives.
    if (!out)
        return FolderOf(path) + std::string(kDefaultBaseFileName);
    const auto value = out->value<std::string>();
    if (!out->is_string() || !value || value->empty())
        return std::nullopt;
    return IsAbsolutePath(*value) ? *value : FolderOf(path) + *value;
}

TProject LoadProjectFile(const std::string& path, const std::string& presetsFolder) {
    std::string bytes;
    if (const auto reason = TryReadFile(path, bytes))
        throw Error(msg::FormatCannotOpenFile(path, *reason));
    return ParseProjectText(bytes, path, presetsFolder);
}

std::string WriteProjectText(const TProject& project, const std::string& path) {
    return TProjectWriter(path).Write(project);
}

void SaveProjectFile(const TProject& project, const std::string& path) {
    // The text is complete before WriteFileAtomic is called, so a project the writer refuses
    // leaves an existing file as it was.
    WriteFileAtomic(path, WriteProjectText(project, path));
}

std::vector<std::string> ProjectInputFiles(const TProject& project,
                                           const std::string& defaultTemplateFolder,
                                           const std::string& presetsFolder) {
    std::vector<std::string> files;
    const TRepresentationForm form = project.Characteristic.Form;
    // The data file counts only for the two forms that read it; a name left over from another
    // choice of form is passed over.
    if ((form == TRepresentationForm::rfTable || form == TRepresentationForm::rfRtTable) &&
        !project.Characteristic.DataFile.empty())
        files.push_back(AbsolutePath(project.Characteristic.DataFile));
    if (!project.Formula.File.empty())
        files.push_back(AbsolutePath(project.Formula.File));
    else if (!project.Formula.Preset.empty())
        files.push_back(AbsolutePath(
            FindCircuitPreset(presetsFolder.empty() ? ShippedPresetsFolder() : presetsFolder,
                              project.Formula.Preset)
                .Path));
    const std::string& folder =
        project.Code.Templates.empty() ? defaultTemplateFolder : project.Code.Templates;
    // With neither a folder in the project nor a default one there are no template files to name,
    // and the list ends with the inputs above.
    if (!folder.empty())
        for (const std::string& path :
             TemplatePaths(folder, {project.Code.Asm, project.Code.Outputs, project.Code.Shape}))
            files.push_back(AbsolutePath(path));
    return files;
}

void PlaceDefaultOutputsBeside(TProject& project, const std::string& path) {
    // Acts only on the untouched default name, so a base name the user chose stays. A second call
    // changes nothing more: once a folder is in front, the name no longer equals the default.
    if (project.Code.Out == kDefaultBaseFileName)
        project.Code.Out = FolderOf(path) + std::string(kDefaultBaseFileName);
}

}  // namespace quenlox
