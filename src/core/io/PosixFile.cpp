/*
 * Names, creates and fills the temporaries that are later renamed over a target.
 * TemporaryNameBeside joins TemporaryPrefix, the process id and a counter, and TemporaryOwner
 * parses exactly that shape back, so the two must change together. Names too long for one folder
 * entry pass through FittingFileName, which puts a hash in place of their tail. The calls that
 * touch files report failure by return value and errno, so a caller must read errno before its
 * next system call.
 */
#include "io/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "io/TextFile.h"

namespace quenlox::posix {

// A negative value means there is nothing to close, after a failed open as well as after Close.
TFileDescriptor::~TFileDescriptor() {
    if (FFd >= 0)
        ::close(FFd);
}

bool TFileDescriptor::Close() noexcept {
    // Cleared before closing, so the destructor cannot close the number again; by then it may
    // belong to another open file.
    const int fd = FFd;
    FFd = -1;
    return ::close(fd) == 0;
}

namespace {

/// The most a temporary adds to its prefix: the writer's id and a counter, as digits.
constexpr std::size_t kTemporaryIdBytes = 10 + 1 + 20;
/// "~" and 16 hex digits.
constexpr std::size_t kHashMarkBytes = 17;

/// FNV-1a: a short, stable mark of a long name (not a defence against anyone).
std::uint64_t NameHash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // The cast gives bytes above 127 the same value whether char is signed or not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool AllDigits(std::string_view text) {
    // The empty text needs its own check, since find_first_not_of returns npos for it too.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string FittingFileName(std::string_view fileName, std::string_view suffix) {
    if (fileName.size() + suffix.size() <= kMaxFileNameBytes)
        return std::string(fileName) + std::string(suffix);
    char mark[kHashMarkBytes + 1];
    std::snprintf(mark, sizeof mark, "~%016llx",
                  static_cast<unsigned long long>(NameHash(fileName)));
    // A suffix of 36 bytes leaves 255 - (36 + 17) = 202 bytes of the name. The min keeps the
    // unsigned subtraction from wrapping when the suffix is very long.
    const std::size_t kept =
        kMaxFileNameBytes - std::min(kMaxFileNameBytes, suffix.size() + kHashMarkBytes);
    return std::string(fileName.substr(0, kept)) + mark + std::string(suffix);
}

std::string TemporaryPrefix(std::string_view fileName) {
    const std::string mark(kTemporaryMark);
    // Room is reserved for the longest id, so the prefix depends on the file name alone and
    // another process can compute the same one. Names of up to 255 - 5 - 31 = 219 bytes stay
    // whole.
    if (fileName.size() + mark.size() + kTemporaryIdBytes <= kMaxFileNameBytes)
        return std::string(fileName) + mark;
    // Cut as a name whose suffix is the mark and the id, the id left out again.
    std::string prefix = FittingFileName(fileName, mark + std::string(kTemporaryIdBytes, '0'));
    prefix.resize(prefix.size() - kTemporaryIdBytes);
    return prefix;
}

std::string TemporaryNameBeside(const std::string& path) {
    // Atomic, so threads saving the same target at once get different names.
    static std::atomic<unsigned long> counter{0};
    return FolderOf(path) + TemporaryPrefix(FileNameOf(path)) + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1));
}

pid_t TemporaryOwner(std::string_view name, std::string_view fileName) {
    const std::string prefix = TemporaryPrefix(fileName);
    if (!name.starts_with(prefix))
        return 0;
    name.remove_prefix(prefix.size());
    const auto dot = name.find('.');
    // The rest must read PID.N: "4711.3" gives 4711, and a second dot fails the digit check. Nine
    // digits at most keep the value within pid_t and stol from throwing.
    if (dot == std::string_view::npos || dot > 9 || !AllDigits(name.substr(0, dot)) ||
        !AllDigits(name.substr(dot + 1)))
        return 0;
    return static_cast<pid_t>(std::stol(std::string(name.substr(0, dot))));
}

int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    constexpr int kAttempts = 100;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = TemporaryNameBeside(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another attempt, as the counter then supplies a new one;
        // other errors leave at once with errno intact.
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may accept fewer bytes than offered, so the loop goes on from the first one not
        // taken.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool KeepPermissions(int fd, const std::string& path) {
    struct stat replaced;
    // With no regular file to copy from, the temporary keeps the mode it was created with, and
    // that counts as success.
    if (::stat(path.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode))
        return true;
    // The usual case, bits the temporary has already, leaves its inode untouched.
    struct stat temporary;
    if (::fstat(fd, &temporary) == 0 && (temporary.st_mode & 07777) == (replaced.st_mode & 07777))
        return true;
    return ::fchmod(fd, replaced.st_mode & 07777) == 0;
}

std::string FollowFinalLinks(const std::string& path) {
    // As many links as the kernel follows before it gives up with ELOOP.
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info;
        // lstat looks at the link itself. A missing file ends the walk too, so a link to nothing
        // yields the path it names.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        // The extra byte lets a completely filled buffer show that the link grew meanwhile and may
        // be cut off. 255 serves where the reported size is 0.
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return current;
        const std::string link(target.data(), static_cast<std::size_t>(length));
        // A link "/a/b" holding "c/d" leads to "/a/c/d".
        current = link.front() == '/' ? link : FolderOf(current) + link;
    }
    return current;
}

std::string FolderOrCurrent(const std::string& path) {
    const std::string folder = FolderOf(path);
    return folder.empty() ? "." : folder;
}

}  // namespace quenlox::posix
