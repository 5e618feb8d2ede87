#pragma once
// Where a compiled formula writes one of a range of its global slots: the formula's
// parameters are globals it may read but never assign.

#include <cstddef>
#include <optional>

#include "script/Ast.h"
#include "util/Error.h"

namespace quenlox {

struct TAssignedGlobal {
    std::size_t Slot = 0;
    TTextPosition Position;  ///< of the target
};

/// The first target, in text order of the main program and then of each routine, that
/// writes a global slot in [first, end): an assignment (also element of an array or
/// compound), a FOR variable or a DIM. Nothing when no statement does.
std::optional<TAssignedGlobal> FindAssignedGlobal(const script::TProgram& program,
                                                  std::size_t first, std::size_t end);

}  // namespace quenlox
