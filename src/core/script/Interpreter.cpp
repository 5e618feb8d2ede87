/*
 * Walks the resolved tree of a script and carries out its statements on the caller's globals and a
 * stack of routine frames. Statements return a flow value that tells enclosing blocks and loops
 * whether to go on, while expressions try a fast number-only path first and fall back to general
 * values. FCurrent and FAt follow the statement and expression at work, so that Run can add a
 * position to an error. Steps, work, stored text, array elements and call depth are counted along
 * the way, and passing a limit ends the run. Any evaluation may call a routine and grow FStack, so
 * references into a frame must be taken after it.
 */
#include "script/Interpreter.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "script/Arithmetic.h"
#include "script/Limits.h"
#include "util/Error.h"
#include "util/Messages.h"
#include "util/Rounding.h"
#include "util/StopToken.h"

namespace quenlox::script {
namespace {

[[noreturn]] void Fail(std::string_view message) {
    throw Error(std::string(message));
}

std::int64_t Integral(long double value) {
    return RoundToInt64(value);
}

// Gives -1, 0 or 1 for two values of the same kind; false sorts before true. Mixed kinds, nulls
// and arrays fail as a type mismatch, even when only equality is asked.
int Compare(const TValue& left, const TValue& right) {
    if (left.IsNumber() && right.IsNumber())
        return left.AsNumber() < right.AsNumber() ? -1
                                                  : (left.AsNumber() > right.AsNumber() ? 1 : 0);
    if (left.IsString() && right.IsString()) {
        const int order = left.AsString().compare(right.AsString());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    if (left.IsBoolean() && right.IsBoolean())
        return static_cast<int>(left.AsBoolean()) - static_cast<int>(right.AsBoolean());
    Fail(msg::kScriptTypeMismatch);
}

// Relies on the comparison operators standing together in TOperator, from opEqual to
// opGreaterEqual.
bool IsComparison(TOperator op) {
    return op >= TOperator::opEqual && op <= TOperator::opGreaterEqual;
}

TValue ApplyComparison(TOperator op, const TValue& left, const TValue& right) {
    const int order = Compare(left, right);
    switch (op) {
        case TOperator::opEqual:
            return TValue::Boolean(order == 0);
        case TOperator::opNotEqual:
            return TValue::Boolean(order != 0);
        case TOperator::opLess:
            return TValue::Boolean(order < 0);
        case TOperator::opGreater:
            return TValue::Boolean(order > 0);
        case TOperator::opLessEqual:
            return TValue::Boolean(order <= 0);
        default:
            return TValue::Boolean(order >= 0);
    }
}

TValue ApplyNumbers(TOperator op, long double a, long double b) {
    if (IsArithmeticOperator(op))
        return TValue::Number(Arithmetic(op, a, b));
    return ApplyComparison(op, TValue::Number(a), TValue::Number(b));
}

TValue Concatenate(const TValue& left, const TValue& right) {
    std::string text = ValueToText(left);
    const std::string tail = ValueToText(right);
    // Checked before joining, so an oversized text is never built; a length of exactly
    // kMaxStringLength passes.
    if (text.size() + tail.size() > kMaxStringLength)
        Fail(msg::kScriptStringTooLong);
    text += tail;
    return TValue::String(std::move(text));
}

}  // namespace

// The order of the tests decides what an operator means. Concatenation comes first for numbers as
// well, so 1 and 2 are joined as texts, not added. opAdd joins only when both sides are strings; a
// string plus a number ends in a type mismatch.
TValue ApplyBinary(TOperator op, const TValue& left, const TValue& right) {
    if (left.IsNumber() && right.IsNumber()) {
        if (op == TOperator::opConcat)
            return Concatenate(left, right);
        return ApplyNumbers(op, left.AsNumber(), right.AsNumber());
    }
    if (op == TOperator::opConcat)
        return Concatenate(left, right);
    if (IsComparison(op))
        return ApplyComparison(op, left, right);
    if (op == TOperator::opAdd && left.IsString() && right.IsString())
        return Concatenate(left, right);
    if (left.IsBoolean() && right.IsBoolean()) {
        const bool a = left.AsBoolean();
        const bool b = right.AsBoolean();
        if (op == TOperator::opAnd)
            return TValue::Boolean(a && b);
        if (op == TOperator::opOr)
            return TValue::Boolean(a || b);
        if (op == TOperator::opXor)
            return TValue::Boolean(a != b);
    }
    Fail(msg::kScriptTypeMismatch);
}

// Resets all per-run state, so an interpreter can be used again even after a run that threw
// halfway and left frames on the stack. The program, globals and context are held by pointer and
// must outlive the call.
void TInterpreter::Run(const TProgram& program, std::vector<TValue>& globals,
                       TCallContext& context) {
    FProgram = &program;
    FGlobals = &globals;
    FContext = &context;
    FStack.clear();
    FBase = 0;
    FRoutine = nullptr;
    FFlowLoop = nullptr;
    FCurrent = nullptr;
    FAt = nullptr;
    FLimitHit = false;
    FErrorPosition = {};
    FSteps = 0;
    FWork = 0;
    FNextClockCheck = kClockSteps;
    FClockStarted = false;
    FStoredTextBytes = 0;
    FArrayElements = 0;
    FCallDepth = 0;
    // The address of this local marks where the native stack stood at the start; CallRoutine
    // measures its depth from here.
    char marker = 0;
    FStackStart = reinterpret_cast<std::uintptr_t>(&marker);
    try {
        ExecuteBlock(program.Main);
    } catch (const Error& error) {
        FErrorPosition = FailurePosition();
        // Limit and stop errors, errors that already carry a position and errors with no known
        // place go on unchanged; the rest get " at " and their position added.
        if (FLimitHit || error.Position().Known() || !FErrorPosition.Known())
            throw;
        throw Error(std::string(error.what()) + " at " + PositionText(FErrorPosition),
                    FErrorPosition);
    }
}

// The expression is the more precise place, so it wins over the statement whenever one is set.
TTextPosition TInterpreter::FailurePosition() const {
    if (FAt != nullptr)
        return {FAt->Line, FAt->Column};
    if (FCurrent != nullptr)
        return {FCurrent->Line, FCurrent->Column};
    return {};
}

void TInterpreter::FailAt(const TExpr* at, std::string message) {
    FAt = at;
    throw Error(std::move(message));
}

void TInterpreter::FailNamedAt(const TExpr& at, std::string_view format) {
    FailAt(&at, msg::FillFields(format, {at.Name}));
}

// The flag must be set before throwing, because Run reads it to leave the message without a
// position.
void TInterpreter::FailLimit(std::string_view message) {
    FLimitHit = true;
    Fail(message);
}

// Steps and work are separate counts: a step is one statement or loop pass whatever its size,
// while `work` weighs its cost. With a limit of 100, the 101st step fails.
void TInterpreter::CountStep(int work) {
    if (++FSteps > FStepLimit)
        FailLimit(msg::kScriptStepLimit);
    Charge(work);
}

void TInterpreter::CheckClock() {
    FNextClockCheck = FWork + kClockSteps;
    try {
        CheckStop();
    } catch (const Error&) {
        FLimitHit = true;
        throw;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first check only notes the time, so the time limit counts from there and not from the
    // start of Run.
    if (!FClockStarted) {
        FClockStart = now;
        FClockStarted = true;
        return;
    }
    if (std::chrono::duration<double>(now - FClockStart).count() > kMaxRunSeconds)
        FailLimit(msg::kScriptStepLimit);
}

// Counts text each time it is stored, and overwriting a variable gives nothing back. The limit
// therefore bounds all text stored during a run, not what is held at one moment.
void TInterpreter::Retain(const TValue& value) {
    if (!value.IsString())
        return;
    FStoredTextBytes += static_cast<std::int64_t>(value.AsString().size());
    if (FStoredTextBytes > kMaxStoredTextBytes)
        FailLimit(msg::kScriptTooMuchMemory);
}

// Statements.

TInterpreter::TFlow TInterpreter::ExecuteBlock(const TBlock& block) {
    for (const auto& stmt : block) {
        const TFlow flow = Execute(*stmt);
        // A break, continue or return skips the rest of the block and goes up to whoever handles
        // it.
        if (flow != TFlow::fNormal)
            return flow;
    }
    return TFlow::fNormal;
}

TInterpreter::TFlow TInterpreter::Execute(const TStmt& stmt) {
    FCurrent = &stmt;
    // Cleared so that a failure in this statement is not reported at an expression of the previous
    // one.
    FAt = nullptr;
    CountStep(stmt.Work);
    switch (stmt.Kind) {
        case TStmtKind::skAssign:
            ExecuteAssign(stmt);
            return TFlow::fNormal;
        case TStmtKind::skCall:
            // A routine called as a statement may be a sub or leave its result empty, which is why
            // the call says that the result is not used.
            if (stmt.Value->Kind == TExprKind::ekCallRoutine)
                CallRoutine(*stmt.Value, false);
            else
                Evaluate(*stmt.Value);
            return TFlow::fNormal;
        case TStmtKind::skDim:
            ExecuteDim(stmt);
            return TFlow::fNormal;
        case TStmtKind::skIf:
            return ExecuteIf(stmt);
        case TStmtKind::skFor:
            return ExecuteFor(stmt);
        case TStmtKind::skWhile:
        case TStmtKind::skDo:
            return ExecuteDo(stmt);
        case TStmtKind::skSelect:
            return ExecuteSelect(stmt);
        case TStmtKind::skBreak:
            // Names the loop that is meant, so inner loops pass the break on until it reaches that
            // one.
            FFlowLoop = stmt.Loop;
            return TFlow::fBreak;
        case TStmtKind::skContinue:
            FFlowLoop = stmt.Loop;
            return TFlow::fContinue;
        case TStmtKind::skReturn:
            return ExecuteReturn(stmt);
    }
    return TFlow::fNormal;
}

inline void TInterpreter::ExecuteAssign(const TStmt& stmt) {
    if (stmt.NumberAssignment) {
        // A number goes into its variable in place, without a value made on the way.
        long double number = 0;
        if (TryNumber(*stmt.Value, number)) {
            Variable(*stmt.Target).SetNumber(number);
            return;
        }
    }
    // After a failed number attempt the value needs no second one.
    TValue value = stmt.NumberAssignment ? EvaluateGeneric(*stmt.Value) : Evaluate(*stmt.Value);
    // Taken after the value: evaluating it may call routines and move the frames.
    TValue& slot = stmt.Target->HasParentheses ? Element(*stmt.Target) : Variable(*stmt.Target);
    // For a compound assignment the old value is the left operand: a variable holding 10, with
    // subtraction and the value 3, becomes 7. FAt is cleared so that a mismatch is reported at the
    // statement.
    if (stmt.Op != TOperator::opNone) {
        if (slot.IsNull())
            FailNamedAt(*stmt.Target, msg::kScriptNoValueFormat);
        if (slot.IsArray())
            FailNamedAt(*stmt.Target, msg::kScriptArrayNeedsIndexFormat);
        FAt = nullptr;
        value = ApplyBinary(stmt.Op, slot, value);
    }
    // Counted before storing, so the variable keeps its old value when the limit is hit. A
    // compound join counts its whole new text: adding 1 character to 99 counts 100.
    Retain(value);
    slot = std::move(value);
}

void TInterpreter::ExecuteDim(const TStmt& stmt) {
    for (const TDimItem& item : stmt.Dims) {
        // Evaluated once per item, even for an array, whose elements all start as copies of this
        // value.
        TValue initial = item.Value ? Evaluate(*item.Value) : item.Initial;
        Retain(initial);
        if (item.Bounds.empty()) {
            Variable(*item.Target) = std::move(initial);
            continue;
        }
        auto array = std::make_shared<TArray>();
        std::int64_t count = 1;
        for (const auto& boundExpr : item.Bounds) {
            const long double number = NumberOf(*boundExpr);
            FAt = boundExpr;
            const std::int64_t bound = Integral(number);
            // A bound is the highest index, counted from 0, so bounds 2 and 3 make 3 * 4 = 12
            // elements. Testing the bound alone first keeps both factors at or below
            // kMaxArrayElements before they are multiplied.
            if (bound < 0 || bound >= kMaxArrayElements || (bound + 1) * count > kMaxArrayElements)
                FailAt(boundExpr, std::string(msg::kScriptArraySize));
            count *= bound + 1;
            array->Bounds.push_back(bound);
        }
        // Summed over the whole run and checked before the elements are allocated, so a Dim
        // repeated in a loop also reaches the limit.
        FArrayElements += count;
        if (FArrayElements > kMaxArrayElements)
            FailLimit(msg::kScriptTooMuchMemory);
        // Filling a large array costs time that the statement's own step does not show.
        Charge(count / kElementsPerWorkUnit);
        array->Items.assign(static_cast<std::size_t>(count), initial);
        Variable(*item.Target) = TValue::Array(std::move(array));
    }
}

TInterpreter::TFlow TInterpreter::ExecuteIf(const TStmt& stmt) {
    // Conditions are evaluated in order and stop at the first true one, so later ones have no
    // effect.
    for (const TBranch& branch : stmt.Branches)
        if (IsTrue(*branch.Condition))
            return ExecuteBlock(branch.Body);
    return ExecuteBlock(stmt.ElseBody);
}

// Decides what a loop does with the flow of its body. A break or continue aimed at this loop is
// used up here by setting `flow` back to normal; one for an outer loop, or a return, leaves this
// loop with `flow` unchanged so that it travels on.
bool TInterpreter::LeavesLoop(const TStmt& loop, TFlow& flow) const {
    if (flow == TFlow::fNormal)
        return false;
    if ((flow == TFlow::fBreak || flow == TFlow::fContinue) && FFlowLoop == &loop) {
        const bool leave = flow == TFlow::fBreak;
        flow = TFlow::fNormal;
        return leave;
    }
    return true;
}

TInterpreter::TFlow TInterpreter::ExecuteFor(const TStmt& stmt) {
    // Start, limit and step are evaluated once, before the variable is assigned, so the body
    // cannot change the limit or step.
    const TValue start = Evaluate(*stmt.Value);
    const long double limit = NumberOf(*stmt.Limit);
    const long double step = stmt.Step ? NumberOf(*stmt.Step) : 1;
    // Only checks that the start is a number, after limit and step have had their turn to fail.
    NumberOf(start, stmt.Value);
    if (step == 0)
        FailAt(stmt.Step, std::string(msg::kScriptZeroStep));
    Assign(*stmt.Target, start);
    for (;;) {
        // Set again on each pass because the body has moved FCurrent. The step counted here lets
        // even an empty body reach the step limit.
        FCurrent = &stmt;
        FAt = nullptr;
        CountStep();
        // Read back from the variable, so an assignment in the body changes how the loop goes on.
        const long double current = NumberOf(Read(*stmt.Target), stmt.Target);
        // The limit is inclusive: from 1 to 3 with step 1 the body runs for 1, 2 and 3, and the
        // variable ends at 4. A negative step ends the loop below the limit.
        if (step > 0 ? current > limit : current < limit)
            return TFlow::fNormal;
        TFlow flow = ExecuteBlock(stmt.Body);
        if (LeavesLoop(stmt, flow))
            return flow;
        FCurrent = &stmt;
        FAt = nullptr;
        // A continue for this loop also arrives here, so it still advances the variable.
        const long double next =
            Arithmetic(TOperator::opAdd, NumberOf(Read(*stmt.Target), stmt.Target), step);
        Assign(*stmt.Target, TValue::Number(next));
    }
}

TInterpreter::TFlow TInterpreter::ExecuteDo(const TStmt& stmt) {
    for (;;) {
        FCurrent = &stmt;
        FAt = nullptr;
        CountStep();
        // One comparison serves both forms: with PreUntil set the loop ends when the condition is
        // true, without it when the condition is false. The later test works the same way with
        // PostUntil.
        if (stmt.PreCondition && IsTrue(*stmt.PreCondition) == stmt.PreUntil)
            return TFlow::fNormal;
        TFlow flow = ExecuteBlock(stmt.Body);
        if (LeavesLoop(stmt, flow))
            return flow;
        if (stmt.PostCondition && IsTrue(*stmt.PostCondition) == stmt.PostUntil)
            return TFlow::fNormal;
    }
}

TInterpreter::TFlow TInterpreter::ExecuteSelect(const TStmt& stmt) {
    // Evaluated once, while the case values are evaluated only until one matches; the first match
    // wins.
    const TValue subject = Evaluate(*stmt.Value);
    for (const TBranch& clause : stmt.Branches) {
        for (const TCaseTest& test : clause.Tests) {
            const TValue low = Evaluate(*test.Low);
            bool matches = false;
            if (test.High) {
                const TValue high = Evaluate(*test.High);
                // Set after both bounds are evaluated, since that moves FAt. Both ends belong to
                // the range, and one whose low end lies above its high end matches nothing.
                FAt = test.Low;
                matches = Compare(low, subject) <= 0 && Compare(subject, high) <= 0;
            } else {
                FAt = test.Low;
                matches = ApplyComparison(test.Op, subject, low).AsBoolean();
            }
            if (matches)
                return ExecuteBlock(clause.Body);
        }
    }
    return ExecuteBlock(stmt.ElseBody);
}

TInterpreter::TFlow TInterpreter::ExecuteReturn(const TStmt& stmt) {
    // Without a value the result slot keeps what the body assigned to it. With one, FRoutine must
    // be set, and the frame is indexed only after the evaluation, which may have moved the stack.
    if (stmt.Value) {
        TValue result = Evaluate(*stmt.Value);
        Retain(result);
        FStack[FBase + static_cast<std::size_t>(FRoutine->ResultSlot)] = std::move(result);
    }
    return TFlow::fReturn;
}

// Variables.

TValue& TInterpreter::Variable(const TExpr& name) {
    // The reference points into the globals or the current frame; one into a frame holds only
    // until the stack grows. The variable may still be null or an array, which Read rejects and
    // plain assignment overwrites.
    switch (name.Kind) {
        case TExprKind::ekGlobal:
            return (*FGlobals)[static_cast<std::size_t>(name.Slot)];
        case TExprKind::ekLocal:
            return FStack[FBase + static_cast<std::size_t>(name.Slot)];
        case TExprKind::ekRoutineTarget:
        case TExprKind::ekCallRoutine:
        case TExprKind::ekCallLibrary:
            FailNamedAt(name, msg::kScriptCannotAssignFormat);
        default:
            FailNamedAt(name, msg::kScriptUnknownIdentifierFormat);
    }
}

const TValue& TInterpreter::Read(const TExpr& name) {
    const TValue& value = Variable(name);
    if (value.IsNull())
        FailNamedAt(name, msg::kScriptNoValueFormat);
    if (value.IsArray())
        FailNamedAt(name, msg::kScriptArrayNeedsIndexFormat);
    return value;
}

TValue& TInterpreter::Element(const TExpr& indexed) {
    if (indexed.Kind == TExprKind::ekRoutineTarget)
        FailNamedAt(indexed, msg::kScriptCannotAssignFormat);
    if (indexed.Kind != TExprKind::ekIndexGlobal && indexed.Kind != TExprKind::ekIndexLocal)
        FailNamedAt(indexed, msg::kScriptUnknownIdentifierFormat);
    // Indices first: evaluating them may call routines and move the frames.
    std::int64_t indices[kMaxArguments];
    const std::size_t count = indexed.Args.size();
    for (std::size_t i = 0; i < count; ++i) {
        const long double number = NumberOf(*indexed.Args[i]);
        FAt = indexed.Args[i];
        indices[i] = Integral(number);
    }
    const TValue& holder = indexed.Kind == TExprKind::ekIndexGlobal
                               ? (*FGlobals)[static_cast<std::size_t>(indexed.Slot)]
                               : FStack[FBase + static_cast<std::size_t>(indexed.Slot)];
    // Fetched after all indices are evaluated, since a routine called by one of them may have
    // replaced the array.
    TArray* array = holder.AsArray();
    if (array == nullptr)
        FailNamedAt(indexed, msg::kScriptNotArrayFormat);
    // Too few or too many indices are reported as an index out of range.
    if (count != array->Bounds.size())
        FailNamedAt(indexed, msg::kScriptIndexOutOfRangeFormat);
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (indices[i] < 0 || indices[i] > array->Bounds[i])
            FailNamedAt(indexed, msg::kScriptIndexOutOfRangeFormat);
        // Row-major order, the last index moving fastest. With bounds 2 and 3, the indices 1 and 2
        // give 0 * 3 + 1 = 1, then 1 * 4 + 2 = 6.
        offset = offset * (array->Bounds[i] + 1) + indices[i];
    }
    return array->Items[static_cast<std::size_t>(offset)];
}

void TInterpreter::Assign(const TExpr& target, TValue value) {
    // Stores without Retain, which is enough for the numbers ExecuteFor assigns; text stored this
    // way would escape the count.
    if (target.HasParentheses)
        Element(target) = std::move(value);
    else
        Variable(target) = std::move(value);
}

// Expressions.

TValue TInterpreter::Evaluate(const TExpr& expr) {
    // When an operand turns out not to be a number, the whole expression is evaluated again the
    // general way. That repeats no effects, because the number path only reads constants and
    // variables and calculates.
    if (expr.Arithmetic) {
        long double number = 0;
        if (TryNumber(expr, number))
            return TValue::Number(number);
    }
    return EvaluateGeneric(expr);
}

/// Leaves without a call, the rest through NumberValue.
inline long double TInterpreter::Operand(const TExpr& expr) {
    switch (expr.Kind) {
        case TExprKind::ekConstant:
            return expr.Constant.AsNumber();
        case TExprKind::ekGlobal:
        case TExprKind::ekLocal: {
            const TValue& value = expr.Kind == TExprKind::ekGlobal
                                      ? (*FGlobals)[static_cast<std::size_t>(expr.Slot)]
                                      : FStack[FBase + static_cast<std::size_t>(expr.Slot)];
            // Only raises the flag and goes on; the number returned then means nothing and must
            // not be used.
            if (!value.IsNumber())
                FNotNumber = true;
            return value.AsNumber();
        }
        default:
            return NumberValue(expr);
    }
}

inline bool TInterpreter::TryNumber(const TExpr& expr, long double& result) {
    // The flag stays set once raised, so it has to be cleared before each attempt.
    FNotNumber = false;
    result = NumberValue(expr);
    return !FNotNumber;
}

// Returns in a register; the operators are inlined (Arithmetic).
long double TInterpreter::NumberValue(const TExpr& expr) {
    // Handles constants, plain variables, unary and binary nodes; any other kind would be taken
    // for a binary one, so only expressions marked Arithmetic may come here. A unary node is
    // always negated.
    switch (expr.Kind) {
        case TExprKind::ekConstant:
        case TExprKind::ekGlobal:
        case TExprKind::ekLocal:
            return Operand(expr);
        case TExprKind::ekUnary:
            return -Operand(*expr.Left);
        default: {
            const long double a = Operand(*expr.Left);
            // Stops before the operator runs, so that a meaningless operand cannot cause an
            // arithmetic fault where the general path would give the proper outcome.
            if (FNotNumber)
                return 0;
            const long double b = Operand(*expr.Right);
            if (FNotNumber)
                return 0;
            // Set after the operands, which may have set it to their own operators, so a fault is
            // reported at this one.
            FAt = &expr;
            return Arithmetic(expr.Op, a, b);
        }
    }
}

TValue TInterpreter::EvaluateGeneric(const TExpr& expr) {
    switch (expr.Kind) {
        case TExprKind::ekConstant:
            return expr.Constant;
        case TExprKind::ekGlobal:
        case TExprKind::ekLocal:
            return Read(expr);
        case TExprKind::ekIndexGlobal:
        case TExprKind::ekIndexLocal: {
            const TValue& element = Element(expr);
            // An element never assigned is null, just like a variable without a value.
            if (element.IsNull())
                FailNamedAt(expr, msg::kScriptNoValueFormat);
            return element;
        }
        case TExprKind::ekCallRoutine:
            return CallRoutine(expr, true);
        case TExprKind::ekCallLibrary:
            return CallLibrary(expr);
        case TExprKind::ekUnknownFunction:
            FailNamedAt(expr, msg::kScriptUnknownFunctionFormat);
        case TExprKind::ekUnary:
            return EvaluateUnary(expr);
        // Both sides are evaluated, left first, even for logical operators, so a call on the right
        // runs whatever the left gives.
        case TExprKind::ekBinary: {
            // Below a failed number attempt the operands need no second one.
            const TValue left =
                expr.Arithmetic ? EvaluateGeneric(*expr.Left) : Evaluate(*expr.Left);
            const TValue right =
                expr.Arithmetic ? EvaluateGeneric(*expr.Right) : Evaluate(*expr.Right);
            FAt = &expr;
            if (left.IsNumber() && right.IsNumber() && expr.Op != TOperator::opConcat)
                return ApplyNumbers(expr.Op, left.AsNumber(), right.AsNumber());
            // Comparing or joining texts takes time with their length, so it is charged before the
            // work is done.
            if (left.IsString() || right.IsString())
                ChargeText(left.AsString().size() + right.AsString().size());
            return ApplyBinary(expr.Op, left, right);
        }
        default:
            FailNamedAt(expr, msg::kScriptUnknownIdentifierFormat);
    }
}

TValue TInterpreter::EvaluateUnary(const TExpr& expr) {
    const TValue operand = expr.Arithmetic ? EvaluateGeneric(*expr.Left) : Evaluate(*expr.Left);
    FAt = &expr;
    if (expr.Op == TOperator::opNegate) {
        if (!operand.IsNumber())
            Fail(msg::kScriptTypeMismatch);
        return TValue::Number(-operand.AsNumber());
    }
    // Any operator but opNegate is a NOT: logical for a Boolean, bitwise for a number taken as an
    // integer, so 5 gives -6.
    if (operand.IsBoolean())
        return TValue::Boolean(!operand.AsBoolean());
    if (operand.IsNumber())
        return TValue::Number(static_cast<long double>(~Integral(operand.AsNumber())));
    Fail(msg::kScriptTypeMismatch);
}

bool TInterpreter::IsTrue(const TExpr& condition) {
    const TValue value = Evaluate(condition);
    // A number counts as true unless it is zero, so -1 is true; text, null and arrays fail.
    if (value.IsBoolean() || value.IsNumber())
        return value.AsNumber() != 0;
    FailAt(&condition, std::string(msg::kScriptTypeMismatch));
}

long double TInterpreter::NumberOf(const TExpr& expr) {
    return NumberOf(Evaluate(expr), &expr);
}

long double TInterpreter::NumberOf(const TValue& value, const TExpr* at) {
    // Booleans are refused too, not turned into 0 or 1.
    if (!value.IsNumber())
        FailAt(at, std::string(msg::kScriptTypeMismatch));
    return value.AsNumber();
}

TValue TInterpreter::CallRoutine(const TExpr& call, bool resultUsed) {
    const TRoutine& routine = *call.Routine;
    if (call.Args.size() != routine.Parameters.size())
        FailAt(&call, msg::FillFields(msg::kScriptArgumentCountFormat, {routine.Name}));
    char marker = 0;
    const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(&marker);
    // Takes the distance in either direction, so it does not matter which way the native stack
    // grows. The depth count alone would not do, as nested expressions and blocks use native stack
    // as well.
    const std::uintptr_t used = FStackStart > here ? FStackStart - here : here - FStackStart;
    if (FCallDepth >= kMaxCallDepth || used > kMaxNativeStack)
        FailLimit(msg::kScriptCallDepth);
    const std::size_t base = FStack.size();
    // The arguments are evaluated in the caller's frame, as FBase has not moved yet. Calls among
    // them cut the stack back to where they found it, so the arguments end up side by side from
    // `base`.
    for (const auto& arg : call.Args) {
        TValue value = Evaluate(*arg);
        Retain(value);
        FStack.push_back(std::move(value));
    }
    // Parameters are the first slots of the frame and the remaining ones start null. With 10
    // values on the stack, 2 arguments and a FrameSize of 5, the frame covers slots 10 to 14.
    FStack.resize(base + static_cast<std::size_t>(routine.FrameSize));
    const std::size_t callerBase = FBase;
    const TRoutine* caller = FRoutine;
    const TStmt* callerStatement = FCurrent;
    FBase = base;
    FRoutine = &routine;
    ++FCallDepth;
    // The flow is dropped, so a return ends this routine and nothing beyond it. An error skips the
    // restoring below, which Run makes up for at its next start.
    ExecuteBlock(routine.Body);
    --FCallDepth;
    // Moved out before the frame is cut off, which destroys the slot.
    TValue result = routine.IsFunction
                        ? std::move(FStack[base + static_cast<std::size_t>(routine.ResultSlot)])
                        : TValue();
    FStack.resize(base);
    FBase = callerBase;
    FRoutine = caller;
    // Later failures in the calling statement must point to it and not to the routine's last
    // statement.
    FCurrent = callerStatement;
    if (resultUsed && !routine.IsFunction)
        FailAt(&call, msg::FillFields(msg::kScriptSubHasNoValueFormat, {routine.Name}));
    // A function that neither assigned its result nor returned a value fails only where the result
    // is needed.
    if (resultUsed && result.IsNull())
        FailAt(&call, msg::FillFields(msg::kScriptNoResultFormat, {routine.Name}));
    return result;
}

TValue TInterpreter::CallLibrary(const TExpr& call) {
    const TLibraryFunction& function = *call.Function;
    const int count = static_cast<int>(call.Args.size());
    // A negative MaxArguments means there is no upper limit.
    if (count < function.MinArguments ||
        (function.MaxArguments >= 0 && count > function.MaxArguments))
        FailAt(&call, msg::FillFields(msg::kScriptArgumentCountFormat, {function.Name}));
    const std::size_t base = FStack.size();
    std::size_t textBytes = 0;
    for (const auto& arg : call.Args) {
        TValue value = Evaluate(*arg);
        textBytes += value.AsString().size();
        FStack.push_back(std::move(value));
    }
    FAt = &call;
    // The routine gets the arguments in place on the stack. With none, FStack[base] would lie past
    // the end, so it gets null.
    TValue result = function.Routine(count == 0 ? nullptr : &FStack[base], count, *FContext);
    FStack.resize(base);
    // Charged after the call, when the length of the result is known as well.
    ChargeText(textBytes + result.AsString().size());
    return result;
}

}  // namespace quenlox::script
