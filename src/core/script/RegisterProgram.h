#pragma once
// Register code for the most common formula shape: a main block of plain number
// assignments to global variables (`x = arithmetic expression` with + - * / and negation),
// without routines. Such a program has no effect but its assignments, so a run that stops
// at a fault can be repeated by the tree interpreter from the same start, which then
// reports the fault with its message and position. The operators are those of
// Arithmetic.h, applied in the tree's order: every result is the tree's, bit for bit.
// A run for the result alone (EvaluateNumber) takes the same instructions as steps that
// hand each value to the next in the FPU and read hosts as doubles: on long double, a
// store and reload through memory costs more than the operation. Each step carries its
// operator, sources and what follows the operation (a store, a fault check) as one handler
// number, and each step's code jumps straight to the next step's, so that a step costs
// its operation and one jump. A result is checked for a fault only where no later check
// would see it.
//
// A program is immutable once built and may be shared while the storage of its arrays
// (the tree's arena, given to Build) lives; a run works in a TRegisterScratch of its
// caller's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "script/Ast.h"
#include "script/Value.h"

namespace quenlox::script {

/// Where a register's values are during a batch block.
enum class TBatchKind : std::uint8_t { bkUniform, bkColumn, bkHostColumn };

/// The working memory of runs: the registers of a single run, the columns of a batch.
struct TRegisterScratch {
    /// The program whose constants Registers holds (its Id); 0: none.
    std::uint64_t PreparedFor = 0;
    std::vector<long double> Registers;
    std::vector<TBatchKind> BatchKinds;
    std::vector<long double> BatchColumns;
    std::vector<const double*> BatchHostColumns;
    std::vector<long double> BatchUniform;
    /// Per run of a block, when tracked: zero while every result was finite.
    std::vector<long double> BatchFaults;
};

class TRegisterBuilder;

/// A read-only array held as its two ends, so that a loop over it or its last item costs
/// no multiplication.
template <typename T>
struct TArrayView {
    const T* First = nullptr;
    const T* Last = nullptr;

    std::size_t size() const { return static_cast<std::size_t>(Last - First); }
    bool empty() const { return First == Last; }
    const T& operator[](std::size_t i) const { return First[i]; }
    const T& back() const { return Last[-1]; }
    const T* begin() const { return First; }
    const T* end() const { return Last; }
};

class TRegisterProgram {
  public:
    /// The register code of `program`, whose first `hostCount` globals are the host's;
    /// empty when the program has another shape or reads a script variable before
    /// assigning it (a fault on every run).
    /// `resultSlot` (-1: none) is the global EvaluateNumber gives. The program's arrays
    /// live in `storage` (the tree's arena, say), which must outlive it.
    static std::optional<TRegisterProgram> Build(const TProgram& program, std::size_t hostCount,
                                                 std::int64_t resultSlot, TNodeArena& storage);

    TRegisterProgram(TRegisterProgram&&) = default;
    TRegisterProgram& operator=(TRegisterProgram&&) = default;

    /// Statements one run executes; each counts one step.
    std::int64_t StatementCount() const { return FStatementCount; }
    /// True when a statement assigns global `slot`; after a run its register holds it.
    bool Stores(std::size_t slot) const { return slot < FAssigned.size() && FAssigned[slot] != 0; }

    /// One run from the host's numbers (one per host slot), leaving every global's value
    /// in scratch.Registers[slot]. False at a fault.
    bool Execute(const double* hostNumbers, TRegisterScratch& scratch) const;
    /// A run from the host's numbers for its result alone: the value of the result slot
    /// given to Build (which a statement must assign, see Stores), NaN at a fault (a run
    /// without one never gives NaN). What it leaves in scratch.Registers is unspecified.
    long double EvaluateNumber(const double* hostNumbers, TRegisterScratch& scratch) const;
    /// The same from the host's values; false also when a host it reads holds no number.
    bool Execute(const TValue* hostValues, TRegisterScratch& scratch) const;
    /// The globals after a successful run: assigned ones from the registers, the host's
    /// others their value, the script's others empty.
    void StoreRun(const TRegisterScratch& scratch, const TValue* hostValues,
                  std::vector<TValue>& globals) const;

    /// Many runs at once: run r takes its host numbers from `hostNumbers`, except host
    /// h < `varyingCount`, which is varying[h][r]. out[r] gets run r's value of the stored
    /// global `slot` as a double. Returns how many leading runs completed without a fault
    /// (`rows` when none did); out holds those runs only. Results are those of one run
    /// each, bit for bit.
    std::size_t ExecuteBatch(const double* hostNumbers, const double* const* varying,
                             std::size_t varyingCount, std::size_t rows, std::size_t slot,
                             double* out, TRegisterScratch& scratch) const;

