// generate as firmware builds and CI jobs run it: --check, --depfile (read back by Ninja),
// --quiet, unchanged files left alone, unknown placeholders, --only c, --asm, --line-ends
// and their project keys.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "CliFixture.h"

namespace {

namespace fs = std::filesystem;
using quenlox::testing::ReadBytes;
using quenlox::testing::RunCommand;
using quenlox::testing::ShellQuoted;

constexpr const char* kCoefficients = "--coefficients 1.009249522e-3,2.378405444e-4,2.019202697e-7";

class CliBuild : public quenlox::testing::TCliTest {
  protected:
    CliBuild() : TCliTest("quenlox-cli-build-", "log") {}

    std::string Generate(const std::string& options) const {
        return std::string("generate ") + kCoefficients + " --out " + Quoted("t") + " " + options;
    }
    std::string Lines(std::initializer_list<const char*> extensions) const {
        std::string lines;
        for (const char* extension : extensions) lines += Path(std::string("t") + extension) + "\n";
        return lines;
    }
    /// The project ntc.quenlox, reading sensors/ntc 10k#1$.csv and sensors/divider.f.
    void WriteProject(const std::string& codeKeys = "") const {
        fs::create_directories(folder / "sensors");
        Write("sensors/ntc 10k#1$.csv",
              "\"Temp, C\",\"Resistance, Ohm\"\n0,32554\n25,10000\n50,3605\n75,1481\n");
        Write("sensors/divider.f", "R1 = 10000\nNADC = NADCMax * Rt / (Rt + R1)\n");
        Write("ntc.quenlox",
              "format = 1\n[characteristic]\nform = \"table\"\ndata_file = \"sensors/ntc "
              "10k#1$.csv\"\n[formula]\nfile = \"sensors/divider.f\"\n[adc]\nbits = 10\n"
              "[sweep]\nmin = 0\nmax = 75\nstep = 5\n[code]\nidentifier = \"T\"\n" +
                  codeKeys);
    }
};

struct TFileTimes {
    ino_t Inode;
    timespec Modified;
};

TFileTimes TimesOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {info.st_ino, info.st_mtim};
}

bool Same(const TFileTimes& a, const TFileTimes& b) {
    return a.Inode == b.Inode && a.Modified.tv_sec == b.Modified.tv_sec &&
           a.Modified.tv_nsec == b.Modified.tv_nsec;
}

