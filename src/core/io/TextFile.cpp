/*
 * Reads whole files under a size limit and replaces files by renaming a finished temporary over
 * them. TryWriteOutputFile sends pipes and character devices to TryWriteStream and other targets
 * to TryWriteFileAtomic, which follows links, clears leftovers, writes, syncs, renames and syncs
 * the folder, in that order. The Try functions return a reason on failure and nothing on success;
 * WriteFileAtomic turns the reason into an exception. The line and path helpers at the end work on
 * text alone and do not touch the disk.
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

#include "io/PosixFile.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

using posix::TFileDescriptor;

std::string Reason(int error) {
    return std::strerror(error);
}

// Stores the kind only if the caller asked for it, and passes the reason on so that a check can
// report and return in one statement.
std::optional<std::string> Failed(TReadFailure* failure, TReadFailure kind, std::string reason) {
    if (failure)
        *failure = kind;
    return reason;
}

/// The refusal of a file of this kind and size, or nothing when it may be read.
std::optional<std::string> CheckReadable(const struct stat& info, std::size_t maxBytes,
                                         TReadFailure* failure) {
    if (S_ISDIR(info.st_mode))
        return Failed(failure, TReadFailure::Read, Reason(EISDIR));
    if (!S_ISREG(info.st_mode))
        return Failed(failure, TReadFailure::Refused, std::string(msg::kNotRegularFile));
    // A file of exactly `maxBytes` still passes.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return Failed(failure, TReadFailure::Refused, msg::FormatFileTooLarge(maxBytes));
    return std::nullopt;
}

/// Reads at most `maxBytes` + 1 bytes, so an over-long file is noticed without reading it
/// all.
bool ReadAtMost(int fd, std::size_t maxBytes, std::string& content) {
    char buffer[65536];
    while (content.size() <= maxBytes) {
        // With a limit of 100 and 100 bytes read, one more byte is requested; if it arrives, the
        // content is 101 long and the caller refuses the file.
        const std::size_t wanted = std::min(sizeof buffer, maxBytes + 1 - content.size());
        const ssize_t n = ::read(fd, buffer, wanted);
        if (n < 0) {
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

bool ProcessAlive(pid_t pid) {
    // Signal 0 delivers nothing and only tests for the process. EPERM means it exists under
    // another user, so ESRCH alone counts as dead.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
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
    // Looked at before opening, because merely opening a device can have effects.
    if (::stat(path.c_str(), &info) != 0)
        return Failed(failure, TReadFailure::Open, Reason(errno));
    if (auto refused = CheckReadable(info, maxBytes, failure))
        return refused;
    // The path may have been replaced by a pipe since: O_NONBLOCK keeps open() from
    // waiting for a writer, and the descriptor is checked again.
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return Failed(failure, TReadFailure::Open, Reason(errno));
    // This looks at the open file rather than the path, so the file checked is the one read, even
    // if the path is replaced meanwhile.
    if (::fstat(file.Get(), &info) != 0)
        return Failed(failure, TReadFailure::Read, Reason(errno));
    if (auto refused = CheckReadable(info, maxBytes, failure))
        return refused;
    std::string content;
    // Only a starting size; ReadAtMost goes by the bytes that really arrive.
    content.reserve(static_cast<std::size_t>(info.st_size));
    if (!ReadAtMost(file.Get(), maxBytes, content))
        return Failed(failure, TReadFailure::Read, Reason(errno ? errno : EIO));
    if (content.size() > maxBytes)
        return Failed(failure, TReadFailure::Refused, msg::FormatFileTooLarge(maxBytes));
    // Assigned after the last check, which keeps the caller's text unchanged on every failure.
    bytes = std::move(content);
    return std::nullopt;
}

bool FileHolds(const std::string& path, std::size_t size,
               const std::function<void(const TTextSink& sink)>& write) {
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info;
    // A different size settles the answer before `write` is called at all.
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) != size)
        return false;
    // Once false, later pieces are skipped unread, though `write` still runs to its end because
    // the sink cannot stop it.
    bool same = true;
    std::string existing;
    write([&](std::string_view piece) {
        while (same && !piece.empty()) {
            // Compares at most 64 KiB a round: a piece of 100000 bytes takes at least two reads,
            // 65536 and then 34464.
            existing.resize(std::min<std::size_t>(piece.size(), 65536));
            const ssize_t n = ::read(file.Get(), existing.data(), existing.size());
            if (n < 0 && errno == EINTR)
                continue;
            const auto got = static_cast<std::size_t>(std::max<ssize_t>(n, 0));
            // A short read compares only what arrived and leaves the rest of the piece for the
            // next round. An error or an early end of the file makes this false and ends the loop.
            same = n > 0 && piece.substr(0, got) == std::string_view(existing).substr(0, got);
            piece.remove_prefix(std::min(got, piece.size()));
        }
    });
    // Nothing may follow (a file that grew since).
    char after;
    return same && ::read(file.Get(), &after, 1) == 0;
}

void RemoveStaleTemporaries(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    const std::string folder = FolderOf(paths.front());
    std::vector<std::string> names;
    for (const std::string& path : paths) names.push_back(FileNameOf(path));
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!directory)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        for (const std::string& name : names) {
            const pid_t owner = posix::TemporaryOwner(entry->d_name, name);
            // A living owner, this process included, may still be writing its temporary. If a dead
            // writer's id is in use again, the leftover stays until a later call finds that id
            // free.
            if (owner > 0 && !ProcessAlive(owner))
                ::unlink((folder + entry->d_name).c_str());
        }
    }
    ::closedir(directory);
}

TTargetKind WriteTargetKind(const std::string& path) {
    struct stat info;
    // stat follows links, so a link to nothing counts as absent.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? TTargetKind::tkAbsent : TTargetKind::tkUnknown;
    if (S_ISREG(info.st_mode))
        return TTargetKind::tkRegular;
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))
        return TTargetKind::tkStream;
    return TTargetKind::tkOther;
}

void CheckRegularTarget(const std::string& path) {
    const TTargetKind kind = WriteTargetKind(path);
    // An unknown kind passes, leaving the write itself to report the system's reason.
    if (kind == TTargetKind::tkStream || kind == TTargetKind::tkOther)
        throw Error(msg::FormatNotRegularTarget(path));
}

std::optional<std::string> TryWriteFileAtomic(const std::string& path, std::string_view bytes,
                                              TAtomicWrite how) {
    // A link is written through: the file it names is replaced, the link stays.
    const std::string target = posix::FollowFinalLinks(path);
    // Goes by the resolved target, since temporaries lie beside the file a link names, not beside
    // the link.
    if (how.RemoveStale)
        RemoveStaleTemporaries({target});
    std::string temporary;
    TFileDescriptor file(posix::CreateTemporaryBeside(target, temporary));
    if (file.Get() < 0)
        return Reason(errno);
    // Takes the error as an argument, so errno is read before unlink can overwrite it.
    const auto fail = [&temporary](int error) -> std::optional<std::string> {
        ::unlink(temporary.c_str());
        return Reason(error);
    };
    // The bytes must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file. The chain stops at the first failure, while errno still describes it. Close
    // is checked too, because some file systems report a write error only there.
    if (!posix::KeepPermissions(file.Get(), target) || !posix::WriteAll(file.Get(), bytes) ||
        ::fsync(file.Get()) != 0 || !file.Close())
        return fail(errno);
    // Checked last, just before the rename: a rename never replaces a folder, a device or
    // a pipe that took the target's place meanwhile.
    const TTargetKind kind = WriteTargetKind(target);
    if (kind == TTargetKind::tkStream || kind == TTargetKind::tkOther) {
        ::unlink(temporary.c_str());
        return std::string(msg::kNotRegularTargetReason);
    }
    // Both names share a folder because rename cannot cross file systems; it would fail with
    // EXDEV.
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);
    // The new file is already in place here, so a folder that cannot be synced does not turn the
    // result into a failure.
    if (how.SyncFolder)
        SyncFolderOf(target);
    return std::nullopt;
}

std::optional<std::string> TryWriteStream(const std::string& path, std::string_view bytes) {
    // Without O_CREAT a path that has vanished is an error instead of becoming a regular file.
    // Opening a FIFO waits here until a reader has it open.
    TFileDescriptor stream(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (stream.Get() < 0)
        return Reason(errno);
    struct stat info;
    if (::fstat(stream.Get(), &info) != 0)
        return Reason(errno);
    // Checked on the descriptor, as the path may have changed since WriteTargetKind looked. A
    // regular file met here keeps its content, since the open does not truncate.
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
        return std::string(msg::kNotRegularTargetReason);
    if (!posix::WriteAll(stream.Get(), bytes) || !stream.Close())
        return Reason(errno);
    return std::nullopt;
}

std::optional<std::string> TryWriteOutputFile(const std::string& path, std::string_view bytes) {
    if (WriteTargetKind(path) == TTargetKind::tkStream)
        return TryWriteStream(path, bytes);
    return TryWriteFileAtomic(path, bytes);
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    // A wrong kind found here raises the "Cannot write" message; one that appears later is
    // reported as "Cannot create file".
    CheckRegularTarget(path);
    if (const auto reason = TryWriteFileAtomic(path, bytes))
        throw Error(msg::FormatCannotCreateFile(path, *reason));
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    // Counts two more bytes a line for CR LF, so the text is allocated once.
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
        // CR LF is one line end, but LF CR is two: "a\n\rb" gives "a", an empty line and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // After a final line end `start` equals the size, so "a\n" gives one line and an empty text
    // none.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string FolderOf(std::string_view path) {
    // The separator stays with the folder, so FolderOf followed by FileNameOf gives the path back
    // unchanged, and a new name can be appended directly.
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
    // A dot in a folder name does not count: with ".txt", "a.b/c" becomes "a.b/c.txt" and
    // "c.tar.gz" becomes "c.tar.txt". A leading dot does count, so ".rc" becomes ".txt".
    if (dot != std::string_view::npos && dot >= nameStart)
        result.erase(dot);
    result += extension;
    return result;
}

}  // namespace quenlox
