/*
 * Checks how the folder with the code templates is found: beside the program first, then in
 * share/quenlox next to the program's folder. One test compares the candidate paths as plain text;
 * the others fill a temporary tree with template files and see which folder is chosen. A folder
 * qualifies only when all four templates are in it as files.
 */
#include "codegen/DataFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ErrorMessage.h"
#include "TempFolder.h"

namespace quenlox {
namespace {

namespace fs = std::filesystem;
using testing::ErrorMessageOf;

const char* const kTemplates[] = {"ctemplate.h", "ctemplate.c", "asmtemplate.asm",
                                  "asmtemplate.inc"};

// Results end in a slash whether or not the input did, and "bin/.." is folded away. A relative
// input stays relative, and an empty one stands for the current folder.
TEST(DataFolderCandidates, BesideTheProgramThenShareRelativeToIt) {
    using Folders = std::vector<std::string>;
    EXPECT_EQ(DataFolderCandidates("/opt/q/bin/"),
              (Folders{"/opt/q/bin/", "/opt/q/share/quenlox/"}));
    EXPECT_EQ(DataFolderCandidates("/opt/q/bin"),
              (Folders{"/opt/q/bin/", "/opt/q/share/quenlox/"}));
    EXPECT_EQ(DataFolderCandidates("/usr/bin/../bin/"),
              (Folders{"/usr/bin/", "/usr/share/quenlox/"}));
    EXPECT_EQ(DataFolderCandidates("build/bin/"), (Folders{"build/bin/", "build/share/quenlox/"}));
    EXPECT_EQ(DataFolderCandidates(""), (Folders{"./", "../share/quenlox/"}));
}

/// An installed-looking tree: ROOT/bin and ROOT/share/quenlox, both empty.
class DataFolderTree : public ::testing::Test {
  protected:
    void SetUp() override {
        FRoot = quenlox::testing::CreateTestFolder("quenlox-data-");
        fs::create_directories(Bin());
        fs::create_directories(Share());
    }
    void TearDown() override { fs::remove_all(FRoot); }

    fs::path Bin() const { return FRoot / "bin"; }
    fs::path Share() const { return FRoot / "share" / "quenlox"; }
    std::string BinFolder() const { return Bin().string() + "/"; }
    std::string ShareFolder() const { return Share().string() + "/"; }

    // Writes the first `count` templates in the order of kTemplates, so a count of 3 leaves out
    // asmtemplate.inc.
    static void PutTemplates(const fs::path& folder, int count = 4) {
        for (int i = 0; i < count; ++i) std::ofstream(folder / kTemplates[i]) << "x\n";
    }

    fs::path FRoot;
};

TEST_F(DataFolderTree, TheProgramsOwnFolderWinsOverShare) {
    PutTemplates(Bin());
    PutTemplates(Share());
    EXPECT_EQ(FindDataFolder(BinFolder()), BinFolder());
}

TEST_F(DataFolderTree, AnInstalledTreeFindsShare) {
    PutTemplates(Share());
    EXPECT_EQ(FindDataFolder(BinFolder()), ShareFolder());
    // Three of the four templates beside the program do not make it the data folder.
    PutTemplates(Bin(), 3);
    EXPECT_EQ(FindDataFolder(BinFolder()), ShareFolder());
}

TEST_F(DataFolderTree, NothingFoundNamesEveryFolderSearched) {
    PutTemplates(Bin(), 3);
    // Puts a directory where the fourth template belongs, so a check for mere existence would
    // wrongly accept the folder. Share is empty here, so both candidates fail and the message
    // lists them in search order.
    fs::create_directory(Bin() / kTemplates[3]);  // a folder is not a template
    EXPECT_FALSE(HoldsProgramData(BinFolder()));
    EXPECT_EQ(ErrorMessageOf([this] { FindDataFolder(BinFolder()); }),
              "The program's templates were not found: looked in \"" + BinFolder() + "\" and \"" +
                  ShareFolder() + "\"");
}

}  // namespace
}  // namespace quenlox
