#pragma once
// Small POSIX helpers shared by the file writers of io/: a descriptor closed on every way
// out, temporaries beside a target, complete writes, and the resolution of symbolic links.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quenlox::posix {

/// Closes a descriptor on every way out.
class TFileDescriptor {
  public:
    explicit TFileDescriptor(int fd) noexcept : FFd(fd) {}
    ~TFileDescriptor();
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const noexcept { return FFd; }
    /// Closes now; false (errno set) when the close reports an error.
    bool Close() noexcept;

  private:
    int FFd;
};

/// The mark between a target's name and the writer's id in the name of a temporary:
/// PATH.tmp.PID.N.
inline constexpr std::string_view kTemporaryMark = ".tmp.";

/// A name PATH.tmp.PID.N not used before by this process.
std::string TemporaryNameBeside(const std::string& path);

/// Creates a new temporary for `path` (O_EXCL); a name left by an earlier process that had
/// the same id is passed over. Returns the descriptor, -1 with errno on failure.
int CreateTemporaryBeside(const std::string& path, std::string& temporary);

/// Writes all of `bytes`, retrying after interruptions; false with errno on failure.
bool WriteAll(int fd, std::string_view bytes);

/// Gives the open temporary `fd` the permission bits of the regular file `path` it is to
/// replace, if there is one; false with errno on failure.
bool KeepPermissions(int fd, const std::string& path);

/// `path` with symbolic links in its last component followed, so that a write replaces the
/// file a link names rather than the link; relative link targets are taken from the link's
/// folder. A path that is no link, or whose link cannot be read, is returned as it is.
std::string FollowFinalLinks(const std::string& path);

/// The folder part of `path`, "." when it has none.
std::string FolderOrCurrent(const std::string& path);

}  // namespace quenlox::posix
