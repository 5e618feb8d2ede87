#pragma once
// Where the programs find their data (the four templates, the help file, the circuit
// presets): beside the executable, as in the build folder, or in ../share/quenlox relative
// to it, as installed. Both places are relative to the executable, so an installed tree
// works wherever it is moved.

#include <string>
#include <vector>

namespace quenlox {

/// The folders searched, in order, for the data of an executable in `programFolder`: the
/// folder itself, then `programFolder`/../share/quenlox. Each is lexically normalised and
/// ends with "/". An empty `programFolder` stands for the current folder.
std::vector<std::string> DataFolderCandidates(const std::string& programFolder);

/// True when `folder` holds the four templates as regular files.
bool HoldsProgramData(const std::string& folder);

/// The first of DataFolderCandidates(programFolder) that holds the program's data. Raises
/// quenlox::Error naming every folder it searched when none does.
std::string FindDataFolder(const std::string& programFolder);

}  // namespace quenlox
