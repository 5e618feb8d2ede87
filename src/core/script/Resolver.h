#pragma once
// Binds every name of a parsed program. A name is, in this order: a parameter or local of
// the routine it appears in (a function's own name without arguments is its result), a
// global variable (the host's, then the script's), a script routine, a library function.
// Script globals are every name DIMmed or assigned at the top level (anywhere in its
// blocks); a name assigned in a routine that is no global becomes a local of that routine.
// Names that fit nothing stay as run-time errors, so a branch that never runs is no error.

#include <string>
#include <vector>

#include "script/Ast.h"
#include "script/Library.h"

namespace quenlox::script {

/// Fills the slots and bindings of `program`; `hostNames` take global slots 0..n-1 in
/// order. Raises TCompileFailure for a duplicate declaration.
void ResolveNames(TProgram& program, const std::vector<std::string>& hostNames,
                  const TScriptLibrary& library);

}  // namespace quenlox::script
