#pragma once
// quenlox-cli run as a whole process inside a test's temporary folder. Needs
// QUENLOX_CLI_PATH, the path of the executable under test.

#include <filesystem>
#include <string>
#include <utility>

#include "Files.h"
#include "Process.h"
#include "TempFolder.h"

namespace quenlox::testing {

/// Whether this build carries AddressSanitizer, whose shadow memory no address-space limit
/// leaves room for.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

/// The prefix that runs a command in an address space of `bytes` ("prlimit --as=N "), a
/// guard against runaway memory; none under AddressSanitizer. Tests whose subject is the
/// limit itself are named *AddressSpace.* and do not run in that build.
inline std::string AddressSpaceLimit(long long bytes) {
    return kAddressSanitizer ? std::string() : "prlimit --as=" + std::to_string(bytes) + " ";
}

class TCliTest : public TTempFolderTest {
  public:
    /// The path of `name` in the folder, quoted for the shell.
    std::string Quoted(const std::string& name) const { return ShellQuoted(Path(name)); }

    /// Runs `prefix quenlox-cli arguments` (prefix: a wrapper such as prlimit, with its
    /// trailing space); standard output and error go to out.txt and err.txt in the output
    /// folder. Returns the exit status.
    int Cli(const std::string& arguments, const std::string& prefix = "") const {
        return RunCommand(prefix + std::string(QUENLOX_CLI_PATH) + " " + arguments + " >" +
                          Quoted(FOutput + "out.txt") + " 2>" + Quoted(FOutput + "err.txt"));
    }
    std::string Out() const { return ReadBytes(Path(FOutput + "out.txt")); }
    std::string Err() const { return ReadBytes(Path(FOutput + "err.txt")); }

  protected:
    /// `outputFolder`, below the test's folder, is where the run's output goes ("" for the
    /// folder itself).
    explicit TCliTest(std::string prefix, std::string outputFolder = "")
        : TTempFolderTest(std::move(prefix)),
          FOutput(outputFolder.empty() ? "" : outputFolder + "/") {}
    void SetUp() override {
        TTempFolderTest::SetUp();
        std::filesystem::create_directories(folder / FOutput);
    }

  private:
    std::string FOutput;
};

}  // namespace quenlox::testing
