#include "script/RegisterProgram.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <limits>
#include <type_traits>

#include "script/Arithmetic.h"

namespace quenlox::script {
namespace {

/// Zero for a finite result, NaN otherwise: summed over many results, zero exactly when
/// none of them is a fault (IsFault), without a branch per result.
inline long double FaultTerm(long double result) {
    return result - result;
}

bool IsRegisterOperator(TOperator op) {
    switch (op) {
        case TOperator::opAdd:
        case TOperator::opSubtract:
        case TOperator::opMultiply:
        case TOperator::opDivide:
            return true;
        default:
            return false;
    }
}

}  // namespace

/// Compiles a tree into the arrays of a register program, in memory kept for the builds
/// of its thread, then copies them into the program's one block.
class TRegisterBuilder {
  public:
    using TInstruction = TRegisterProgram::TInstruction;
    using TStep = TRegisterProgram::TStep;
    using TSource = TRegisterProgram::TSource;
    /// A flag a vector holds as a byte (vector<bool> packs bits at a cost per access).
    using TFlag = std::uint8_t;

    TRegisterBuilder(const TProgram& program, std::size_t hostCount)
        : FHostCount(hostCount), FRegisterCount(program.GlobalNames.size()) {
        TArrays& a = FArrays;
        a.Code.clear();
        a.Steps.clear();
        a.ConstantSlots.clear();
        a.Constants.clear();
        a.HostReads.clear();
        Zero(a.Assigned, program.GlobalNames.size());
        Zero(a.Assignments, program.GlobalNames.size());
        for (const auto& stmt : program.Main)
            if (stmt->Kind == TStmtKind::skAssign && stmt->Target->Kind == TExprKind::ekGlobal)
                ++a.Assignments[static_cast<std::size_t>(stmt->Target->Slot)];
    }

    bool CompileStatement(const TStmt& stmt) {
        if (stmt.Kind != TStmtKind::skAssign || !stmt.NumberAssignment ||
            stmt.Op != TOperator::opNone || stmt.Target->Kind != TExprKind::ekGlobal ||
            stmt.Target->HasParentheses)
            return false;
        TArrays& a = FArrays;
        const auto target = static_cast<std::uint32_t>(stmt.Target->Slot);
        const TExpr& expr = *stmt.Value;
        if (expr.Kind == TExprKind::ekConstant && !expr.HasParentheses && target >= FHostCount &&
            a.Assignments[target] == 1) {
            // Nothing reads a script variable before its only assignment: the constant is
            // loaded into its register with the others.
            a.ConstantSlots.push_back(target);
            a.Constants.push_back(expr.Constant.AsNumber());
            a.Assigned[target] = true;
            return true;
        }
        const std::int64_t value = CompileExpression(expr, target);
        if (value < 0)
            return false;
        if (value != target)
            Emit(TOperator::opNone, target, static_cast<std::uint32_t>(value), 0);
        a.Assigned[target] = true;
        return true;
    }

    /// The program of the statements compiled, whose last result is global `resultSlot`.
    TRegisterProgram Finish(std::int64_t statementCount, std::int64_t resultSlot,
                            TNodeArena& memory) {
        BuildSteps(resultSlot);
        static std::atomic<std::uint64_t> lastId{0};
        TRegisterProgram code(++lastId, FHostCount, statementCount, FRegisterCount);
        const TArrays& a = FArrays;
        // Widest alignment first, so that every array starts aligned.
        std::size_t bytes = 0;
        const auto place = [&bytes](std::size_t size) {
            const std::size_t offset = bytes;
            bytes += size;
            return offset;
        };
        static_assert(alignof(TInstruction) == 4 && alignof(TStep) == 4);
        const std::size_t constants = place(a.Constants.size() * sizeof(long double));
        const std::size_t doubleConstants = place(a.DoubleConstants.size() * sizeof(double));
        const std::size_t codeAt = place(a.Code.size() * sizeof(TInstruction));
        const std::size_t steps = place(a.Steps.size() * sizeof(TStep));
        const std::size_t slots = place(a.ConstantSlots.size() * sizeof(std::uint32_t));
        const std::size_t hosts = place(a.HostReads.size() * sizeof(std::uint32_t));
        const std::size_t assigned = place(a.Assigned.size() * sizeof(TFlag));
        std::byte* storage = memory.NewBytes(bytes);
        code.FConstants = CopyTo(storage + constants, a.Constants);
        code.FDoubleConstants = CopyTo(storage + doubleConstants, a.DoubleConstants);
        code.FCode = CopyTo(storage + codeAt, a.Code);
        code.FSteps = CopyTo(storage + steps, a.Steps);
        code.FConstantSlots = CopyTo(storage + slots, a.ConstantSlots);
        code.FHostReads = CopyTo(storage + hosts, a.HostReads);
        code.FAssigned = CopyTo(storage + assigned, a.Assigned);
        return code;
    }