TEST_F(CliBuild, CheckTellsWhetherTheFilesHoldWhatARunWouldWriteAndWritesNothing) {
    // Nothing there yet: all four differ, and nothing is made, not even the lock.
    EXPECT_EQ(Cli(Generate("--check")), 3) << Err();
    EXPECT_EQ(Out(), Lines({".c", ".h", ".asm", ".inc"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    ASSERT_EQ(Cli(Generate("--bits 10")), 0) << Err();
    const TFileTimes header = TimesOf(Path("t.h"));
    EXPECT_EQ(Cli(Generate("--bits 10 --check")), 0) << Err();
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Cli(Generate("--bits 12 --check")), 3) << Err();
    EXPECT_EQ(Out(), Lines({".c", ".h", ".asm", ".inc"}));
    fs::remove(Path("t.inc"));
    EXPECT_EQ(Cli(Generate("--bits 10 --check")), 3) << Err();
    EXPECT_EQ(Out(), Lines({".inc"}));
    // The C pair alone has other templates, so another run stamp; the assembler files are
    // not looked at.
    EXPECT_EQ(Cli(Generate("--bits 10 --check --only c")), 3) << Err();
    EXPECT_EQ(Out(), Lines({".c", ".h"}));
    EXPECT_TRUE(Same(TimesOf(Path("t.h")), header));
    EXPECT_FALSE(fs::exists(Path("t.inc")));

    // A record of an unfinished save is named and left for a run that writes.
    Write("t.lock.journal", "not a record");
    EXPECT_EQ(Cli(Generate("--bits 10 --check")), 1);
    EXPECT_EQ(Err(), "A save of these files was stopped halfway and its record \"" +
                         Path("t.lock.journal") +
                         "\" is still there: run generate without --check to finish it\n");
    EXPECT_TRUE(fs::exists(Path("t.lock.journal")));
    fs::remove(Path("t.lock.journal"));
    // A target that is no regular file is an error, as for a run that writes.
    fs::create_directory(Path("t.inc"));
    EXPECT_EQ(Cli(Generate("--check")), 1);
    EXPECT_NE(Err().find("it is not a regular file"), std::string::npos) << Err();
    // --check writes nothing, so it takes no option that writes.
    EXPECT_EQ(Cli(Generate("--check --csv " + Quoted("r.csv"))), 2);
}

/// A run whose bytes are those of the files leaves them as they are: same inode, same time.
TEST_F(CliBuild, ARegenerationThatChangesNothingTouchesNothingAndQuietPrintsNothing) {
    ASSERT_EQ(Cli(Generate("")), 0) << Err();
    const TFileTimes source = TimesOf(Path("t.c"));
    const TFileTimes include = TimesOf(Path("t.inc"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Cli(Generate("--quiet")), 0) << Err();
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Err(), "");
    EXPECT_TRUE(Same(TimesOf(Path("t.c")), source));
    EXPECT_TRUE(Same(TimesOf(Path("t.inc")), include));
    ASSERT_EQ(Cli(Generate("--part-number NTC-2")), 0) << Err();
    EXPECT_FALSE(Same(TimesOf(Path("t.c")), source));
}

/// Ninja reads the dependency file as written: paths with a blank, "#" and "$" come back
/// as the files the run read, and a change of one of them runs the generation again.
TEST_F(CliBuild, NinjaReadsTheDependencyFile) {
    if (RunCommand("command -v ninja >/dev/null") != 0)
        GTEST_SKIP() << "no ninja";
    WriteProject();
    Write("build.ninja", "rule generate\n  command = " + std::string(QUENLOX_CLI_PATH) +
                             " generate --project $in --out out/T --depfile out/T.d --quiet\n"
                             "  depfile = out/T.d\n  deps = gcc\n"
                             "build out/T.c out/T.h out/T.asm out/T.inc: generate ntc.quenlox\n");
    fs::create_directory(Path("out"));
    const std::string ninja = "cd " + ShellQuoted(folder.string()) + " && ninja";
    ASSERT_EQ(RunCommand(ninja + " >log/ninja.txt 2>&1"), 0) << ReadBytes(Path("log/ninja.txt"));
    ASSERT_EQ(RunCommand(ninja + " -t deps >log/deps.txt"), 0);
    const std::string deps = ReadBytes(Path("log/deps.txt"));
    std::cout << deps;
    for (const std::string& input :
         {Path("sensors/ntc 10k#1$.csv"), Path("sensors/divider.f"), std::string("ntc.quenlox"),
          fs::path(QUENLOX_CLI_PATH).parent_path().string() + "/ctemplate.h",
          fs::path(QUENLOX_CLI_PATH).parent_path().string() + "/asmtemplate.inc"})
        EXPECT_NE(deps.find("    " + input + "\n"), std::string::npos) << input << "\n" << deps;
    EXPECT_NE(deps.find("out/T.c: #deps 7"), std::string::npos) << deps;
    EXPECT_EQ(RunCommand(ninja + " -n | grep -q 'no work to do'"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Write("sensors/divider.f", "R1 = 4700\nNADC = NADCMax * Rt / (Rt + R1)\n");
    EXPECT_NE(RunCommand(ninja + " -n | grep -q 'no work to do'"), 0);
}

TEST_F(CliBuild, TheDependencyFileRefusesALineBreakAndIsAnOutputLikeTheOthers) {
    Write("a\nb.f", "NADC = Rt\n");
    EXPECT_EQ(Cli(Generate("--formula " + Quoted("a\nb.f") + " --depfile " + Quoted("t.d"))), 1);
    EXPECT_NE(Err().find("holds a line break, which a dependency file cannot hold"),
              std::string::npos)
        << Err();
    EXPECT_FALSE(fs::exists(Path("t.c")));
    fs::create_directory(Path("t.d"));
    EXPECT_EQ(Cli(Generate("--depfile " + Quoted("t.d"))), 1);
    EXPECT_NE(Err().find("\"" + Path("t.d") + "\": it is not a regular file"), std::string::npos)
        << Err();
    EXPECT_FALSE(fs::exists(Path("t.c")));
}

/// A "%NAME%" a template does not replace is a warning naming the template, its line and
/// the name; --strict-templates makes it an error before anything is written.
TEST_F(CliBuild, UnknownPlaceholdersAreWarnedOfOrRefused) {
    fs::create_directory(Path("templates"));
    const fs::path shipped = fs::path(QUENLOX_CLI_PATH).parent_path();
    for (const char* name : {"ctemplate.h", "ctemplate.c"})
        fs::copy_file(shipped / name, folder / "templates" / name);
    const std::string header = ReadBytes(Path("templates/ctemplate.h"));
    Write("templates/ctemplate.h", "/* %PART_NUMBR% */\n" + header);
    const std::string options = "--only c --templates " + Quoted("templates");
    ASSERT_EQ(Cli(Generate(options)), 0) << Err();
    EXPECT_EQ(Err(), Path("templates/ctemplate.h") +
                         ":1: %PART_NUMBR% is not a placeholder: it is copied into the "
                         "generated file as it stands\n");
    EXPECT_EQ(Out(), Lines({".c", ".h"}));
    EXPECT_NE(ReadBytes(Path("t.h")).find("/* %PART_NUMBR% */"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("t.asm")));
    fs::remove(Path("t.h"));
    EXPECT_EQ(Cli(Generate(options + " --strict-templates")), 1);
    EXPECT_EQ(Err(), Path("templates/ctemplate.h") +
                         ":1: %PART_NUMBR% is not a placeholder: it is copied into the "
                         "generated file as it stands\n");
    EXPECT_FALSE(fs::exists(Path("t.h")));
    // Without --only c the assembler templates are read, and their absence is named.
    EXPECT_EQ(Cli(Generate("--templates " + Quoted("templates"))), 1);
    EXPECT_NE(Err().find("asmtemplate.asm"), std::string::npos) << Err();
}

/// --asm and --line-ends, and the project keys that say the same, give the same bytes;
/// inputs names the GNU templates, or those of --templates.
TEST_F(CliBuild, DialectAndLineEndsFromTheOptionsOrTheProject) {
    fs::create_directories(folder / "p");
    fs::create_directories(folder / "o");
    WriteProject("asm = \"gnu\"\nline_ends = \"crlf\"\n");
    ASSERT_EQ(Cli("generate --project " + Quoted("ntc.quenlox") + " --out " + Quoted("p/T")), 0)
        << Err();
    WriteProject();
    ASSERT_EQ(Cli("generate --project " + Quoted("ntc.quenlox") + " --out " + Quoted("o/T") +
                  " --asm gnu --line-ends crlf"),
              0)
        << Err();
    for (const char* extension : {".c", ".h", ".asm", ".inc"})
        EXPECT_EQ(ReadBytes(Path(std::string("p/T") + extension)),
                  ReadBytes(Path(std::string("o/T") + extension)))
            << extension;
    const std::string assembler = ReadBytes(Path("p/T.asm"));
    EXPECT_NE(assembler.find("\r\n        .2byte "), std::string::npos) << assembler;
    EXPECT_EQ(assembler.find("\r\n", 0) + 1, assembler.find('\n'));
    EXPECT_NE(ReadBytes(Path("p/T.h")).find(" *   Data file:      ntc 10k#1$.csv, XXH3 "),
              std::string::npos);

    WriteProject("asm = \"gnu\"\n");
    ASSERT_EQ(Cli("inputs --project " + Quoted("ntc.quenlox")), 0) << Err();
    EXPECT_NE(Out().find("/asmtemplate-gnu.asm\n"), std::string::npos) << Out();
    ASSERT_EQ(Cli("inputs --project " + Quoted("ntc.quenlox") + " --templates " + Quoted("tpl")), 0)
        << Err();
    EXPECT_NE(Out().find(Path("tpl") + "/ctemplate.h\n"), std::string::npos) << Out();
    EXPECT_EQ(Cli(Generate("--asm arm")), 2);
}

/// What the header says the table was made from names no folder: the project and its files
/// moved elsewhere generate the same bytes.
TEST_F(CliBuild, TheSameInputsInAnotherFolderGiveTheSameBytes) {
    WriteProject();
    ASSERT_EQ(Cli("generate --project " + Quoted("ntc.quenlox") + " --out " + Quoted("a/T")),
              1);  // no folder a yet
    fs::create_directories(folder / "a");
    ASSERT_EQ(Cli("generate --project " + Quoted("ntc.quenlox") + " --out " + Quoted("a/T")), 0)
        << Err();
    fs::create_directories(folder / "moved");
    fs::rename(folder / "sensors", folder / "moved" / "sensors");
    fs::rename(folder / "ntc.quenlox", folder / "moved" / "ntc.quenlox");
    fs::create_directories(folder / "b");
    ASSERT_EQ(Cli("generate --project " + Quoted("moved/ntc.quenlox") + " --out " + Quoted("b/T")),
              0)
        << Err();
    for (const char* extension : {".c", ".h", ".asm", ".inc"})
        EXPECT_EQ(ReadBytes(Path(std::string("a/T") + extension)),
                  ReadBytes(Path(std::string("b/T") + extension)))
            << extension;
    EXPECT_NE(ReadBytes(Path("a/T.h")).find(" *   Formula:        divider.f, XXH3 "),
              std::string::npos);
}

}  // namespace
