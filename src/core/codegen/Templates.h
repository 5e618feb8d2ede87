#pragma once
// Template expansion. A template is held as the text of its lines, each followed by
// CR LF (the last one too): what a list of lines loaded from the file joins to, and the
// bytes a generated file is saved with.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/TableFormat.h"
#include "model/Configuration.h"
#include "model/TableData.h"

namespace quenlox {

/// File names of the four templates, looked up in the template folder.
inline constexpr std::string_view kCSourceTemplateName = "ctemplate.c";
inline constexpr std::string_view kCHeaderTemplateName = "ctemplate.h";
inline constexpr std::string_view kAsmSourceTemplateName = "asmtemplate.asm";
inline constexpr std::string_view kAsmIncludeTemplateName = "asmtemplate.inc";

/// The largest text one expansion may give (64 MiB): far beyond any real table, reached
/// only when a placeholder whose value is large is repeated in the template or in
/// another value (the part number is searched for the later placeholders).
inline constexpr std::size_t kMaxExpandedTextBytes = std::size_t{64} << 20;

/// The bytes of a file as lines, each ended by CR LF: lines end at CR LF, lone CR or
/// lone LF, and a line end at the very end adds no empty line.
std::string NormalizeLines(std::string_view bytes);

/// Replaces every occurrence of `placeholder` in `text` (a text of CR LF lines),
/// letters compared without regard to case; the search goes on behind each inserted
/// value. Line breaks inside the value become CR LF line ends. Linear in the text size.
/// Raises "Replacing %s would make a generated text larger than the limit of %s ..."
/// before building a text over kMaxExpandedTextBytes; `text` is then unchanged.
void ReplacePlaceholder(std::string& text, std::string_view placeholder, std::string_view value);

/// The template file `name` in `folder` ("" = the current folder) as CR LF lines.
/// Raises "Cannot open file "%s". %s" with the full path and the system's reason, or the
/// refusal of a file that is not a regular file or exceeds kMaxTemplateFileBytes
/// (io/TextFile.h).
std::string LoadTemplate(const std::string& folder, std::string_view name);
/// `folder` joined with `name`, a "/" added when the folder does not end with one.
std::string TemplatePath(const std::string& folder, std::string_view name);
/// The four templates of `folder` (TemplatePath of each name): header, source, assembler
/// source, assembler include.
std::vector<std::string> TemplatePaths(const std::string& folder);

/// The placeholder of the run stamp (codegen/RunStamp.h), replaced first in every output.
inline constexpr std::string_view kRunStampPlaceholder = "%RUN_STAMP%";

/// The expansions of an already loaded template (CR LF lines), every placeholder of the
/// output replaced in its fixed order, %RUN_STAMP% by `runStamp` first. Values come from
/// the configuration, the code table and, for the C source, the base file name (its name
/// part with ".h" becomes %C_HEADER_FILE%, codegen/OutputNames.h). Temperatures are
/// written as general real text with ".". The C outputs also fill the integer lookup's
/// %CENTI_LOOKUP%, %TEMP_MIN_CENTI% and %TEMP_STEP_CENTI% (codegen/CentiLookup.h). Raise
/// the formatters' errors.
std::string ExpandCHeader(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view runStamp);
std::string ExpandCSource(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view baseFileName,
                          std::string_view runStamp);
std::string ExpandAsmSource(std::string text, const TThermistorConfiguration& configuration,
                            const TTableData& table, std::string_view runStamp);
std::string ExpandAsmInclude(std::string text, const TThermistorConfiguration& configuration,
                             const TTableData& table, std::string_view runStamp);

/// The same expansions taking the table's text from `tableTexts` (made for `table` and
/// the configuration's element type), so that the outputs of one generation round and
/// write the codes once.
std::string ExpandCHeader(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, TTableTexts& tableTexts,
                          std::string_view runStamp);
std::string ExpandCSource(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view baseFileName,
                          TTableTexts& tableTexts, std::string_view runStamp);
std::string ExpandAsmSource(std::string text, const TThermistorConfiguration& configuration,
                            const TTableData& table, TTableTexts& tableTexts,
                            std::string_view runStamp);

/// The four generators: load the template from `templateFolder`, then expand it. A
/// template that cannot be read raises "Cannot open file "%s". %s"; the caller keeps
/// its previous text, since nothing is returned.
std::string GenerateCHeader(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view runStamp);
std::string GenerateCSource(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view baseFileName, std::string_view runStamp);
std::string GenerateAsmSource(const std::string& templateFolder,
                              const TThermistorConfiguration& configuration,
                              const TTableData& table, std::string_view runStamp);
std::string GenerateAsmInclude(const std::string& templateFolder,
                               const TThermistorConfiguration& configuration,
                               const TTableData& table, std::string_view runStamp);
/// The generators sharing one table's text (see ExpandCHeader above).
std::string GenerateCHeader(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            TTableTexts& tableTexts, std::string_view runStamp);
std::string GenerateCSource(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view baseFileName, TTableTexts& tableTexts,
                            std::string_view runStamp);
std::string GenerateAsmSource(const std::string& templateFolder,
                              const TThermistorConfiguration& configuration,
                              const TTableData& table, TTableTexts& tableTexts,
                              std::string_view runStamp);

}  // namespace quenlox