  private:
    /// The arrays of the build, and what it works out on the way.
    struct TArrays {
        std::vector<TInstruction> Code;
        std::vector<TStep> Steps;
        std::vector<std::uint32_t> ConstantSlots;
        std::vector<long double> Constants;
        std::vector<std::uint32_t> HostReads;
        std::vector<TFlag> Assigned;
        /// How many statements assign each global.
        std::vector<std::uint32_t> Assignments;
        std::vector<TFlag> ReadLater;
        /// BuildSteps': the step that last wrote each register (kNone: none yet), each
        /// step's two operands' steps (kNone: a host or a constant), and which results a
        /// check sees.
        std::vector<std::uint32_t> Writer;
        std::vector<std::uint32_t> Producers;
        std::vector<TFlag> Seen;
        /// The constants a double holds exactly, and each register's index among them
        /// (kNone: not such a constant).
        std::vector<double> DoubleConstants;
        std::vector<std::uint32_t> DoubleConstantOf;
    };

    static TArrays& ThreadArrays() {
        thread_local TArrays arrays;
        return arrays;
    }

    /// `items` as `count` zeros, reusing its memory.
    template <typename T>
    static void Zero(std::vector<T>& items, std::size_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (items.size() < count)
            items.resize(count);
        else
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(count), items.end());
        if (count != 0)
            std::memset(static_cast<void*>(items.data()), 0, count * sizeof(T));
    }

