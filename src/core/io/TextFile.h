#pragma once
// Files as bytes. Every write replaces the target atomically: the bytes go to a
// temporary file in the same folder, which is then renamed over the target, so a
// failure never leaves a truncated file where a good one was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlox {

/// Reads the whole file into `bytes`. Returns the system's reason on failure.
std::optional<std::string> TryReadFile(const std::string& path, std::string& bytes);

/// Writes `bytes` to `path` atomically. Returns the system's reason on failure; the
/// previous file, if any, is then untouched and no temporary is left behind.
std::optional<std::string> TryWriteFileAtomic(const std::string& path, std::string_view bytes);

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
