#pragma once
// A formula compiled once for a set of host variable names and the name of its result:
// text -> tokens -> tree -> resolved names -> step program (when the formula is
// straight-line arithmetic that assigns the result; RegisterRefusal tells why not).
// Immutable once made, so it may be shared; running it takes a TScriptRunner and the host
// values. A text that does not compile gives a compiled formula holding the error.
//
// This is the engine's entry: the formula evaluator (formula/FormulaEvaluator.h) compiles
// once per text and host names and runs each call on the step program where there is one,
// on the tree interpreter otherwise or after a fault. The dialect is described in
// Parser.h, the limits every run keeps in Limits.h. The engine reads and writes no file,
// starts no process and opens nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/Ast.h"
#include "script/Library.h"
#include "script/RegisterProgram.h"
#include "script/Resolver.h"
#include "util/Error.h"

namespace quenlox::script {

using TFormulaLines = std::shared_ptr<const std::vector<std::string>>;

class TCompiledFormula {
  public:
    /// Compiles `lines` with `hostNames` as the first globals (in order; each must be
    /// accepted by CanAddHostName) and the routines of `library` (null: none). The slot
    /// of `resultName` (any case) is resolved once here (ResultSlot).
    /// Formulas compiled for the same host names in turn share one copy of them
    /// (THostNames::For). Never raises for a bad text: Ok() is then false.
    static std::shared_ptr<const TCompiledFormula> Compile(
        TFormulaLines lines, const std::vector<std::string>& hostNames,
        const TScriptLibrary* library, std::string_view resultName);
    /// A formula that failed with `message` at `position` without being compiled.
    static std::shared_ptr<const TCompiledFormula> Failed(TFormulaLines lines, std::string message,
                                                          TTextPosition position);

    bool Ok() const { return FProgram.has_value(); }
    /// The compile error without its position ("Expected THEN but found end of line").
    const std::string& ErrorMessage() const { return FErrorMessage; }
    TTextPosition ErrorPosition() const { return FErrorPosition; }
    /// Raises quenlox::Error("<message> at <line>:<column>", position).
    [[noreturn]] void RaiseError() const;

    const std::vector<std::string>& HostNames() const;
    /// The resolved tree; only when Ok().
    const TProgram& Tree() const { return *FProgram; }
    /// The step program, which gives the result; null when the builder refused the
    /// formula (or !Ok()).
    const TRegisterProgram* Registers() const { return FRegisters ? &*FRegisters : nullptr; }
    /// Why Registers() is null when Ok(); rrNone when it is not.
    TRegisterRefusal RegisterRefusal() const { return FRegisterRefusal; }
    std::size_t GlobalCount() const { return Ok() ? FProgram->GlobalNames.size() : 0; }
    /// The global slot of `name` (any case); -1 when there is none.
    int SlotOf(std::string_view name) const;
    /// The slot of the result name given to Compile; -1 when the formula has none.
    int ResultSlot() const { return FResultSlot; }

  private:
    /// Only Compile and Failed can name it: they make formulas through make_shared, in one
    /// allocation, which needs the constructor public.
    struct TConstruction {
        explicit TConstruction() = default;
    };

  public:
    explicit TCompiledFormula(TConstruction) {}

  private:
    TFormulaLines FLines;
    /// Shared with the other formulas compiled for the same names; the tree views them.
    std::shared_ptr<const THostNames> FHosts;
    /// In place, so that a formula costs one allocation for itself, its tree and the
    /// tree's first nodes.
    std::optional<TProgram> FProgram;
    std::optional<TRegisterProgram> FRegisters;
    TRegisterRefusal FRegisterRefusal = TRegisterRefusal::rrNone;
    int FResultSlot = -1;
    std::string FErrorMessage;
    TTextPosition FErrorPosition;
};

/// True when `name` may join `hostNames` as a host variable: it is no name (any case)
/// already there and no routine of `library`.
bool CanAddHostName(const std::vector<std::string>& hostNames, const TScriptLibrary* library,
                    std::string_view name);

}  // namespace quenlox::script
