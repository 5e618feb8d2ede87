// The formula's circuit preset and parameter values in a project file.

#include <gtest/gtest.h>

#include <filesystem>

#include "ErrorMessage.h"
#include "presets/CircuitPresets.h"
#include "project/ProjectFile.h"
#include "util/Error.h"

namespace quenlox {

// Googletest finds PrintTo by argument-dependent lookup, which ignores using-directives, so it
// stands in quenlox itself; inside the unnamed namespace below it would not be found and a failed
// comparison would not print settings this way.
void PrintTo(const TParameterSetting& setting, std::ostream* out) {
    *out << setting.Name << "=" << setting.Text << " (" << static_cast<double>(setting.Value)
         << ")";
}

namespace {

using testing::ErrorMessageOf;

constexpr const char* kPath = "fw/ntc.quenlox";
const std::string kPresets = std::string(QUENLOX_TEMPLATE_DIR) + "/../presets";
const std::string kHead = "format = 1\ncharacteristic.coefficients = [1, 2, 3]\n";

TProject Parse(const std::string& text) {
    return ParseProjectText(kHead + text, kPath, kPresets);
}

// Settings keep the order and the spelling of the file, here a lower-case r_pullup beside
// V_SUPPLY. Text holds what was written and Value what it means: "5,0" stays "5,0" but counts as
// 5, and the bare 4700 gets the text "4700".
TEST(ProjectPreset, ThePresetsLinesAndParameterValuesAnyCase) {
    const TProject project = Parse(
        "[formula]\npreset = \"supply-divider\"\n"
        "[formula.parameters]\nr_pullup = 4700\nV_SUPPLY = \"5,0\"\nv_ref = \"2.048\"\n");
    EXPECT_EQ(project.Formula.Preset, "supply-divider");
    EXPECT_TRUE(project.Formula.File.empty());
    EXPECT_EQ(project.Formula.Lines, FindCircuitPreset(kPresets, "supply-divider").Lines);
    EXPECT_EQ(project.Formula.Parameters,
              (TParameterSettings{
                  {"r_pullup", "4700", 4700}, {"V_SUPPLY", "5,0", 5}, {"v_ref", "2.048", 2.048}}));
}

// The triple quotes let the formula hold its own apostrophe and double quotes unescaped. Only the
// value given in the project becomes a setting: R1 is 10000 from "10K", while the 4K7 declared in
// the text is not listed.
TEST(ProjectPreset, ParametersOfAFormulaText) {
    const TProject project = Parse(
        "[formula]\ntext = '''\n' param R1 = 4K7 ohm \"Top\"\nNadc = Rt / R1\n'''\n"
        "parameters.R1 = \"10K\"\n");
    EXPECT_EQ(project.Formula.Parameters, (TParameterSettings{{"R1", "10K", 10000}}));
}

TEST(ProjectPreset, WrittenAndReadBack) {
    TProject project;
    project.Formula.Preset = "pullup-divider";
    project.Formula.Lines = FindCircuitPreset(kPresets, "pullup-divider").Lines;
    project.Formula.Parameters = {{"R_PULLUP", "4.7K", 4700}};
    const std::string written = WriteProjectText(project, kPath);
    EXPECT_NE(written.find("[formula]\npreset = \"pullup-divider\"\n\n[formula.parameters]\n"
                           "R_PULLUP = \"4.7K\"\n"),
              std::string::npos)
        << written;
    // The file names the preset and leaves its lines out, so reading has to fetch them again from
    // kPresets. The equality after the read fails if Lines are not restored.
    EXPECT_EQ(written.find("text ="), std::string::npos);
    const TProject read = ParseProjectText(written, kPath, kPresets);
    EXPECT_EQ(read.Formula, project.Formula);
    EXPECT_EQ(WriteProjectText(read, kPath), written);

    // A text that is a plain number is written without quotes, whereas "4.7K" above needed them to
    // be a valid value.
    project.Formula.Parameters = {{"R_PULLUP", "4700", 4700}};
    EXPECT_NE(WriteProjectText(project, kPath).find("R_PULLUP = 4700\n"), std::string::npos);
}

TEST(ProjectPreset, ThePresetIsAnInputFile) {
    TProject project;
    project.Formula.Preset = "pullup-divider";
    const std::vector<std::string> files = ProjectInputFiles(project, "/t/", kPresets);
    // kPresets contains a ".." step, so the expected path must be made absolute and normalised
    // before it can equal the listed one. The preset's file has to come first in the list.
    EXPECT_EQ(files.front(),
              std::filesystem::absolute(FindCircuitPreset(kPresets, "pullup-divider").Path)
                  .lexically_normal()
                  .string());
    EXPECT_EQ(files.size(), 5u);
}

// Positions are line:column in the whole text, and what they point at depends on the error. A bad
// value is marked where it starts: in formula.preset = 3 the value follows 17 characters, hence
// 3:18. An unknown parameter is marked at its own name, so parameters.R_PULLDOWN gives column 12,
// after the 11 characters of "parameters.". For two keys that exclude each other, the later one is
// marked, and parameter names that differ only in case count as the same key.
TEST(ProjectPreset, ErrorsNameTheKeyAndThePlace) {
    struct TCase {
        const char* text;
        const char* message;
    };
    // The last case maps a place inside the formula back to the file. The opening quote of text
    // stands in column 8 and the parser stops at the formula's 11th character, the 1 where '=' was
    // due, so the error is at column 8 + 11 = 19.
    const TCase cases[] = {
        {"formula.preset = \"pullup\"\n",
         "3:18: Unknown circuit preset 'pullup': the shipped presets are bridge-amplifier, "
         "current-source, divider-amplifier, parallel-divider, pulldown-divider, "
         "pullup-divider, series-divider, supply-divider"},
        {"formula.preset = 3\n", "3:18: 'formula.preset' must be a string"},
        {"[formula]\ntext = \"Nadc = 1\"\npreset = \"pullup-divider\"\n",
         "5:1: give only one of 'formula.text' and 'formula.preset'"},
        {"[formula]\npreset = \"pullup-divider\"\nparameters.R_PULLDOWN = 1\n",
         "5:12: Unknown parameter 'R_PULLDOWN': the formula declares R_PULLUP, V_REF"},
        {"[formula.parameters]\nR1 = 1\n",
         "4:1: Unknown parameter 'R1': the formula declares no parameters"},
        {"[formula]\npreset = \"pullup-divider\"\n[formula.parameters]\nR_PULLUP = 1\n"
         "r_pullup = 2\n",
         "7:1: give only one of 'formula.parameters.R_PULLUP' and "
         "'formula.parameters.r_pullup'"},
        {"[formula]\npreset = \"pullup-divider\"\n[formula.parameters]\nR_PULLUP = true\n",
         "6:12: 'formula.parameters.R_PULLUP' must be a number or a text such as \"4.7K\""},
        {"[formula]\npreset = \"pullup-divider\"\n[formula.parameters]\nR_PULLUP = \"4k7M\"\n",
         "6:12: K and M suffixes simultaneous using are not enabled"},
        {"[formula]\ntext = \"' param X 1 - \\\"d\\\"\"\nparameters.X = 1\n",
         "4:19: Expected '=' after the parameter name"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The path handed to the parser leads each message, so the table holds only the part from
        // the line number on.
        EXPECT_EQ(ErrorMessageOf([&] { Parse(c.text); }), std::string(kPath) + ":" + c.message);
    }
}

}  // namespace
}  // namespace quenlox
