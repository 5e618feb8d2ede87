#include "script/RegisterProgram.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "script/Arithmetic.h"

namespace quenlox::script {

// The operators of the steps, the one list a new arithmetic operator joins once Raw
// (Arithmetic.h) computes it: B(operator, keeps a fault of its left operand, of its right
// one) for two operands, U(operator) for one, which keeps its operand's fault. An operand's
// fault is kept when a result computed from an operand that is not finite is never finite
// either (an infinite divisor gives a finite 0, so a quotient keeps only its dividend's);
// BuildSteps leaves out the checks a later check makes. opNone is the builder's copy of
// a value.
#define QUENLOX_STEP_OPERATORS(B, U) \
    B(opAdd, true, true)             \
    B(opSubtract, true, true)        \
    B(opMultiply, true, true) B(opDivide, true, false) U(opNegate) U(opNone)

namespace {

struct TStepOperator {
    TOperator Op;
    bool Binary;
    bool KeepsLeftFault;
    bool KeepsRightFault;
};

#define QUENLOX_BINARY_ENTRY(op, left, right) {TOperator::op, true, left, right},
#define QUENLOX_UNARY_ENTRY(op) {TOperator::op, false, true, false},
constexpr TStepOperator kStepOperators[] = {
    QUENLOX_STEP_OPERATORS(QUENLOX_BINARY_ENTRY, QUENLOX_UNARY_ENTRY)};
#undef QUENLOX_BINARY_ENTRY
#undef QUENLOX_UNARY_ENTRY

constexpr int kStepOperatorCount = static_cast<int>(std::size(kStepOperators));

/// The operator's place in kStepOperators; -1 when the steps lack it.
constexpr int StepOperatorIndex(TOperator op) {
    for (int i = 0; i < kStepOperatorCount; ++i)
        if (kStepOperators[i].Op == op)
            return i;
    return -1;
}

/// The sources a step reads from (TRegisterProgram::TSource, in its order).
constexpr int kSourceCount = 4;

/// The handler of a step: its operator, sources, store and check in one number.
constexpr std::uint16_t StepHandler(TOperator op, int left, int right, bool store, bool check) {
    return static_cast<std::uint16_t>(
        ((StepOperatorIndex(op) * kSourceCount + left) * kSourceCount + right) * 4 +
        (store ? 2 : 0) + (check ? 1 : 0));
}
/// The handlers of the returning step, after every step's: the result is the last value,
/// or in its register.
constexpr std::uint16_t kReturnLast = kStepOperatorCount * kSourceCount * kSourceCount * 4;
constexpr std::uint16_t kReturnRegister = kReturnLast + 1;

/// Zero for a finite result, NaN otherwise: summed over many results, zero exactly when
/// none of them is a fault (IsFault), without a branch per result.
[[gnu::always_inline]] inline long double FaultTerm(long double result) {
    return result - result;
}

}  // namespace

std::string_view RegisterRefusalName(TRegisterRefusal refusal) {
    switch (refusal) {
        case TRegisterRefusal::rrNone:
            return "none";
        case TRegisterRefusal::rrRoutines:
            return "routines";
        case TRegisterRefusal::rrStatement:
            return "statement";
        case TRegisterRefusal::rrExpression:
            return "expression";
        case TRegisterRefusal::rrUnassignedRead:
            return "unassigned read";
        case TRegisterRefusal::rrNoResult:
            return "no result";
    }
    return "?";
}

/// Compiles a tree into the arrays of a step program, in memory kept for the builds of
/// its thread, then copies them into the program's one block.
class TRegisterBuilder {
  public:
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
        Zero(a.Assigned, program.GlobalNames.size());
        Zero(a.Assignments, program.GlobalNames.size());
        for (const TStmt* stmt : program.Main)
            if (stmt->Kind == TStmtKind::skAssign && stmt->Target->Kind == TExprKind::ekGlobal)
                ++a.Assignments[static_cast<std::size_t>(stmt->Target->Slot)];
    }

