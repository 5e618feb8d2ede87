/*
 * Turns a main block of number assignments into instructions over numbered registers and runs them
 * for one set of host values or for many. Build must succeed first; it gives each global the
 * register of its own slot number and appends constants and temporaries behind, in the order the
 * expressions need them. A single run loads the host registers listed in FHostReads, executes
 * FCode and copies results out only when nothing faulted. A batch walks the same FCode block by
 * block on separate per-register state.
 */
#include "script/FlatProgram.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace quenlox::script {

void TFlatProgram::Reset() {
    FBuilt = false;
    FStatementCount = 0;
    FCode.clear();
    FRegisters.clear();
    FAssigned.clear();
    FHostReads.clear();
    FStores.clear();
    FUnassignedHosts.clear();
    FUnassignedScript.clear();
}

bool TFlatProgram::Build(const TProgram& program, std::size_t hostCount) {
    Reset();
    if (!program.Routines.empty())
        return false;
    FHostCount = hostCount;
    // With hosts a and b and script variables x and y in registers 0 to 3, x = a * b + 1 puts a *
    // b in temporary 4 and the constant 1 in register 5. The code is then 4 := 0 * 1 and 2 := 4 +
    // 5, all numbers being register indexes.
    FRegisters.assign(program.GlobalNames.size(), 0.0L);
    FAssigned.assign(program.GlobalNames.size(), false);
    for (const auto& stmt : program.Main) {
        if (!CompileStatement(*stmt)) {
            Reset();
            return false;
        }
    }
    // Each global lands in exactly one list, which lets StoreRun set every slot once. In the
    // example above x goes to FStores, a and b to FUnassignedHosts and y to FUnassignedScript.
    for (std::size_t slot = 0; slot < FAssigned.size(); ++slot) {
        const auto index = static_cast<std::uint32_t>(slot);
        if (FAssigned[slot])
            FStores.push_back(index);
        else if (slot < hostCount)
            FUnassignedHosts.push_back(index);
        else
            FUnassignedScript.push_back(index);
    }
    FStatementCount = static_cast<std::int64_t>(program.Main.size());
    FBuilt = true;
    return true;
}

bool TFlatProgram::CompileStatement(const TStmt& stmt) {
    if (stmt.Kind != TStmtKind::skAssign || !stmt.NumberAssignment ||
        stmt.Op != TOperator::opNone || stmt.Target->Kind != TExprKind::ekGlobal ||
        stmt.Target->HasParentheses)
        return false;
    const auto target = static_cast<std::uint32_t>(stmt.Target->Slot);
    const std::int64_t value = CompileExpression(*stmt.Value, target);
    if (value < 0)
        return false;
    // A constant or another variable still sits in its own register and needs a move. For x = x
    // the value is already in place, so no instruction is emitted, though the statement still
    // counts as a step.
    if (value != target)
        FCode.push_back({TFlatOp::foMove, target, static_cast<std::uint32_t>(value), 0});
    // Marked only after the value is compiled, so that x = x + 1 is refused when x is a script
    // variable not yet assigned.
    FAssigned[target] = true;
    return true;
}

// Emits the operands' instructions before the operation that uses them. The result is signed to
// leave room for -1; a failed call may leave instructions and registers behind, which Build clears
// with Reset.
std::int64_t TFlatProgram::CompileExpression(const TExpr& expr, std::int64_t target) {
    if (!expr.Arithmetic || expr.HasParentheses)
        return -1;
    switch (expr.Kind) {
        case TExprKind::ekConstant:
            return NewConstant(expr.Constant.AsNumber());
        case TExprKind::ekGlobal: {
            const auto slot = static_cast<std::size_t>(expr.Slot);
            // An assigned global, host or not, is read from the register its assignment wrote.
            // Only a host read before its assignment has to be loaded at the start of a run.
            if (FAssigned[slot])
                return expr.Slot;
            if (slot >= FHostCount)
                return -1;
            FHostReads.push_back(static_cast<std::uint32_t>(slot));
            return expr.Slot;
        }
        case TExprKind::ekUnary: {
            const std::int64_t operand = CompileExpression(*expr.Left, -1);
            if (operand < 0)
                return -1;
            const std::uint32_t result =
                target >= 0 ? static_cast<std::uint32_t>(target) : NewTemporary();
            FCode.push_back({TFlatOp::foNegate, result, static_cast<std::uint32_t>(operand), 0});
            return result;
        }
        case TExprKind::ekBinary: {
            TFlatOp op = TFlatOp::foAdd;
            switch (expr.Op) {
                case TOperator::opAdd:
                    break;
                case TOperator::opSubtract:
                    op = TFlatOp::foSubtract;
                    break;
                case TOperator::opMultiply:
                    op = TFlatOp::foMultiply;
                    break;
                case TOperator::opDivide:
                    op = TFlatOp::foDivide;
                    break;
                default:
                    return -1;
            }
            // Operands are given no target: in x = x * 2 - x, writing the product into x would
            // destroy the value that the right side still has to read.
            const std::int64_t left = CompileExpression(*expr.Left, -1);
            const std::int64_t right = left < 0 ? -1 : CompileExpression(*expr.Right, -1);
            if (right < 0)
                return -1;
            const std::uint32_t result =
                target >= 0 ? static_cast<std::uint32_t>(target) : NewTemporary();
            FCode.push_back(
                {op, result, static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(right)});
            return result;
        }
        default:
            return -1;
    }
}

