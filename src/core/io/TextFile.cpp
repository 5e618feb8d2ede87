/*
 * Reads whole files under a size limit, replaces files through a temporary and a rename, and
 * splits paths and line texts. A read checks the path, opens it, checks the open descriptor again
 * and hands over the bytes only when all went well. A write clears leftovers of dead processes,
 * fills a uniquely named temporary, syncs and closes it, and renames it last. The naming of
 * temporaries and the search for leftovers share one pattern and must change together. Failures
 * come back as reason texts taken from errno, so errno has to be read before another call can
 * overwrite it.
 */
#include "io/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "util/Messages.h"

namespace quenlox {

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

/// Closes a descriptor on every way out.
class TFileDescriptor {
  public:
    explicit TFileDescriptor(int fd) noexcept : FFd(fd) {}
    ~TFileDescriptor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    // A copy would close the same descriptor a second time.
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const noexcept { return FFd; }
    /// Closes now; false (errno set) when the close reports an error.
    bool Close() noexcept {
        // The number is forgotten even when close() fails; otherwise the destructor would close it
        // again, perhaps after another open() had reused it.
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

  private:
    int FFd;
};

std::optional<std::string> Failed(TReadFailure* failure, TReadFailure kind, std::string reason) {
    // Callers that don't need the kind pass null.
    if (failure)
        *failure = kind;
    return reason;
}

/// The refusal of a file of this kind and size, or nothing when it may be read.
std::optional<std::string> CheckReadable(const struct stat& info, std::size_t maxBytes,
                                         TReadFailure* failure) {
    // Must come before the regular-file test, which would report a folder as Refused instead of
    // giving the system's text for EISDIR.
    if (S_ISDIR(info.st_mode))
        return Failed(failure, TReadFailure::Read, Reason(EISDIR));
    if (!S_ISREG(info.st_mode))
        return Failed(failure, TReadFailure::Refused, std::string(msg::kNotRegularFile));
    // A negative size turns into a huge unsigned value here and is refused as well.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return Failed(failure, TReadFailure::Refused, msg::FormatFileTooLarge(maxBytes));
    return std::nullopt;
}

/// Reads at most `maxBytes` + 1 bytes, so an over-long file is noticed without reading it
/// all.
bool ReadAtMost(int fd, std::size_t maxBytes, std::string& content) {
    char buffer[65536];
    while (content.size() <= maxBytes) {
        // The one byte over the limit is what tells "too long" from "exactly full": with a limit
        // of 10 and 8 bytes held, up to 3 more are asked for.
        const std::size_t wanted = std::min(sizeof buffer, maxBytes + 1 - content.size());
        const ssize_t n = ::read(fd, buffer, wanted);
        if (n < 0) {
            // A signal interrupted the call before any data arrived; that is no failure.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

constexpr std::string_view kTemporaryMark = ".tmp.";

std::string TemporaryNameBeside(const std::string& path) {
    // Atomic, so threads of one process saving the same path at once get different names.
    static std::atomic<unsigned long> counter{0};
    return path + std::string(kTemporaryMark) + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1));
}

/// Creates a new temporary for `path`; a name left by an earlier process that had the same
/// id is passed over. Returns the descriptor (-1 and errno on failure).
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    constexpr int kAttempts = 100;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = TemporaryNameBeside(path);
        // O_EXCL makes open() fail on an existing name rather than write into a file that belongs
        // to someone else. The mode 0666 is narrowed by the process's umask.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try, and the counter gives the next attempt a
        // new one. After the last attempt errno is still EEXIST.
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    return fd;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

/// The writer's process id of a temporary named `prefix` PID "." N, or 0 for other names.
pid_t TemporaryOwner(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix)
        return 0;
    name.remove_prefix(prefix.size());
    const auto dot = name.find('.');
    // At most 9 digits keep the id below 1000000000, within a 32-bit pid_t, and stol() from
    // overflowing. With prefix "a.txt.tmp.", the name "a.txt.tmp.1234.0" gives 1234.
    if (dot == std::string_view::npos || !AllDigits(name.substr(0, dot)) ||
        !AllDigits(name.substr(dot + 1)) || dot > 9)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(name.substr(0, dot))));
}