    /// Compiles one statement; rrNone, or why the steps cannot run it.
    TRegisterRefusal CompileStatement(const TStmt& stmt) {
        if (stmt.Kind != TStmtKind::skAssign || stmt.Op != TOperator::opNone ||
            stmt.Target->Kind != TExprKind::ekGlobal || stmt.Target->HasParentheses)
            return TRegisterRefusal::rrStatement;
        TArrays& a = FArrays;
        const auto target = static_cast<std::uint32_t>(stmt.Target->Slot);
        const TExpr& expr = *stmt.Value;
        if (expr.Kind == TExprKind::ekConstant && expr.Arithmetic && target >= FHostCount &&
            a.Assignments[target] == 1) {
            // Nothing reads a script variable before its only assignment: the constant is
            // loaded into its register with the others.
            a.ConstantSlots.push_back(target);
            a.Constants.push_back(expr.Constant.AsNumber());
            a.Assigned[target] = true;
            return TRegisterRefusal::rrNone;
        }
        const std::int64_t value = CompileExpression(expr, target);
        if (value < 0)
            return static_cast<TRegisterRefusal>(-value);
        if (value != target)
            Emit(TOperator::opNone, target, static_cast<std::uint32_t>(value), 0);
        a.Assigned[target] = true;
        return TRegisterRefusal::rrNone;
    }

    bool Assigned(std::size_t slot) const { return FArrays.Assigned[slot] != 0; }

    /// The program of the statements compiled, whose result is global `resultSlot`.
    TRegisterProgram Finish(std::int64_t statementCount, std::size_t resultSlot,
                            TNodeArena& memory) {
        BuildSteps(resultSlot);
        TRegisterProgram code(statementCount, FRegisterCount);
        const TArrays& a = FArrays;
        // Widest alignment first, so that every array starts aligned.
        std::size_t bytes = 0;
        const auto place = [&bytes](std::size_t size) {
            const std::size_t offset = bytes;
            bytes += size;
            return offset;
        };
        static_assert(alignof(TStep) == 4);
        const std::size_t constants = place(a.Constants.size() * sizeof(long double));
        const std::size_t doubleConstants = place(a.DoubleConstants.size() * sizeof(double));
        const std::size_t steps = place(a.Steps.size() * sizeof(TStep));
        const std::size_t slots = place(a.ConstantSlots.size() * sizeof(std::uint32_t));
        std::byte* storage = memory.NewBytes(bytes);
        code.FConstants = CopyTo(storage + constants, a.Constants);
        code.FDoubleConstants = CopyTo(storage + doubleConstants, a.DoubleConstants);
        code.FSteps = CopyTo(storage + steps, a.Steps);
        code.FConstantSlots = CopyTo(storage + slots, a.ConstantSlots);
        return code;
    }

  private:
    /// One operation of the program before BuildSteps: opNone copies Left, an operator of
    /// one operand applies to Left, the others to Left and Right.
    struct TInstruction {
        TOperator Op;
        std::uint32_t Target;
        std::uint32_t Left;
        std::uint32_t Right;
    };

    /// The arrays of the build, and what it works out on the way.
    struct TArrays {
        std::vector<TInstruction> Code;
        std::vector<TStep> Steps;
        std::vector<std::uint32_t> ConstantSlots;
        std::vector<long double> Constants;
        // Per global, whether a statement compiled so far assigns it. The finished program keeps
        // it for StoreRun.
        std::vector<TFlag> Assigned;
        /// How many statements assign each global.
        std::vector<std::uint32_t> Assignments;
        // Per register, during the backward pass: whether a later step, or the return, reads it
        // from memory.
        std::vector<TFlag> ReadLater;
        /// BuildSteps': the step that last wrote each register (kNone: none yet), each
        /// step's two operands' steps (kNone: a host or a constant), and which results a
        /// check sees.
        std::vector<std::uint32_t> Writer;
        // Step i has its left operand's step at 2 * i and its right one's at 2 * i + 1.
        std::vector<std::uint32_t> Producers;
        std::vector<TFlag> Seen;
        /// The constants a double holds exactly, and each register's index among them
        /// (kNone: not such a constant).
        std::vector<double> DoubleConstants;
        std::vector<std::uint32_t> DoubleConstantOf;
    };

