/*
 * Locates the program's data by testing two folders, both derived from the executable's folder, in
 * a fixed order and taking the first that holds the template files.
 */
#include "codegen/DataFolder.h"

#include <filesystem>
#include <system_error>

#include "codegen/Templates.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

std::vector<std::string> DataFolderCandidates(const std::string& programFolder) {
    const std::filesystem::path program(programFolder.empty() ? "." : programFolder);
    const std::filesystem::path beside = program.lexically_normal();
    // The ".." is removed by text alone, without asking the file system: /opt/app/bin gives
    // /opt/app/share/quenlox/.
    const std::filesystem::path shared = (program / ".." / "share" / "quenlox").lexically_normal();
    return {WithTrailingSlash(beside.string()), WithTrailingSlash(shared.string())};
}

bool HoldsProgramData(const std::string& folder) {
    for (const std::string& path : TemplatePaths(folder)) {
        // With an error code the test returns false instead of throwing, so an unreadable folder
        // only moves the search on to the next candidate.
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return false;
    }
    return true;
}

std::string FindDataFolder(const std::string& programFolder) {
    const std::vector<std::string> candidates = DataFolderCandidates(programFolder);
    for (const std::string& folder : candidates)
        if (HoldsProgramData(folder))
            return folder;
    // The message reads both entries by index, so DataFolderCandidates must keep returning at
    // least two.
    throw Error(msg::FormatDataFolderNotFound(candidates[0], candidates[1]));
}

}  // namespace quenlox
