/*
 * Checks how "' param" comment lines at the top of a formula become parameters with a value, unit,
 * description, optional tolerance and source position, and how NAME=VALUE settings then override
 * them. Declarations are parsed first; a setting is split into name and text, resolved against the
 * declared names, which fills in its number, and then combined with the defaults by
 * ParameterValues. Errors are compared as whole messages, mostly with the line:column at their
 * end. The tests share no state.
 */
#include "formula/FormulaParameters.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "util/Error.h"

namespace quenlox {
namespace {

using testing::ErrorMessageOf;
using Lines = std::vector<std::string>;

TEST(ParseFormulaParameters, ReadsEveryPieceOfADeclaration) {
    const TFormulaParameters parameters = ParseFormulaParameters({
        "' Pull-up divider",
        "",
        "REM a remark between the declarations",
        "' param R_PULLUP = 4.7K ohm \"Pull-up resistor from the ADC input to the reference\"",
        "    'PARAM  gain=1,5   -   \"Gain, no unit\"   ",
        "' param I_SOURCE = 50E-6 A \"Current\"",
        "' param V_OFFSET = -0.25 V \"\"",
        "Nadc = Rt",
    });
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(
        parameters[0],
        (TFormulaParameter{"R_PULLUP", 4700, "4.7K", "ohm",
                           "Pull-up resistor from the ADC input to the reference", 4, 9, ""}));
    // Keyword case, indentation and a decimal comma are all accepted, and the unit - is stored as
    // an empty string.
    EXPECT_EQ(parameters[1],
              (TFormulaParameter{"gain", 1.5L, "1,5", "", "Gain, no unit", 5, 13, ""}));
    // The value must equal the double nearest to 50E-6. A number read at long double precision
    // would differ wherever that type is wider.
    EXPECT_EQ(parameters[2].Value, static_cast<double>(50E-6));
    EXPECT_EQ(parameters[2].Unit, "A");
    EXPECT_EQ(parameters[3].Value, -0.25L);
    EXPECT_EQ(parameters[3].Description, "");
}

TEST(ParseFormulaParameters, AUsualToleranceFollowsTheDescription) {
    const TFormulaParameters parameters = ParseFormulaParameters({
        "' param R_PULLUP = 4K7 ohm \"Pull-up\" tolerance 1%",
        "' param V_REF = 3V3 V \"Reference\"   TOLERANCE   10m",
        "' param GAIN = 2 - \"Gain\" tolerance 0,5%",
        "' param R2 = 1K ohm \"tolerance 5%\"",
    });
    ASSERT_EQ(parameters.size(), 4u);
    // The tolerance stays as written, with its percent sign, suffix or decimal comma, and is empty
    // when none is given.
    EXPECT_EQ(parameters[0].Tolerance, "1%");
    EXPECT_EQ(parameters[0].Description, "Pull-up");
    EXPECT_EQ(parameters[1].Tolerance, "10m");
    EXPECT_EQ(parameters[2].Tolerance, "0,5%");
    // Inside the quotes the word is plain description text; the keyword counts only behind the
    // closing quote.
    EXPECT_EQ(parameters[3].Tolerance, "");
    EXPECT_EQ(parameters[3].Description, "tolerance 5%");
}

TEST(ParseFormulaParameters, CommentsThatAreNoDeclarations) {
    // "param" must be a word of its own; other comments and code are passed over.
    EXPECT_TRUE(ParseFormulaParameters({"' parameters of the circuit:", "' paramX = 1 - \"x\"",
                                        "R1 = 5000", "' R1 is the pull-up", "Nadc = Rt"})
                    .empty());
    EXPECT_TRUE(ParseFormulaParameters({}).empty());
}

TEST(ParseFormulaParameters, MalformedDeclarationsNameTheirLineAndColumn) {
    struct TCase {
        const char* line;
        const char* message;
    };
    // A column points at the offending word, or one past the end where something is missing: "'
    // param" has 7 characters, so the missing name is reported at 8. The unit decides the wording
    // for a bad value, so 4.7.1 with ohm is called no resistance.
    const TCase cases[] = {
        {"' param", "Expected a parameter name after 'param' at 2:8"},
        {"' param 1X = 1 - \"d\"", "Expected a parameter name after 'param' at 2:9"},
        {"' param X 1 - \"d\"", "Expected '=' after the parameter name at 2:11"},
        {"' param X =", "Expected the parameter's value after '=' at 2:12"},
        {"' param X = 4.7.1 ohm \"d\"",
         "'4.7.1' is not a resistance: use a number with K or M (4.7K), or the 4K7 form at 2:13"},
        {"' param X = 2k2M ohm \"d\"",
         "K and M suffixes simultaneous using are not enabled at 2:13"},
        {"' param X = 1",
         "Expected the parameter's unit after its value (one word, or - for "
         "none) at 2:14"},
        {"' param X = 1 \"d\"",
         "Expected the parameter's unit after its value (one word, or - "
         "for none) at 2:15"},
        {"' param X = 1 V",
         "Expected the parameter's description in double quotes after its "
         "unit at 2:16"},
        {"' param X = 1 V d",
         "Expected the parameter's description in double quotes after its "
         "unit at 2:17"},
        {"' param X = 1 V \"d", "The parameter's description has no closing double quote at 2:17"},
        {"' param X = 1 V \"d\" e", "Unexpected text after the parameter's description at 2:21"},
        {"' param X = 1 V \"d\" tolerance",
         "Expected the parameter's usual tolerance after 'tolerance', such as 1% at 2:30"},
        {"' param X = 1 V \"d\" tolerance 1x",
         "The tolerance 1x of parameter X is neither a percentage such as 1% nor a value in its "
         "unit, 0 or more at 2:31"},
        {"' param X = 1 ohm \"d\" tolerance -1%",
         "The tolerance -1% of parameter X is neither a percentage such as 1% nor a value in its "
         "unit, 0 or more at 2:33"},
        {"' param X = 1 V \"d\" tolerance 1% x",
         "Unexpected text after the parameter's tolerance at 2:34"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ErrorMessageOf([&] {
                      ParseFormulaParameters({"' circuit", c.line});
                  }),
                  c.message);
    }
}

TEST(ParseFormulaParameters, TheErrorCarriesItsPosition) {
    try {
        ParseFormulaParameters({"'", "", "' param X 1 - \"d\""});
        // Reached only when nothing was thrown; FAIL also ends the test.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Position().Line, 3);
        EXPECT_EQ(error.Position().Column, 11);
    }
}

TEST(ParseFormulaParameters, NamesAreDeclaredOnceWithoutRegardToCase) {
    // The message takes its spelling and position from the second declaration and adds the line of
    // the first.
    EXPECT_EQ(ErrorMessageOf([] {
                  ParseFormulaParameters({"' param R1 = 1 - \"a\"", "' param r1 = 2 - \"b\""});
              }),
              "Parameter r1 is declared twice (first at line 1) at 2:9");
}

TEST(ParseFormulaParameters, ADeclarationBelowTheFirstStatementIsRefused) {
    // K = 2 ends the block in which declarations may stand. The column is that of the apostrophe,
    // 3 after two blanks, not that of the name.
    EXPECT_EQ(
        ErrorMessageOf([] {
            ParseFormulaParameters({"' param R1 = 1 - \"a\"", "K = 2", "  ' param R2 = 1 - \"b\""});
        }),
        "A parameter is declared in the comment lines at the top of the formula, before "
        "its first statement at 3:3");
}

TEST(ParameterSettings, ValuesAssignmentsAndUnknownNames) {
    const TFormulaParameters declared =
        ParseFormulaParameters({"' param R_PULLUP = 4.7K ohm \"a\"", "' param GAIN = 2 - \"b\""});
    // Without settings each parameter gives its declared value, in declaration order.
    EXPECT_EQ(ParameterValues(declared, {}), (std::vector<long double>{4700, 2}));
    // GAIN is set twice in two spellings. The later entry wins, so the values below hold 2.5 and
    // not 3.
    TParameterSettings settings = {ParseParameterAssignment("r_pullup=4K7"),
                                   ParseParameterAssignment("GAIN=3"),
                                   ParseParameterAssignment("Gain=2.5")};
    EXPECT_EQ(ErrorMessageOf([&] { ResolveParameterSettings(declared, settings); }),
              testing::kNoError);
    // Resolving writes the number into the caller's list and leaves the name as the caller spelled
    // it.
    EXPECT_EQ(settings[0], (TParameterSetting{"r_pullup", "4K7", 4700}));
    EXPECT_EQ(ParameterValues(declared, settings), (std::vector<long double>{4700, 2.5L}));

    // 1e999 lies beyond the range of a double and is refused as not finite, under the declared
    // spelling R_PULLUP although the setting says r_pullup.
    const std::pair<TParameterSettings, std::string> refused[] = {
        {{{"R_PULLDOWN", "1", 0}},
         "Unknown parameter 'R_PULLDOWN': the formula declares R_PULLUP, GAIN"},
        {{{"R_PULLUP", "4.7KK", 0}},
         "'4.7KK' is not a resistance: use a number with K or M (4.7K), or the 4K7 form"},
        {{{"r_pullup", "1e999", 0}}, "R_PULLUP = 1e999 is not a finite value"},
        {{{"GAIN", "abc", 0}}, "'abc' is not a valid floating point value"},
    };
    for (const auto& c : refused) {
        // Resolving takes a list it can change, and the table is const, so each case works on a
        // copy.
        TParameterSettings given = c.first;
        EXPECT_EQ(ErrorMessageOf([&] { ResolveParameterSettings(declared, given); }), c.second);
    }
    EXPECT_EQ(ErrorMessageOf([] {
                  TParameterSettings none = {{"X", "1", 0}};
                  ResolveParameterSettings({}, none);
              }),
              "Unknown parameter 'X': the formula declares no parameters");
    // An assignment needs a name, an = and a value; each of the three is left out once, and then
    // all of them.
    for (const char* bad : {"R1", "=5", "R1=", ""})
        EXPECT_EQ(ErrorMessageOf([&] { ParseParameterAssignment(bad); }),
                  std::string("'") + bad + "' is not NAME=VALUE");
}

TEST(ParameterSettings, TheUnitChoosesTheNumberEntry) {
    // The unit selects the notation: Ohms reads 4K7 as 4700, V reads 3V3 as 3.3, A reads 50u as
    // 0.00005, and - reads 1K5 as 1500.
    const TFormulaParameters declared = ParseFormulaParameters({
        "' param R = 4K7 Ohms \"RKM code\"",
        "' param V_REF = 3V3 V \"volts\"",
        "' param I_SOURCE = 50u A \"amperes\"",
        "' param GAIN = 1K5 - \"a plain number keeps K and M\"",
    });
    EXPECT_EQ(ParameterValues(declared, {}),
              (std::vector<long double>{4700, static_cast<double>(3.3), static_cast<double>(50e-6),
                                        1500}));
    // The settings come in another order than the declarations and leave out GAIN. The result
    // still follows the declarations, and GAIN keeps its 1500.
    TParameterSettings settings = {{"V_REF", "2V5", 0}, {"I_SOURCE", "2m5", 0}, {"R", "R47", 0}};
    ResolveParameterSettings(declared, settings);
    EXPECT_EQ(ParameterValues(declared, settings),
              (std::vector<long double>{static_cast<double>(0.47), 2.5, static_cast<double>(2.5e-3),
                                        1500}));
    EXPECT_EQ(ErrorMessageOf([] { ParseFormulaParameters({"' param V = 1K V \"\""}); }),
              "'1K' is not a voltage: use a number with m, u or n (4.7m), or the 3V3 form at 1:13");
    EXPECT_EQ(ErrorMessageOf([] { ParseFormulaParameters({"' param R_PULLUP = 1e999 ohm \"\""}); }),
              "R_PULLUP = 1e999 is not a finite value at 1:20");
}

TEST(ParameterSettings, ManyDeclarationsCostLinearWork) {
    // As many declarations as a formula file within the size limit holds.
    std::vector<std::string> lines;
    // Comparing each name with all those before it would take about 20 billion comparisons for
    // 200,000 lines.
    for (int i = 0; i < 200'000; ++i)
        lines.push_back("' param P" + std::to_string(i) + " = 1 - \"p\"");
    lines.push_back("' param p7 = 1 - \"again\"");
    EXPECT_EQ(ErrorMessageOf([&] { ParseFormulaParameters(lines); }),
              "Parameter p7 is declared twice (first at line 8) at 200001:9");
    TParameterSettings settings;
    for (int i = 0; i < 200'000; i += 2) settings.push_back({"p" + std::to_string(i), "2", 0});
    // The duplicate has to go before the list can be parsed for the settings.
    lines.pop_back();
    const TFormulaParameters declared = ParseFormulaParameters(lines);
    ResolveParameterSettings(declared, settings);
    // Index 199'998 is the last even one, so it belongs to the last parameter that was given a
    // setting; its declared value is 1.
    EXPECT_EQ(ParameterValues(declared, settings)[199'998], 2);
}

}  // namespace
}  // namespace quenlox
