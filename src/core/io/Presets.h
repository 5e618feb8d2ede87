#pragma once
// Formula preset files: the formula's lines as plain text, each ended by CR LF.

#include <string>
#include <vector>

namespace quenlox {

/// The lines of a preset text: a leading UTF-8 byte-order mark is dropped, lines end at
/// CR LF, lone CR or lone LF, a line end at the very end adds no empty line, a NUL ends
/// the text, every tab becomes four spaces.
std::vector<std::string> ParsePresetText(std::string text);

/// Reads a preset file. Raises "Cannot open file "%s". %s" with the path and the
/// system's reason, or the refusal of a file that is not a regular file or exceeds
/// kMaxFormulaFileBytes (io/TextFile.h).
std::vector<std::string> LoadPresetFile(const std::string& path);

/// Writes the lines, each followed by CR LF, atomically. Raises "Cannot write "%s": it
/// is not a regular file" or "Cannot create file "%s". %s"; an existing file is then
/// untouched.
void SavePresetFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace quenlox