    template <typename T>
    static TArrayView<T> CopyTo(std::byte* at, const std::vector<T>& items) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!items.empty())
            std::memcpy(at, items.data(), items.size() * sizeof(T));
        const T* first = reinterpret_cast<const T*>(at);
        return {first, first + items.size()};
    }

    /// The register holding the value of `expr`; -1 when the shape is not supported.
    std::int64_t CompileExpression(const TExpr& expr, std::int64_t target) {
        if (!expr.Arithmetic || expr.HasParentheses)
            return -1;
        TArrays& a = FArrays;
        switch (expr.Kind) {
            case TExprKind::ekConstant:
                return NewConstant(expr.Constant.AsNumber());
            case TExprKind::ekGlobal: {
                const auto slot = static_cast<std::size_t>(expr.Slot);
                if (a.Assigned[slot])
                    return expr.Slot;
                if (slot >= FHostCount)
                    return -1;
                const auto host = static_cast<std::uint32_t>(slot);
                if (std::find(a.HostReads.begin(), a.HostReads.end(), host) == a.HostReads.end())
                    a.HostReads.push_back(host);
                return expr.Slot;
            }
            case TExprKind::ekUnary: {
                const std::int64_t operand = CompileExpression(*expr.Left, -1);
                if (operand < 0)
                    return -1;
                const std::uint32_t result =
                    target >= 0 ? static_cast<std::uint32_t>(target) : NewTemporary();
                Emit(TOperator::opNegate, result, static_cast<std::uint32_t>(operand), 0);
                return result;
            }
            case TExprKind::ekBinary: {
                if (!IsRegisterOperator(expr.Op))
                    return -1;
                const std::int64_t left = CompileExpression(*expr.Left, -1);
                const std::int64_t right = left < 0 ? -1 : CompileExpression(*expr.Right, -1);
                if (right < 0)
                    return -1;
                const std::uint32_t result =
                    target >= 0 ? static_cast<std::uint32_t>(target) : NewTemporary();
                Emit(expr.Op, result, static_cast<std::uint32_t>(left),
                     static_cast<std::uint32_t>(right));
                return result;
            }
            default:
                return -1;
        }
    }

    std::uint32_t NewTemporary() { return static_cast<std::uint32_t>(FRegisterCount++); }

    /// Appends an instruction, written in place (see BuildSteps).
    void Emit(TOperator op, std::uint32_t target, std::uint32_t left, std::uint32_t right) {
        TInstruction& instruction = FArrays.Code.emplace_back();
        instruction.Op = op;
        instruction.Target = target;
        instruction.Left = left;
        instruction.Right = right;
    }

    std::uint32_t NewConstant(long double value) {
        FArrays.ConstantSlots.push_back(static_cast<std::uint32_t>(FRegisterCount));
        FArrays.Constants.push_back(value);
        return static_cast<std::uint32_t>(FRegisterCount++);
    }

    void BuildSteps(std::int64_t resultSlot) {
        constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
        const auto unary = [](TOperator op) {
            return op == TOperator::opNone || op == TOperator::opNegate;
        };
        TArrays& a = FArrays;
        // Forward: where each operand is when its step runs, and which step made it.
        std::vector<std::uint32_t>& writer = a.Writer;
        writer.assign(FRegisterCount, kNone);
        std::vector<std::uint32_t>& producers = a.Producers;
        producers.clear();
        // Constants are never written, so a constant register holds its value throughout.
        std::vector<double>& doubles = a.DoubleConstants;
        doubles.clear();
        std::vector<std::uint32_t>& doubleOf = a.DoubleConstantOf;
        doubleOf.assign(FRegisterCount, kNone);
        for (std::size_t i = 0; i < a.Constants.size(); ++i) {
            const long double value = a.Constants[i];
            if (static_cast<long double>(static_cast<double>(value)) != value)
                continue;
            doubleOf[a.ConstantSlots[i]] = static_cast<std::uint32_t>(doubles.size());
            doubles.push_back(static_cast<double>(value));
        }
        std::uint32_t last = kNone;
        const auto source = [&](std::uint32_t r) {
            if (r == last)
                return TSource::sLast;
            if (doubleOf[r] != kNone)
                return TSource::sConstant;
            return r < FHostCount && writer[r] == kNone ? TSource::sHost : TSource::sRegister;
        };
        const auto operand = [&](TSource from, std::uint32_t r) {
            return from == TSource::sConstant ? doubleOf[r] : r;
        };
        std::vector<TStep>& steps = a.Steps;
        for (const TInstruction& instruction : a.Code) {
            // Written in place: a step put together on the stack and copied whole would be
            // read back before its parts were stored.
            TStep& step = steps.emplace_back();
            step.Op = instruction.Op;
            step.LeftSource = source(instruction.Left);
            step.RightSource = unary(instruction.Op) ? TSource::sLast : source(instruction.Right);
            step.Left = operand(step.LeftSource, instruction.Left);
            step.Right = operand(step.RightSource, instruction.Right);
            step.Target = instruction.Target;
            producers.push_back(writer[instruction.Left]);
            producers.push_back(unary(instruction.Op) ? kNone : writer[instruction.Right]);
            writer[instruction.Target] = static_cast<std::uint32_t>(steps.size() - 1);
            last = instruction.Target;
        }
        const std::size_t count = steps.size();
        const bool returnsLast =
            count != 0 && static_cast<std::int64_t>(steps.back().Target) == resultSlot;
        // Backward: a result is stored when a later step reads it from its register, or
        // when it is the result and not the last step's. A result that is not finite
        // stays so through + - * and negation and as a dividend (an infinite divisor
        // gives 0), so a result is checked only when no result computed from it that way
        // is seen by a check; the value returned is always checked.
        std::vector<TFlag>& readLater = a.ReadLater;
        Zero(readLater, FRegisterCount);
        std::vector<TFlag>& seen = a.Seen;
        Zero(seen, count);
        if (resultSlot >= 0) {
            const auto slot = static_cast<std::size_t>(resultSlot);
            readLater[slot] = true;
            if (writer[slot] != kNone)
                seen[writer[slot]] = true;
        }
        for (std::size_t i = count; i-- > 0;) {
            TStep& step = steps[i];
            step.Store = readLater[step.Target] && !(returnsLast && i + 1 == count);
            step.Check = !seen[i];
            readLater[step.Target] = false;
            if (step.LeftSource == TSource::sRegister)
                readLater[step.Left] = true;
            if (step.RightSource == TSource::sRegister)
                readLater[step.Right] = true;
            if (producers[2 * i] != kNone)
                seen[producers[2 * i]] = true;
            if (step.Op != TOperator::opDivide && producers[2 * i + 1] != kNone)
                seen[producers[2 * i + 1]] = true;
            step.Handler = TRegisterProgram::StepHandler(step.Op, step.LeftSource, step.RightSource,
                                                         step.Store, step.Check);
        }
        TStep& end = steps.emplace_back();
        end.Op = TOperator::opNone;
        end.LeftSource = end.RightSource = TSource::sLast;
        end.Store = end.Check = false;
        end.Handler =
            returnsLast ? TRegisterProgram::kReturnLast : TRegisterProgram::kReturnRegister;
        end.Left = end.Right = 0;
        end.Target = resultSlot >= 0 ? static_cast<std::uint32_t>(resultSlot) : 0;
    }

    TArrays& FArrays = ThreadArrays();
    std::size_t FHostCount;
    std::size_t FRegisterCount;
};

