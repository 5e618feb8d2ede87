/*
 * Checks how circuit presets are found, read and selected, using small files written to a scratch
 * folder and then the presets that ship with the program. The folder is located first, every
 * preset in it is loaded into a list sorted by name, and a single one is picked from that list by
 * name. Error texts are compared in full, so a change of wording must be made here too.
 */
#include "presets/CircuitPresets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ErrorMessage.h"

namespace quenlox {
namespace {

namespace fs = std::filesystem;
using testing::ErrorMessageOf;

/// A fresh folder under the temporary folder, removed at the end of the test.
class TScratchFolder {
  public:
    TScratchFolder()
        : FPath(fs::temp_directory_path() /
                ("quenlox-presets-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // The name is built from the process id and the test name, so tests running side by side
        // do not meet. A folder left by an earlier process with the same id is cleared first.
        fs::remove_all(FPath);
        fs::create_directories(FPath);
    }
    ~TScratchFolder() { fs::remove_all(FPath); }
    const fs::path& Path() const { return FPath; }
    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((FPath / name).parent_path());
        // Binary mode keeps the line ends exactly as written. The stream is a temporary, so the
        // file is closed at the end of the statement and can be read at once.
        std::ofstream(FPath / name, std::ios::binary) << text;
    }

  private:
    fs::path FPath;
};

TEST(FindPresetsFolder, BesideTheProgramThenInShare) {
    TScratchFolder root;
    fs::create_directories(root.Path() / "bin");
    // The trailing slash is needed, because "presets" is appended directly in the expected paths.
    const std::string bin = (root.Path() / "bin").string() + "/";
    EXPECT_EQ(ErrorMessageOf([&] { FindPresetsFolder(bin); }),
              "The circuit presets were not found: looked in \"" + bin + "presets\" and \"" +
                  (root.Path() / "share/quenlox/presets").string() + "\"");
    fs::create_directories(root.Path() / "share/quenlox/presets");
    EXPECT_EQ(FindPresetsFolder(bin), (root.Path() / "share/quenlox/presets").string() + "/");
    // With both folders present, the one beside the program must win, so it is created last.
    fs::create_directories(root.Path() / "bin/presets");
    EXPECT_EQ(FindPresetsFolder(bin), bin + "presets/");
}

TEST(LoadCircuitPresets, SortedByNameWithDescriptionAndParameters) {
    TScratchFolder folder;
    // A byte order mark, CRLF line ends and extra blanks must not reach the description. The
    // stored lines lose the mark and the line ends but keep their blanks.
    folder.Write(
        "b-second.f",
        "\xEF\xBB\xBF'   Second circuit  \r\n' param R1 = 4K7 ohm \"Top\"\r\nNadc = Rt\r\n");
    folder.Write("a-first.f", "Nadc = Rt\n");
    folder.Write("notes.txt", "' not a preset\n");
    // A folder whose name ends in .f must be skipped, not read as a preset.
    fs::create_directories(folder.Path() / "folder.f");
    const std::vector<TCircuitPreset> presets = LoadCircuitPresets(folder.Path().string());
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].Name, "a-first");
    EXPECT_EQ(presets[0].Description, "");
    EXPECT_EQ(presets[1].Name, "b-second");
    EXPECT_EQ(presets[1].Description, "Second circuit");
    EXPECT_EQ(presets[1].Lines,
              (std::vector<std::string>{"'   Second circuit  ", "' param R1 = 4K7 ohm \"Top\"",
                                        "Nadc = Rt"}));
    ASSERT_EQ(presets[1].Parameters.size(), 1u);
    EXPECT_EQ(presets[1].Parameters[0].Value, 4700);
    EXPECT_EQ(PresetListing(presets), "a-first\t\nb-second\tSecond circuit\n  R1 = 4K7 ohm  Top\n");
}

TEST(LoadCircuitPresets, AMalformedPresetIsNamedWithItsFile) {
    TScratchFolder folder;
    folder.Write("bad.f", "' Bad\n' param R1 4K7 ohm \"Top\"\n");
    const std::string path = (folder.Path() / "bad.f").string();
    // 2:12 is line and column, both counted from 1: column 12 is the 4 of 4K7, where the equals
    // sign was expected.
    EXPECT_EQ(ErrorMessageOf([&] { LoadCircuitPresets(folder.Path().string()); }),
              path + ": Expected '=' after the parameter name at 2:12");
}

TEST(FindCircuitPreset, ByNameAnyCaseNeverByPath) {
    TScratchFolder folder;
    folder.Write("presets/pullup.f", "' Pull-up\nNadc = 1\n");
    folder.Write("presets/Pulldown.f", "' Pull-down\nNadc = 2\n");
    folder.Write("secret.f", "' outside\nNadc = 3\n");
    const std::string presets = (folder.Path() / "presets").string();
    EXPECT_EQ(FindCircuitPreset(presets, "pullup").Description, "Pull-up");
    EXPECT_EQ(FindCircuitPreset(presets, "PULLUP").Description, "Pull-up");
    EXPECT_EQ(FindCircuitPreset(presets, "pulldown").Name, "Pulldown");
    // secret.f does exist one level up, so "../secret" would succeed if the name were joined to
    // the path. A name with its extension and an empty name are refused too.
    for (const char* name : {"../secret", "secret", "pullup.f", ""})
        EXPECT_EQ(ErrorMessageOf([&] { FindCircuitPreset(presets, name); }),
                  std::string("Unknown circuit preset '") + name +
                      "': the shipped presets are Pulldown, pullup");
}

TEST(ShippedPresets, EachHasItsDescriptionCircuitConventionAndParameters) {
    const std::string folder = std::string(QUENLOX_TEMPLATE_DIR) + "/../presets";
    const std::vector<TCircuitPreset> presets = LoadCircuitPresets(folder);
    std::vector<std::string> names;
    for (const TCircuitPreset& preset : presets) {
        SCOPED_TRACE(preset.Name);
        names.push_back(preset.Name);
        EXPECT_FALSE(preset.Description.empty());
        EXPECT_FALSE(preset.Parameters.empty());
        bool convention = false;
        // One matching line is enough, wherever it stands in the preset.
        for (const std::string& line : preset.Lines)
            convention = convention || line.find("FS = NADCMax + 1") != std::string::npos;
        EXPECT_TRUE(convention);
        for (const TFormulaParameter& parameter : preset.Parameters)
            EXPECT_FALSE(parameter.Description.empty()) << parameter.Name;
    }
    // The names are looked up one by one, so further presets can be added without changing this
    // list.
    for (const char* name :
         {"pullup-divider", "pulldown-divider", "parallel-divider", "series-divider",
          "supply-divider", "current-source", "bridge-amplifier", "divider-amplifier"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
}  // namespace quenlox
