#pragma once
// Files as bytes. Every write replaces the target atomically: the bytes go to a
// temporary file in the same folder, which is then renamed over the target, so a
// failure never leaves a truncated file where a good one was.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlox {

/// The largest input file read: measured data, formula presets, project files (16 MiB).
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{16} << 20;
/// The largest template file read (4 MiB); real templates hold a few kilobytes.
inline constexpr std::size_t kMaxTemplateFileBytes = std::size_t{4} << 20;

/// Why a read failed, for callers whose messages tell these apart.
enum class TReadFailure {
    None,
    Open,     ///< the file does not exist or cannot be opened (the system's reason)
    Refused,  ///< not a regular file (a pipe, a device, a socket) or larger than the limit
    Read,     ///< reading failed, or the path is a folder (the system's reason)
};

/// Reads the whole file into `bytes`; `bytes` is unchanged on failure. Only a regular
/// file of at most `maxBytes` bytes is read: the path is checked before it is opened, the
/// file is opened without blocking (so a pipe cannot hang the caller) and checked again,
/// and reading stops as soon as it exceeds the limit (a file that grows, or one of the
/// kernel's files that report size 0). Returns the reason on failure: the system's
/// reason, or a sentence naming the limit or the kind of file; `failure`, when given,
/// receives its kind.
std::optional<std::string> TryReadFile(const std::string& path, std::string& bytes,
                                       std::size_t maxBytes = kMaxInputFileBytes,
                                       TReadFailure* failure = nullptr);

/// What TryWriteFileAtomic does beside the write itself.
struct TAtomicWrite {
    /// Sync the folder after the rename, so that the rename is durable. A caller writing
    /// several files into one folder clears it and calls SyncFolderOf once after the last.
    bool SyncFolder = true;
    /// Remove the temporaries of `path` left by processes no longer alive first. A caller
    /// writing several files into one folder clears it and calls RemoveStaleTemporaries
    /// once for all of them.
    bool RemoveStale = true;
};

/// Writes `bytes` to `path` atomically: a temporary beside it, synced, then renamed over
/// it. A replaced file's permission bits carry over to the new one. Temporaries are named
/// PATH.tmp.PID.N. Returns the system's reason on failure; the previous file, if any, is
/// then untouched and no temporary is left behind.
std::optional<std::string> TryWriteFileAtomic(const std::string& path, std::string_view bytes,
                                              TAtomicWrite how = {});

/// Makes the renames in the folder of `path` durable (fsync of the folder). A folder that
/// cannot be synced is passed over.
void SyncFolderOf(const std::string& path);

/// Removes the temporaries of each of `paths` (see TryWriteFileAtomic) left by processes
/// that are no longer alive, e.g. killed while saving, reading their folder once: the
/// paths share one folder. Errors are ignored.
void RemoveStaleTemporaries(const std::vector<std::string>& paths);

/// Lines joined with CR LF after each line, the last one too.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

/// Splits at CR LF, lone CR and lone LF; a line end at the very end adds no empty line;
/// a final line without line end still counts.
std::vector<std::string> SplitLines(std::string_view text);

/// The folder part of a path, up to and including the last "/" (or "\"); empty if none.
std::string FolderOf(std::string_view path);
/// The last path component.
std::string FileNameOf(std::string_view path);
/// Replaces the extension of the last path component (from its last ".") by `extension`
/// (which starts with "."), or appends it when the component has no ".".
std::string ChangeFileExt(std::string_view path, std::string_view extension);

}  // namespace quenlox
