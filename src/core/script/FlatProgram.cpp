#include "script/FlatProgram.h"

#include <climits>
#include <cstring>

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
    FRegisters.assign(program.GlobalNames.size(), 0.0L);
    FAssigned.assign(program.GlobalNames.size(), false);
    for (const auto& stmt : program.Main) {
        if (!CompileStatement(*stmt)) {
            Reset();
            return false;
        }
    }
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
    if (value != target)
        FCode.push_back({TFlatOp::foMove, target, static_cast<std::uint32_t>(value), 0});
    FAssigned[target] = true;
    return true;
}

std::int64_t TFlatProgram::CompileExpression(const TExpr& expr, std::int64_t target) {
    if (!expr.Arithmetic || expr.HasParentheses)
        return -1;
    switch (expr.Kind) {
        case TExprKind::ekConstant:
            return NewConstant(expr.Constant.AsNumber());
        case TExprKind::ekGlobal: {
            const auto slot = static_cast<std::size_t>(expr.Slot);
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

void TFlatProgram::StoreRun(const double* hostNumbers, std::vector<TValue>& globals) const {
    for (const std::uint32_t slot : FUnassignedHosts) globals[slot].SetNumber(hostNumbers[slot]);
    for (const std::uint32_t slot : FUnassignedScript) globals[slot].SetNull();
    StoreResults(globals);
}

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
        faults += result - result;
        registers[instruction.Target] = result;
        last = result;
        lastTarget = instruction.Target;
    }
    return faults == 0;
}

}  // namespace quenlox::script
