#pragma once
// Register code for the most common formula shape: a main block of plain number
// assignments to global variables (`x = arithmetic expression`), without routines.
// Such a program has no effect but its assignments, so a run that stops at a fault can
// be repeated by the tree interpreter from the same start, which then reports the fault
// with its message and position.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/Ast.h"
#include "script/Value.h"

namespace quenlox::script {

class TFlatProgram {
  public:
    /// Builds the register code of `program`, whose first `hostCount` globals are the
    /// host's. False, leaving nothing built, when the program has another shape or reads
    /// a script variable before assigning it (a fault on every run).
    bool Build(const TProgram& program, std::size_t hostCount);
    bool IsBuilt() const { return FBuilt; }
    void Reset();
    /// Statements one run executes; each counts one step.
    std::int64_t StatementCount() const { return FStatementCount; }

    /// Runs over `globals` (hosts set, script variables empty) and stores every assigned
    /// variable. False, with `globals` unchanged, when a host variable read holds no
    /// number, a divisor is zero or a result is not finite.
    bool Run(std::vector<TValue>& globals);
    /// The same from the host's numbers: `hostNumbers` holds one per host slot, and on
    /// success every global slot is set (hosts, assigned variables, the rest empty).
    bool RunFromNumbers(const double* hostNumbers, std::vector<TValue>& globals);
    /// Only the run from the host's numbers, leaving the results in the registers; false
    /// at a fault. StoreRun then gives `globals` what RunFromNumbers would have, from the
    /// same numbers, as long as no other run came in between.
    bool ExecuteFromNumbers(const double* hostNumbers);
    void StoreRun(const double* hostNumbers, std::vector<TValue>& globals) const;
    /// True when a statement assigns global `slot`; after a run its register holds it.
    bool Stores(std::size_t slot) const { return slot < FAssigned.size() && FAssigned[slot]; }
    long double Register(std::size_t slot) const { return FRegisters[slot]; }

    /// Many runs at once, leaving the registers of a single run alone: run r takes its
    /// host numbers from `hostNumbers`, except host h < `varyingCount`, which is
    /// varying[h][r]. out[r] gets run r's value of the stored global `slot` as a double.
    /// Returns how many leading runs completed without a fault (`rows` when none did);
    /// out holds those runs only. Results are those of one run each, bit for bit.
    std::size_t ExecuteBatch(const double* hostNumbers, const double* const* varying,
                             std::size_t varyingCount, std::size_t rows, std::size_t slot,
                             double* out);

  private:
    enum class TFlatOp : std::uint8_t { foMove, foNegate, foAdd, foSubtract, foMultiply, foDivide };
    struct TInstruction {
        TFlatOp Op;
        std::uint32_t Target;
        std::uint32_t Left;
        std::uint32_t Right;
    };

    /// The register holding the value of `expr`; -1 when the shape is not supported.
    std::int64_t CompileExpression(const TExpr& expr, std::int64_t target);
    std::uint32_t NewTemporary();
    std::uint32_t NewConstant(long double value);
    bool CompileStatement(const TStmt& stmt);
    bool ExecuteInstructions();
    void StoreResults(std::vector<TValue>& globals) const;
    /// One block of at most kBatchBlock runs; returns the leading runs without a fault.
    std::size_t ExecuteBlock(const double* hostNumbers, const double* const* varying,
                             std::size_t varyingCount, std::size_t first, std::size_t rows,
                             std::size_t slot, double* out);
    /// Runs the block's instructions. With `trackRuns` every run's faults are summed
    /// apart (FBatchFaults); without, into the returned sum, which is zero when none did.
    long double RunBlockInstructions(const double* hostNumbers, const double* const* varying,
                                     std::size_t varyingCount, std::size_t first, std::size_t rows,
                                     bool trackRuns);
    /// Where a register's values are during a batch block.
    enum class TBatchKind : std::uint8_t { bkUniform, bkColumn, bkHostColumn };
    struct TBatchOperand {
        TBatchKind Kind;
        const long double* Column;
        const double* HostColumn;
        long double Uniform;
    };
    TBatchOperand BatchOperand(std::uint32_t index) const;
    /// Runs one instruction over the block; false when it faults with one value for all.
    bool ExecuteBatchInstruction(const TInstruction& instruction, std::size_t rows, bool trackRuns,
                                 long double& faults);

    bool FBuilt = false;
    std::size_t FHostCount = 0;
    std::int64_t FStatementCount = 0;
    std::vector<TInstruction> FCode;
    /// Globals first (by slot), then constants, then temporaries.
    std::vector<long double> FRegisters;
    std::vector<bool> FAssigned;
    std::vector<std::uint32_t> FHostReads;
    std::vector<std::uint32_t> FStores;
    /// Host slots no statement assigns, and script slots no statement assigns.
    std::vector<std::uint32_t> FUnassignedHosts;
    std::vector<std::uint32_t> FUnassignedScript;

    static constexpr std::size_t kBatchBlock = 128;
    /// Batch state per register: its kind, its column (long double values from
    /// FBatchColumns[i * kBatchBlock], or the host's own doubles) or its one value.
    std::vector<TBatchKind> FBatchKinds;
    std::vector<long double> FBatchColumns;
    std::vector<const double*> FBatchHostColumns;
    std::vector<long double> FBatchUniform;
    /// Per run of a block, when tracked: zero while every result was finite.
    std::vector<long double> FBatchFaults;
};

}  // namespace quenlox::script