bool ProcessAlive(pid_t pid) {
    // Signal 0 only tests for existence. A failure such as EPERM means the process exists under
    // another user, so ESRCH alone counts as dead.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may accept only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

/// Gives the temporary the permission bits of the file it replaces, if there is one. The
/// usual case, bits the temporary has already, leaves its inode untouched.
bool KeepPermissions(int fd, const std::string& path) {
    struct stat replaced;
    // With nothing to replace, the temporary keeps the mode it was created with.
    if (::stat(path.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode))
        return true;
    struct stat temporary;
    // 07777 covers the set-id and sticky bits besides the permissions. Under umask 022 the
    // temporary has 0644, so replacing a 0600 file needs the fchmod() below.
    if (::fstat(fd, &temporary) == 0 && (temporary.st_mode & 07777) == (replaced.st_mode & 07777))
        return true;
    return ::fchmod(fd, replaced.st_mode & 07777) == 0;
}

}  // namespace

void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    // An empty folder part means the path is relative to the current folder.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<std::string> TryReadFile(const std::string& path, std::string& bytes,
                                       std::size_t maxBytes, TReadFailure* failure) {
    if (failure)
        *failure = TReadFailure::None;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return Failed(failure, TReadFailure::Open, Reason(errno));
    if (auto refused = CheckReadable(info, maxBytes, failure))
        return refused;
    // The path may have been replaced by a pipe since: O_NONBLOCK keeps open() from
    // waiting for a writer, and the descriptor is checked again.
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return Failed(failure, TReadFailure::Open, Reason(errno));
    // Refills info from the opened file, so the size reserved below is the checked size of the
    // file actually read.
    if (::fstat(file.Get(), &info) != 0)
        return Failed(failure, TReadFailure::Read, Reason(errno));
    if (auto refused = CheckReadable(info, maxBytes, failure))
        return refused;
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    if (!ReadAtMost(file.Get(), maxBytes, content))
        return Failed(failure, TReadFailure::Read, Reason(errno ? errno : EIO));
    // The size reported earlier may be outdated or 0, so the bytes really read are measured again.
    if (content.size() > maxBytes)
        return Failed(failure, TReadFailure::Refused, msg::FormatFileTooLarge(maxBytes));
    // The caller's string is touched only here, after every step that can report a failure.
    bytes = std::move(content);
    return std::nullopt;
}

void RemoveStaleTemporaries(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    // Only the folder of the first path is read; a path in another folder would have its file name
    // looked up in the wrong place.
    const std::string folder = FolderOf(paths.front());
    std::vector<std::string> prefixes;
    for (const std::string& path : paths)
        prefixes.push_back(FileNameOf(path) + std::string(kTemporaryMark));
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!directory)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        for (const std::string& prefix : prefixes) {
            const pid_t owner = TemporaryOwner(entry->d_name, prefix);
            // An owner of 0 means the name doesn't fit the pattern. It must not reach kill(),
            // where 0 addresses the whole process group.
            if (owner > 0 && !ProcessAlive(owner))
                ::unlink((folder + entry->d_name).c_str());
        }
    }
    ::closedir(directory);
}

std::optional<std::string> TryWriteFileAtomic(const std::string& path, std::string_view bytes,
                                              TAtomicWrite how) {
    if (how.RemoveStale)
        RemoveStaleTemporaries({path});
    std::string temporary;
    TFileDescriptor file(CreateTemporaryBeside(path, temporary));
    if (file.Get() < 0)
        return Reason(errno);
    // The order matters. Permissions are set before any byte is written, and the data is synced
    // and closed before the rename, so the target name never points to content that is not yet on
    // disk. The first failing step skips the rest.
    if (!KeepPermissions(file.Get(), path) || !WriteAll(file.Get(), bytes) ||
        ::fsync(file.Get()) != 0 || !file.Close() ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved first because unlink() may change errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        return Reason(error);
    }
    // The new file is already in place, so a folder that can't be synced doesn't turn the write
    // into a failure.
    if (how.SyncFolder)
        SyncFolderOf(path);
    return std::nullopt;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    // The 2 is the CR LF added to each line.
    for (const auto& line : lines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // Takes CR LF as one line end: "a\r\nb" gives "a" and "b", without an empty line between
        // them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Only a non-empty rest counts, so "a\n" gives one line and an empty text gives none.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string FolderOf(std::string_view path) {
    // The separator stays in the result, so a file name can be appended directly.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNameOf(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    const auto slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const auto dot = path.find_last_of('.');
    std::string result(path);
    // A dot in a folder name is no extension: "a.b/c" with ".txt" has its dot at 1 but its name at
    // 4, and becomes "a.b/c.txt".
    if (dot != std::string_view::npos && dot >= nameStart)
        result.erase(dot);
    result += extension;
    return result;
}

}  // namespace quenlox
