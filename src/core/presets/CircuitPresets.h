#pragma once
// The shipped circuit presets: formula files (NAME.f) in a folder `presets` among the
// program's data (beside the executable, or in ../share/quenlox when installed). The first
// line of each is a comment holding its one-line description; its parameters are declared
// at its top (formula/FormulaParameters.h).

#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaParameters.h"

namespace quenlox {

inline constexpr std::string_view kPresetsFolderName = "presets";
inline constexpr std::string_view kPresetExtension = ".f";

struct TCircuitPreset {
    std::string Name;         ///< the file name without ".f"
    std::string Path;         ///< the file
    std::string Description;  ///< the first line's comment text; empty when it is no comment
    std::vector<std::string> Lines;
    TFormulaParameters Parameters;
};

/// The first of DataFolderCandidates(programFolder) with a `presets` folder, as that
/// folder with a trailing "/". Raises "The circuit presets were not found: looked in
/// "%s" and "%s"" naming both places.
std::string FindPresetsFolder(const std::string& programFolder);

/// FindPresetsFolder for the folder of the running executable.
std::string ShippedPresetsFolder();

/// Every NAME.f of `folder` (regular files only), sorted by name. Raises the file's read
/// error, or a declaration error prefixed with the file's path and ": ".
std::vector<TCircuitPreset> LoadCircuitPresets(const std::string& folder);

/// The preset `name` of `folder`: the exact name, else the one name that matches without
/// regard to case. A name is never a path. Raises "Unknown circuit preset '%s': the
/// shipped presets are %s" (the names, comma-separated) or LoadCircuitPresets' errors.
TCircuitPreset FindCircuitPreset(const std::string& folder, std::string_view name);

/// What `quenlox-cli presets` prints: per preset a line "NAME<TAB>description", then one
/// line per parameter "  NAME = VALUE UNIT  description" (VALUE as declared, UNIT "-" for
/// none), then "  ±TOLERANCE" (with the unit for a value in it) when it declares one; lines
/// end with LF.
std::string PresetListing(const std::vector<TCircuitPreset>& presets);

}  // namespace quenlox
