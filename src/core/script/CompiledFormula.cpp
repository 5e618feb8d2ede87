/*
 * Takes a formula's text through parsing, name resolution and the building of the step program,
 * and packs the outcome into one shared object. The steps run in that order because each reads
 * what the one before left in the same TProgram. A compile failure at any of them discards the
 * partial tree and keeps its message and position instead, so callers test Ok() before using the
 * tree. A formula the step builder refuses still counts as compiled and keeps its tree.
 */
#include "script/CompiledFormula.h"

#include "script/Lexer.h"
#include "script/Limits.h"
#include "script/Names.h"
#include "script/Parser.h"
#include "script/Resolver.h"
#include "util/Messages.h"

namespace quenlox::script {
namespace {

class TEmptyLibrary final : public TScriptLibrary {
  public:
    const TLibraryFunction* Find(std::string_view) const override { return nullptr; }
};

const TScriptLibrary& EmptyLibrary() {
    static const TEmptyLibrary library;
    return library;
}

// Adds one per line for its break, so empty lines count too: the lines "a=1" and "" give 4 + 1 =
// 5.
std::size_t TextLength(const std::vector<std::string>& lines) {
    std::size_t length = 0;
    for (const std::string& line : lines) length += line.size() + 1;
    return length;
}

int SlotIn(std::span<const std::string_view> names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name))
            return static_cast<int>(i);
    return -1;
}

/// SlotIn(program.GlobalNames, name), the host's names looked up in their table.
int GlobalSlotIn(const TProgram& program, const THostNames& hosts, std::string_view name) {
    // Hosts are the first globals, so an index in their table is also the global slot. With three
    // hosts the scan below starts at slot 3.
    const int host = hosts.Slots().Find(name);
    if (host >= 0)
        return host;
    const std::span<const std::string_view> names = program.GlobalNames;
    for (std::size_t i = hosts.Names().size(); i < names.size(); ++i)
        if (SameName(names[i], name))
            return static_cast<int>(i);
    return -1;
}

const std::vector<std::string>& NoLines() {
    static const std::vector<std::string> none;
    return none;
}

const std::vector<std::string>& NoNames() {
    static const std::vector<std::string> none;
    return none;
}

}  // namespace

std::shared_ptr<const TCompiledFormula> TCompiledFormula::Compile(
    TFormulaLines lines, const std::vector<std::string>& hostNames, const TScriptLibrary* library,
    std::string_view resultName) {
    auto formula = std::make_shared<TCompiledFormula>(TConstruction{});
    const std::vector<std::string>& text = lines ? *lines : NoLines();
    // Moving the pointer keeps the vector alive in FLines, so the reference `text` stays valid
    // below.
    formula->FLines = std::move(lines);
    formula->FHosts = THostNames::For(hostNames);
    try {
        if (TextLength(text) > kMaxTextLength)
            throw TCompileFailure{std::string(msg::kScriptTooLong), 1, 1};
        // Ok() only asks whether FProgram holds a value, so a failure after this point must reset
        // it.
        TProgram& program = formula->FProgram.emplace();
        ParseBasic(text, program);
        ResolveNames(program, *formula->FHosts, library != nullptr ? *library : EmptyLibrary());
        formula->FResultSlot = GlobalSlotIn(program, *formula->FHosts, resultName);
        // A formula without its result variable is no compile error: it stays Ok() with slot -1
        // and no step program.
        if (formula->FResultSlot < 0)
            formula->FRegisterRefusal = TRegisterRefusal::rrNoResult;
        else
            formula->FRegisters =
                TRegisterProgram::Build(program, formula->FHosts->Names().size(),
                                        static_cast<std::size_t>(formula->FResultSlot),
                                        program.Arena, formula->FRegisterRefusal);
    } catch (const TCompileFailure& failure) {
        // Clears whatever the failed step left behind; the registers go first because they were
        // built with the program's arena. Other exception types pass through to the caller.
        formula->FRegisters.reset();
        formula->FProgram.reset();
        formula->FRegisterRefusal = TRegisterRefusal::rrNone;
        formula->FResultSlot = -1;
        formula->FErrorMessage = failure.Message;
        formula->FErrorPosition = {failure.Line, failure.Column};
    }
    return formula;
}

std::shared_ptr<const TCompiledFormula> TCompiledFormula::Failed(TFormulaLines lines,
                                                                 std::string message,
                                                                 TTextPosition position) {
    auto formula = std::make_shared<TCompiledFormula>(TConstruction{});
    formula->FLines = std::move(lines);
    formula->FErrorMessage = std::move(message);
    formula->FErrorPosition = position;
    return formula;
}

const std::vector<std::string>& TCompiledFormula::HostNames() const {
    return FHosts ? FHosts->Names() : NoNames();
}

void TCompiledFormula::RaiseError() const {
    throw Error(FErrorMessage + " at " + PositionText(FErrorPosition), FErrorPosition);
}

// The Ok() test comes first because a failed formula has no program to search.
int TCompiledFormula::SlotOf(std::string_view name) const {
    return Ok() ? SlotIn(FProgram->GlobalNames, name) : -1;
}

bool CanAddHostName(const std::vector<std::string>& hostNames, const TScriptLibrary* library,
                    std::string_view name) {
    for (const std::string& host : hostNames)
        if (SameName(host, name))
            return false;
    // Without a library, only the host names can clash.
    return library == nullptr || library->Find(name) == nullptr;
}

}  // namespace quenlox::script
