/*
 * Tests the checks that guard the names of generated files: the C identifier, the base file name
 * and the path of a results file. Each test feeds a table of inputs through ErrorMessageOf and
 * compares the message with the expected one, or with kNoError for accepted input. The results
 * file test works on a real folder with a symbolic link, because one file can be reached by
 * several spellings.
 */
#include "codegen/OutputNames.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ErrorMessage.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;
using quenlox::testing::kNoError;

namespace fs = std::filesystem;

TEST(CheckIdentifier, OnlyCIdentifiersThatAreNoKeywords) {
    const std::string notC =
        "' is not a C identifier: use letters, digits and _, not a digit "
        "first, and no C keyword";
    // Keywords are matched by case, so "Int" passes and "int" does not. Bytes outside printable
    // ASCII appear in the message as \xHH, one escape per byte, which is why the two-byte
    // character yields two.
    const std::pair<std::string, std::string> cases[] = {
        {"ResistanceLookupTable", kNoError},
        {"_t9", kNoError},
        {"a1", kNoError},
        {"Int", kNoError},
        {"",
         "The identifier is empty: the generated code needs a C identifier as the table's name"},
        {"1abc", "The identifier '1abc" + notC},
        {"a-b", "The identifier 'a-b" + notC},
        {"a b", "The identifier 'a b" + notC},
        {"int", "The identifier 'int" + notC},
        {"_Bool", "The identifier '_Bool" + notC},
        {"while", "The identifier 'while" + notC},
        {"T\xC3\xA4", "The identifier 'T\\xC3\\xA4" + notC},
        {"a\nb", "The identifier 'a\\x0Ab" + notC},
    };
    for (const auto& [identifier, message] : cases) {
        const std::string& name = identifier;  // clang 14 lambdas cannot capture bindings
        EXPECT_EQ(ErrorMessageOf([&] { CheckIdentifier(name); }), message) << name;
    }
}

TEST(CheckBaseFileName, RefusesWhatTheIncludeCannotName) {
    const std::string tail =
        "\" contains a backslash, a double quote or a control character: the generated "
        "#include could not name its header";
    // Folders, spaces, parentheses and even an empty name are accepted. In the message a backslash
    // or quote appears as it is, while control characters become \xHH.
    const std::pair<std::string, std::string> cases[] = {
        {"/tmp/out/ADCLookUpTable", kNoError},
        {"probe.txt", kNoError},
        {"my dir/t-1 (copy)", kNoError},
        {"", kNoError},
        {"a\\b", "The base file name \"a\\b" + tail},
        {"a\nb", "The base file name \"a\\x0Ab" + tail},
        {"a\rb", "The base file name \"a\\x0Db" + tail},
        {"a\"b", "The base file name \"a\"b" + tail},
        {"a\tb", "The base file name \"a\\x09b" + tail},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessageOf([&] { CheckBaseFileName(c.first); }), c.second) << c.first;
}

TEST(CheckResultsFileIsNotOutput, EverySpellingOfAnOutputIsRefused) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("quenlox-outputnames-" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "t.c") << "good";
    // The link has a harmless extension but leads to t.c, so comparing the names alone would let
    // it through. The expected message quotes the link's path as given and names t.c as the file
    // at risk.
    fs::create_symlink(folder / "t.c", folder / "link.csv");
    const std::string base = (folder / "t").string();
    const std::string dir = folder.string();
    // An empty second field marks an accepted path. Only t.c exists among the outputs, so t.h,
    // t.asm, t.inc and t.lock must be refused even before they are created.
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/t.csv", ""},         {dir + "/t", ""},
        {dir + "/t.c", "t.c"},        {dir + "/sub/../t.h", "t.h"},
        {dir + "//./t.asm", "t.asm"}, {dir + "/t.inc", "t.inc"},
        {dir + "/t.lock", "t.lock"},  {dir + "/link.csv", "t.c"},
    };
    for (const auto& [csvPath, output] : cases) {
        const std::string& csv = csvPath;
        const std::string expected = output.empty()
                                         ? std::string(kNoError)
                                         : "The results file \"" + csv +
                                               "\" would replace the generated file \"" + dir +
                                               "/" + output + "\": choose another name";
        EXPECT_EQ(ErrorMessageOf([&] { CheckResultsFileIsNotOutput(csv, base); }), expected) << csv;
    }
    // A relative spelling of the same file.
    const fs::path previous = fs::current_path();
    // The base stays absolute while the results path is relative to `sub`, so "../t.c" names the
    // same file. The current folder belongs to the whole process and lies inside the tree to be
    // deleted, so it is restored before the removal.
    fs::current_path(folder / "sub");
    EXPECT_NE(ErrorMessageOf([&] { CheckResultsFileIsNotOutput("../t.c", base); }), kNoError);
    fs::current_path(previous);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quenlox
