#pragma once
// Small POSIX helpers shared by the file writers of io/: a descriptor closed on every way
// out, temporaries beside a target, complete writes, and the resolution of symbolic links.

#include <sys/types.h>

#include <cstddef>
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

/// The longest name of one folder entry the file systems take (NAME_MAX).
inline constexpr std::size_t kMaxFileNameBytes = 255;

/// `fileName` + `suffix` when that fits kMaxFileNameBytes; else `fileName` cut short and
/// marked with a hash of the whole of it ("~" and 16 hex digits) before the suffix, so that
/// every name fits and two long names still differ.
std::string FittingFileName(std::string_view fileName, std::string_view suffix);

/// What the temporaries of a file named `fileName` (no folder) start with: its name, cut
/// short as FittingFileName cuts it when a temporary of the whole name would not fit, then
/// kTemporaryMark.
std::string TemporaryPrefix(std::string_view fileName);

/// A name PATH.tmp.PID.N not used before by this process (TemporaryPrefix in place of
/// PATH's last component, in its folder).
std::string TemporaryNameBeside(const std::string& path);

/// The writer's process id when `name` (no folder) is the name of a temporary of a file
/// named `fileName`, exactly as TemporaryNameBeside makes them; 0 for any other name.
pid_t TemporaryOwner(std::string_view name, std::string_view fileName);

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
