#include "codegen/SaveGenerated.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "ErrorMessage.h"
#include "KilledSave.h"
#include "SaveFiles.h"
#include "TempFolder.h"
#include "codegen/TableFormat.h"
#include "util/Error.h"
#include "util/StopToken.h"

namespace quenlox {
namespace {

namespace fs = std::filesystem;

using quenlox::testing::ErrorMessageOf;
using quenlox::testing::KillPoint;
using quenlox::testing::kNoError;
using quenlox::testing::MakeSocket;
using quenlox::testing::ReadBytes;
using quenlox::testing::RecordEntry;
using quenlox::testing::RecordOf;
using quenlox::testing::SaveKilledAt;
using quenlox::testing::WriteBytes;

const TGeneratedTexts kOld{"old h\r\n", "old c\r\n", "old asm\r\n", "old inc\r\n"};
const TGeneratedTexts kNew{"new h\r\n", "new c\r\n\r\n", "new asm\r\n", "new inc\r\n"};

class SaveFixture : public quenlox::testing::TTempFolderTest {
  protected:
    SaveFixture() : TTempFolderTest("quenlox-save-") {}

    std::string Base() const { return Path("t"); }
    std::string File(const char* extension) const { return Base() + extension; }

    /// The texts of the four files of `t`, or nothing when one is missing.
    std::optional<TGeneratedTexts> Set() const {
        TGeneratedTexts texts;
        const std::pair<const char*, TGeneratedText*> files[] = {{".h", &texts.CHeader},
                                                                 {".c", &texts.CSource},
                                                                 {".asm", &texts.AsmSource},
                                                                 {".inc", &texts.AsmInclude}};
        for (const auto& [extension, text] : files) {
            if (!fs::is_regular_file(File(extension)))
                return std::nullopt;
            *text = ReadBytes(File(extension));
        }
        return texts;
    }
    static bool Same(const std::optional<TGeneratedTexts>& a, const TGeneratedTexts& b) {
        return a && a->CHeader == b.CHeader && a->CSource == b.CSource &&
               a->AsmSource == b.AsmSource && a->AsmInclude == b.AsmInclude;
    }
    std::vector<std::string> Leftovers() const { return quenlox::testing::SaveLeftovers(folder); }
};

TEST_F(SaveFixture, WritesFourFilesAndReportsThemAsmFirst) {
    const std::string message = SaveAllGeneratedCode(Path("probe.txt"), kOld);
    const std::string stem = Path("probe.txt");
    EXPECT_EQ(message, "Files:\n " + stem + ".asm\n " + stem + ".inc\n " + stem + ".h\n " + stem +
                           ".c\nsaved successfully.");
    EXPECT_EQ(ReadBytes(stem + ".h"), "old h\r\n");
    EXPECT_EQ(ReadBytes(stem + ".c"), "old c\r\n");
    EXPECT_EQ(ReadBytes(stem + ".asm"), "old asm\r\n");
    EXPECT_EQ(ReadBytes(stem + ".inc"), "old inc\r\n");
    // A generated file's extension names the same set.
    SaveAllGeneratedCode(Path("probe.txt.C"), kNew);
    EXPECT_EQ(ReadBytes(stem + ".c"), "new c\r\n\r\n");
    EXPECT_TRUE(Leftovers().empty());
}

/// A file that already holds its new bytes is not written again: same inode, same time
/// stamp; the files that change are replaced. The C pair alone leaves the assembler files.
TEST_F(SaveFixture, FilesThatWouldNotChangeAreLeftUntouched) {
    SaveAllGeneratedCode(Base(), kOld);
    const auto old = fs::last_write_time(File(".h"));
    struct stat before;
    ASSERT_EQ(::stat(File(".h").c_str(), &before), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TGeneratedTexts texts = kOld;
    texts.CSource = kNew.CSource;
    EXPECT_EQ(DifferingGeneratedFiles(Base(), texts), std::vector<std::string>{File(".c")});
    std::vector<std::size_t> replaced;
    SaveAllGeneratedCode(Base(), texts, [&](TFileSetStep step, std::size_t index) {
        if (step == TFileSetStep::fsRenamed)
            replaced.push_back(index);
    });
    EXPECT_EQ(replaced, std::vector<std::size_t>{0});
    struct stat after;
    ASSERT_EQ(::stat(File(".h").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fs::last_write_time(File(".h")), old);
    EXPECT_EQ(ReadBytes(File(".c")), kNew.CSource);
    EXPECT_TRUE(DifferingGeneratedFiles(Base(), texts).empty());

    EXPECT_EQ(SaveAllGeneratedCode(Base(), kNew, {}, TOutputSelection::osCOnly),
              "Files:\n " + File(".h") + "\n " + File(".c") + "\nsaved successfully.");
    EXPECT_EQ(ReadBytes(File(".h")), kNew.CHeader);
    EXPECT_EQ(ReadBytes(File(".asm")), kOld.AsmSource);
    EXPECT_EQ(DifferingGeneratedFiles(Base(), kNew, TOutputSelection::osCOnly).size(), 0u);
    fs::remove(File(".inc"));
    EXPECT_EQ(DifferingGeneratedFiles(Base(), kNew),
              (std::vector<std::string>{File(".asm"), File(".inc")}));
}

TEST_F(SaveFixture, MissingFolderFailsWithThePath) {
    const std::string base = (folder / "missing" / "table").string();
    EXPECT_EQ(ErrorMessageOf([&] {
                  SaveAllGeneratedCode(base, kOld);
              }).rfind("Cannot create file \"" + base + ".c\". ", 0),
              0u);
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_FALSE(RecoverUnfinishedSave(base));
}

TEST_F(SaveFixture, ASaveWaitsForTheLockOfItsBaseName) {
    const int holder = ::open(File(".lock").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    std::atomic<bool> saved{false};
    std::thread save([&] {
        SaveAllGeneratedCode(Base(), kOld);
        saved = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(fs::exists(File(".c")));
    ::close(holder);  // releases the lock
    save.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadBytes(File(".inc")), "old inc\r\n");
    EXPECT_TRUE(fs::exists(File(".lock")));
}

/// Every target of a save that is not a regular file is refused before anything is
/// written, and named.
TEST_F(SaveFixture, TargetsThatAreNoRegularFilesAreRefusedBeforeAnyWrite) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const std::string&)> make;
        const char* reason = nullptr;  ///< nullptr: "it is not a regular file"
    };
    const Case cases[] = {
        {"a pipe", ".h", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", ".asm", [](const std::string& p) { fs::create_directory(p); }},
        {"a link to a device", ".inc",
         [](const std::string& p) { fs::create_symlink("/dev/null", p); }},
        {"a socket", ".c", MakeSocket},
        {"a folder as the lock", ".lock", [](const std::string& p) { fs::create_directory(p); }},
        {"a folder as the record", ".lock.journal",
         [](const std::string& p) { fs::create_directory(p); }},
        {"a lock linked to nowhere", ".lock",
         [](const std::string& p) { fs::create_symlink("missing/t.lock", p); },
         "Cannot create file \"%s\". No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveAllGeneratedCode(Base(), kOld);
        const std::string target = File(c.file);
        fs::remove(target);
        c.make(target);
        std::string expected =
            c.reason ? c.reason : "Cannot write \"%s\": it is not a regular file";
        expected.replace(expected.find("%s"), 2, target);
        EXPECT_EQ(ErrorMessageOf([&] { SaveAllGeneratedCode(Base(), kNew); }), expected);
        for (const char* extension : {".c", ".h", ".asm", ".inc"}) {
            if (std::string(extension) != c.file) {
                EXPECT_EQ(ReadBytes(File(extension)).substr(0, 4), "old ") << extension;
            }
        }
        EXPECT_TRUE(Leftovers().empty() || std::string(c.file) == ".lock.journal");
        fs::remove_all(target);
    }
}

TEST_F(SaveFixture, ALinkToARegularFileIsWrittenThrough) {
    fs::create_directory(folder / "real");
    SaveAllGeneratedCode(Path("real/t"), kOld);
    SaveAllGeneratedCode(Base(), kOld);
    fs::remove(File(".h"));
    fs::create_symlink(folder / "real" / "t.h", File(".h"));
    SaveAllGeneratedCode(Base(), kNew);
    EXPECT_TRUE(fs::is_symlink(File(".h")));
    EXPECT_EQ(ReadBytes(Path("real/t.h")), "new h\r\n");
    EXPECT_EQ(ReadBytes(Path("real/t.c")), "old c\r\n");
}

/// Whatever moment a save is killed at, the next run finds one whole set: the earlier one
/// while the record was not yet durable, the new one once it was; and no temporary.
TEST_F(SaveFixture, AKilledSaveIsFinishedOrUndoneByTheNextRun) {
    const KillPoint points[] = {
        {TFileSetStep::fsWritten, 0, false},  {TFileSetStep::fsWritten, 3, false},
        {TFileSetStep::fsKept, 2, false},     {TFileSetStep::fsRecorded, 0, true},
        {TFileSetStep::fsRenaming, 0, true},  {TFileSetStep::fsRenamed, 0, true},
        {TFileSetStep::fsRenaming, 2, true},  {TFileSetStep::fsRenamed, 3, true},
        {TFileSetStep::fsCommitted, 0, true},
    };
    for (const bool earlierSet : {true, false}) {
        for (const KillPoint& point : points) {
            SCOPED_TRACE(std::to_string(static_cast<int>(point.step)) + "/" +
                         std::to_string(point.index) + (earlierSet ? " over a set" : " first"));
            fs::remove_all(folder);
            fs::create_directories(folder);
            if (earlierSet)
                SaveAllGeneratedCode(Base(), kOld);
            else if (point.step == TFileSetStep::fsKept)
                continue;  // nothing to keep
            SaveKilledAt(Base(), kNew, point);
            const bool pending = UnfinishedSaveRecord(Base()).has_value();
            EXPECT_EQ(RecoverUnfinishedSave(Base()), pending);
            if (point.newSetAfterRecovery) {
                EXPECT_TRUE(Same(Set(), kNew));
            } else if (earlierSet) {
                EXPECT_TRUE(Same(Set(), kOld));
            } else {
                EXPECT_FALSE(fs::exists(File(".c")));
            }
            EXPECT_EQ(Leftovers(), std::vector<std::string>());
        }
    }
}

/// A killed save whose temporary was lost meanwhile cannot be completed: the earlier set
/// is put back whole.
TEST_F(SaveFixture, ASaveThatCannotBeCompletedIsUndone) {
    SaveAllGeneratedCode(Base(), kOld);
    SaveKilledAt(Base(), kNew, {TFileSetStep::fsRenamed, 1, true});
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("t.inc.tmp."))
            fs::remove(entry.path());
    EXPECT_TRUE(RecoverUnfinishedSave(Base()));
    EXPECT_TRUE(Same(Set(), kOld));
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

/// The renames meet a failure after two files are in place: those two are put back.
TEST_F(SaveFixture, AFailedRenamePutsTheEarlierFilesBack) {
    SaveAllGeneratedCode(Base(), kOld);
    const std::string asmFile = File(".asm");
    const std::string message = ErrorMessageOf([&] {
        SaveAllGeneratedCode(Base(), kNew, [&](TFileSetStep step, std::size_t index) {
            if (step == TFileSetStep::fsRenaming && index == 2) {
                // A folder with content takes the assembler source's place.
                fs::remove(asmFile);
                fs::create_directory(asmFile);
                std::ofstream(asmFile + "/x") << "x";
            }
        });
    });
    EXPECT_EQ(message, "Cannot create file \"" + asmFile + "\". Is a directory");
    EXPECT_EQ(ReadBytes(File(".c")), "old c\r\n");
    EXPECT_EQ(ReadBytes(File(".h")), "old h\r\n");
    EXPECT_EQ(ReadBytes(File(".inc")), "old inc\r\n");
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

/// A table of `rows` WORD codes 0, 1, 2, ... as the assembler block of a generated text
/// written from its codes.
TGeneratedText AsmTextOfRows(int rows) {
    TTableData table(0);
    for (int i = 0; i < rows; ++i) table.Add(i, i % 65536);
    TTableTexts texts(table, TCType::ctWord);
    return TGeneratedText("; table\r\n\r\n", {9}, texts.AsmTableBlock());
}

/// A write that fails before the renames (here: the file size limit, as a full disk would
/// refuse the assembler source) leaves the earlier set exactly as it was, whether the text
/// is given at once or its table block written in pieces.
TEST_F(SaveFixture, AFailedWriteLeavesTheEarlierSet) {
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "table block" : "bytes");
        SaveAllGeneratedCode(Base(), kOld);
        TGeneratedTexts large = kNew;
        large.AsmSource =
            block ? AsmTextOfRows(200000) : TGeneratedText(std::string(std::size_t{1} << 20, 'x'));
        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = 64 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const std::string message = ErrorMessageOf([&] { SaveAllGeneratedCode(Base(), large); });
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, previousHandler);
        EXPECT_EQ(message, "Cannot create file \"" + File(".asm") + "\". File too large");
        EXPECT_TRUE(Same(Set(), kOld));
        EXPECT_EQ(Leftovers(), std::vector<std::string>());
    }
}

/// A text whose table block is written when saved is saved as the bytes it reads as.
TEST_F(SaveFixture, ATableBlockIsSavedAsItsBytes) {
    TGeneratedTexts texts = kNew;
    texts.AsmSource = AsmTextOfRows(100000);
    SaveAllGeneratedCode(Base(), texts);
    EXPECT_EQ(ReadBytes(File(".asm")), texts.AsmSource.Bytes());
    EXPECT_EQ(ReadBytes(File(".asm")).size(), texts.AsmSource.size());
    EXPECT_TRUE(Same(Set(), texts));
}

/// An immutable file cannot be replaced: refused before anything is written. Needs the
/// right to set the attribute (root) on a file system that has it.
TEST_F(SaveFixture, AnImmutableTargetIsRefusedBeforeAnyWrite) {
    SaveAllGeneratedCode(Base(), kOld);
    const int fd = ::open(File(".asm").c_str(), O_RDONLY);
    int flags = 0;
    ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
    const int immutable = flags | FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &immutable) != 0) {
        ::close(fd);
        GTEST_SKIP() << "cannot make a file immutable here";
    }
    const std::string message = ErrorMessageOf([&] { SaveAllGeneratedCode(Base(), kNew); });
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_EQ(message, "Cannot create file \"" + File(".asm") + "\". Operation not permitted");
    EXPECT_TRUE(Same(Set(), kOld));
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

/// A write-protected target is not replaced. Root may write any file: the test needs
/// another user.
TEST_F(SaveFixture, AWriteProtectedTargetIsRefusedBeforeAnyWrite) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write a write-protected file";
    SaveAllGeneratedCode(Base(), kOld);
    fs::permissions(File(".h"), fs::perms::owner_read);
    EXPECT_EQ(ErrorMessageOf([&] { SaveAllGeneratedCode(Base(), kNew); }),
              "Cannot create file \"" + File(".h") + "\". Permission denied");
    EXPECT_TRUE(Same(Set(), kOld));
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

/// The files of the folder and their bytes.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

/// A record that names anything but the set's own files is refused, naming it, and
/// nothing it names is touched: not a file of the folder, not one elsewhere, not a target.
TEST_F(SaveFixture, ARecordNamingOtherFilesIsRefusedAndTouchesNothing) {
    const fs::path aside = folder.string() + "-aside";
    fs::create_directories(aside);
    const std::string victim = (aside / "victim.txt").string();
    const auto t = [this](const char* extension) { return File(extension); };
    const auto temporary = [this](const char* extension, int n) {
        return File(extension) + ".tmp.1." + std::to_string(n);
    };
    const auto set = [&](std::vector<RecordEntry> changed) {
        std::vector<RecordEntry> entries;
        int n = 0;
        for (const char* extension : {".c", ".h", ".asm", ".inc"})
            entries.push_back({t(extension), temporary(extension, n++), ""});
        for (std::size_t i = 0; i < changed.size(); ++i)
            if (!changed[i].target.empty())
                entries[i] = changed[i];
        return entries;
    };
    const struct {
        const char* name;
        std::vector<RecordEntry> entries;
    } cases[] = {
        {"a kept file in another folder",
         set({{t(".c"), temporary(".c", 0),
               Path("../" + aside.filename().string() + "/victim.txt")}})},
        {"a kept file of the folder that the save did not make",
         set({{}, {t(".h"), temporary(".h", 1), Path("notes.txt")}})},
        {"a kept file that is a target", set({{t(".c"), temporary(".c", 0), t(".h")}})},
        {"a temporary that is a target", set({{}, {}, {t(".asm"), t(".inc"), ""}})},
        {"a temporary in another folder", set({{t(".c"), (aside / "t.c.tmp.1.0").string(), ""}})},
        {"a target that is not of the set",
         set({{Path("notes.txt"), Path("notes.txt.tmp.1.0"), ""}})},
        {"a target named twice", set({{}, {t(".c"), temporary(".c", 7), ""}})},
    };
    SaveAllGeneratedCode(Base(), kOld);
    Write("notes.txt", "mine\n");
    WriteBytes(victim, "precious\n");
    WriteBytes(aside / "t.c.tmp.1.0", "precious too\n");
    const std::string message =
        "The record of an unfinished save \"" + File(".lock.journal") +
        "\" cannot be used (it names files that are not of this save): check the files it "
        "names, then remove it";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("t.lock.journal", RecordOf(c.entries));
        const auto before = FilesIn(folder);
        const auto asideBefore = FilesIn(aside);
        EXPECT_EQ(ErrorMessageOf([&] { RecoverUnfinishedSave(Base()); }), message);
        EXPECT_EQ(ErrorMessageOf([&] { SaveAllGeneratedCode(Base(), kNew); }), message);
        EXPECT_TRUE(FilesIn(folder) == before);
        EXPECT_TRUE(FilesIn(aside) == asideBefore);
    }
    fs::remove_all(aside);
}

/// A record written by a save in one spelling of the folder is its own in another.
TEST_F(SaveFixture, ARecordIsFinishedUnderAnotherSpellingOfItsFolder) {
    SaveAllGeneratedCode(Base(), kOld);
    SaveKilledAt(Base(), kNew, {TFileSetStep::fsRenamed, 1, true});
    EXPECT_TRUE(RecoverUnfinishedSave((folder / "." / "t").string()));
    EXPECT_TRUE(Same(Set(), kNew));
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

/// The name the killed save kept the earlier t.c under: its only name of a temporary's
/// shape once t.c's temporary is in place.
std::string KeptCSource(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("t.c.tmp."))
            return entry.path().string();
    return {};
}

/// A file that took the place of a kept file is not the save's: an undo does not put it
/// back over its target.
TEST_F(SaveFixture, AFileInThePlaceOfAKeptOneIsNotPutBack) {
    SaveAllGeneratedCode(Base(), kOld);
    SaveKilledAt(Base(), kNew, {TFileSetStep::fsRenamed, 1, true});
    const std::string kept = KeptCSource(folder);
    ASSERT_FALSE(kept.empty());
    // Made while the kept file still exists, so that it cannot take over its inode.
    Write("other", "someone else's\n");
    fs::rename(Path("other"), kept);
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("t.inc.tmp."))
            fs::remove(entry.path());  // the save can no longer be completed
    // t.c cannot be put back: the record stays for someone to look at.
    EXPECT_EQ(ErrorMessageOf([&] { RecoverUnfinishedSave(Base()); }),
              "The record of an unfinished save \"" + File(".lock.journal") +
                  "\" cannot be used (a replaced file it kept to put back is missing): check the "
                  "files it names, then remove it");
    EXPECT_EQ(ReadBytes(kept), "someone else's\n");
    EXPECT_EQ(ReadBytes(File(".c")), kNew.CSource);
    EXPECT_EQ(ReadBytes(File(".h")), kOld.CHeader);
}