std::optional<TRegisterProgram> TRegisterProgram::Build(const TProgram& program,
                                                        std::size_t hostCount,
                                                        std::int64_t resultSlot,
                                                        TNodeArena& storage) {
    if (!program.Routines.empty())
        return std::nullopt;
    TRegisterBuilder builder(program, hostCount);
    for (const auto& stmt : program.Main)
        if (!builder.CompileStatement(*stmt))
            return std::nullopt;
    return builder.Finish(static_cast<std::int64_t>(program.Main.size()), resultSlot, storage);
}

void TRegisterProgram::Prepare(TRegisterScratch& scratch) const {
    if (scratch.Registers.size() < FRegisterCount)
        scratch.Registers.resize(FRegisterCount);
    long double* registers = scratch.Registers.data();
    for (std::size_t i = 0; i < FConstants.size(); ++i)
        registers[FConstantSlots[i]] = FConstants[i];
    scratch.PreparedFor = FId;
}

bool TRegisterProgram::Execute(const double* hostNumbers, TRegisterScratch& scratch) const {
    long double* registers = LoadConstants(scratch);
    // Widened straight into the registers: a long double copied bytewise and then loaded
    // whole stalls the load.
    for (const std::uint32_t slot : FHostReads) registers[slot] = hostNumbers[slot];
    return ExecuteInstructions(registers);
}

bool TRegisterProgram::Execute(const TValue* hostValues, TRegisterScratch& scratch) const {
    long double* registers = LoadConstants(scratch);
    for (const std::uint32_t slot : FHostReads) {
        if (!hostValues[slot].IsNumber())
            return false;
        registers[slot] = hostValues[slot].AsNumber();
    }
    return ExecuteInstructions(registers);
}

void TRegisterProgram::StoreRun(const TRegisterScratch& scratch, const TValue* hostValues,
                                std::vector<TValue>& globals) const {
    for (std::size_t slot = 0; slot < FAssigned.size(); ++slot) {
        if (FAssigned[slot])
            globals[slot].SetNumber(scratch.Registers[slot]);
        else if (slot < FHostCount)
            globals[slot].Assign(hostValues[slot]);
        else
            globals[slot].SetNull();
    }
}

inline bool TRegisterProgram::ExecuteInstructions(long double* registers) const {
    // Stays zero while every result is finite; a fault makes it NaN for good.
    long double faults = 0;
    for (const TInstruction& instruction : FCode) {
        const long double result = RawArithmetic(instruction.Op, registers[instruction.Left],
                                                 registers[instruction.Right]);
        faults += FaultTerm(result);
        registers[instruction.Target] = result;
    }
    return faults == 0;
}

