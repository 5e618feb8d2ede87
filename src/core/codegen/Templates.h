#pragma once
// Template expansion. A template is held as the text of its lines, each followed by
// CR LF (the last one too), what a list of lines loaded from the file joins to; a generated
// text is given the line end of its template (or the one asked for) at the end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/CodeStyle.h"
#include "codegen/GeneratedText.h"
#include "codegen/TableFormat.h"
#include "codegen/TableShape.h"
#include "model/Configuration.h"
#include "model/TableData.h"

namespace quenlox {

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

/// The four generated files, in the order header, source, assembler source, assembler
/// include.
enum class TGeneratedOutput : std::uint8_t { goCHeader, goCSource, goAsmSource, goAsmInclude };

/// Which templates a generation reads and which files it makes. TemplateFileName is the one
/// place that names a template from it.
struct TTemplateSet {
    TAsmDialect Asm = TAsmDialect::adIntel;
    TOutputSelection Outputs = TOutputSelection::osAll;
    /// The shape's own templates: "ctemplate-breakpoints.h" and so on; uniform reads the
    /// templates without a shape in their names.
    TTableShape Shape = TTableShape::tsUniform;
    bool operator==(const TTemplateSet&) const = default;
};

/// The template of an output: "ctemplate.h", "ctemplate.c", "asmtemplate.asm",
/// "asmtemplate.inc"; for the GNU assembler "asmtemplate-gnu.asm" and "asmtemplate-gnu.inc".
/// The breakpoint and indexed shapes add their name after the stem:
/// "ctemplate-breakpoints.h", "asmtemplate-indexed-gnu.inc" and so on.
std::string TemplateFileName(TGeneratedOutput output, const TTemplateSet& set = {});
/// The outputs the set makes, in the order header, source, assembler source, include.
std::vector<TGeneratedOutput> SelectedOutputs(const TTemplateSet& set);
/// `folder` joined with `name`, a "/" added when the folder does not end with one.
std::string TemplatePath(const std::string& folder, std::string_view name);
/// The templates of the set's outputs in `folder` (TemplatePath of each name), in the
/// order of SelectedOutputs.
std::vector<std::string> TemplatePaths(const std::string& folder, const TTemplateSet& set = {});

/// A template as read: its text as CR LF lines and the line end its first line has (CR LF
/// for a lone CR, LF for a template without any line end).
struct TTemplateText {
    std::string Text;
    TLineEnd LineEnd = TLineEnd::leLf;
};

/// The template file at `path`. Raises "Cannot open file "%s". %s" with the path and the
/// system's reason, or the refusal of a file that is not a regular file or exceeds
/// kMaxTemplateFileBytes (io/TextFile.h).
TTemplateText LoadTemplate(const std::string& path);

/// A text of CR LF lines with the line end `lineEnd`.
std::string WithLineEnd(std::string text, TLineEnd lineEnd);

/// A name between two "%" (letters, digits and "_") in a template's own text that is no
/// placeholder of its output: the 1-based line and the name with its "%"s.
struct TUnknownPlaceholder {
    int Line = 0;
    std::string Name;
};
/// The unknown placeholders of a template's text (CR LF lines) for `output` of a table of
/// `shape`, in the order they stand.
std::vector<TUnknownPlaceholder> UnknownPlaceholders(std::string_view text, TGeneratedOutput output,
                                                     TTableShape shape = TTableShape::tsUniform);
/// The placeholders `output` of a table of `shape` replaces, in the order of replacement
/// (codegen/ShapedTemplates.h lists those of the breakpoint and indexed templates).
const std::vector<std::string_view>& PlaceholdersOf(TGeneratedOutput output,
                                                    TTableShape shape = TTableShape::tsUniform);

/// The placeholder of the run stamp (codegen/RunStamp.h), replaced first in every output.
inline constexpr std::string_view kRunStampPlaceholder = "%RUN_STAMP%";
/// The placeholder of what the table was made from, replaced last in every output, so that
/// nothing in it is taken for a placeholder: one line of the value per line of the output,
/// each of them starting with what stands before the placeholder on its line.
inline constexpr std::string_view kMadeFromPlaceholder = "%MADE_FROM%";

/// What a generation takes beyond the configuration and the table.
struct TGenerationOptions {
    TTemplateSet Templates;
    /// The line end of every output; unset, each output takes its template's.
    std::optional<TLineEnd> LineEnds;
    /// The lines of %MADE_FROM%, none with a line break in it.
    std::vector<std::string> MadeFrom;
    /// The breakpoint or indexed table to write when Templates.Shape is not uniform (its
    /// Shape equal to Templates.Shape); the TTableData then only gives the sweep's range.
    const TShapedTable* Shaped = nullptr;
    /// Receives the message of each unknown placeholder of a template read ("PATH:LINE:
    /// %NAME% is not a placeholder ..."); it may raise to stop the generation.
    std::function<void(const std::string& message)> TemplateWarning;
};

/// The expansions of an already loaded template (CR LF lines), every placeholder of the
/// output replaced in its fixed order, %RUN_STAMP% by `runStamp` first and %MADE_FROM% by
/// options.MadeFrom last. Values come from the configuration, the code table and, for the
/// C source, the base file name (its name part with ".h" becomes %C_HEADER_FILE%,
/// codegen/OutputNames.h). Temperatures are written as general real text with ".". The C
/// outputs also fill the integer lookup's %CENTI_LOOKUP%, %TEMP_MIN_CENTI% and
/// %TEMP_STEP_CENTI% (codegen/CentiLookup.h); the assembler outputs write the table and
/// %BYTE_LEN% in the dialect of options.Templates.Asm. Raise the formatters' errors.
/// For a breakpoint or an indexed set of templates the table written is options.Shaped
/// (codegen/ShapedTemplates.h, which raises when it is missing or not fit to be written) and
/// the TTableData gives nothing.
std::string ExpandCHeader(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view runStamp,
                          const TGenerationOptions& options = {});
std::string ExpandCSource(std::string text, const TThermistorConfiguration& configuration,
                          const TTableData& table, std::string_view baseFileName,
                          std::string_view runStamp, const TGenerationOptions& options = {});
std::string ExpandAsmSource(std::string text, const TThermistorConfiguration& configuration,
                            const TTableData& table, std::string_view runStamp,
                            const TGenerationOptions& options = {});
std::string ExpandAsmInclude(std::string text, const TThermistorConfiguration& configuration,
                             const TTableData& table, std::string_view runStamp,
                             const TGenerationOptions& options = {});

/// The same expansions taking the table's text from `tableTexts` (made for `table` and
/// the configuration's element type), so that the outputs of one generation round the
/// codes once and share them: the table's data block stays in the texts as a block that
/// is written when a text is read (codegen/GeneratedText.h).
TGeneratedText ExpandCHeader(std::string text, const TThermistorConfiguration& configuration,
                             const TTableData& table, TTableTexts& tableTexts,
                             std::string_view runStamp, const TGenerationOptions& options = {});
TGeneratedText ExpandCSource(std::string text, const TThermistorConfiguration& configuration,
                             const TTableData& table, std::string_view baseFileName,
                             TTableTexts& tableTexts, std::string_view runStamp,
                             const TGenerationOptions& options = {});
TGeneratedText ExpandAsmSource(std::string text, const TThermistorConfiguration& configuration,
                               const TTableData& table, TTableTexts& tableTexts,
                               std::string_view runStamp, const TGenerationOptions& options = {});

/// The four generators: load the output's template of options.Templates from
/// `templateFolder`, hand its unknown placeholders to options.TemplateWarning, expand it and
/// give it the line end of options.LineEnds or of its template. A template that cannot be
/// read raises "Cannot open file "%s". %s"; the caller keeps its previous text, since
/// nothing is returned.
std::string GenerateCHeader(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view runStamp, const TGenerationOptions& options = {});
std::string GenerateCSource(const std::string& templateFolder,
                            const TThermistorConfiguration& configuration, const TTableData& table,
                            std::string_view baseFileName, std::string_view runStamp,
                            const TGenerationOptions& options = {});
std::string GenerateAsmSource(const std::string& templateFolder,
                              const TThermistorConfiguration& configuration,
                              const TTableData& table, std::string_view runStamp,
                              const TGenerationOptions& options = {});
std::string GenerateAsmInclude(const std::string& templateFolder,
                               const TThermistorConfiguration& configuration,
                               const TTableData& table, std::string_view runStamp,
                               const TGenerationOptions& options = {});
/// The generators sharing one table's text (see ExpandCHeader above).
TGeneratedText GenerateCHeader(const std::string& templateFolder,
                               const TThermistorConfiguration& configuration,
                               const TTableData& table, TTableTexts& tableTexts,
                               std::string_view runStamp, const TGenerationOptions& options = {});
TGeneratedText GenerateCSource(const std::string& templateFolder,
                               const TThermistorConfiguration& configuration,
                               const TTableData& table, std::string_view baseFileName,
                               TTableTexts& tableTexts, std::string_view runStamp,
                               const TGenerationOptions& options = {});
TGeneratedText GenerateAsmSource(const std::string& templateFolder,
                                 const TThermistorConfiguration& configuration,
                                 const TTableData& table, TTableTexts& tableTexts,
                                 std::string_view runStamp, const TGenerationOptions& options = {});

}  // namespace quenlox
