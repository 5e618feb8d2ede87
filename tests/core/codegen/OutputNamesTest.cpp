/*
 * Checks the rules for names and texts that go into generated code, and for the paths a save
 * writes. The refusals are compared as whole messages through ErrorMessageOf, with kNoError
 * standing for acceptance, so a change of wording fails here too. The path tests near the end work
 * in temporary folders of their own, because links, existing files and folders affect the result.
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
    // Keywords are matched by case, so Int passes where int does not. Control bytes and bytes
    // beyond ASCII are refused and appear in the message as \x and two hex digits.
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

TEST(CheckBaseFileName, RefusesWhatCannotNameTheFiles) {
    const std::string tail =
        "\" contains a backslash, a double quote or a control character: the generated "
        "#include could not name its header";
    const std::string folder =
        "\" names a folder: give the name of the files to write in it, such as ADCLookUpTable";
    // An existing folder is refused even without a trailing slash, which only a look at the file
    // system can tell.
    const std::string existing = std::filesystem::temp_directory_path().string();
    // Dots alone do not make a name wrong: .hidden passes, while a name that is nothing but a
    // generated extension is refused in either case of letters. In the length cases .c is dropped
    // first, so 251 + 4 bytes for .asm gives 255 and passes, and 252 + 4 gives 256. The folder
    // part is not counted.
    const std::pair<std::string, std::string> cases[] = {
        {"/tmp/out/ADCLookUpTable", kNoError},
        {"probe.txt", kNoError},
        {"my dir/t-1 (copy)", kNoError},
        {".hidden", kNoError},
        {"",
         "The base file name is empty: give the name of the files to write, such as "
         "ADCLookUpTable"},
        {"a\\b", "The base file name \"a\\b" + tail},
        {"a\nb", "The base file name \"a\\x0Ab" + tail},
        {"a\rb", "The base file name \"a\\x0Db" + tail},
        {"a\"b", "The base file name \"a\"b" + tail},
        {"a\tb", "The base file name \"a\\x09b" + tail},
        {".", "The base file name \"." + folder},
        {"..", "The base file name \".." + folder},
        {"out/", "The base file name \"out/" + folder},
        {"out/..", "The base file name \"out/.." + folder},
        {existing, "The base file name \"" + existing + folder},
        {".c",
         "The base file name \".c\" is only an extension: give the name of the files to write, "
         "such as ADCLookUpTable"},
        {"out/.INC",
         "The base file name \"out/.INC\" is only an extension: give the name of the files to "
         "write, such as ADCLookUpTable"},
        // A name is measured in its folder: BASE.asm and BASE.inc must fit 255 bytes.
        {"out/" + std::string(251, 'a') + ".c", kNoError},
        {"out/" + std::string(252, 'a'),
         "The base file name \"out/" + std::string(252, 'a') +
             "\" is too long: the names of its files may have at most 255 bytes, not 256"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorMessageOf([&] { CheckBaseFileName(c.first); }), c.second) << c.first;
}

/// The save's own files keep their names while they fit, and are cut short, each its own
/// name, when they would not.
TEST(SaveLockFileName, FitsWhereverTheFourFilesFit) {
    EXPECT_EQ(SaveLockFileName("out/t.c"), "out/t.lock");
    EXPECT_EQ(SaveRecordFileName("out/t"), "out/t.lock.journal");
    const std::string a(251, 'a');
    // The two names share their first 250 characters and differ in the last, so cutting alone
    // would give both saves one lock file. With .lock a name of 251 bytes would reach 256.
    const std::string b = std::string(250, 'a') + "b";
    for (const auto& name : {SaveLockFileName("out/" + a), SaveRecordFileName("out/" + a)}) {
        EXPECT_TRUE(name.starts_with("out/" + std::string(200, 'a'))) << name;
        // The 4 is the length of out/, and 255 is the limit for the name itself, which the
        // shortened names use in full.
        EXPECT_EQ(name.size(), 4u + 255u) << name;
    }
    EXPECT_TRUE(SaveLockFileName("out/" + a).ends_with(".lock"));
    EXPECT_TRUE(SaveRecordFileName("out/" + a).ends_with(".lock.journal"));
    EXPECT_NE(SaveLockFileName(a), SaveLockFileName(b));
    // The lock and the record of one save must stay apart after shortening as well.
    EXPECT_NE(SaveRecordFileName(a), SaveLockFileName(a));
}

TEST(GeneratedFileName, DropsOnlyAGeneratedExtension) {
    // Only the last extension of the file name counts, in any case of letters. So probe.h.bak
    // keeps its whole name, and the .c in the folder my.c is left alone.
    const std::pair<const char*, const char*> cases[] = {
        {"ntc-1.5k", "ntc-1.5k.c"},
        {"probe.txt", "probe.txt.c"},
        {"out/table", "out/table.c"},
        {"probe.c", "probe.c"},
        {"probe.H", "probe.c"},
        {"probe.Asm", "probe.c"},
        {"probe.inc", "probe.c"},
        {"probe.h.bak", "probe.h.bak.c"},
        {"my.dir/table", "my.dir/table.c"},
        {"my.c/table", "my.c/table.c"},
    };
    for (const auto& [base, file] : cases) EXPECT_EQ(GeneratedFileName(base, ".c"), file) << base;
}

TEST(GeneratedFileNames, TheSelectionsFilesInTheOrderOfWriting) {
    // The base may carry a generated extension; it is removed once, before the four extensions are
    // added.
    EXPECT_EQ(
        GeneratedFileNames("out/probe.h"),
        (std::vector<std::string>{"out/probe.c", "out/probe.h", "out/probe.asm", "out/probe.inc"}));
    EXPECT_EQ(GeneratedFileNames("out/probe.h", TOutputSelection::osCOnly),
              (std::vector<std::string>{"out/probe.c", "out/probe.h"}));
}

TEST(CheckCommentText, RefusesWhatCouldLeaveAComment) {
    const std::string tail =
        " contains a control character, /* or */, which cannot stand in a comment of the "
        "generated code";
    // A lone slash or star is harmless, as are the bytes of a UTF-8 character, but 0x7F counts as
    // a control character. The case with a zero byte gives its length, since a plain C string
    // would end at the a.
    const std::pair<std::string, std::string> cases[] = {
        {"NTC-10K", kNoError},
        {"a/b*c", kNoError},
        {"NTC \xC2\xB5", kNoError},
        {"*/ int evil; /*", "The part number \"*/ int evil; /*\"" + tail},
        {"a/*b", "The part number \"a/*b\"" + tail},
        {"a\nint evil;", "The part number \"a\\x0Aint evil;\"" + tail},
        {"a\rb", "The part number \"a\\x0Db\"" + tail},
        {"a\x7F", "The part number \"a\\x7F\"" + tail},
        {std::string("a\0b", 3), "The part number \"a\\x00b\"" + tail},
    };
    for (const auto& [text, message] : cases) {
        const std::string& partNumber = text;
        EXPECT_EQ(ErrorMessageOf([&] { CheckPartNumber(partNumber); }), message) << partNumber;
    }
}