namespace {

/// The operators of the steps, in the order of their forms: form = operator's index *
/// kFormsPerOperator + left source * kSourceCount + right source.
constexpr TOperator kStepOperators[] = {TOperator::opAdd,      TOperator::opSubtract,
                                        TOperator::opMultiply, TOperator::opDivide,
                                        TOperator::opNegate,   TOperator::opNone};
constexpr int kSourceCount = 4;
constexpr int kFormsPerOperator = kSourceCount * kSourceCount;

/// Where a step's operands are during a run.
struct TStepInputs {
    const double* Hosts;
    const long double* Registers;
    const double* Constants;
};

/// Source 0 is the last result, 1 a register, 2 a host number, 3 a double constant
/// (TSource's order).
template <int Source>
[[gnu::always_inline]] inline long double StepOperand(long double last, const TStepInputs& in,
                                                      std::uint32_t index) {
    if constexpr (Source == 0)
        return last;
    else if constexpr (Source == 1)
        return in.Registers[index];
    else if constexpr (Source == 2)
        return in.Hosts[index];
    else
        return in.Constants[index];
}

/// A run's result, or NaN when it or a result checked on the way was a fault.
[[gnu::always_inline]] inline long double CheckedResult(long double result, long double faults) {
    faults += FaultTerm(result);
    if (faults != 0)
        return std::numeric_limits<long double>::quiet_NaN();
    return result;
}

/// One step of the form `Form`: its operator and sources known when compiled.
template <int Form>
[[gnu::always_inline]] inline long double RunStep(long double last, const TStepInputs& in,
                                                  std::uint32_t left, std::uint32_t right) {
    constexpr TOperator op = kStepOperators[Form / kFormsPerOperator];
    constexpr int leftSource = Form % kFormsPerOperator / kSourceCount;
    constexpr int rightSource = Form % kSourceCount;
    const long double a = StepOperand<leftSource>(last, in, left);
    if constexpr (op == TOperator::opNegate || op == TOperator::opNone)
        return Raw<op>(a, a);
    else
        return Raw<op>(a, StepOperand<rightSource>(last, in, right));
}

}  // namespace

std::uint16_t TRegisterProgram::StepHandler(TOperator op, TSource left, TSource right, bool store,
                                            bool check) {
    static_assert(
        static_cast<int>(TSource::sLast) == 0 && static_cast<int>(TSource::sRegister) == 1 &&
            static_cast<int>(TSource::sHost) == 2 && static_cast<int>(TSource::sConstant) == 3,
        "StepOperand numbers the sources in this order");
    static_assert(std::size(kStepOperators) * kFormsPerOperator * 4 == kReturnLast &&
                      kReturnRegister == kReturnLast + 1,
                  "EvaluateNumber has a handler for each form, store and check");
    int index = 0;
    while (kStepOperators[index] != op && index + 1 < std::ssize(kStepOperators)) ++index;
    const int form =
        index * kFormsPerOperator + static_cast<int>(left) * kSourceCount + static_cast<int>(right);
    return static_cast<std::uint16_t>(form * 4 + (store ? 2 : 0) + (check ? 1 : 0));
}

// Every handler of EvaluateNumber, in the order of their numbers (StepHandler):
// X(operator, left source, right source, store, check). Negation and copying (operators
// 4 and 5) read no right operand, whose source is then always the last result (0).
// clang-format off
#define QUENLOX_CHECKS(X, o, l, r, s) X(o, l, r, s, 0) X(o, l, r, s, 1)
#define QUENLOX_STORES(X, o, l, r) QUENLOX_CHECKS(X, o, l, r, 0) QUENLOX_CHECKS(X, o, l, r, 1)
#define QUENLOX_RIGHTS(X, o, l) \
    QUENLOX_STORES(X, o, l, 0) QUENLOX_STORES(X, o, l, 1) \
    QUENLOX_STORES(X, o, l, 2) QUENLOX_STORES(X, o, l, 3)
#define QUENLOX_LEFTS(X, o) \
    QUENLOX_RIGHTS(X, o, 0) QUENLOX_RIGHTS(X, o, 1) \
    QUENLOX_RIGHTS(X, o, 2) QUENLOX_RIGHTS(X, o, 3)
#define QUENLOX_UNARY_LEFTS(X, o) \
    QUENLOX_STORES(X, o, 0, 0) QUENLOX_STORES(X, o, 1, 0) \
    QUENLOX_STORES(X, o, 2, 0) QUENLOX_STORES(X, o, 3, 0)
#define QUENLOX_HANDLERS(X) \
    QUENLOX_LEFTS(X, 0) QUENLOX_LEFTS(X, 1) QUENLOX_LEFTS(X, 2) \
    QUENLOX_LEFTS(X, 3) QUENLOX_UNARY_LEFTS(X, 4) QUENLOX_UNARY_LEFTS(X, 5)
#define QUENLOX_HANDLER_CASE(o, l, r, s, c)                                                 \
    case ((o * kSourceCount + l) * kSourceCount + r) * 4 + s * 2 + c:                       \
        last = RunStep<o * kFormsPerOperator + l * kSourceCount + r>(last, inputs,          \
                                                                     step->Left,            \
                                                                     step->Right);          \
        if constexpr (s != 0)                                                               \
            registers[step->Target] = last;                                                 \
        if constexpr (c != 0)                                                               \
            faults += FaultTerm(last);                                                      \
        break;
