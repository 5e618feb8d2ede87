#pragma once
// The .quenlox project file: a TOML text holding a TProject.
//
//   format = 1
//   [characteristic]  form, type, units, coefficients, data_file | data, beta, points,
//                     r0 (rtd), r25, a, b, t_ref (kty)
//   [formula]         text | file | preset
//   [formula.parameters]  NAME = value (a number, or a text such as "4.7K")
//   [adc]             bits, signed
//   [sweep]           min, max, step, units, max_error
//   [code]            identifier, part_number, out, templates
//   [tolerance]       NAME = VALUE per source of the error budget ("1%", 2), max_budget
//
// Every key but `format` is optional and absent keys take the program's defaults. Keys of
// a form other than the chosen one are known and ignored. Relative paths are relative to
// the project file's folder. Numbers keep their decimal text: each one is read from the
// file's own characters and parsed as the command line parses a number option.
//
// Reading fails with quenlox::Error "FILE:LINE:COLUMN: message" (the position is also in
// Error::Position()): a TOML syntax error, an unknown key (never ignored), a wrong type,
// a value out of range, an unknown `format`, a form whose data is missing, two keys of
// which only one may be given, an unreadable formula file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/Project.h"

namespace quenlox {

inline constexpr std::string_view kProjectFileExtension = ".quenlox";
/// The `format` this version reads and writes.
inline constexpr int kProjectFormat = 1;

/// The project in `text`; `path` names the file in messages and its folder is the base of
/// relative paths. A `[formula] file` is read here, and a `preset` is looked up in
/// `presetsFolder` (empty: the shipped presets, ShippedPresetsFolder()); their lines go
/// into Formula.Lines. `[formula.parameters]` must name parameters the formula declares
/// (any case, each once). A `data_file` is only named (the flow reads it when the project
/// is applied).
TProject ParseProjectText(std::string_view text, const std::string& path,
                          const std::string& presetsFolder = {});

/// Reads the file (through TryReadFile) and parses it. Raises "Cannot open file "%s". %s"
/// or the messages of ParseProjectText.
TProject LoadProjectFile(const std::string& path, const std::string& presetsFolder = {});

/// The base name of the generated code of the project file at `path` as LoadProjectFile
/// reads it (`code.out` beside the file, or the default), taken from a file that may be
/// refused for anything else; nothing when the file cannot be read, is no TOML, or its
/// `code.out` is no name. For a run that must finish a save of that base name even when the
/// project is refused.
std::optional<std::string> ProjectFileBaseName(const std::string& path);

/// The file's bytes for `project` saved at `path`: keys in the order above, every key
/// that applies to the project's form, numbers as their texts, paths relative to the
/// folder of `path` where they lie below it, LF line ends. A project with a DataFile
/// writes `data_file`, else `data`; one with a formula File writes `file`, else one with
/// a Preset `preset`, else `text` (a literal multi-line string unless the text contains
/// '''), then its parameter settings in their order. Same project, same bytes.
/// What the reader refuses is refused here with its message: "'%s' is not UTF-8 text and
/// cannot be written to a project file" for a string TOML cannot hold, the sweep's numbers
/// (FindSweepProblem, a target error not above 0), a formula text beyond 1 MiB, a
/// measured pair the fit refuses.
std::string WriteProjectText(const TProject& project, const std::string& path);

/// A project's outputs go beside its file unless they were named: a project whose Code.Out
/// is kDefaultBaseFileName, without a folder, gets the folder of `path` before it (for
/// "fw/ntc.quenlox" the folder "fw/"), as a file without `out` reads.
void PlaceDefaultOutputsBeside(TProject& project, const std::string& path);

/// WriteProjectText, then an atomic replace of `path`. Raises "Cannot write "%s": it is
/// not a regular file" or "Cannot create file "%s". %s"; an existing file is then
/// untouched.
void SaveProjectFile(const TProject& project, const std::string& path);

/// Every file the project reads, absolute: the data file (table and R-T table form, when
/// given), the formula file or the circuit preset's file (looked up as ParseProjectText
/// does), then the templates of the project's outputs (its assembler dialect; the C pair
/// alone for code.only = "c") in Code.Templates or, when that is empty, in
/// `defaultTemplateFolder` (none when that is empty too).
std::vector<std::string> ProjectInputFiles(const TProject& project,
                                           const std::string& defaultTemplateFolder,
                                           const std::string& presetsFolder = {});

}  // namespace quenlox
