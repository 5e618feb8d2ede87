#pragma once
// Files as bytes. Every write of a file replaces the target atomically: the bytes go to a
// temporary file in the same folder, which is then renamed over the target, so a
// failure never leaves a truncated file where a good one was. Only an output that is
// meant to be streamed (a results table into a pipe) is written into directly.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlox {

/// Receives a text in pieces, in order.
using TTextSink = std::function<void(std::string_view)>;

/// The largest input file read: measured data, project files (16 MiB).
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{16} << 20;
/// The largest formula read, from a preset file or a project (1 MiB): the script engine
/// compiles no longer text.
inline constexpr std::size_t kMaxFormulaFileBytes = std::size_t{1} << 20;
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

/// What a path to be written names now, symbolic links followed.
enum class TTargetKind {
    tkAbsent,   ///< nothing (or a link to nothing): the write creates it
    tkRegular,  ///< a regular file: the write replaces it
    tkStream,   ///< a pipe (FIFO) or a character device, written into directly if at all
    tkOther,    ///< a folder, a socket, a block device: never written
    tkUnknown,  ///< cannot be looked at (no permission, a missing folder): the write will say
};
TTargetKind WriteTargetKind(const std::string& path);

/// Raises "Cannot write "%s": it is not a regular file" unless `path` is a regular file or
/// does not exist; to be called before anything of a run is written.
void CheckRegularTarget(const std::string& path);

/// Writes `bytes` to `path` atomically: a temporary beside it, synced, then renamed over
/// it. A symbolic link is written through (the file it names is replaced, the link stays).
/// A replaced file's permission bits carry over to the new one. Temporaries are named
/// PATH.tmp.PID.N (a name too long for that cut short, io/PosixFile.h). Returns the system's reason
/// on failure, or "It is not a regular file" when the target is a folder, a device, a pipe or a
/// socket (checked again just before the rename); the previous file, if any, is then untouched and
/// no temporary is left.
std::optional<std::string> TryWriteFileAtomic(const std::string& path, std::string_view bytes,
                                              TAtomicWrite how = {});

/// CheckRegularTarget, then TryWriteFileAtomic; raises "Cannot create file "%s". %s".
void WriteFileAtomic(const std::string& path, std::string_view bytes);

/// Writes `bytes` into the existing pipe or character device `path` directly (no
/// temporary, no rename): a reader at the other end of a FIFO, a terminal, /dev/null.
/// Returns the system's reason on failure, "It is not a regular file" for anything else.
std::optional<std::string> TryWriteStream(const std::string& path, std::string_view bytes);

/// TryWriteStream when `path` is a pipe or a character device, else TryWriteFileAtomic.
std::optional<std::string> TryWriteOutputFile(const std::string& path, std::string_view bytes);

/// Makes the renames in the folder of `path` durable (fsync of the folder). A folder that
/// cannot be synced is passed over.
void SyncFolderOf(const std::string& path);

/// Removes the temporaries of each of `paths` (see TryWriteFileAtomic) left by processes
/// that are no longer alive, e.g. killed while saving, reading their folder once: the
/// paths share one folder. Errors are ignored.
void RemoveStaleTemporaries(const std::vector<std::string>& paths);

/// Whether `path` is a regular file of `size` bytes that holds the bytes `write` gives to
/// its sink, in pieces, in order; the file is read beside them, a piece at a time. False for
/// a file that cannot be read.
bool FileHolds(const std::string& path, std::size_t size,
               const std::function<void(const TTextSink& sink)>& write);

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