// clang-format on

long double TRegisterProgram::EvaluateNumber(const double* hostNumbers,
                                             TRegisterScratch& scratch) const {
    long double* registers = LoadConstants(scratch);
    const TStepInputs inputs{hostNumbers, registers, FDoubleConstants.begin()};
    long double last = 0;
    long double faults = 0;
    for (const TStep* step = FSteps.begin();; ++step) {
        // One case per handler, each straight code: the jump picks everything the step does.
        switch (step->Handler) {
            QUENLOX_HANDLERS(QUENLOX_HANDLER_CASE)
            case kReturnLast:
                return CheckedResult(last, faults);
            case kReturnRegister:
                return CheckedResult(registers[step->Target], faults);
            default:
                __builtin_unreachable();
        }
    }
}

#undef QUENLOX_HANDLER_CASE
#undef QUENLOX_HANDLERS
#undef QUENLOX_UNARY_LEFTS
#undef QUENLOX_LEFTS
#undef QUENLOX_RIGHTS
#undef QUENLOX_STORES
#undef QUENLOX_CHECKS

namespace {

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

struct TBatchOperand {
    TBatchKind Kind;
    const long double* Column;
    const double* HostColumn;
    long double Uniform;
};

TBatchOperand BatchOperand(const TRegisterScratch& scratch, std::uint32_t index,
                           std::size_t block) {
    return {scratch.BatchKinds[index], &scratch.BatchColumns[index * block],
            scratch.BatchHostColumns[index], scratch.BatchUniform[index]};
}

/// dst[r] := Raw<Op>(a[r], b[r]) for the runs of a block. A result's fault term goes to
/// its run's sum with `trackRuns`, else to the returned sum.
template <TOperator Op, typename TLeft, typename TRight>
long double ApplyToRuns(TLeft a, TRight b, long double* dst, long double* runFaults,
                        std::size_t rows, bool trackRuns) {
    long double faults = 0;
    if (trackRuns) {
        for (std::size_t r = 0; r < rows; ++r) {
            const long double v = Raw<Op>(a[r], b[r]);
            runFaults[r] += FaultTerm(v);
            dst[r] = v;
        }
        return 0;
    }
    for (std::size_t r = 0; r < rows; ++r) {
        const long double v = Raw<Op>(a[r], b[r]);
        faults += FaultTerm(v);
        dst[r] = v;
    }
    return faults;
}

template <TOperator Op, typename TLeft>
long double ApplyWithRight(TLeft a, const TBatchOperand& b, long double* dst,
                           long double* runFaults, std::size_t rows, bool trackRuns) {
    if (b.Kind == TBatchKind::bkColumn)
        return ApplyToRuns<Op>(a, TLongColumn{b.Column}, dst, runFaults, rows, trackRuns);
    if (b.Kind == TBatchKind::bkHostColumn)
        return ApplyToRuns<Op>(a, THostColumn{b.HostColumn}, dst, runFaults, rows, trackRuns);
    return ApplyToRuns<Op>(a, TUniformValue{b.Uniform}, dst, runFaults, rows, trackRuns);
}

template <TOperator Op>
long double ApplyToBlock(const TBatchOperand& a, const TBatchOperand& b, long double* dst,
                         long double* runFaults, std::size_t rows, bool trackRuns) {
    if (a.Kind == TBatchKind::bkColumn)
        return ApplyWithRight<Op>(TLongColumn{a.Column}, b, dst, runFaults, rows, trackRuns);
    if (a.Kind == TBatchKind::bkHostColumn)
        return ApplyWithRight<Op>(THostColumn{a.HostColumn}, b, dst, runFaults, rows, trackRuns);
    return ApplyWithRight<Op>(TUniformValue{a.Uniform}, b, dst, runFaults, rows, trackRuns);
}

}  // namespace

