/*
 * Checks the step from template to generated text: placeholders are replaced by values of the
 * configuration and the table, line ends are made uniform, and a limit on the text size is kept.
 * The Expand functions take template text directly, while the Generate functions load it from a
 * folder, so their tests write small templates to a temporary one. ExpandFixture covers the
 * uniform table and ShapedExpand the breakpoint and indexed ones, whose data come through
 * TGenerationOptions. Other tests check the template names, the search for unknown placeholders
 * and the shipped templates.
 */
#include "codegen/Templates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "ErrorMessage.h"
#include "codegen/ShapedTemplates.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

constexpr std::string_view kStamp = "0123456789abcdef";

// Holds placeholders of different outputs, so each expansion also shows which ones it leaves as
// they stand.
constexpr const char* kAll =
    "r=%RUN_STAMP% h=%C_HEADER_FILE% i=%IDENTIFIER_NAME% p=%PART_NUMBER% n=%TABLE_SIZE% "
    "t=%C_TYPE%\n"
    "min=%TEMP_MIN% max=%TEMP_MAX% step=%TEMP_STEP% %THERM_TYPE% %BYTE_LEN%\n"
    "{%TABLE_DATA%}\n";

// The configuration keeps its defaults unless a test changes a field, and the fixture is made anew
// for each test, so such changes do not reach the next one.
class ExpandFixture : public ::testing::Test {
  protected:
    ExpandFixture() : table(0) {
        const double codes[] = {254, 250, 245, 239, 232, 224, 215, 205, 194, 182};
        // The temperatures run from -20 to 25. The expected max=80 thus comes from the
        // configuration, not from the last row.
        for (int i = 0; i < 10; ++i) table.Add(-20 + 5 * i, codes[i]);
    }
    std::string Lines(const char* text) { return NormalizeLines(text); }

    TThermistorConfiguration configuration;
    TTableData table;
};

TEST_F(ExpandFixture, EachOutputReplacesItsOwnPlaceholders) {
    // The C block ends its last line itself, so the closing brace stands on the next line; the
    // assembler block leaves its last line open, and the brace follows 182 directly.
    const std::string cData =
        "{       254,   250,   245,   239,   232,   224,   215,   205,\r\n"
        "       194,   182\r\n}\r\n";
    EXPECT_EQ(ExpandCHeader(Lines(kAll), configuration, table, kStamp),
              "r=0123456789abcdef h=%C_HEADER_FILE% i=ResistanceLookupTable p=PART-NUMBER n=10 "
              "t=BYTE\r\n"
              "min=-20 max=80 step=5 THERM_NTC %BYTE_LEN%\r\n" +
                  cData);
    EXPECT_EQ(ExpandCSource(Lines(kAll), configuration, table, "C:\\out\\ADCLookUpTable", kStamp),
              "r=0123456789abcdef h=ADCLookUpTable.h i=ResistanceLookupTable p=PART-NUMBER n=10 "
              "t=BYTE\r\n"
              "min=-20 max=80 step=5 THERM_NTC %BYTE_LEN%\r\n" +
                  cData);
    // Assembler pads the table size to eight columns and leaves %C_HEADER_FILE% and %C_TYPE%
    // alone.
    EXPECT_EQ(ExpandAsmSource(Lines(kAll), configuration, table, kStamp),
              "r=0123456789abcdef h=%C_HEADER_FILE% i=ResistanceLookupTable p=PART-NUMBER "
              "n=      10 t=%C_TYPE%\r\n"
              "min=-20 max=80 step=5 THERM_NTC DBCOND\r\n"
              "{  DB       254,     250,     245,     239,     232,     224,     215,     205\r\n"
              "  DB       194,     182}\r\n");
    EXPECT_EQ(ExpandAsmInclude(Lines(kAll), configuration, table, kStamp),
              "r=0123456789abcdef h=%C_HEADER_FILE% i=ResistanceLookupTable p=PART-NUMBER "
              "n=      10 t=%C_TYPE%\r\n"
              "min=-20 max=80 step=5 THERM_NTC DBCOND\r\n"
              "{%TABLE_DATA%}\r\n");
}

TEST_F(ExpandFixture, ValuesByConfiguration) {
    configuration.ElementType = TCType::ctLong;
    configuration.ThermistorType = TThermistorType::ttPTC;
    configuration.TempratureMin = -2.5L;
    // A third has no finite decimal form, so it shows the 15 significant digits a number is
    // printed with; -2.5 shows that no zeros are added.
    configuration.TemperatureSteps = 1.0L / 3;
    const char* text = "%C_TYPE% %BYTE_LEN% %THERM_TYPE% %TEMP_MIN% %TEMP_STEP%";
    EXPECT_EQ(ExpandCHeader(Lines(text), configuration, table, kStamp),
              "LONG %BYTE_LEN% THERM_PTC -2.5 0.333333333333333\r\n");
    EXPECT_EQ(ExpandAsmSource(Lines(text), configuration, table, kStamp),
              "%C_TYPE% DWCOND THERM_PTC -2.5 0.333333333333333\r\n");
    EXPECT_EQ(ExpandAsmInclude(Lines(text), configuration, table, kStamp),
              "%C_TYPE% DBCOND THERM_PTC -2.5 0.333333333333333\r\n");
}

