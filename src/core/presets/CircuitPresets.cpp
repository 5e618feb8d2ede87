/*
 * Finds the folder of circuit presets and turns its files into records holding name, path, lines,
 * description and parsed parameters. The folder search starts from the running executable's own
 * location and takes the first candidate that exists. Lookup by name loads the whole folder first,
 * so a preset file that fails to load or parse also stops the search for another one. The loaded
 * records carry what the text listing prints, so listing them reads no file again.
 */
#include "presets/CircuitPresets.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "codegen/DataFolder.h"
#include "io/Presets.h"
#include "script/Names.h"
#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank text must leave here: substr with npos as its start would throw std::out_of_range.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    // Both ends are inclusive, hence the + 1: for " ab " first is 1 and last is 2, giving length
    // 2.
    return std::string(text.substr(first, last - first + 1));
}

/// The comment text of the first line ("' Pull-up divider" -> "Pull-up divider").
std::string DescriptionOf(const std::vector<std::string>& lines) {
    if (lines.empty())
        return {};
    const std::string first = Trimmed(lines.front());
    // The empty test comes first because front() needs at least one character.
    if (first.empty() || first.front() != '\'')
        return {};
    return Trimmed(std::string_view(first).substr(1));
}

TCircuitPreset LoadPreset(const std::filesystem::path& file) {
    TCircuitPreset preset;
    preset.Name = file.stem().string();
    preset.Path = file.string();
    preset.Lines = LoadPresetFile(preset.Path);
    preset.Description = DescriptionOf(preset.Lines);
    try {
        preset.Parameters = ParseFormulaParameters(preset.Lines);
    } catch (const Error& error) {
        // The path is put in front so the message tells which file failed, while the position
        // within the formula is kept.
        throw Error(preset.Path + ": " + error.message(), error.Position());
    }
    return preset;
}

std::string NameList(const std::vector<TCircuitPreset>& presets) {
    std::string names;
    for (const TCircuitPreset& preset : presets) {
        if (!names.empty())
            names += ", ";
        names += preset.Name;
    }
    return names;
}

std::string RunningProgramFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // parent_path() drops the trailing slash, so it is put back: /opt/tool/bin/app gives
    // "/opt/tool/bin/".
    return exe.parent_path().string() + "/";
}

/// "  ±1%" after a parameter's description, "  ±0.05 V" for a tolerance in its unit; empty
/// without one.
std::string ToleranceText(const TFormulaParameter& parameter) {
    if (parameter.Tolerance.empty())
        return {};
    const bool percentage = parameter.Tolerance.back() == '%';
    return "  \u00B1" + parameter.Tolerance +
           (percentage || parameter.Unit.empty() ? "" : " " + parameter.Unit);
}

}  // namespace

std::string FindPresetsFolder(const std::string& programFolder) {
    const std::vector<std::string> candidates = DataFolderCandidates(programFolder);
    for (const std::string& folder : candidates) {
        const std::string presets = folder + std::string(kPresetsFolderName) + "/";
        std::error_code error;
        // With the error_code overload a missing or unreadable candidate counts as false instead
        // of throwing, and the next one is tried.
        if (std::filesystem::is_directory(presets, error))
            return presets;
    }
    throw Error(msg::FillFields(msg::kPresetsFolderNotFoundFormat,
                                {candidates[0] + std::string(kPresetsFolderName),
                                 candidates[1] + std::string(kPresetsFolderName)}));
}

std::string ShippedPresetsFolder() {
    return FindPresetsFolder(RunningProgramFolder());
}

std::vector<TCircuitPreset> LoadCircuitPresets(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // A failure to open or advance sets error and ends the loop; the check after it tells that
    // apart from a normal end.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from the loop's error, so an entry whose type cannot be read is skipped
        // without ending the scan.
        std::error_code kind;
        if (it->path().extension() == kPresetExtension && it->is_regular_file(kind))
            files.push_back(it->path());
    }
    if (error)
        throw Error(msg::FormatCannotOpenFile(folder, error.message()));
    // Directory iteration has no specified order; sorting by path makes the result repeatable.
    std::sort(files.begin(), files.end());
    std::vector<TCircuitPreset> presets;
    presets.reserve(files.size());
    for (const auto& file : files) presets.push_back(LoadPreset(file));
    return presets;
}

TCircuitPreset FindCircuitPreset(const std::string& folder, std::string_view name) {
    std::vector<TCircuitPreset> presets = LoadCircuitPresets(folder);
    const auto exact = std::find_if(presets.begin(), presets.end(),
                                    [name](const TCircuitPreset& p) { return p.Name == name; });
    if (exact != presets.end())
        return std::move(*exact);
    const auto alike = [name](const TCircuitPreset& p) { return script::SameName(p.Name, name); };
    // The looser match counts only when it is unique; with two or more alike names the caller gets
    // the error listing the names.
    if (std::count_if(presets.begin(), presets.end(), alike) == 1)
        return std::move(*std::find_if(presets.begin(), presets.end(), alike));
    throw Error(msg::FillFields(msg::kPresetUnknownFormat, {name, NameList(presets)}));
}

std::string PresetListing(const std::vector<TCircuitPreset>& presets) {
    std::string out;
    for (const TCircuitPreset& preset : presets) {
        out += preset.Name + "\t" + preset.Description + "\n";
        for (const TFormulaParameter& parameter : preset.Parameters)
            out += "  " + parameter.Name + " = " + parameter.ValueText + " " +
                   (parameter.Unit.empty() ? std::string("-") : parameter.Unit) + "  " +
                   parameter.Description + ToleranceText(parameter) + "\n";
    }
    return out;
}

}  // namespace quenlox