std::size_t TRegisterProgram::ExecuteBatch(const double* hostNumbers, const double* const* varying,
                                           std::size_t varyingCount, std::size_t rows,
                                           std::size_t slot, double* out,
                                           TRegisterScratch& scratch) const {
    std::size_t done = 0;
    while (done < rows) {
        const std::size_t block = std::min(kBatchBlock, rows - done);
        const std::size_t completed =
            ExecuteBlock(hostNumbers, varying, varyingCount, done, block, slot, out, scratch);
        done += completed;
        if (completed < block)
            break;
    }
    return done;
}

std::size_t TRegisterProgram::ExecuteBlock(const double* hostNumbers, const double* const* varying,
                                           std::size_t varyingCount, std::size_t first,
                                           std::size_t rows, std::size_t slot, double* out,
                                           TRegisterScratch& scratch) const {
    std::size_t completed = rows;
    const long double faults =
        RunBlockInstructions(hostNumbers, varying, varyingCount, first, rows, false, scratch);
    if (faults != 0) {
        // Some run faulted (or all did): run the block again, telling the runs apart.
        scratch.BatchFaults.assign(rows, 0.0L);
        if (RunBlockInstructions(hostNumbers, varying, varyingCount, first, rows, true, scratch) !=
            0)
            return 0;
        completed = 0;
        while (completed < rows && scratch.BatchFaults[completed] == 0) ++completed;
    }
    // An assigned register holds a column or one value, never a host's own column.
    const TBatchOperand result =
        BatchOperand(scratch, static_cast<std::uint32_t>(slot), kBatchBlock);
    for (std::size_t r = 0; r < completed; ++r)
        out[first + r] = static_cast<double>(result.Kind == TBatchKind::bkColumn ? result.Column[r]
                                                                                 : result.Uniform);
    return completed;
}

long double TRegisterProgram::RunBlockInstructions(const double* hostNumbers,
                                                   const double* const* varying,
                                                   std::size_t varyingCount, std::size_t first,
                                                   std::size_t rows, bool trackRuns,
                                                   TRegisterScratch& scratch) const {
    scratch.BatchColumns.resize(FRegisterCount * kBatchBlock);
    scratch.BatchUniform.assign(FRegisterCount, 0.0L);
    for (std::size_t i = 0; i < FConstants.size(); ++i)
        scratch.BatchUniform[FConstantSlots[i]] = FConstants[i];
    scratch.BatchKinds.assign(FRegisterCount, TBatchKind::bkUniform);
    scratch.BatchHostColumns.assign(FRegisterCount, nullptr);
    for (const std::uint32_t host : FHostReads) {
        if (host < varyingCount) {
            scratch.BatchKinds[host] = TBatchKind::bkHostColumn;
            scratch.BatchHostColumns[host] = varying[host] + first;
        } else {
            scratch.BatchUniform[host] = hostNumbers[host];
        }
    }
    long double faults = 0;
    for (const TInstruction& instruction : FCode) {
        if (!ExecuteBatchInstruction(instruction, rows, trackRuns, faults, scratch))
            return std::numeric_limits<long double>::quiet_NaN();
    }
    return faults;
}

bool TRegisterProgram::ExecuteBatchInstruction(const TInstruction& instruction, std::size_t rows,
                                               bool trackRuns, long double& faults,
                                               TRegisterScratch& scratch) const {
    const TBatchOperand a = BatchOperand(scratch, instruction.Left, kBatchBlock);
    const TBatchOperand b = BatchOperand(scratch, instruction.Right, kBatchBlock);
    const std::uint32_t target = instruction.Target;
    const bool unary = instruction.Op == TOperator::opNone || instruction.Op == TOperator::opNegate;
    if (a.Kind == TBatchKind::bkUniform && (unary || b.Kind == TBatchKind::bkUniform)) {
        const long double v = RawArithmetic(instruction.Op, a.Uniform, b.Uniform);
        // A value shared by every run faults every run.
        if (IsFault(v))
            return false;
        scratch.BatchUniform[target] = v;
        scratch.BatchKinds[target] = TBatchKind::bkUniform;
        return true;
    }
    long double* dst = &scratch.BatchColumns[target * kBatchBlock];
    long double* runFaults = scratch.BatchFaults.data();
    const TBatchOperand right = unary ? a : b;
    faults += ApplyOperator(instruction.Op, [&](auto op) {
        return ApplyToBlock<decltype(op)::value>(a, right, dst, runFaults, rows, trackRuns);
    });
    scratch.BatchKinds[target] = TBatchKind::bkColumn;
    return true;
}

}  // namespace quenlox::script