  private:
    struct TInstruction {
        TOperator Op;  ///< opNone copies Left; opNegate negates it; + - * / of Left, Right
        std::uint32_t Target;
        std::uint32_t Left;
        std::uint32_t Right;
    };

    /// Where a step takes an operand from: the value the step before left (kept in the
    /// FPU, so that a chain of operations does not go through memory), a register, a
    /// host number not yet assigned, or a constant a double holds exactly (loaded as one:
    /// a long double load costs several times a double's).
    enum class TSource : std::uint8_t { sLast, sRegister, sHost, sConstant };

    /// The instructions as EvaluateNumber runs them: the same operations in the same
    /// order, on the same values, then one step that returns the result.
    struct TStep {
        TOperator Op;
        TSource LeftSource;
        TSource RightSource;  ///< sLast, unread, for opNone and opNegate
        bool Store;           ///< the result goes to register Target: a later step reads
                              ///< it from there, or it is the result
        /// The result's own fault check. A result needs none when a later checked one is
        /// computed from it in a way that keeps a fault a fault (see BuildSteps).
        bool Check;
        /// The code this step runs (StepHandler): operator, sources, Store and Check in one
        /// number, so that a run picks the code for all of them with one jump.
        std::uint16_t Handler;
        /// The operands' registers; for an sConstant operand its index in FDoubleConstants.
        std::uint32_t Left;
        std::uint32_t Right;
        std::uint32_t Target;  ///< for the returning step: the register of the result
    };
    /// Handlers of the returning step: the result is the last value, or in its register.
    static constexpr std::uint16_t kReturnLast = 6 * 4 * 4 * 4;
    static constexpr std::uint16_t kReturnRegister = kReturnLast + 1;

    friend class TRegisterBuilder;
    /// Every member set here, so that nothing is zeroed first; the arrays come after.
    TRegisterProgram(std::uint64_t id, std::size_t hostCount, std::int64_t statementCount,
                     std::size_t registerCount)
        : FId(id),
          FHostCount(hostCount),
          FStatementCount(statementCount),
          FRegisterCount(registerCount) {}
    static std::uint16_t StepHandler(TOperator op, TSource left, TSource right, bool store,
                                     bool check);
    /// The scratch's registers, sized, with the constants in place. Instructions never
    /// write a constant's register, so a scratch prepared for this program stays so.
    long double* LoadConstants(TRegisterScratch& scratch) const {
        if (scratch.PreparedFor != FId) [[unlikely]]
            Prepare(scratch);
        return scratch.Registers.data();
    }
    void Prepare(TRegisterScratch& scratch) const;
    bool ExecuteInstructions(long double* registers) const;

    /// One block of at most kBatchBlock runs; returns the leading runs without a fault.
    std::size_t ExecuteBlock(const double* hostNumbers, const double* const* varying,
                             std::size_t varyingCount, std::size_t first, std::size_t rows,
                             std::size_t slot, double* out, TRegisterScratch& scratch) const;
    /// Runs the block's instructions. With `trackRuns` every run's faults are summed
    /// apart (BatchFaults); without, into the returned sum, which is zero when none did.
    long double RunBlockInstructions(const double* hostNumbers, const double* const* varying,
                                     std::size_t varyingCount, std::size_t first, std::size_t rows,
                                     bool trackRuns, TRegisterScratch& scratch) const;
    /// Runs one instruction over the block; false when it faults with one value for all.
    bool ExecuteBatchInstruction(const TInstruction& instruction, std::size_t rows, bool trackRuns,
                                 long double& faults, TRegisterScratch& scratch) const;

    /// Unique among all programs ever built, so that a scratch never mistakes another
    /// program (even one at the same address) for this one.
    std::uint64_t FId = 0;
    std::size_t FHostCount = 0;
    std::int64_t FStatementCount = 0;
    /// Registers: globals first (by slot), then constants and temporaries.
    std::size_t FRegisterCount = 0;
    // The arrays below share one block of the storage given to Build.
    TArrayView<TInstruction> FCode;
    TArrayView<TStep> FSteps;
    TArrayView<std::uint32_t> FConstantSlots;
    TArrayView<long double> FConstants;
    /// The constants steps read as doubles (sConstant).
    TArrayView<double> FDoubleConstants;
    /// Per global: a statement assigns it.
    TArrayView<std::uint8_t> FAssigned;
    TArrayView<std::uint32_t> FHostReads;

    static constexpr std::size_t kBatchBlock = 128;
};

}  // namespace quenlox::script