// No codes give an empty block with no line break in it, so the brackets stay side by side.
TEST_F(ExpandFixture, EmptyTable) {
    const TTableData empty(0);
    EXPECT_EQ(
        ExpandCSource(Lines("[%TABLE_SIZE%][%TABLE_DATA%]"), configuration, empty, "x", kStamp),
        "[0][]\r\n");
    EXPECT_EQ(ExpandAsmSource(Lines("[%TABLE_SIZE%][%TABLE_DATA%]"), configuration, empty, kStamp),
              "[       0][]\r\n");
}

// The part number is replaced before the temperature, so a placeholder inside it is found by the
// later step: "P%TEMP_MIN%" becomes "P-20". Replacing the temperature first would leave the name
// in the text.
TEST_F(ExpandFixture, EarlierValuesAreSearchedByLaterReplacements) {
    configuration.PartNumber = "P%TEMP_MIN%";
    const char* text = "%PART_NUMBER%";
    EXPECT_EQ(ExpandCHeader(Lines(text), configuration, table, kStamp), "P-20\r\n");
    EXPECT_EQ(ExpandCSource(Lines(text), configuration, table, "b", kStamp), "P-20\r\n");
    EXPECT_EQ(ExpandAsmSource(Lines(text), configuration, table, kStamp), "P-20\r\n");
    EXPECT_EQ(ExpandAsmInclude(Lines(text), configuration, table, kStamp), "P-20\r\n");
}

TEST_F(ExpandFixture, HeaderFileNameDropsOnlyAGeneratedExtension) {
    // The last extension goes when it is one of the generated ones, such as .C, .Asm or .inc,
    // whatever its case; other dots belong to the name. ".5k" stays, the dot of "my.dir" is in the
    // folder, and of "ntc.h.bak" just the end ".bak" is looked at.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\out\\ADCLookUpTable", "ADCLookUpTable.h"},
        {"D:\\work\\probe.txt", "probe.txt.h"},
        {"/my.dir/table", "table.h"},
        {"out/ntc-1.5k", "ntc-1.5k.h"},
        {"out/ntc.C", "ntc.h"},
        {"out/ntc.Asm", "ntc.h"},
        {"out/ntc.inc", "ntc.h"},
        {"out/ntc.h.bak", "ntc.h.bak.h"},
    };
    for (const auto& [base, header] : cases)
        EXPECT_EQ(ExpandCSource(Lines("%C_HEADER_FILE%"), configuration, table, base, kStamp),
                  std::string(header) + "\r\n")
            << base;
}

