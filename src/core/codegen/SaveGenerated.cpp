#include "codegen/SaveGenerated.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "codegen/OutputNames.h"
#include "io/PosixFile.h"
#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/StopToken.h"

namespace quenlox {

namespace {

int OpenLockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EACCES)
        return fd;
    // A lock file that another user left: reading is enough to lock it.
    const int readOnly = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    // No lock file yet, and no right to make one: the first refusal is the reason.
    if (readOnly < 0 && errno == ENOENT)
        errno = EACCES;
    return readOnly;
}

/// When the wait for the lock ends: after kSaveLockWait, or sooner at the end of the run's
/// time limit (TStopToken), whose message the lock's then names.
struct TLockWait {
    std::chrono::steady_clock::time_point Deadline =
        std::chrono::steady_clock::now() + kSaveLockWait;
    const TStopToken* TimeLimit = nullptr;

    TLockWait() {
        const TStopToken* token = CurrentStopToken();
        if (token && token->LimitSeconds() > 0 && token->Deadline() < Deadline) {
            Deadline = token->Deadline();
            TimeLimit = token;
        }
    }
    std::string BusyMessage(const std::string& lockPath) const {
        return TimeLimit ? msg::FormatSaveLockBusyTimeLimit(lockPath, TimeLimit->LimitSeconds())
                         : msg::FormatSaveLockBusy(lockPath, kSaveLockWait.count());
    }
};

