#include "io/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "io/TextFile.h"

namespace quenlox::posix {

TFileDescriptor::~TFileDescriptor() {
    if (FFd >= 0)
        ::close(FFd);
}

bool TFileDescriptor::Close() noexcept {
    const int fd = FFd;
    FFd = -1;
    return ::close(fd) == 0;
}

std::string TemporaryNameBeside(const std::string& path) {
    static std::atomic<unsigned long> counter{0};
    return path + std::string(kTemporaryMark) + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1));
}

int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    constexpr int kAttempts = 100;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = TemporaryNameBeside(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool KeepPermissions(int fd, const std::string& path) {
    struct stat replaced;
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
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return current;
        const std::string link(target.data(), static_cast<std::size_t>(length));
        current = link.front() == '/' ? link : FolderOf(current) + link;
    }
    return current;
}

std::string FolderOrCurrent(const std::string& path) {
    const std::string folder = FolderOf(path);
    return folder.empty() ? "." : folder;
}

}  // namespace quenlox::posix
