/*
 * Turns the bytes of a preset file, read under a size limit, into formula lines and writes lines
 * back by atomic replacement, so tabs expanded on loading are saved as spaces.
 */
#include "io/Presets.h"

#include <string>

#include "io/TextFile.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

constexpr std::string_view kTabReplacement = "    ";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string ExpandTabs(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '\t')
            out += kTabReplacement;
        else
            out += c;
    }
    return out;
}

}  // namespace

std::vector<std::string> ParsePresetText(std::string text) {
    // compare clamps to the text's length, so a text shorter than the mark is simply unequal.
    if (text.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0)
        text.erase(0, kUtf8ByteOrderMark.size());
    // Cut before splitting, so nothing after the NUL can add a line: "a", NUL, "b" gives the
    // single line "a".
    const auto nul = text.find('\0');
    if (nul != std::string::npos)
        text.erase(nul);
    std::vector<std::string> lines = SplitLines(text);
    for (auto& line : lines) line = ExpandTabs(line);
    return lines;
}

std::vector<std::string> LoadPresetFile(const std::string& path) {
    std::string bytes;
    if (auto reason = TryReadFile(path, bytes, kMaxFormulaFileBytes))
        throw Error(msg::FormatCannotOpenFile(path, *reason));
    return ParsePresetText(std::move(bytes));
}

void SavePresetFile(const std::string& path, const std::vector<std::string>& lines) {
    WriteFileAtomic(path, JoinLinesCrLf(lines));
}

}  // namespace quenlox