TEST(CheckResultsFileIsNotOutput, EverySpellingOfAnOutputIsRefused) {
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("quenlox-outputnames-" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "t.c") << "good";
    // The link has a harmless name but leads to an output, so the check must follow it and report
    // t.c instead of link.csv.
    fs::create_symlink(folder / "t.c", folder / "link.csv");
    const std::string base = (folder / "t").string();
    const std::string dir = folder.string();
    // An empty second value marks a path that is accepted. The lock file is protected like the
    // four generated files. The message repeats the results path as it was typed but names the
    // output by its plain path.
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
    // The base stays absolute while the results path is relative to sub, so the two match only
    // after both are resolved.
    fs::current_path(folder / "sub");
    EXPECT_NE(ErrorMessageOf([&] { CheckResultsFileIsNotOutput("../t.c", base); }), kNoError);
    // The working directory belongs to the whole process, so it is restored for later tests, and
    // before the folder it points into is removed.
    fs::current_path(previous);
    fs::remove_all(folder);
}

TEST(CheckWrittenFiles, EachWrittenFileIsRegularNoInputAndWrittenOnce) {
    const fs::path folder =
        fs::temp_directory_path() / ("quenlox-writtenfiles-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string dir = folder.string() + "/";
    std::ofstream(dir + "data.csv") << "T,R";
    const std::vector<std::string> inputs = {dir + "data.csv"};
    // Builds the list in a fixed order: project, the files of the save, results. The order shows
    // in the messages, where the later file is the one that would replace the earlier.
    const auto run = [&](const std::string& project, const std::string& csv) {
        std::vector<TWrittenFile> written = {{project, kProjectFileRole}};
        for (TWrittenFile& file : SavedFiles(dir + "t")) written.push_back(std::move(file));
        // The third field is set for the results file alone. With it /dev/null is accepted, while
        // the same path as project file is refused.
        written.push_back({csv, kResultsFileRole, true});
        return ErrorMessageOf([&] { CheckWrittenFiles(written, inputs); });
    };
    const std::string p = dir + "p.quenlox";
    EXPECT_EQ(run(p, dir + "t.csv"), kNoError);
    EXPECT_EQ(run(p, "/dev/null"), kNoError);  // a results table may go into a device
    EXPECT_EQ(run("/dev/null", dir + "t.csv"),
              "Cannot write \"/dev/null\": it is not a regular file");
    EXPECT_EQ(run(dir, dir + "t.csv"), "Cannot write \"" + dir + "\": it is not a regular file");
    EXPECT_EQ(run(dir + "t.c", dir + "t.csv"), "The generated file \"" + dir +
                                                   "t.c\" would replace the project file \"" + dir +
                                                   "t.c\": choose another name");
    EXPECT_EQ(run(p, p), "The results file \"" + p + "\" would replace the project file \"" + p +
                             "\": choose another name");
    // No folder sub exists here, so the path has to be reduced to data.csv without it before it
    // can match the input.
    EXPECT_EQ(run(p, dir + "sub/../data.csv"), "Writing \"" + dir +
                                                   "sub/../data.csv\" would replace the input "
                                                   "file \"" +
                                                   dir + "data.csv\": choose another name");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quenlox