std::uint32_t TFlatProgram::NewTemporary() {
    FRegisters.push_back(0.0L);
    return static_cast<std::uint32_t>(FRegisters.size() - 1);
}

// No instruction targets a constant's register, so the value written here holds for every later
// run.
std::uint32_t TFlatProgram::NewConstant(long double value) {
    FRegisters.push_back(value);
    return static_cast<std::uint32_t>(FRegisters.size() - 1);
}

bool TFlatProgram::Run(std::vector<TValue>& globals) {
    for (const std::uint32_t slot : FHostReads) {
        const TValue& host = globals[slot];
        if (!host.IsNumber())
            return false;
        const long double number = host.AsNumber();
        std::memcpy(&FRegisters[slot], &number, sizeof number);
    }
    if (!ExecuteInstructions())
        return false;
    StoreResults(globals);
    return true;
}

bool TFlatProgram::RunFromNumbers(const double* hostNumbers, std::vector<TValue>& globals) {
    if (!ExecuteFromNumbers(hostNumbers))
        return false;
    StoreRun(hostNumbers, globals);
    return true;
}

bool TFlatProgram::ExecuteFromNumbers(const double* hostNumbers) {
    // Widened straight into the registers: a long double copied bytewise and then loaded
    // whole stalls the load.
    for (const std::uint32_t slot : FHostReads) FRegisters[slot] = hostNumbers[slot];
    return ExecuteInstructions();
}

// Unassigned hosts are taken from hostNumbers and not from the registers, because a host that no
// statement reads is not loaded into its register.
void TFlatProgram::StoreRun(const double* hostNumbers, std::vector<TValue>& globals) const {
    for (const std::uint32_t slot : FUnassignedHosts) globals[slot].SetNumber(hostNumbers[slot]);
    for (const std::uint32_t slot : FUnassignedScript) globals[slot].SetNull();
    StoreResults(globals);
}

// Call this only after a run that succeeded: a fault does not stop the instructions, so the
// registers may then hold infinities or NaNs.
void TFlatProgram::StoreResults(std::vector<TValue>& globals) const {
    for (const std::uint32_t slot : FStores) globals[slot].SetNumber(FRegisters[slot]);
}

bool TFlatProgram::ExecuteInstructions() {
    long double* registers = FRegisters.data();
    // The last result is reused from the FPU: re-reading a long double just stored would
    // wait for the store to complete.
    long double last = 0;
    std::uint32_t lastTarget = UINT32_MAX;
    // Stays zero while every result is finite; an infinite or NaN result makes it NaN for
    // good, even when a later result is finite again. A zero divisor always gives one.
    long double faults = 0;
    const auto operand = [&](std::uint32_t index) {
        return index == lastTarget ? last : registers[index];
    };
    for (const TInstruction& instruction : FCode) {
        const long double a = operand(instruction.Left);
        long double result = 0;
        switch (instruction.Op) {
            case TFlatOp::foMove:
                result = a;
                break;
            case TFlatOp::foNegate:
                result = -a;
                break;
            case TFlatOp::foAdd:
                result = a + operand(instruction.Right);
                break;
            case TFlatOp::foSubtract:
                result = a - operand(instruction.Right);
                break;
            case TFlatOp::foMultiply:
                result = a * operand(instruction.Right);
                break;
            case TFlatOp::foDivide:
                result = a / operand(instruction.Right);
                break;
        }
        // For 1 / 0 the result is infinite, infinity minus infinity is NaN, and the sum stays NaN.
        // This needs no branch per instruction; the one test after the loop covers them all.
        faults += result - result;
        registers[instruction.Target] = result;
        last = result;
        lastTarget = instruction.Target;
    }
    return faults == 0;
}

