#pragma once
// Binds every name of a parsed program. A name is, in this order: a parameter or local of
// the routine it appears in (a function's own name without arguments is its result), a
// global variable (the host's, then the script's), a script routine, a library function.
// Script globals are every name DIMmed or assigned at the top level (anywhere in its
// blocks); a name assigned in a routine that is no global becomes a local of that routine.
// Names that fit nothing stay as run-time errors, so a branch that never runs is no error.

#include <memory>
#include <string>
#include <vector>

#include "script/Ast.h"
#include "script/Library.h"
#include "script/Names.h"

namespace quenlox::script {

/// The host's variable names with the table the resolver finds them in: made once for a
/// set of names and shared by the formulas compiled for it. Immutable; the table views the
/// names, so the set is neither copied nor moved.
class THostNames {
  public:
    /// `names` must differ from each other in any case.
    explicit THostNames(std::vector<std::string> names);
    THostNames(const THostNames&) = delete;
    THostNames& operator=(const THostNames&) = delete;

    const std::vector<std::string>& Names() const { return FNames; }
    /// Each name's global slot: its index in Names().
    const TNameTable& Slots() const { return FSlots; }

    /// The set of `names` (spelled exactly so): the one made last on this thread when it
    /// has the same names, else a new one.
    static std::shared_ptr<const THostNames> For(const std::vector<std::string>& names);

  private:
    std::vector<std::string> FNames;
    TNameTable FSlots;
};

/// Fills the slots and bindings of `program`; the host names take global slots 0..n-1 in
/// order, and the program's GlobalNames view them, so `hosts` must outlive it. Raises
/// TCompileFailure for a duplicate declaration.
void ResolveNames(TProgram& program, const THostNames& hosts, const TScriptLibrary& library);

}  // namespace quenlox::script
