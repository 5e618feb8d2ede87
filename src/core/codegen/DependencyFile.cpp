/*
 * Builds the text of one Make rule, escaping each path as it is added and throwing for one that
 * cannot be written.
 */
#include "codegen/DependencyFile.h"

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

/// The path as Make reads it back.
std::string EscapedPath(const std::string& path) {
    if (path.find_first_of("\r\n") != std::string::npos) {
        std::string shown;
        for (char c : path) shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
        throw Error(msg::FillFields(msg::kDependencyLineBreakFormat, {shown}));
    }
    std::string out;
    std::size_t backslashes = 0;
    for (char c : path) {
        // Backslashes are special to Make only in front of such a character, so the run just
        // copied is doubled here and one more is added for the character itself: one backslash and
        // a blank become three backslashes and a blank. Other backslashes stay single.
        if (c == ' ' || c == '#') {
            out.append(backslashes, '\\');
            out += '\\';
        } else if (c == '$') {
            out += '$';
        }
        out += c;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return out;
}

}  // namespace

std::string DependencyFileText(const std::vector<std::string>& targets,
                               const std::vector<std::string>& prerequisites) {
    std::string text;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += EscapedPath(targets[i]);
    }
    text += ':';
    for (const std::string& prerequisite : prerequisites)
        text += " \\\n  " + EscapedPath(prerequisite);
    text += '\n';
    return text;
}

}  // namespace quenlox