namespace {

// The three operand types share one indexing form, so ApplyToRuns becomes a separate loop for each
// pairing of them, with no test of the kind inside the loop.
struct TLongColumn {
    const long double* Values;
    long double operator[](std::size_t r) const { return Values[r]; }
};
/// A host's own doubles, widened as they are read.
struct THostColumn {
    const double* Values;
    long double operator[](std::size_t r) const { return Values[r]; }
};
struct TUniformValue {
    long double Value;
    long double operator[](std::size_t) const { return Value; }
};

/// dst[r] := op(a[r], b[r]) for the runs of a block. A result's fault (zero when it is
/// finite, NaN otherwise) goes to its run's sum with `trackRuns`, else to the returned sum.
template <typename TOp, typename TLeft, typename TRight>
long double ApplyToRuns(TOp op, TLeft a, TRight b, long double* dst, long double* runFaults,
                        std::size_t rows, bool trackRuns) {
    long double faults = 0;
    if (trackRuns) {
        for (std::size_t r = 0; r < rows; ++r) {
            // Both operands are read before dst[r] is written, so dst may be the column of an
            // operand, as in x = x + y.
            const long double v = op(a[r], b[r]);
            runFaults[r] += v - v;
            dst[r] = v;
        }
        return 0;
    }
    for (std::size_t r = 0; r < rows; ++r) {
        const long double v = op(a[r], b[r]);
        faults += v - v;
        dst[r] = v;
    }
    return faults;
}

// Picks the right operand's type once the left one is fixed. The operand type is a template
// parameter, and its enum is taken with decltype, because both are private to TFlatProgram and
// cannot be named here.
template <typename TOperand, typename TOp, typename TLeft>
long double ApplyWithRight(TOp op, TLeft a, const TOperand& b, long double* dst,
                           long double* runFaults, std::size_t rows, bool trackRuns) {
    using TKind = decltype(b.Kind);
    if (b.Kind == TKind::bkColumn)
        return ApplyToRuns(op, a, TLongColumn{b.Column}, dst, runFaults, rows, trackRuns);
    if (b.Kind == TKind::bkHostColumn)
        return ApplyToRuns(op, a, THostColumn{b.HostColumn}, dst, runFaults, rows, trackRuns);
    return ApplyToRuns(op, a, TUniformValue{b.Uniform}, dst, runFaults, rows, trackRuns);
}

// Picks the left operand's type and leaves the right one to ApplyWithRight: three by three gives
// nine pairings for each operation.
template <typename TOperand, typename TOp>
long double Apply(TOp op, const TOperand& a, const TOperand& b, long double* dst,
                  long double* runFaults, std::size_t rows, bool trackRuns) {
    using TKind = decltype(a.Kind);
    if (a.Kind == TKind::bkColumn)
        return ApplyWithRight(op, TLongColumn{a.Column}, b, dst, runFaults, rows, trackRuns);
    if (a.Kind == TKind::bkHostColumn)
        return ApplyWithRight(op, THostColumn{a.HostColumn}, b, dst, runFaults, rows, trackRuns);
    return ApplyWithRight(op, TUniformValue{a.Uniform}, b, dst, runFaults, rows, trackRuns);
}

}  // namespace

// Stops at the first block that falls short, so the count covers an unbroken lead. With 300 rows
// and blocks of 128, the blocks are 128, 128 and 44 runs; if run 200 (counted from 0) is the first
// to fault, the second block completes 72 and the result is 200.
std::size_t TFlatProgram::ExecuteBatch(const double* hostNumbers, const double* const* varying,
                                       std::size_t varyingCount, std::size_t rows, std::size_t slot,
                                       double* out) {
    std::size_t done = 0;
    while (done < rows) {
        const std::size_t block = std::min(kBatchBlock, rows - done);
        const std::size_t completed =
            ExecuteBlock(hostNumbers, varying, varyingCount, done, block, slot, out);
        done += completed;
        if (completed < block)
            break;
    }
    return done;
}

// Tries one fault sum for the whole block first and pays for a sum per run only when that one is
// not zero. The slot must be one that a statement assigns.
std::size_t TFlatProgram::ExecuteBlock(const double* hostNumbers, const double* const* varying,
                                       std::size_t varyingCount, std::size_t first,
                                       std::size_t rows, std::size_t slot, double* out) {
    std::size_t completed = rows;
    const long double faults =
        RunBlockInstructions(hostNumbers, varying, varyingCount, first, rows, false);
    if (faults != 0) {
        // Some run faulted (or all did): run the block again, telling the runs apart.
        FBatchFaults.assign(rows, 0.0L);
        // With tracking on, a nonzero return means that a value shared by the whole block faulted,
        // so not even the first run completed.
        if (RunBlockInstructions(hostNumbers, varying, varyingCount, first, rows, true) != 0)
            return 0;
        completed = 0;
        while (completed < rows && FBatchFaults[completed] == 0) ++completed;
    }
    // An assigned register holds a column or one value, never a host's own column.
    const TBatchOperand result = BatchOperand(static_cast<std::uint32_t>(slot));
    for (std::size_t r = 0; r < completed; ++r)
        out[first + r] = static_cast<double>(result.Kind == TBatchKind::bkColumn ? result.Column[r]
                                                                                 : result.Uniform);
    return completed;
}

