#include "codegen/SaveGenerated.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

/// Each file is synced before its rename; the folder once, when the save ends, and the
/// stale temporaries are removed once, before the first file.
void WriteGeneratedFile(const std::string& path, const std::string& bytes) {
    if (auto reason = TryWriteFileAtomic(path, bytes, {.SyncFolder = false, .RemoveStale = false}))
        throw Error(msg::FormatCannotCreateFile(path, *reason));
}

/// Syncs the folder of the saved files when the save ends, also when a file failed: the
/// renames made before it are then durable too.
class TFolderSyncAtEnd {
  public:
    explicit TFolderSyncAtEnd(std::string path) : FPath(std::move(path)) {}
    ~TFolderSyncAtEnd() { SyncFolderOf(FPath); }
    TFolderSyncAtEnd(const TFolderSyncAtEnd&) = delete;
    TFolderSyncAtEnd& operator=(const TFolderSyncAtEnd&) = delete;

  private:
    std::string FPath;
};

int OpenLockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EACCES)
        return fd;
    // A lock file that another user left: reading is enough to lock it.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

/// The exclusive advisory lock on BASE.lock for one save. flock locks belong to the open
/// file, so two saves in one process exclude each other too.
class TSaveLock {
  public:
    TSaveLock(const std::string& lockPath, const std::string& firstFile) {
        FFd = OpenLockFile(lockPath);
        if (FFd < 0) {
            const int error = errno;
            // A missing folder: report it as the first write would.
            const bool noFolder = error == ENOENT || error == ENOTDIR;
            throw Error(
                msg::FormatCannotCreateFile(noFolder ? firstFile : lockPath, std::strerror(error)));
        }
        const auto deadline = std::chrono::steady_clock::now() + kSaveLockWait;
        while (::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if ((error != EWOULDBLOCK && error != EINTR) ||
                std::chrono::steady_clock::now() >= deadline) {
                ::close(FFd);
                if (error == EWOULDBLOCK)
                    throw Error(msg::FormatSaveLockBusy(lockPath, kSaveLockWait.count()));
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

}  // namespace

std::string SaveAllGeneratedCode(const std::string& baseFileName, const TGeneratedTexts& texts) {
    const std::string cFile = ChangeFileExt(baseFileName, ".c");
    const std::string hFile = ChangeFileExt(baseFileName, ".h");
    const std::string asmFile = ChangeFileExt(baseFileName, ".asm");
    const std::string incFile = ChangeFileExt(baseFileName, ".inc");
    const TSaveLock lock(ChangeFileExt(baseFileName, ".lock"), cFile);
    const TFolderSyncAtEnd folderSync(cFile);
    RemoveStaleTemporaries({cFile, hFile, asmFile, incFile});
    WriteGeneratedFile(cFile, texts.CSource);
    WriteGeneratedFile(hFile, texts.CHeader);
    WriteGeneratedFile(asmFile, texts.AsmSource);
    WriteGeneratedFile(incFile, texts.AsmInclude);
    return msg::FormatFilesSaved(asmFile, incFile, hFile, cFile);
}

}  // namespace quenlox
