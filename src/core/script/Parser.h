#pragma once
// The BASIC front end: tokens to the syntax tree, names still unresolved. Each parse
// function opens with its grammar production. Syntax errors raise TCompileFailure
// naming what was expected, the token found and its position; an unclosed block also
// names the line of its opener.

#include <memory>
#include <string>
#include <vector>

#include "script/Ast.h"
#include "script/Lexer.h"

namespace quenlox::script {

/// Parses the lines of a BasicScript program into `program`, which must be new; its
/// names are views into `lines`, which must outlive it. Raises TCompileFailure (`program`
/// then holds part of the tree).
void ParseBasic(const std::vector<std::string>& lines, TProgram& program);

/// The initial value of a variable declared AS `typeName` (any case): 0 for the number
/// types, "" for String, False for Boolean, null for Variant. False when the name is no type.
bool InitialValueOfType(std::string_view typeName, TValue& initial);

}  // namespace quenlox::script