    /// Kept between the builds of a thread: made anew, the arrays cost the compile of the
    /// start formula 55 % (BM_CompileStartFormula).
    static TArrays& ThreadArrays() {
        thread_local TArrays arrays;
        return arrays;
    }

    /// `items` as `count` zeros, reusing its memory.
    template <typename T>
    static void Zero(std::vector<T>& items, std::size_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        items.resize(count);
        if (count != 0)
            std::memset(static_cast<void*>(items.data()), 0, count * sizeof(T));
    }

    // Copies the items to `at`, which must be aligned for T and have room for them, and returns a
    // view of the copy; no items give an empty view.
    template <typename T>
    static TArrayView<T> CopyTo(std::byte* at, const std::vector<T>& items) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!items.empty())
            std::memcpy(at, items.data(), items.size() * sizeof(T));
        const T* first = reinterpret_cast<const T*>(at);
        return {first, first + items.size()};
    }

    /// The register holding the value of `expr`; minus the refusal when the steps cannot
    /// compute it.
    std::int64_t CompileExpression(const TExpr& expr, std::int64_t target) {
        constexpr auto kRefused = -static_cast<std::int64_t>(TRegisterRefusal::rrExpression);
        if (!expr.Arithmetic || expr.HasParentheses)
            return kRefused;
        TArrays& a = FArrays;
        switch (expr.Kind) {
            case TExprKind::ekConstant:
                return NewConstant(expr.Constant.AsNumber());
            case TExprKind::ekGlobal: {
                const auto slot = static_cast<std::size_t>(expr.Slot);
                if (a.Assigned[slot] || slot < FHostCount)
                    return expr.Slot;
                return -static_cast<std::int64_t>(TRegisterRefusal::rrUnassignedRead);
            }
            case TExprKind::ekUnary:
            case TExprKind::ekBinary: {
                const int index = StepOperatorIndex(expr.Op);
                const bool binary = expr.Kind == TExprKind::ekBinary;
                if (index < 0 || kStepOperators[index].Binary != binary)
                    return kRefused;
                const std::int64_t left = CompileExpression(*expr.Left, -1);
                if (left < 0)
                    return left;
                const std::int64_t right = binary ? CompileExpression(*expr.Right, -1) : 0;
                if (right < 0)
                    return right;
                const std::uint32_t result =
                    target >= 0 ? static_cast<std::uint32_t>(target) : NewTemporary();
                Emit(expr.Op, result, static_cast<std::uint32_t>(left),
                     static_cast<std::uint32_t>(right));
                return result;
            }
            default:
                return kRefused;
        }
    }

    // Temporaries are not reused, so each is written by a single instruction.
    std::uint32_t NewTemporary() { return static_cast<std::uint32_t>(FRegisterCount++); }

    /// Appends an instruction, written in place (see BuildSteps).
    void Emit(TOperator op, std::uint32_t target, std::uint32_t left, std::uint32_t right) {
        TInstruction& instruction = FArrays.Code.emplace_back();
        instruction.Op = op;
        instruction.Target = target;
        instruction.Left = left;
        instruction.Right = right;
    }

    // The register is not the target of any instruction, so the value Prepare loads into it stays
    // valid from run to run.
    std::uint32_t NewConstant(long double value) {
        FArrays.ConstantSlots.push_back(static_cast<std::uint32_t>(FRegisterCount));
        FArrays.Constants.push_back(value);
        return static_cast<std::uint32_t>(FRegisterCount++);
    }

    void BuildSteps(std::size_t resultSlot) {
        constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
        const auto binary = [](TOperator op) {
            return kStepOperators[StepOperatorIndex(op)].Binary;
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
            const bool twoOperands = binary(instruction.Op);
            TStep& step = steps.emplace_back();
            step.Op = instruction.Op;
            step.LeftSource = source(instruction.Left);
            step.RightSource = twoOperands ? source(instruction.Right) : TSource::sLast;
            step.Left = operand(step.LeftSource, instruction.Left);
            step.Right = operand(step.RightSource, instruction.Right);
            step.Target = instruction.Target;
            producers.push_back(writer[instruction.Left]);
            producers.push_back(twoOperands ? writer[instruction.Right] : kNone);
            writer[instruction.Target] = static_cast<std::uint32_t>(steps.size() - 1);
            last = instruction.Target;
        }
        const std::size_t count = steps.size();
        const bool returnsLast = count != 0 && steps.back().Target == resultSlot;
        // Backward: a result is stored when a later step reads it from its register, or
        // when it is the result and not the last step's. A result is checked only when no
        // result computed from it in a way that keeps its fault (kStepOperators) is seen
        // by a check; the value returned is always checked.
        std::vector<TFlag>& readLater = a.ReadLater;
        Zero(readLater, FRegisterCount);
        std::vector<TFlag>& seen = a.Seen;
        Zero(seen, count);
        readLater[resultSlot] = true;
        if (writer[resultSlot] != kNone)
            seen[writer[resultSlot]] = true;
        for (std::size_t i = count; i-- > 0;) {
            TStep& step = steps[i];
            step.Store = readLater[step.Target] && !(returnsLast && i + 1 == count);
            step.Check = !seen[i];
            readLater[step.Target] = false;
            if (step.LeftSource == TSource::sRegister)
                readLater[step.Left] = true;
            if (step.RightSource == TSource::sRegister)
                readLater[step.Right] = true;
            const TStepOperator& op = kStepOperators[StepOperatorIndex(step.Op)];
            if (op.KeepsLeftFault && producers[2 * i] != kNone)
                seen[producers[2 * i]] = true;
            if (op.KeepsRightFault && producers[2 * i + 1] != kNone)
                seen[producers[2 * i + 1]] = true;
            step.Handler = StepHandler(step.Op, static_cast<int>(step.LeftSource),
                                       static_cast<int>(step.RightSource), step.Store, step.Check);
        }
        TStep& end = steps.emplace_back();
        end.Op = TOperator::opNone;
        end.LeftSource = end.RightSource = TSource::sLast;
        end.Store = end.Check = false;
        end.Handler = returnsLast ? kReturnLast : kReturnRegister;
        end.Left = end.Right = 0;
        end.Target = static_cast<std::uint32_t>(resultSlot);
    }

    TArrays& FArrays = ThreadArrays();
    std::size_t FHostCount;
    // The next free register number; it grows with each temporary and constant and ends as the
    // size of the register file.
    std::size_t FRegisterCount;
};