bool IsLink(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

/// The exclusive advisory lock on BASE.lock for one save. flock locks belong to the open
/// file, so two saves in one process exclude each other too.
class TSaveLock {
  public:
    TSaveLock(const std::string& lockPath, const std::string& firstFile) {
        CheckRegularTarget(lockPath);
        FFd = OpenLockFile(lockPath);
        if (FFd < 0) {
            const int error = errno;
            // A missing folder is reported as the first write would; a link to nowhere
            // is the lock's own fault.
            const bool noFolder = (error == ENOENT || error == ENOTDIR) && !IsLink(lockPath);
            throw Error(
                msg::FormatCannotCreateFile(noFolder ? firstFile : lockPath, std::strerror(error)));
        }
        struct stat info;
        if (::fstat(FFd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(FFd);
            throw Error(msg::FormatNotRegularTarget(lockPath));
        }
        const TLockWait wait;
        while (::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if ((error != EWOULDBLOCK && error != EINTR) ||
                std::chrono::steady_clock::now() >= wait.Deadline) {
                ::close(FFd);
                if (error == EWOULDBLOCK)
                    throw Error(wait.BusyMessage(lockPath));
                throw Error(msg::FormatCannotCreateFile(lockPath, std::strerror(error)));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~TSaveLock() { ::close(FFd); }  // closing releases the lock
    TSaveLock(const TSaveLock&) = delete;
    TSaveLock& operator=(const TSaveLock&) = delete;

  private:
    int FFd = -1;
};

/// The text of each output, in the order of writing.
const TGeneratedText& TextOf(const TGeneratedTexts& texts, std::size_t output) {
    const TGeneratedText* const inOrder[] = {&texts.CSource, &texts.CHeader, &texts.AsmSource,
                                             &texts.AsmInclude};
    return *inOrder[output];
}

/// The outputs of the selection with their texts, in the order of writing; each entry
/// writes its text in pieces.
std::vector<TFileSetEntry> OutputEntries(const std::string& baseFileName,
                                         const TGeneratedTexts& texts, TOutputSelection selection) {
    const std::vector<std::string> outputs = GeneratedFileNames(baseFileName, selection);
    std::vector<TFileSetEntry> entries;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const TGeneratedText& text = TextOf(texts, i);
        entries.push_back({outputs[i], {}, [&text](const TTextSink& sink) { text.Write(sink); }});
    }
    return entries;
}

/// True when `path` is a file that holds exactly the text.
bool HoldsText(const std::string& path, const TGeneratedText& text) {
    return FileHolds(path, text.size(), [&text](const TTextSink& sink) { text.Write(sink); });
}

/// The temporaries (and kept files) of saves whose process is gone.

void RemoveStaleTemporariesOf(const std::vector<std::string>& outputs, const std::string& record) {
    // Each folder is read once; a link may put an output into another one.
    std::map<std::string, std::vector<std::string>> byFolder;
    for (const std::string& output : outputs) {
        std::string target = posix::FollowFinalLinks(output);
        byFolder[FolderOf(target)].push_back(std::move(target));
    }
    byFolder[FolderOf(record)].push_back(record);
    for (const auto& [folder, paths] : byFolder) RemoveStaleTemporaries(paths);
}

/// Under the lock: the unfinished save finished, then the temporaries of stopped saves
/// removed (a kept file of an unfinished save is one of them, so this comes second). Its
/// record may name the four outputs only, as a save names them: links followed.
void FinishStoppedSaves(const std::vector<std::string>& outputs, const std::string& record) {
    std::vector<std::string> targets;
    for (const std::string& output : outputs) targets.push_back(posix::FollowFinalLinks(output));
    RecoverFileSet(record, targets);
    RemoveStaleTemporariesOf(outputs, record);
}

}  // namespace

std::string SaveAllGeneratedCode(const std::string& baseFileName, const TGeneratedTexts& texts,
                                 const TFileSetObserver& observer, TOutputSelection selection) {
    const std::vector<std::string> outputs = GeneratedFileNames(baseFileName);
    const std::string record = SaveRecordFileName(baseFileName);
    for (const std::string& output : outputs) CheckRegularTarget(output);
    CheckRegularTarget(record);
    const TSaveLock lock(SaveLockFileName(baseFileName), outputs[0]);
    FinishStoppedSaves(outputs, record);
    std::vector<TFileSetEntry> entries = OutputEntries(baseFileName, texts, selection);
    std::vector<TFileSetEntry> changed;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!HoldsText(entries[i].Path, TextOf(texts, i)))
            changed.push_back(std::move(entries[i]));
    if (!changed.empty())
        ReplaceFileSet(changed, record, observer);
    if (selection == TOutputSelection::osCOnly)
        return msg::FormatCFilesSaved(outputs[1], outputs[0]);
    return msg::FormatFilesSaved(outputs[2], outputs[3], outputs[1], outputs[0]);
}

std::vector<std::string> DifferingGeneratedFiles(const std::string& baseFileName,
                                                 const TGeneratedTexts& texts,
                                                 TOutputSelection selection) {
    std::vector<std::string> differing;
    const std::vector<TFileSetEntry> entries = OutputEntries(baseFileName, texts, selection);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!HoldsText(entries[i].Path, TextOf(texts, i)))
            differing.push_back(entries[i].Path);
    return differing;
}

bool RecoverUnfinishedSave(const std::string& baseFileName) {
    const std::vector<std::string> outputs = GeneratedFileNames(baseFileName);
    struct stat folder;
    if (::stat(posix::FolderOrCurrent(outputs[0]).c_str(), &folder) != 0 ||
        !S_ISDIR(folder.st_mode))
        return false;
    const std::string record = SaveRecordFileName(baseFileName);
    if (!UnfinishedSaveRecord(baseFileName)) {
        // Without a record only temporaries of stopped processes can be left, which no
        // live save needs: no lock (and no lock file) is needed to remove them.
        RemoveStaleTemporariesOf(outputs, record);
        return false;
    }
    CheckRegularTarget(record);
    const TSaveLock lock(SaveLockFileName(baseFileName), outputs[0]);
    FinishStoppedSaves(outputs, record);
    return true;
}

std::optional<std::string> UnfinishedSaveRecord(const std::string& baseFileName) {
    std::string record = SaveRecordFileName(baseFileName);
    struct stat info;
    if (::lstat(record.c_str(), &info) != 0)
        return std::nullopt;
    return record;
}

}  // namespace quenlox
