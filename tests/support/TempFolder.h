#pragma once
// A fresh temporary folder for the running test, named after the process and the test so
// that tests run in parallel never share one.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "Files.h"

namespace quenlox::testing {

/// temp/<prefix><pid>-<test name>, emptied and created anew; the caller removes it.
inline std::filesystem::path CreateTestFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() /
                            (prefix + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

/// A fixture owning such a folder (`folder`) for the length of one test.
class TTempFolderTest : public ::testing::Test {
  public:
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        WriteBytes(Path(name), bytes);
    }

    std::filesystem::path folder;

  protected:
    explicit TTempFolderTest(std::string prefix) : FPrefix(std::move(prefix)) {}
    void SetUp() override { folder = CreateTestFolder(FPrefix); }
    void TearDown() override { std::filesystem::remove_all(folder); }

  private:
    std::string FPrefix;
};

}  // namespace quenlox::testing