TEST(ReplacePlaceholder, Cases) {
    struct Case {
        const char* text;
        const char* placeholder;
        const char* value;
        const char* expected;
    };
    // Names match without regard to case. A value is not searched again for its own placeholder,
    // or replacing "%X%" by "%X%%X%" would never end. "%X" without its closing percent sign is
    // plain text, and line feeds in a value become CR LF.
    const Case cases[] = {
        {"a %X% b %x% c %X%\r\n", "%X%", "1", "a 1 b 1 c 1\r\n"},
        {"%table_size%\r\n", "%TABLE_SIZE%", "21", "21\r\n"},
        {"no placeholder\r\n", "%X%", "1", "no placeholder\r\n"},
        {"%X%\r\n", "%X%", "%X%%X%", "%X%%X%\r\n"},
        {"[%X%]\r\n", "%X%", "a\nb\n", "[a\r\nb\r\n]\r\n"},
        {"%X%%X\r\n", "%X%", "", "%X\r\n"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplacePlaceholder(text, c.placeholder, c.value);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(ReplacePlaceholder, RefusesATextOverTheLimitBeforeBuildingIt) {
    const std::string value(std::size_t{1} << 20, 'x');
    const auto lines = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "%X%\r\n";
        return text;
    };
    std::string text = lines(64);  // 64 MiB of values and the line ends: just too much
    EXPECT_EQ(testing::ErrorMessageOf([&] { ReplacePlaceholder(text, "%X%", value); }),
              "Replacing %X% would make a generated text larger than the limit of 64 MiB "
              "(67108864 bytes): is a placeholder repeated in the template or in the part "
              "number?");
    // The refusal comes before any change: the text still has its 64 placeholders.
    EXPECT_EQ(text, lines(64));
    text = lines(63);
    ReplacePlaceholder(text, "%X%", value);
    EXPECT_EQ(text.size(), 63 * (value.size() + 2));
    // Line breaks of the value that become CR LF count too.
    text = lines(32);
    // Each of the 32 values grows from 1 MiB of line feeds to 2 MiB of CR LF, which gives 64 MiB,
    // and the 64 bytes of the template's own line ends go over the limit. Counted by its
    // unconverted size, the text would seem half as large and pass.
    EXPECT_NE(testing::ErrorMessageOf([&] {
                  ReplacePlaceholder(text, "%X%", std::string(std::size_t{1} << 20, '\n'));
              }),
              testing::kNoError);
}

// CR LF is one break, and a CR or LF alone is one too. "a\n\rb" has two breaks, as the pair counts
// in the order CR LF alone. A last line without an end gets one; an empty text has no line and
// stays empty.
TEST(NormalizeLines, LineEnds) {
    EXPECT_EQ(NormalizeLines("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(NormalizeLines("a\r\n\r\n"), "a\r\n\r\n");
    EXPECT_EQ(NormalizeLines(""), "");
    EXPECT_EQ(NormalizeLines("a\n\rb"), "a\r\n\r\nb\r\n");
    EXPECT_EQ(NormalizeLines("\r"), "\r\n");
    EXPECT_EQ(NormalizeLines("\n\n"), "\r\n\r\n");
    EXPECT_EQ(NormalizeLines("x"), "x\r\n");
}

TEST(GenerateTemplates, MissingTemplateNamesThePath) {
    const TThermistorConfiguration configuration;
    const TTableData table(0);
    const std::string folder = "/nonexistent-quenlox-folder";
    try {
        GenerateCHeader(folder, configuration, table, kStamp);
        FAIL();
    } catch (const Error& e) {
        // rfind with position 0 tests the start of the message; what follows is left open, as it
        // can depend on the system.
        EXPECT_EQ(
            e.message().rfind("Cannot open file \"/nonexistent-quenlox-folder/ctemplate.h\". ", 0),
            0u)
            << e.message();
    }
}

/// A template is kept line for line, with the line end of its first line (a lone CR reads
/// as CR LF, a template of one line as LF) unless one is asked for.
TEST(GenerateTemplates, TemplateWithoutPlaceholdersIsKeptLineForLineWithItsLineEnd) {
    const auto folder = std::filesystem::temp_directory_path() / "quenlox-templates-test";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* bytes;
        std::optional<TLineEnd> asked;
        const char* expected;
    };
    const Case cases[] = {
        {"line 1\n  line 2  \r\n\r\nend", std::nullopt, "line 1\n  line 2  \n\nend\n"},
        {"line 1\r\n  line 2  \n\nend", std::nullopt, "line 1\r\n  line 2  \r\n\r\nend\r\n"},
        {"line 1\rend", std::nullopt, "line 1\r\nend\r\n"},
        {"one line", std::nullopt, "one line\n"},
        {"line 1\r\nend\r\n", TLineEnd::leLf, "line 1\nend\n"},
        {"line 1\nend\n", TLineEnd::leCrLf, "line 1\r\nend\r\n"},
    };
    const TThermistorConfiguration configuration;
    for (const Case& c : cases) {
        // Binary mode keeps the line ends as written on every platform. The stream is a temporary
        // that closes at the end of this statement, so the bytes are in the file before the
        // generator reads it.
        std::ofstream(folder / "asmtemplate.inc", std::ios::binary) << c.bytes;
        TGenerationOptions options;
        options.LineEnds = c.asked;
        EXPECT_EQ(
            GenerateAsmInclude(folder.string(), configuration, TTableData(0), kStamp, options),
            c.expected)
            << c.bytes;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quenlox

namespace quenlox {
namespace {

/// %MADE_FROM% gives one output line per line of its value, each after what stands before
/// the placeholder on its line; it is replaced last, so a "%NAME%" in it stays as it is.
TEST_F(ExpandFixture, MadeFromRepeatsTheTextBeforeItOnEveryLine) {
    TGenerationOptions options;
    // The first line holds a placeholder name of its own that must come through untouched, unlike
    // one in the part number.
    options.MadeFrom = {"Data file: a%TEMP_MIN%.csv", "ADC: 10 bits"};
    EXPECT_EQ(ExpandCHeader(Lines(" *   %MADE_FROM%\n */"), configuration, table, kStamp, options),
              " *   Data file: a%TEMP_MIN%.csv\r\n *   ADC: 10 bits\r\n */\r\n");
    // Text after the placeholder, here " ;", follows the last line alone.
    EXPECT_EQ(ExpandAsmInclude(Lines("; %made_from% ;"), configuration, table, kStamp, options),
              "; Data file: a%TEMP_MIN%.csv\r\n; ADC: 10 bits ;\r\n");
    // With no lines the placeholder is replaced by nothing, and the text before it stays on its
    // line.
    options.MadeFrom.clear();
    EXPECT_EQ(ExpandAsmSource(Lines("; %MADE_FROM%"), configuration, table, kStamp, options),
              "; \r\n");
}

TEST_F(ExpandFixture, MadeFromCountsTheWholeTextAgainstTheLimit) {
    // 30 MiB of lines before 40 MiB of text: each part fits, the whole does not.
    TGenerationOptions options;
    options.MadeFrom = {std::string(std::size_t{30} << 20, 'm')};
    configuration.PartNumber = std::string(std::size_t{40} << 20, 'p');
    // The part number is already in the text when %MADE_FROM% is replaced, so the message names
    // %MADE_FROM% though the part number is the larger part.
    EXPECT_EQ(testing::ErrorMessageOf([&] {
                  ExpandCHeader(Lines("%MADE_FROM%\n%PART_NUMBER%"), configuration, table, kStamp,
                                options);
              }),
              msg::FormatExpandedTextTooLarge("%MADE_FROM%", kMaxExpandedTextBytes));
    options.MadeFrom = {std::string(std::size_t{20} << 20, 'm')};
    EXPECT_EQ(
        ExpandCHeader(Lines("%MADE_FROM%\n%PART_NUMBER%"), configuration, table, kStamp, options)
            .size(),
        (std::size_t{60} << 20) + 4);
}

/// %MADE_FROM% after a table: on the table's line the text before it starts in the table's
/// last line; on lines of its own around tables it moves them as its lines come in.
TEST_F(ExpandFixture, MadeFromBesideTheTableTakesTheTablesLastLine) {
    TGenerationOptions options;
    options.MadeFrom = {"L1", "L2"};
    const std::string asmBlock =
        "  DB       254,     250,     245,     239,     232,     224,     215,     205\r\n"
        "  DB       194,     182";
    // The assembler table leaves its last line open, so the whole of that line, from its DB to the
    // space after 182, stands before %MADE_FROM% and is repeated for L2.
    EXPECT_EQ(ExpandAsmSource(Lines("%TABLE_DATA% %MADE_FROM%\n%MADE_FROM%\n%TABLE_DATA%"),
                              configuration, table, kStamp, options),
              asmBlock + " L1\r\n  DB       194,     182 L2\r\nL1\r\nL2\r\n" + asmBlock + "\r\n");
    const std::string cBlock =
        "       254,   250,   245,   239,   232,   224,   215,   205,\r\n"
        "       194,   182\r\n";
    // The C table ends its line, so just "} " stands before the placeholder and is repeated. The
    // two lines made from "# %MADE_FROM%" lie ahead of both tables and move their places.
    EXPECT_EQ(ExpandCHeader(Lines("# %MADE_FROM%\n{%TABLE_DATA%} %MADE_FROM%\n%TABLE_DATA%"),
                            configuration, table, kStamp, options),
              "# L1\r\n# L2\r\n{" + cBlock + "} L1\r\n} L2\r\n" + cBlock + "\r\n");
    EXPECT_EQ(ExpandCHeader(Lines("%TABLE_DATA%# %MADE_FROM%\n%TABLE_DATA%%MADE_FROM%"),
                            configuration, table, kStamp, options),
              cBlock + "# L1\r\n# L2\r\n" + cBlock + "L1\r\nL2\r\n");
    // Tables stand before, between and after the inserted lines: a block's place moves by the
    // lines put in ahead of it, and the first stays where it is.
    EXPECT_EQ(
        ExpandCHeader(Lines("%TABLE_DATA%\n# %MADE_FROM%\n{%TABLE_DATA%}\n# %MADE_FROM%\n"
                            "%TABLE_DATA%"),
                      configuration, table, kStamp, options),
        cBlock + "\r\n# L1\r\n# L2\r\n{" + cBlock + "}\r\n# L1\r\n# L2\r\n" + cBlock + "\r\n");
}

/// A generated text with LF line ends is its CR LF text without the CRs, its tables too.
TEST_F(ExpandFixture, LfLinesAreTheCrLfTextWithoutItsCrs) {
    const auto folder = std::filesystem::temp_directory_path() / "quenlox-line-ends-test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "ctemplate.c", std::ios::binary)
        << "/* %MADE_FROM% */\r\n{%TABLE_DATA%}\r\n%MADE_FROM%\r\n%TABLE_DATA%\r\n";
    TGenerationOptions options;
    options.MadeFrom = {"a", "b"};
    TTableTexts tableTexts(table, configuration.ElementType);
    const TGeneratedText crLf =
        GenerateCSource(folder.string(), configuration, table, "x", tableTexts, kStamp, options);
    options.LineEnds = TLineEnd::leLf;
    const TGeneratedText lf =
        GenerateCSource(folder.string(), configuration, table, "x", tableTexts, kStamp, options);
    // The CR LF text is read after the LF one is made from the same TTableTexts, so making the
    // second must leave the first as it was.
    std::string expected = crLf.Bytes();
    std::erase(expected, '\r');
    EXPECT_EQ(lf.Bytes(), expected);
    // The size is checked by itself, as it has to leave out the CRs of the table block as well as
    // those of the text around it.
    EXPECT_EQ(lf.size(), expected.size());
    std::string pieces;
    lf.Write([&pieces](std::string_view piece) { pieces += piece; });
    EXPECT_EQ(pieces, expected);
    std::filesystem::remove_all(folder);
}

TEST_F(ExpandFixture, TheGnuDialectWritesItsOwnTableAndTheEntrySize) {
    TGenerationOptions options;
    options.Templates.Asm = TAsmDialect::adGnu;
    // %ELEMENT_BYTES% is the size of one code, 1 for ctByte and 4 for ctLong, and the table takes
    // its .byte directive from the same type.
    EXPECT_EQ(ExpandAsmSource(Lines(".balign %ELEMENT_BYTES%\n%TABLE_DATA%"), configuration, table,
                              kStamp, options),
              ".balign 1\r\n"
              "        .byte    254,   250,   245,   239,   232,   224,   215,   205\r\n"
              "        .byte    194,   182\r\n");
    configuration.ElementType = TCType::ctLong;
    EXPECT_EQ(ExpandAsmInclude(Lines("%ELEMENT_BYTES%"), configuration, table, kStamp, options),
              "4\r\n");
}

TEST(TemplateFileName, NamesEachOutputsTemplateOfTheSet) {
    using enum TGeneratedOutput;
    // Without a set, or with the dialect alone, the names have no shape part. The dialect adds
    // "-gnu" to the assembler names and leaves the C names as they are.
    const TTemplateSet gnu{TAsmDialect::adGnu};
    EXPECT_EQ(TemplateFileName(goCHeader), "ctemplate.h");
    EXPECT_EQ(TemplateFileName(goCSource, gnu), "ctemplate.c");
    EXPECT_EQ(TemplateFileName(goAsmSource), "asmtemplate.asm");
    EXPECT_EQ(TemplateFileName(goAsmSource, gnu), "asmtemplate-gnu.asm");
    EXPECT_EQ(TemplateFileName(goAsmInclude, gnu), "asmtemplate-gnu.inc");
    EXPECT_EQ(TemplatePaths("t", {TAsmDialect::adGnu, TOutputSelection::osCOnly}),
              (std::vector<std::string>{"t/ctemplate.h", "t/ctemplate.c"}));
}

TEST(UnknownPlaceholders, NamesTheLineAndTheName) {
    using enum TGeneratedOutput;
    struct Case {
        const char* text;
        TGeneratedOutput output;
        std::vector<std::pair<int, std::string>> expected;
    };
    // Lines count from 1, and names match without regard to case. A name is letters, digits and
    // underscores between two percent signs, so "%%", "%a b%" and "%-x%" are plain text. The sign
    // that closes one name does not open the next: "%X1_y%%TABLE_DATA%" gives two names.
    const Case cases[] = {
        {"a\n/* %PART_NUMBR% */\n%table_size% %MADE_FROM%", goCHeader, {{2, "%PART_NUMBR%"}}},
        {"%C_HEADER_FILE%", goCHeader, {{1, "%C_HEADER_FILE%"}}},
        {"%C_HEADER_FILE% %CENTI_LOOKUP%", goCSource, {}},
        {"%C_TYPE%\n\n%X1_y%%TABLE_DATA%",
         goAsmInclude,
         {{1, "%C_TYPE%"}, {3, "%X1_y%"}, {3, "%TABLE_DATA%"}}},
        {"100% and 50%, %% %a b% %-x%", goAsmSource, {}},
        {"%BYTE_LEN%%ELEMENT_BYTES%%", goAsmSource, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::string>> found;
        for (const TUnknownPlaceholder& u : UnknownPlaceholders(NormalizeLines(c.text), c.output))
            found.emplace_back(u.Line, u.Name);
        EXPECT_EQ(found, c.expected) << c.text;
    }
}

/// The generators hand each unknown placeholder to the warning, which may stop them.
TEST(GenerateTemplates, UnknownPlaceholdersAreWarnedOfWithTheTemplatesPath) {
    const auto folder = std::filesystem::temp_directory_path() / "quenlox-unknown-test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "ctemplate.h", std::ios::binary) << "x\r\n%PART_NUMBR%\r\n";
    std::vector<std::string> warnings;
    TGenerationOptions options;
    options.TemplateWarning = [&](const std::string& message) { warnings.push_back(message); };
    const TThermistorConfiguration configuration;
    EXPECT_EQ(GenerateCHeader(folder.string(), configuration, TTableData(0), kStamp, options),
              "x\r\n%PART_NUMBR%\r\n");
    EXPECT_EQ(warnings, std::vector<std::string>{(folder / "ctemplate.h").string() +
                                                 ":2: %PART_NUMBR% is not a placeholder: it is "
                                                 "copied into the generated file as it stands"});
    // An error thrown by the warning passes through the generator to its caller, which gets no
    // text.
    options.TemplateWarning = [](const std::string& message) { throw Error(message); };
    EXPECT_NE(testing::ErrorMessageOf([&] {
                  GenerateCHeader(folder.string(), configuration, TTableData(0), kStamp, options);
              }),
              testing::kNoError);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quenlox

namespace quenlox {
namespace {

TEST(TemplateFileName, NamesTheTemplatesOfEachShape) {
    using enum TGeneratedOutput;
    using enum TTableShape;
    // The shape comes before the dialect in a name, as in "asmtemplate-breakpoints-gnu.inc". C
    // names take the shape and no dialect, and the uniform shape adds nothing.
    const struct {
        TGeneratedOutput output;
        TTemplateSet set;
        const char* name;
    } cases[] = {
        {goCHeader,
         {TAsmDialect::adIntel, TOutputSelection::osAll, tsBreakpoints},
         "ctemplate-breakpoints.h"},
        {goCSource,
         {TAsmDialect::adGnu, TOutputSelection::osAll, tsIndexed},
         "ctemplate-indexed.c"},
        {goAsmSource,
         {TAsmDialect::adIntel, TOutputSelection::osAll, tsIndexed},
         "asmtemplate-indexed.asm"},
        {goAsmInclude,
         {TAsmDialect::adGnu, TOutputSelection::osAll, tsBreakpoints},
         "asmtemplate-breakpoints-gnu.inc"},
        {goAsmSource,
         {TAsmDialect::adGnu, TOutputSelection::osAll, tsUniform},
         "asmtemplate-gnu.asm"},
    };
    for (const auto& c : cases) EXPECT_EQ(TemplateFileName(c.output, c.set), c.name);
    EXPECT_EQ(TemplatePaths("t", {TAsmDialect::adGnu, TOutputSelection::osAll, tsIndexed}),
              (std::vector<std::string>{"t/ctemplate-indexed.h", "t/ctemplate-indexed.c",
                                        "t/asmtemplate-indexed-gnu.asm",
                                        "t/asmtemplate-indexed-gnu.inc"}));
}

/// Each shape's outputs know their own placeholders: those of the other shapes and of the
/// other outputs are warned of.
TEST(UnknownPlaceholders, DependOnTheShape) {
    using enum TGeneratedOutput;
    using enum TTableShape;
    struct Case {
        const char* text;
        TGeneratedOutput output;
        TTableShape shape;
        std::vector<std::string> unknown;
    };
    // An indexed table has no column of codes, as they follow from the first code and the shift,
    // so %CODE_DATA% is unknown there; breakpoints have no constant step, so %TEMP_STEP% is
    // unknown to them. %TEMP_CENTI% is known to the assembler source but not to the C header, and
    // the assembler include takes no data.
    const Case cases[] = {
        {"%C_HEADER_FILE% %CODE_DATA% %TEMP_DATA% %TABLE_BYTES% %CENTI_LOOKUP% %TEMP_TYPE% "
         "%CODE_MIN% %CODE_MAX% %C_TYPE% %TEMP_MIN% %TEMP_MAX% %MADE_FROM%",
         goCSource,
         tsBreakpoints,
         {}},
        {"%FIRST_CODE% %INDEX_SHIFT% %INDEX_STEP% %TEMP_CENTI% %TEMP_BYTES% %BYTE_LEN% "
         "%ELEMENT_BYTES% %TEMP_DATA% %TABLE_SIZE% %THERM_TYPE%",
         goAsmSource,
         tsIndexed,
         {}},
        {"%FIRST_CODE% %INDEX_SHIFT% %TEMP_STEP% %TEMP_CENTI%",
         goCHeader,
         tsBreakpoints,
         {"%FIRST_CODE%", "%INDEX_SHIFT%", "%TEMP_STEP%", "%TEMP_CENTI%"}},
        {"%CODE_DATA% %TEMP_DATA% %TABLE_DATA%",
         goCSource,
         tsIndexed,
         {"%CODE_DATA%", "%TABLE_DATA%"}},
        {"%CODE_DATA% %TEMP_DATA% %TEMP_TYPE%",
         goAsmInclude,
         tsBreakpoints,
         {"%CODE_DATA%", "%TEMP_DATA%", "%TEMP_TYPE%"}},
        {"%CODE_DATA% %TEMP_TYPE% %TEMP_MIN_CENTI%",
         goCHeader,
         tsUniform,
         {"%CODE_DATA%", "%TEMP_TYPE%"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (const TUnknownPlaceholder& u :
             UnknownPlaceholders(NormalizeLines(c.text), c.output, c.shape))
            found.push_back(u.Name);
        EXPECT_EQ(found, c.unknown) << c.text;
    }
}

/// Every shipped template uses only placeholders of its shape and output.
TEST(ShippedTemplates, HoldNoUnknownPlaceholder) {
    for (const TTableShape shape :
         {TTableShape::tsUniform, TTableShape::tsBreakpoints, TTableShape::tsIndexed})
        for (const TAsmDialect dialect : {TAsmDialect::adIntel, TAsmDialect::adGnu}) {
            const TTemplateSet set{dialect, TOutputSelection::osAll, shape};
            for (const TGeneratedOutput output : SelectedOutputs(set)) {
                const std::string path =
                    TemplatePath(QUENLOX_TEMPLATE_DIR, TemplateFileName(output, set));
                const auto unknown = UnknownPlaceholders(LoadTemplate(path).Text, output, shape);
                // The call of front is evaluated just when the check fails, and then the list has
                // an entry: a passing check does not run what is streamed into it.
                EXPECT_TRUE(unknown.empty()) << path << ": " << unknown.front().Name;
            }
        }
}

/// Every placeholder of every shape's outputs is documented in the README and the help.
TEST(ShippedTemplates, EveryPlaceholderIsDocumented) {
    const std::filesystem::path source = std::filesystem::path(QUENLOX_TEMPLATE_DIR).parent_path();
    for (const char* document : {"README.md", "help/quenlox.hlp"}) {
        std::ifstream in(source / document, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // A file that cannot be opened reads as an empty text. The test stops here, before each
        // placeholder is reported as missing.
        ASSERT_FALSE(text.empty()) << document;
        // The outputs are walked by their numbers 0 to 3, so one added after them is covered once
        // the bound is raised.
        for (const TTableShape shape :
             {TTableShape::tsUniform, TTableShape::tsBreakpoints, TTableShape::tsIndexed})
            for (int output = 0; output < 4; ++output)
                for (const std::string_view name :
                     PlaceholdersOf(static_cast<TGeneratedOutput>(output), shape))
                    EXPECT_NE(text.find(name), std::string::npos) << document << ": " << name;
    }
}

// Sets up one breakpoint table and one indexed table. The breakpoint codes rise while the
// temperatures fall from 125.00 to -40.00 degrees; the indexed entries stand at the codes -32,
// -16, 0 and 16. The indexed temperatures are floats, and 500.25 and 1e10 are beyond what int16_t
// hundredths can hold.
class ShapedExpand : public ::testing::Test {
  protected:
    ShapedExpand() {
        configuration.ElementType = TCType::ctWord;
        configuration.TempratureMin = -40;
        configuration.TempratureMax = 125;
        breakpoints.Shape = TTableShape::tsBreakpoints;
        breakpoints.Breakpoints.Codes = {12, 300, 1023};
        breakpoints.Breakpoints.Temperatures.Hundredths = {12500, 2512, -4000};
        indexed.Shape = TTableShape::tsIndexed;
        indexed.Indexed.FirstCode = -32;
        indexed.Indexed.Shift = 4;
        indexed.Indexed.Temperatures.Centi = false;
        indexed.Indexed.Temperatures.Degrees = {500.25f, 0.1f, -40, 1e10f};
    }
    // The options keep the address of the table, not a copy, so the table must outlive them: the
    // tests pass a member of the fixture or a named object. The shape is taken from the table, so
    // templates and data agree unless a test changes one.
    TGenerationOptions Options(const TShapedTable& table,
                               TAsmDialect dialect = TAsmDialect::adIntel) const {
        TGenerationOptions options;
        options.Templates.Shape = table.Shape;
        options.Templates.Asm = dialect;
        options.Shaped = &table;
        return options;
    }

    TThermistorConfiguration configuration;
    // Stays empty: with a shaped table the expected sizes and data come from that table and not
    // from the sweep.
    const TTableData sweep{0};
    TShapedTable breakpoints;
    TShapedTable indexed;
};

TEST_F(ShapedExpand, BreakpointValuesInCAndBothAssemblers) {
    const char* text =
        "%IDENTIFIER_NAME% %TABLE_SIZE% %C_TYPE% %CODE_TYPE% %TEMP_MIN%..%TEMP_MAX% "
        "%CODE_MIN%..%CODE_MAX% "
        "%TABLE_BYTES% %TEMP_TYPE% %CENTI_LOOKUP% %C_HEADER_FILE%\n"
        "{%CODE_DATA%}{%TEMP_DATA%}";
    // Three entries of 2 + 2 bytes make %TABLE_BYTES% 12. %CODE_MIN% and %CODE_MAX% are the first
    // and the last code.
    EXPECT_EQ(ExpandCSource(NormalizeLines(text), configuration, sweep, "out/ntc", kStamp,
                            Options(breakpoints)),
              "ResistanceLookupTable 3 WORD uint16_t -40..125 12..1023 12 int16_t 1 ntc.h\r\n"
              "{        12,   300,  1023\r\n}{     12500,  2512, -4000\r\n}\r\n");
    const char* asmText =
        "%TABLE_SIZE% %CODE_MIN% %TABLE_BYTES% %TEMP_CENTI% %TEMP_BYTES% %BYTE_LEN% "
        "%ELEMENT_BYTES%\n%CODE_DATA%\n%TEMP_DATA%";
    // The 1 is %TEMP_CENTI%, for hundredths, and the 2 after it their size in bytes. Both dialects
    // print the temperatures as signed numbers, so -4000 is not turned into 61536 although the
    // codes are of type WORD.
    EXPECT_EQ(ExpandAsmSource(NormalizeLines(asmText), configuration, sweep, kStamp,
                              Options(breakpoints)),
              "       3 12 12 1 2 DWCOND 2\r\n"
              "  DW        12,     300,    1023\r\n"
              "  DW     12500,    2512,   -4000\r\n");
    EXPECT_EQ(ExpandAsmSource(NormalizeLines(asmText), configuration, sweep, kStamp,
                              Options(breakpoints, TAsmDialect::adGnu)),
              "       3 12 12 1 2 DWCOND 2\r\n"
              "        .2byte     12,   300,  1023\r\n"
              "        .2byte  12500,  2512, -4000\r\n");
}

/// The shipped C texts name the codes and the temperatures alike: as the C types their
/// typedefs give.
TEST_F(ShapedExpand, ShippedCTextsNameTheCTypesOfCodesAndTemperatures) {
    const auto shipped = [](TTableShape shape, TGeneratedOutput output) {
        const TTemplateSet set{TAsmDialect::adIntel, TOutputSelection::osAll, shape};
        return LoadTemplate(TemplatePath(QUENLOX_TEMPLATE_DIR, TemplateFileName(output, set))).Text;
    };
    const struct {
        // A reference, so that Options takes the address of the fixture's table rather than of a
        // copy.
        const TShapedTable& table;
        TGeneratedOutput output;
        const char* words;
    } cases[] = {
        {breakpoints, TGeneratedOutput::goCHeader,
         "3 pairs (codes of type uint16_t, temperatures of type int16_t)"},
        {breakpoints, TGeneratedOutput::goCSource,
         "3 pairs (codes of type uint16_t, temperatures of type int16_t)"},
        {indexed, TGeneratedOutput::goCHeader, "4 temperatures of type float"},
        {indexed, TGeneratedOutput::goCHeader, "(codes of type uint16_t)"},
        {indexed, TGeneratedOutput::goCSource, "4 temperatures of type float"},
    };
    for (const auto& c : cases) {
        const std::string text = shipped(c.table.Shape, c.output);
        const std::string expanded =
            c.output == TGeneratedOutput::goCHeader
                ? ExpandCHeader(text, configuration, sweep, kStamp, Options(c.table))
                : ExpandCSource(text, configuration, sweep, "out/ntc", kStamp, Options(c.table));
        EXPECT_NE(expanded.find(c.words), std::string::npos) << c.words << "\n" << expanded;
        EXPECT_EQ(expanded.find("of type WORD"), std::string::npos);
    }
}

/// Float temperatures are C literals that read back exactly, and their IEEE bits in
/// assembler (two words, high first, for the Intel dialect).
TEST_F(ShapedExpand, IndexedValuesWithFloatTemperatures) {
    const char* text =
        "%TABLE_SIZE% %FIRST_CODE% %INDEX_SHIFT% %INDEX_STEP% %CODE_MIN%..%CODE_MAX% "
        "%TABLE_BYTES% %TEMP_TYPE%\n%CENTI_LOOKUP%\n{%TEMP_DATA%}";
    // The step is 2^4 = 16, the last code -32 + 3 * 16 = 16 and the size 4 * 4 = 16 bytes. The
    // integer lookup is switched off by 0 with its reason in a comment, which names 1e10 though
    // 500.25 comes first and is out of range too. Float literals are not padded to a column.
    EXPECT_EQ(ExpandCHeader(NormalizeLines(text), configuration, sweep, kStamp, Options(indexed)),
              "4 -32 4 16 -32..16 16 float\r\n"
              "0 /* no integer lookup: the table reaches 10000000000, beyond the +/-327.67 that "
              "int16_t hundredths hold */\r\n"
              "{    500.25f, 0.1f, -40.0f, 1e+10f\r\n}\r\n");
    EXPECT_EQ(ExpandAsmInclude(NormalizeLines("%TEMP_CENTI% %TEMP_BYTES% %INDEX_STEP%"),
                               configuration, sweep, kStamp, Options(indexed)),
              "0 4 16\r\n");
    // The bits of 500.25f are 0x43FA2000, so its words are 17402 and 8192; those of -40 are
    // 0xC2200000, so 49696 and 0. As one signed 32-bit number the second is 3256877056 - 2^32 =
    // -1038090240.
    indexed.Indexed.Temperatures.Degrees = {500.25f, -40};
    EXPECT_EQ(ExpandAsmSource(NormalizeLines("%TEMP_DATA%"), configuration, sweep, kStamp,
                              Options(indexed)),
              "  DW     17402,   8192,   49696,      0\r\n");
    EXPECT_EQ(ExpandAsmSource(NormalizeLines("%TEMP_DATA%"), configuration, sweep, kStamp,
                              Options(indexed, TAsmDialect::adGnu)),
              "        .4byte 1140465664,-1038090240\r\n");
}

TEST(FloatLiteral, ReadsBackAsTheSameFloat) {
    // Takes in the ends of the range: 3.4028235e38 is the largest float and 1.17549435e-38 the
    // smallest normal one. 0.1 has no exact binary form, so it needs enough digits to come back as
    // the same float.
    for (const float value : {0.0f, 1.0f, -40.0f, 0.1f, 327.68f, 1e-7f, 3.4028235e38f,
                              -1.17549435e-38f, 459.67f, 1e10f}) {
        const std::string literal = FloatLiteral(value);
        ASSERT_EQ(literal.back(), 'f') << literal;
        // C takes the suffix f after a point or an exponent: "1f" is not a valid literal.
        EXPECT_NE(literal.find_first_of(".e"), std::string::npos) << literal;
        EXPECT_EQ(std::strtof(literal.c_str(), nullptr), value) << literal;
    }
}

TEST_F(ShapedExpand, RefusesATableItCannotWrite) {
    // The table comes in by value and the options keep the address of that copy, which lives until
    // the lambda returns, after the expansion is done. The template is a bare "x", so the error
    // comes from the check of the table and not from a placeholder.
    const auto message = [&](TShapedTable table, TTableShape templates, TCType type) {
        TGenerationOptions options = Options(table);
        options.Templates.Shape = templates;
        configuration.ElementType = type;
        return testing::ErrorMessageOf(
            [&] { ExpandCHeader(NormalizeLines("x"), configuration, sweep, kStamp, options); });
    };
    using enum TTableShape;
    // Changes a copy and returns it, so the fixture's tables stay valid for the other cases.
    const auto changed = [](TShapedTable table, auto change) {
        change(table);
        return table;
    };
    // Equal codes are refused as well as falling ones, and entries count from 0. 300 is above the
    // 255 that BYTE holds. With a shift of 9 the first code -32 is not a multiple of 512 either,
    // so the message shows that the shift is checked first. -40 fails because the step is 2^4 =
    // 16.
    const struct {
        TShapedTable table;
        TTableShape templates;
        TCType type;
        std::string expected;
    } cases[] = {
        {indexed, tsBreakpoints, TCType::ctWord,
         "The breakpoints templates need a table of their shape to write, but the generation was "
         "given a table of the shape indexed"},
        {changed(breakpoints, [](TShapedTable& t) { t.Breakpoints.Codes[2] = 300; }), tsBreakpoints,
         TCType::ctWord,
         "The codes of the breakpoint table must rise strictly, but entry 2 has the code 300 "
         "after 300"},
        {breakpoints, tsBreakpoints, TCType::ctByte,
         "The code 300 does not fit the element type BYTE of the table"},
        {changed(breakpoints, [](TShapedTable& t) { t.Breakpoints.Codes.pop_back(); }),
         tsBreakpoints, TCType::ctWord,
         "The table to write has a different number of codes and temperatures"},
        {changed(breakpoints,
                 [](TShapedTable& t) {
                     // Both columns are emptied: with one alone the counts would differ, which is
                     // the case above.
                     t.Breakpoints.Codes.clear();
                     t.Breakpoints.Temperatures.Hundredths.clear();
                 }),
         tsBreakpoints, TCType::ctWord, "The table to write has no entries"},
        {changed(indexed, [](TShapedTable& t) { t.Indexed.Shift = 9; }), tsIndexed, TCType::ctWord,
         "The index shift must be between 0 and 8, not 9"},
        {changed(indexed, [](TShapedTable& t) { t.Indexed.FirstCode = -40; }), tsIndexed,
         TCType::ctWord, "The first code -40 of the indexed table is not a multiple of 16"},
        {changed(indexed,
                 [](TShapedTable& t) {
                     t.Indexed.Temperatures.Degrees[1] = std::numeric_limits<float>::infinity();
                 }),
         tsIndexed, TCType::ctWord, "A temperature of the table to write is not a finite number"},
    };
    for (const auto& c : cases) EXPECT_EQ(message(c.table, c.templates, c.type), c.expected);
    // No table is set here, so the shape of the templates has nothing to go with it.
    TGenerationOptions none;
    none.Templates.Shape = tsIndexed;
    EXPECT_EQ(testing::ErrorMessageOf([&] {
                  ExpandAsmInclude(NormalizeLines("x"), configuration, sweep, kStamp, none);
              }),
              "The indexed templates need a table of their shape to write, but the generation was "
              "given no table");
}

}  // namespace
}  // namespace quenlox
