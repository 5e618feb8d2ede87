#pragma once
// The dependency file of a generation, in the syntax of Make, which Ninja reads too.

#include <string>
#include <vector>

namespace quenlox {

/// "TARGET TARGET ...: PREREQUISITE \<LF>  PREREQUISITE ...<LF>", one rule: every target
/// depends on every prerequisite. In each path a blank and "#" are escaped with a
/// backslash (the backslashes right before them doubled) and "$" is written "$$", as Make
/// and Ninja read them. Raises "The path "%s" holds a line break, which a dependency file
/// cannot hold" for a path with a CR or LF.
std::string DependencyFileText(const std::vector<std::string>& targets,
                               const std::vector<std::string>& prerequisites);

}  // namespace quenlox