std::optional<TRegisterProgram> TRegisterProgram::Build(const TProgram& program,
                                                        std::size_t hostCount,
                                                        std::size_t resultSlot, TNodeArena& storage,
                                                        TRegisterRefusal& refusal) {
    refusal = TRegisterRefusal::rrRoutines;
    if (!program.Routines.empty())
        return std::nullopt;
    TRegisterBuilder builder(program, hostCount);
    for (const TStmt* stmt : program.Main) {
        refusal = builder.CompileStatement(*stmt);
        if (refusal != TRegisterRefusal::rrNone)
            return std::nullopt;
    }
    if (!builder.Assigned(resultSlot)) {
        refusal = TRegisterRefusal::rrNoResult;
        return std::nullopt;
    }
    return builder.Finish(static_cast<std::int64_t>(program.Main.size()), resultSlot, storage);
}

void TRegisterProgram::Prepare(std::vector<long double>& registers) const {
    if (registers.size() < FRegisterCount)
        registers.resize(FRegisterCount);
    for (std::size_t i = 0; i < FConstants.size(); ++i)
        registers[FConstantSlots[i]] = FConstants[i];
}

namespace {

/// Where a step's operands are during a run.
struct TStepInputs {
    // Indexed by host slot, while Registers goes by register number and Constants by the index
    // BuildSteps gave each double constant.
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
    // The result's own term is added here because BuildSteps leaves its step unchecked. NaN
    // compares unequal to 0, so the test catches it, and an infinite result is returned as NaN as
    // well.
    faults += FaultTerm(result);
    if (faults != 0)
        return std::numeric_limits<long double>::quiet_NaN();
    return result;
}

/// One step of operator `Op` with operands from sources `Left` and `Right`.
template <TOperator Op, int Left, int Right>
[[gnu::always_inline]] inline long double RunStep(long double last, const TStepInputs& in,
                                                  std::uint32_t left, std::uint32_t right) {
    const long double a = StepOperand<Left>(last, in, left);
    if constexpr (!kStepOperators[StepOperatorIndex(Op)].Binary)
        return Raw<Op>(a, a);
    else
        return Raw<Op>(a, StepOperand<Right>(last, in, right));
}

}  // namespace

