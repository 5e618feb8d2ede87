/*
 * Saves four generated texts under one base name in a temporary folder and reads the files back. A
 * save first takes the lock on the base name's .lock file, then writes .c, .h, .asm and .inc in
 * that order, and finally returns a message listing the files. The failure tests rely on this
 * order: what was written before the error stays, and what comes after it is not touched.
 */
#include "codegen/SaveGenerated.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TempFolder.h"
#include "util/Error.h"

namespace quenlox {
namespace {

namespace fs = std::filesystem;

using quenlox::testing::ReadBytes;

class SaveFixture : public quenlox::testing::TTempFolderTest {
  protected:
    SaveFixture() : TTempFolderTest("quenlox-save-") {}

    // The four contents differ, so a text that landed in the wrong file would show. The order is
    // header, source, assembler, include.
    const TGeneratedTexts texts{"header\r\n", "source\r\n\r\n", "asm\r\n", "inc\r\n"};
};

TEST_F(SaveFixture, WritesFourFilesAndReportsThemAsmFirst) {
    // The extension of the base name is dropped: probe.txt leads to probe.c, not probe.txt.c.
    const std::string base = (folder / "probe.txt").string();
    const std::string message = SaveAllGeneratedCode(base, texts);
    const std::string stem = (folder / "probe").string();
    EXPECT_EQ(message, "Files: \n " + stem + ".asm ,\n " + stem + ".inc\n " + stem + ".h\n " +
                           stem + ".c\n saved sucsesfully.");
    EXPECT_EQ(ReadBytes(stem + ".h"), "header\r\n");
    EXPECT_EQ(ReadBytes(stem + ".c"), "source\r\n\r\n");
    EXPECT_EQ(ReadBytes(stem + ".asm"), "asm\r\n");
    EXPECT_EQ(ReadBytes(stem + ".inc"), "inc\r\n");
    // A second save to the same name replaces the old contents.
    SaveAllGeneratedCode(base, {"h2\r\n", "c2\r\n", "a2\r\n", "i2\r\n"});
    EXPECT_EQ(ReadBytes(stem + ".c"), "c2\r\n");
}

TEST_F(SaveFixture, MissingFolderFailsWithThePath) {
    const std::string base = (folder / "missing" / "table").string();
    try {
        SaveAllGeneratedCode(base, texts);
        FAIL();
    } catch (const Error& e) {
        // rfind with position 0 matches just at the start, so the system's own reason after the
        // prefix is left open. With the folder missing, the error names the .c file and not the
        // lock file.
        EXPECT_EQ(e.message().rfind("Cannot create file \"" + base + ".c\". ", 0), 0u)
            << e.message();
    }
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(SaveFixture, FailureKeepsEarlierFilesAndGoodFiles) {
    const fs::path stem = folder / "t";
    // The .asm comes after the failing .h, so its old content has to survive.
    std::ofstream(stem.string() + ".asm") << "good";
    fs::create_directory(stem.string() + ".h");  // a folder where the header should go
    EXPECT_THROW(SaveAllGeneratedCode(stem.string(), texts), Error);
    EXPECT_EQ(ReadBytes(stem.string() + ".c"), "source\r\n\r\n");
    EXPECT_EQ(ReadBytes(stem.string() + ".asm"), "good");
    EXPECT_FALSE(fs::exists(stem.string() + ".inc"));
}

TEST_F(SaveFixture, ASaveWaitsForTheLockOfItsBaseName) {
    const std::string stem = (folder / "t").string();
    // flock locks belong to the open file, so this descriptor blocks the save even though both run
    // in one process.
    const int holder = ::open((stem + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    std::atomic<bool> saved{false};
    std::thread save([&] {
        SaveAllGeneratedCode(stem, texts);
        saved = true;
    });
    // Gives the thread time to reach the lock; without the pause the checks below could run before
    // the save had started.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(fs::exists(stem + ".c"));
    ::close(holder);  // releases the lock
    save.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadBytes(stem + ".inc"), "inc\r\n");
    // The lock file stays behind after a save.
    EXPECT_TRUE(fs::exists(stem + ".lock"));
}

TEST_F(SaveFixture, AnUnusableLockFileIsNamed) {
    const std::string stem = (folder / "t").string();
    // A folder in the lock file's place cannot be opened for writing, so the save stops before the
    // .c file.
    fs::create_directory(stem + ".lock");
    try {
        SaveAllGeneratedCode(stem, texts);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message().rfind("Cannot create file \"" + stem + ".lock\". ", 0), 0u)
            << e.message();
    }
    EXPECT_FALSE(fs::exists(stem + ".c"));
}

}  // namespace
}  // namespace quenlox
