#pragma once
// Saves a kill -9 stopped halfway, and records of unfinished saves written by hand: what the
// next run on the base name must finish, undo or refuse. Needs quenlox_core_codegen.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "codegen/SaveGenerated.h"

namespace quenlox::testing {

/// Where a save stops: the step of the replacement (io/FileSet.h) and its entry.
struct KillPoint {
    TFileSetStep step;
    std::size_t index;
    bool newSetAfterRecovery;
};

/// Runs the save in a child process that is killed at `point`, as a kill -9 would stop it.
inline void SaveKilledAt(const std::string& base, const TGeneratedTexts& texts, KillPoint point) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            SaveAllGeneratedCode(base, texts, [point](TFileSetStep step, std::size_t index) {
                if (step == point.step && index == point.index)
                    ::kill(::getpid(), SIGKILL);
            });
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not stopped";
}

/// One file of a record as a save writes it: the target, its temporary and its kept file.
struct RecordEntry {
    std::string target, temporary, kept;
};

/// A record of these entries, each with the identity of its target as the temporary's and
/// of its kept file (when there is one), so that a recovery that trusts it finds every file
/// in place and removes the kept ones.
inline std::string RecordOf(const std::vector<RecordEntry>& entries) {
    const auto field = [](const std::string& text) {
        return std::to_string(text.size()) + ":" + text + "\n";
    };
    const auto identity = [](const std::string& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + "\n";
    };
    std::string record = "quenlox file set 2\n" + std::to_string(entries.size()) + "\n";
    for (const RecordEntry& entry : entries)
        record += field(entry.target) + field(entry.temporary) + field(entry.kept) +
                  identity(entry.target) + identity(entry.kept);
    return record;
}

}  // namespace quenlox::testing
