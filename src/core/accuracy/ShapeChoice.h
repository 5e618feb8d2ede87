#pragma once
// Chooses the entries of a breakpoint or an indexed table (codegen/TableShape.h) for the
// largest error of its generated float lookup (accuracy/ShapeLookup.h) over every code of
// a range whose true temperatures are given.
//
// Breakpoints. The codes come from a greedy walk within a trial error e: from a vertex,
// the segment runs as far as one line from the vertex's value keeps every code within
// e (the slopes that do form an interval, narrowed code by code), and the next vertex
// takes the middle of the values that line can end at; the first vertex's value is the
// one of a few across its window that reaches farthest. Bisection on e finds the least
// error whose walk needs no more than N vertices; a walk that needs fewer is given the
// rest by halving its longest segments. The temperatures at those codes are then the
// minimax values and the stored temperatures near them (accuracy/KnotFit.h).
//
// Indexed. The knots are fixed by the shift; their temperatures are chosen as above.
//
// The true temperatures are finite (as the accuracy report finds them).
//
// Progress goes to the callback (0..100) and every report is a point where a stop
// request ends the choice with its error.

#include <cstdint>

#include "accuracy/CodeTemperatures.h"
#include "codegen/TableShape.h"
#include "model/Thermistor.h"

namespace quenlox {

struct TBreakpointChoice {
    TBreakpointTable Table;
    /// The largest |float lookup - true| over the codes.
    long double MaxError = 0;
};

struct TIndexedChoice {
    TIndexedTable Table;
    /// The largest |float lookup - true| over the codes.
    long double MaxError = 0;
};

/// A table of `entries` breakpoints. Raises "The number of entries must be between 2 and
/// 65535, not %s", "A table of %s breakpoints needs as many codes within the sweep range,
/// ..." when the range has fewer codes, and kNoCodeInSweepRange for an empty range.
TBreakpointChoice ChooseBreakpoints(const TCodeTemperatures& truth, int entries,
                                    const TProgressCallback& progress = {});

/// The table of the fewest breakpoints whose lookup keeps within `target` degrees.
/// Raises the target-error message for a target that is not a positive number, the
/// breakpoints' unreachable message when a breakpoint at every code does not reach it,
/// kNoCodeInSweepRange, and the message of too few codes for a range of one code.
TBreakpointChoice ChooseBreakpointsForError(const TCodeTemperatures& truth, long double target,
                                            const TProgressCallback& progress = {});

/// The indexed table of shift `shift`. Raises "The index shift must be between 0 and 8,
/// not %s" and kNoCodeInSweepRange.
TIndexedChoice ChooseIndexed(const TCodeTemperatures& truth, int shift,
                             const TProgressCallback& progress = {});

/// The indexed table of the largest shift whose lookup keeps within `target` degrees.
/// Raises as ChooseBreakpointsForError, with the indexed table's unreachable message.
TIndexedChoice ChooseIndexedForError(const TCodeTemperatures& truth, long double target,
                                     const TProgressCallback& progress = {});

/// The knots of the indexed table of shift `shift` over the codes of `truth`: the
/// multiples of 2^shift from the last at or below its first code to the first at or
/// above its last.
std::vector<std::int32_t> IndexedKnots(const TCodeTemperatures& truth, int shift);

/// The largest |float lookup - true| of a table over the codes of `truth`.
long double MaxLookupError(const TBreakpointTable& table, const TCodeTemperatures& truth);
long double MaxLookupError(const TIndexedTable& table, const TCodeTemperatures& truth);

}  // namespace quenlox