long double TFlatProgram::RunBlockInstructions(const double* hostNumbers,
                                               const double* const* varying,
                                               std::size_t varyingCount, std::size_t first,
                                               std::size_t rows, bool trackRuns) {
    const std::size_t registers = FRegisters.size();
    // Columns are not cleared between blocks: an instruction marks its target bkColumn only once
    // that column has been filled, so stale values are not read.
    FBatchColumns.resize(registers * kBatchBlock);
    // Brings in the constants. Hosts that are read get their values below, and the remaining
    // registers are written by an instruction before another reads them.
    FBatchUniform.assign(FRegisters.begin(), FRegisters.end());
    FBatchKinds.assign(registers, TBatchKind::bkUniform);
    FBatchHostColumns.assign(registers, nullptr);
    for (const std::uint32_t host : FHostReads) {
        if (host < varyingCount) {
            FBatchKinds[host] = TBatchKind::bkHostColumn;
            // Run r of this block is run first + r of the batch, so the column pointer moves
            // forward by `first`.
            FBatchHostColumns[host] = varying[host] + first;
        } else {
            FBatchUniform[host] = hostNumbers[host];
        }
    }
    long double faults = 0;
    for (const TInstruction& instruction : FCode) {
        if (!ExecuteBatchInstruction(instruction, rows, trackRuns, faults))
            return std::numeric_limits<long double>::quiet_NaN();
    }
    return faults;
}

// Only the field that matches Kind is meaningful. The column pointer stays valid through a block
// because FBatchColumns is resized only when the next one starts.
TFlatProgram::TBatchOperand TFlatProgram::BatchOperand(std::uint32_t index) const {
    return {FBatchKinds[index], &FBatchColumns[index * kBatchBlock], FBatchHostColumns[index],
            FBatchUniform[index]};
}

bool TFlatProgram::ExecuteBatchInstruction(const TInstruction& instruction, std::size_t rows,
                                           bool trackRuns, long double& faults) {
    const TBatchOperand a = BatchOperand(instruction.Left);
    const bool binary = instruction.Op != TFlatOp::foMove && instruction.Op != TFlatOp::foNegate;
    // A one-operand instruction passes its left operand twice: its Right is a filler 0, which
    // would name register 0 and could upset the test for two uniform operands.
    const TBatchOperand b = binary ? BatchOperand(instruction.Right) : a;
    const std::uint32_t target = instruction.Target;
    if (a.Kind == TBatchKind::bkUniform && b.Kind == TBatchKind::bkUniform) {
        long double v = 0;
        switch (instruction.Op) {
            case TFlatOp::foMove:
                v = a.Uniform;
                break;
            case TFlatOp::foNegate:
                v = -a.Uniform;
                break;
            case TFlatOp::foAdd:
                v = a.Uniform + b.Uniform;
                break;
            case TFlatOp::foSubtract:
                v = a.Uniform - b.Uniform;
                break;
            case TFlatOp::foMultiply:
                v = a.Uniform * b.Uniform;
                break;
            case TFlatOp::foDivide:
                v = a.Uniform / b.Uniform;
                break;
        }
        // A value shared by every run faults every run.
        if (v - v != 0)
            return false;
        FBatchUniform[target] = v;
        FBatchKinds[target] = TBatchKind::bkUniform;
        return true;
    }
    // A host register that gets assigned receives its column here, in FBatchColumns; the host's
    // own doubles are not written.
    long double* dst = &FBatchColumns[target * kBatchBlock];
    long double* runFaults = FBatchFaults.data();
    const auto run = [&](auto op) { faults += Apply(op, a, b, dst, runFaults, rows, trackRuns); };
    switch (instruction.Op) {
        case TFlatOp::foMove:
            run([](long double x, long double) { return x; });
            break;
        case TFlatOp::foNegate:
            run([](long double x, long double) { return -x; });
            break;
        case TFlatOp::foAdd:
            run([](long double x, long double y) { return x + y; });
            break;
        case TFlatOp::foSubtract:
            run([](long double x, long double y) { return x - y; });
            break;
        case TFlatOp::foMultiply:
            run([](long double x, long double y) { return x * y; });
            break;
        case TFlatOp::foDivide:
            run([](long double x, long double y) { return x / y; });
            break;
    }
    // From here on, reads of the target find the new column, even if the register held one shared
    // value or a host column before.
    FBatchKinds[target] = TBatchKind::bkColumn;
    return true;
}

}  // namespace quenlox::script