/// A base name whose four files fit in a folder entry is saved whole, its temporaries, its
/// lock and its record cut short to fit, and a save of it killed halfway is finished.
TEST_F(SaveFixture, ABaseNameAsLongAsItsFilesAllowIsSaved) {
    const std::string base = Path(std::string(251, 'a'));
    SaveAllGeneratedCode(base, kOld);
    SaveKilledAt(base, kNew, {TFileSetStep::fsRenamed, 1, true});
    ASSERT_TRUE(UnfinishedSaveRecord(base).has_value());
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_LE(entry.path().filename().string().size(), 255u) << entry.path();
    EXPECT_TRUE(RecoverUnfinishedSave(base));
    EXPECT_EQ(ReadBytes(base + ".inc"), kNew.AsmInclude);
    EXPECT_EQ(ReadBytes(base + ".c"), kNew.CSource);
    EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

/// A run's time limit ends the wait for the lock too, with the lock's message.
TEST_F(SaveFixture, TheWaitForTheLockEndsWithTheTimeLimit) {
    const int holder = ::open(File(".lock").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    TStopToken token;
    token.SetTimeLimit(0.2);
    const TStopScope scope(&token);
    EXPECT_EQ(ErrorMessageOf([&] { SaveAllGeneratedCode(Base(), kOld); }),
              "\"" + File(".lock") +
                  "\" is held by another save of the same files that did not finish within the "
                  "time limit of 0.2 s; nothing was written");
    ::close(holder);
    EXPECT_FALSE(fs::exists(File(".c")));
}

TEST_F(SaveFixture, ARecordThatIsNoneIsNamedAndNothingIsWritten) {
    SaveAllGeneratedCode(Base(), kOld);
    Write("t.lock.journal", "not a record\n");
    EXPECT_EQ(UnfinishedSaveRecord(Base()), File(".lock.journal"));
    const std::string expected = "The record of an unfinished save \"" + File(".lock.journal") +
                                 "\" cannot be used (it is not such a record): check the files "
                                 "it names, then remove it";
    EXPECT_EQ(ErrorMessageOf([&] { SaveAllGeneratedCode(Base(), kNew); }), expected);
    EXPECT_EQ(ErrorMessageOf([&] { RecoverUnfinishedSave(Base()); }), expected);
    EXPECT_TRUE(Same(Set(), kOld));
    fs::remove(File(".lock.journal"));
    EXPECT_EQ(ErrorMessageOf([&] { SaveAllGeneratedCode(Base(), kNew); }), kNoError);
}

}  // namespace
}  // namespace quenlox
