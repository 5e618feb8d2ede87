/*
 * Exercises reading whole files under a size limit and replacing files through temporaries,
 * against a real temporary folder with pipes, links and device files. The functions under test
 * return an optional reason, where no value means success, so a plain ASSERT_FALSE on the result
 * asserts that the write worked. Temporaries carry the target's name, a process id and a number,
 * and several tests plant such names to see which ones a write removes, keeps or steps around.
 * Directory entry counts then show that nothing else was left behind.
 */
#include "io/TextFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ErrorMessage.h"
#include "TempFolder.h"
#include "io/PosixFile.h"
#include "util/Messages.h"

namespace quenlox {
namespace {

namespace fs = std::filesystem;

using quenlox::testing::ReadBytes;

class TextFileFixture : public quenlox::testing::TTempFolderTest {
  protected:
    TextFileFixture() : TTempFolderTest("quenlox-textfile-") {}
};

TEST_F(TextFileFixture, ReadsOnlyRegularFilesWithinTheLimit) {
    Write("ten", "0123456789");
    Write("eleven", "0123456789A");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    const std::string tooLarge = msg::FormatFileTooLarge(10);
    struct Case {
        std::string path;
        std::size_t limit;
        // Tells apart a file that could not be opened, one that failed while being read, and one
        // turned down for its type or size.
        TReadFailure failure;
        std::string reason;  ///< empty: read
    };
    const Case cases[] = {
        {Path("ten"), 10, TReadFailure::None, ""},
        {Path("eleven"), 10, TReadFailure::Refused, tooLarge},
        // A pipe without a writer would block open() for ever.
        {Path("fifo"), 10, TReadFailure::Refused, std::string(msg::kNotRegularFile)},
        {"/dev/zero", 10, TReadFailure::Refused, std::string(msg::kNotRegularFile)},
        // Regular, but the kernel reports size 0: the read itself must stop at the limit.
        {"/proc/self/status", 10, TReadFailure::Refused, tooLarge},
        {folder.string(), 10, TReadFailure::Read, "Is a directory"},
        {Path("missing"), 10, TReadFailure::Open, "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Both outputs start with telltale values: a refused or failed read must leave the buffer
        // as "kept", and a successful one must reset the failure to None.
        std::string bytes = "kept";
        TReadFailure failure = TReadFailure::Read;
        const auto reason = TryReadFile(c.path, bytes, c.limit, &failure);
        EXPECT_EQ(failure, c.failure) << c.path;
        if (c.reason.empty()) {
            EXPECT_FALSE(reason) << c.path << ": " << *reason;
            EXPECT_EQ(bytes, "0123456789");
        } else {
            // The fallback text makes an unexpected success show up as a readable mismatch instead
            // of an access to an empty optional.
            EXPECT_EQ(reason.value_or("<read>"), c.reason) << c.path;
            EXPECT_EQ(bytes, "kept") << c.path;
        }
    }
    EXPECT_EQ(tooLarge, "It is larger than the limit of 10 bytes");
    EXPECT_EQ(msg::FormatFileTooLarge(kMaxInputFileBytes),
              "It is larger than the limit of 16 MiB (16777216 bytes)");
}

TEST_F(TextFileFixture, TheDefaultLimitRefusesALargeSparseFile) {
    { std::ofstream(Path("big")) << ""; }
    // Growing the file by resizing gives it a length one byte over the limit without writing 16
    // MiB of data.
    fs::resize_file(Path("big"), kMaxInputFileBytes + 1);
    std::string bytes;
    EXPECT_EQ(TryReadFile(Path("big"), bytes).value_or("<read>"),
              msg::FormatFileTooLarge(kMaxInputFileBytes));
}

TEST_F(TextFileFixture, AReplacedFileKeepsItsPermissionBits) {
    Write("kept", "old");
    // 0640 differs from the 0644 that a newly created file gets under the usual mask, so the bits
    // can only match if they were carried over from the old file.
    ASSERT_EQ(::chmod(Path("kept").c_str(), 0640), 0);
    ASSERT_FALSE(TryWriteFileAtomic(Path("kept"), "new"));
    EXPECT_EQ(ReadBytes(Path("kept")), "new");
    EXPECT_EQ(fs::status(Path("kept")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The bits of a new file depend on the process mask, so it is fixed here: 0666 without 022
    // gives the expected 0644. The mask belongs to the whole process and is put back after the
    // write.
    const mode_t mask = ::umask(022);
    ASSERT_FALSE(TryWriteFileAtomic(Path("created"), "x"));
    ::umask(mask);
    EXPECT_EQ(fs::status(Path("created")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

/// The id of a process that has ended.
pid_t DeadProcessId() {
    // The child leaves through _exit so that it neither runs the test program's exit handlers nor
    // flushes its copied output buffers. Waiting for it matters as well: until it is reaped, a
    // zombie still occupies the id and would look like an existing process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(TextFileFixture, WritingRemovesTemporariesOfDeadProcessesOnly) {
    // The pattern is target name, ".tmp.", process id, a dot and a number. Only this name meets
    // all conditions for removal; each of the others breaks one: a living process, another target,
    // or an id that is not a number.
    const std::string dead = "t.c.tmp." + std::to_string(DeadProcessId()) + ".3";
    const std::string own = "t.c.tmp." + std::to_string(::getpid()) + ".9";
    const std::string alive = "t.c.tmp.1.0";  // init never ends
    const std::string otherFile = "t.h.tmp." + std::to_string(DeadProcessId()) + ".0";
    const std::string notTemporary = "t.c.tmp.12x.0";
    for (const std::string& name : {dead, own, alive, otherFile, notTemporary}) Write(name, "x");
    ASSERT_FALSE(TryWriteFileAtomic(Path("t.c"), "c"));
    EXPECT_FALSE(fs::exists(Path(dead)));
    for (const std::string& name : {own, alive, otherFile, notTemporary})
        EXPECT_TRUE(fs::exists(Path(name))) << name;
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 5u);  // the new file and the four kept; its own temporary is gone
}

/// A file whose name takes a whole folder entry is written through a temporary whose name
/// is cut short to fit, and such temporaries of dead processes are found again.
TEST_F(TextFileFixture, ANameOfTheLongestLengthIsWrittenAndItsTemporariesFound) {
    const std::string name(posix::kMaxFileNameBytes, 'n');
    // Differs from the first name in its last byte only, which is the part lost when a name is
    // simply cut. The two prefixes must still differ, or writing one file would delete the
    // temporaries of the other.
    const std::string other = std::string(posix::kMaxFileNameBytes - 1, 'n') + "o";
    const std::string prefix = posix::TemporaryPrefix(name);
    EXPECT_NE(prefix, posix::TemporaryPrefix(other));
    const std::string dead = prefix + std::to_string(DeadProcessId()) + ".0";
    const std::string otherDead =
        posix::TemporaryPrefix(other) + std::to_string(DeadProcessId()) + ".0";
    Write(dead, "x");
    Write(otherDead, "x");
    EXPECT_EQ(TryWriteFileAtomic(Path(name), "long"), std::nullopt);
    EXPECT_EQ(ReadBytes(Path(name)), "long");
    EXPECT_FALSE(fs::exists(Path(dead)));
    EXPECT_TRUE(fs::exists(Path(otherDead)));
    // Taking off the folder and the slash leaves the bare file name, which has to fit in one
    // directory entry.
    EXPECT_LE(posix::TemporaryNameBeside(Path(name)).size() - folder.string().size() - 1,
              posix::kMaxFileNameBytes);
}

TEST_F(TextFileFixture, ATemporaryNameLeftUnderTheOwnProcessIdIsPassedOver) {
    // What a process with a recycled id finds: names it would choose, already taken.
    const std::string own = "t.c.tmp." + std::to_string(::getpid()) + ".";
    // Numbers 0 to 49 are occupied under this process's own id, and these files are not removed as
    // leftovers because the process is alive. The writer therefore has to move on to another
    // number instead of failing on a name that exists.
    for (int i = 0; i < 50; ++i) Write(own + std::to_string(i), "x");
    ASSERT_FALSE(TryWriteFileAtomic(Path("t.c"), "c"));
    ASSERT_FALSE(TryWriteFileAtomic(Path("t.c"), "c2"));
    EXPECT_EQ(ReadBytes(Path("t.c")), "c2");
}

TEST_F(TextFileFixture, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    fs::create_directory(Path("target"));  // a folder is never replaced by a file
    EXPECT_EQ(TryWriteFileAtomic(Path("target"), "x").value_or("<written>"),
              "It is not a regular file");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    // The one entry is the folder "target" itself, so the refused write left no temporary.
    EXPECT_EQ(entries, 1u);
    EXPECT_TRUE(fs::is_directory(Path("target")));
}

TEST_F(TextFileFixture, WhatAPathToBeWrittenNames) {
    Write("file", "x");
    fs::create_symlink(Path("file"), Path("link"));
    fs::create_symlink(Path("missing"), Path("dangling"));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // A link takes the kind of what it points to, so a dangling one counts as absent. "file/x" is
    // different from a missing path: it goes through a regular file, the lookup fails with "not a
    // directory", and the kind stays unknown.
    const std::pair<std::string, TTargetKind> cases[] = {
        {Path("file"), TTargetKind::tkRegular},   {Path("link"), TTargetKind::tkRegular},
        {Path("missing"), TTargetKind::tkAbsent}, {Path("dangling"), TTargetKind::tkAbsent},
        {Path("fifo"), TTargetKind::tkStream},    {"/dev/null", TTargetKind::tkStream},
        {folder.string(), TTargetKind::tkOther},  {Path("file/x"), TTargetKind::tkUnknown},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(WriteTargetKind(path), kind) << path;
    EXPECT_EQ(testing::ErrorMessageOf([&] { CheckRegularTarget(Path("fifo")); }),
              "Cannot write \"" + Path("fifo") + "\": it is not a regular file");
}

TEST_F(TextFileFixture, ALinkIsWrittenThroughAndAStreamDirectly) {
    Write("file", "old");
    // The relative link text resolves against the folder holding the link, not the working
    // directory. Replacing the link itself would leave "file" with its old content, which the two
    // checks below would catch.
    fs::create_symlink("file", Path("link"));
    ASSERT_FALSE(TryWriteFileAtomic(Path("link"), "new"));
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_EQ(ReadBytes(Path("file")), "new");

    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    std::string received;
    // Opening a pipe for writing normally waits for a reader, so the reading has to run on a
    // second thread. The string is looked at only after join, when that thread has finished with
    // it.
    std::thread reader([&] { received = ReadBytes(Path("fifo")); });
    EXPECT_FALSE(TryWriteOutputFile(Path("fifo"), "through the pipe"));
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_FALSE(TryWriteOutputFile("/dev/null", "x"));
    // Linux fails writes to this device with a full-disk error, which tests the reporting of a
    // failed write without filling a disk.
    EXPECT_EQ(TryWriteOutputFile("/dev/full", "x").value_or("<written>"),
              "No space left on device");
    EXPECT_EQ(TryWriteStream(Path("file"), "x").value_or("<written>"), "It is not a regular file");
    EXPECT_EQ(ReadBytes(Path("file")), "new");
}

}  // namespace
}  // namespace quenlox