static_assert(kSourceCount == 4, "the handler cases below list the sources 0..3");

// The cases of Evaluate, one per handler (StepHandler): every operator of
// QUENLOX_STEP_OPERATORS with every source of its operands, with and without a store and
// a check. An operator of one operand reads no right operand, whose source is then 0.
// clang-format off
#define QUENLOX_HANDLER_CASE(op, l, r, s, c)                                             \
    case StepHandler(TOperator::op, l, r, s, c):                                         \
        last = RunStep<TOperator::op, l, r>(last, inputs, step->Left, step->Right);      \
        if constexpr (s)                                                                 \
            registers[step->Target] = last;                                              \
        if constexpr (c)                                                                 \
            faults += FaultTerm(last);                                                   \
        break;
#define QUENLOX_FLAG_CASES(op, l, r) \
    QUENLOX_HANDLER_CASE(op, l, r, false, false) QUENLOX_HANDLER_CASE(op, l, r, false, true) \
    QUENLOX_HANDLER_CASE(op, l, r, true, false) QUENLOX_HANDLER_CASE(op, l, r, true, true)
#define QUENLOX_RIGHT_CASES(op, l) \
    QUENLOX_FLAG_CASES(op, l, 0) QUENLOX_FLAG_CASES(op, l, 1) \
    QUENLOX_FLAG_CASES(op, l, 2) QUENLOX_FLAG_CASES(op, l, 3)
#define QUENLOX_BINARY_CASES(op, left, right) \
    QUENLOX_RIGHT_CASES(op, 0) QUENLOX_RIGHT_CASES(op, 1) \
    QUENLOX_RIGHT_CASES(op, 2) QUENLOX_RIGHT_CASES(op, 3)
#define QUENLOX_UNARY_CASES(op) \
    QUENLOX_FLAG_CASES(op, 0, 0) QUENLOX_FLAG_CASES(op, 1, 0) \
    QUENLOX_FLAG_CASES(op, 2, 0) QUENLOX_FLAG_CASES(op, 3, 0)
// clang-format on

long double TRegisterProgram::Evaluate(const double* hostNumbers, long double* registers) const {
    const TStepInputs inputs{hostNumbers, registers, FDoubleConstants.begin()};
    long double last = 0;
    long double faults = 0;
    for (const TStep* step = FSteps.begin();; ++step) {
        // One case per handler, each straight code: the jump picks everything the step does.
        switch (step->Handler) {
            QUENLOX_STEP_OPERATORS(QUENLOX_BINARY_CASES, QUENLOX_UNARY_CASES)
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
#undef QUENLOX_FLAG_CASES
#undef QUENLOX_RIGHT_CASES
#undef QUENLOX_BINARY_CASES
#undef QUENLOX_UNARY_CASES
#undef QUENLOX_STEP_OPERATORS

}  // namespace quenlox::script
