#include "script/Resolver.h"

#include <unordered_map>
#include <unordered_set>

#include "script/Lexer.h"
#include "script/Names.h"
#include "util/Messages.h"

namespace quenlox::script {
namespace {

using TSlotMap = std::unordered_map<std::string_view, int, TNameHash, TNameEqual>;
using TNameSet = std::unordered_set<std::string_view, TNameHash, TNameEqual>;

[[noreturn]] void FailDuplicate(const TExpr& name) {
    throw TCompileFailure{msg::FillFields(msg::kScriptDuplicateFormat, {name.Name}), name.Line,
                          name.Column};
}

int Lookup(const TSlotMap& map, std::string_view name) {
    const auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

class TResolver {
  public:
    TResolver(TProgram& program, const std::vector<std::string>& hostNames,
              const TScriptLibrary& library)
        : FProgram(program), FLibrary(library) {
        // Views into hostNames, which outlives the resolver; GlobalNames still grows.
        FProgram.GlobalNames = hostNames;
        for (std::size_t i = 0; i < hostNames.size(); ++i) {
            FGlobals.emplace(hostNames[i], static_cast<int>(i));
            FDeclaredGlobals.insert(hostNames[i]);
        }
    }

    void Resolve() {
        DeclareRoutines();
        DeclareBlock(FProgram.Main);
        // GlobalNames grew while declaring; rebuild the views over its final storage.
        FGlobals.clear();
        for (std::size_t i = 0; i < FProgram.GlobalNames.size(); ++i)
            FGlobals.emplace(FProgram.GlobalNames[i], static_cast<int>(i));
        ResolveBlock(FProgram.Main);
        for (auto& routine : FProgram.Routines) ResolveRoutine(*routine);
    }

  private:
    void DeclareRoutines() {
        for (auto& routine : FProgram.Routines) {
            TExpr at;
            at.Name = routine->Name;
            at.Line = routine->Line;
            at.Column = routine->Column;
            if (FDeclaredGlobals.count(routine->Name) != 0 || FRoutines.count(routine->Name) != 0)
                FailDuplicate(at);
            FRoutines.emplace(routine->Name, routine.get());
        }
    }

    // Declarations: DIM, assignment targets and FOR variables of a block and its inner blocks.

    void DeclareBlock(const TBlock& block) {
        for (const auto& stmt : block) DeclareStatement(*stmt);
    }

    void DeclareStatement(const TStmt& stmt) {
        switch (stmt.Kind) {
            case TStmtKind::skDim:
                for (const TDimItem& item : stmt.Dims) DeclareDim(*item.Target);
                break;
            case TStmtKind::skAssign:
            case TStmtKind::skFor:
                if (!stmt.Target->HasParentheses)
                    DeclareAssigned(*stmt.Target);
                break;
            default:
                break;
        }
        for (const TBranch& branch : stmt.Branches) DeclareBlock(branch.Body);
        DeclareBlock(stmt.Body);
        DeclareBlock(stmt.ElseBody);
    }

    void DeclareDim(const TExpr& name) {
        if (FRoutine != nullptr) {
            if (FDeclaredLocals.count(name.Name) != 0 || IsOwnResult(name.Name))
                FailDuplicate(name);
            FDeclaredLocals.insert(name.Name);
            AddLocal(name.Name);
            return;
        }
        if (FDeclaredGlobals.count(name.Name) != 0 || FRoutines.count(name.Name) != 0)
            FailDuplicate(name);
        FDeclaredGlobals.insert(name.Name);
        AddGlobal(name.Name);
    }

    void DeclareAssigned(const TExpr& name) {
        if (FRoutine != nullptr) {
            if (Lookup(FLocals, name.Name) >= 0 || IsOwnResult(name.Name) ||
                Lookup(FGlobals, name.Name) >= 0 || FRoutines.count(name.Name) != 0)
                return;
            AddLocal(name.Name);
            return;
        }
        if (FRoutines.count(name.Name) == 0)
            AddGlobal(name.Name);
    }

    void AddGlobal(std::string_view name) {
        if (Lookup(FGlobals, name) >= 0)
            return;
        // Names added here are views into the tree, which outlives the resolver.
        FGlobals.emplace(name, static_cast<int>(FProgram.GlobalNames.size()));
        FProgram.GlobalNames.emplace_back(name);
    }

    void AddLocal(std::string_view name) {
        if (Lookup(FLocals, name) >= 0)
            return;
        FLocals.emplace(name, FRoutineFrame++);
    }

    bool IsOwnResult(std::string_view name) const {
        return FRoutine != nullptr && FRoutine->IsFunction && SameName(name, FRoutine->Name);
    }

    // Routines.

    void ResolveRoutine(TRoutine& routine) {
        FRoutine = &routine;
        FLocals.clear();
        FDeclaredLocals.clear();
        FRoutineFrame = 0;
        for (const std::string& parameter : routine.Parameters) {
            TExpr at;
            at.Name = parameter;
            at.Line = routine.Line;
            at.Column = routine.Column;
            if (FDeclaredLocals.count(parameter) != 0 || IsOwnResult(parameter))
                FailDuplicate(at);
            FDeclaredLocals.insert(parameter);
            AddLocal(parameter);
        }
        if (routine.IsFunction)
            routine.ResultSlot = FRoutineFrame++;
        DeclareBlock(routine.Body);
        ResolveBlock(routine.Body);
        routine.FrameSize = FRoutineFrame;
        FRoutine = nullptr;
    }

    // Uses.

    void ResolveBlock(TBlock& block) {
        for (auto& stmt : block) ResolveStatement(*stmt);
    }

    void ResolveStatement(TStmt& stmt) {
        if (stmt.Target)
            ResolveName(*stmt.Target, true);
        ResolveOptional(stmt.Value);
        ResolveOptional(stmt.Limit);
        ResolveOptional(stmt.Step);
        ResolveOptional(stmt.PreCondition);
        ResolveOptional(stmt.PostCondition);
        for (TDimItem& item : stmt.Dims) {
            ResolveName(*item.Target, true);
            for (auto& bound : item.Bounds) ResolveExpression(*bound);
            ResolveOptional(item.Value);
        }
        for (TBranch& branch : stmt.Branches) {
            ResolveOptional(branch.Condition);
            for (TCaseTest& test : branch.Tests) {
                ResolveOptional(test.Low);
                ResolveOptional(test.High);
            }
            ResolveBlock(branch.Body);
        }
        ResolveBlock(stmt.Body);
        ResolveBlock(stmt.ElseBody);
    }

    void ResolveOptional(TExprPtr& expr) {
        if (expr)
            ResolveExpression(*expr);
    }

    void ResolveExpression(TExpr& expr) {
        if (expr.Kind == TExprKind::ekName) {
            ResolveName(expr, false);
        } else {
            if (expr.Left)
                ResolveExpression(*expr.Left);
            if (expr.Right)
                ResolveExpression(*expr.Right);
        }
        expr.Arithmetic = IsArithmetic(expr);
    }

    static bool IsArithmetic(const TExpr& expr) {
        switch (expr.Kind) {
            case TExprKind::ekConstant:
                return expr.Constant.IsNumber();
            case TExprKind::ekGlobal:
            case TExprKind::ekLocal:
                return true;
            case TExprKind::ekUnary:
                return expr.Op == TOperator::opNegate && expr.Left->Arithmetic;
            case TExprKind::ekBinary:
                return IsArithmeticOperator(expr.Op) && expr.Left->Arithmetic &&
                       expr.Right->Arithmetic;
            default:
                return false;
        }
    }

    void ResolveName(TExpr& name, bool isTarget) {
        for (auto& arg : name.Args) ResolveExpression(*arg);
        if (name.Kind != TExprKind::ekName)
            return;
        const bool indexed = name.HasParentheses;
        if (!indexed && IsOwnResult(name.Name)) {
            Bind(name, TExprKind::ekLocal, FRoutine->ResultSlot);
            return;
        }
        if (FRoutine != nullptr) {
            if (const int slot = Lookup(FLocals, name.Name); slot >= 0) {
                Bind(name, indexed ? TExprKind::ekIndexLocal : TExprKind::ekLocal, slot);
                return;
            }
        }
        if (const int slot = Lookup(FGlobals, name.Name); slot >= 0) {
            Bind(name, indexed ? TExprKind::ekIndexGlobal : TExprKind::ekGlobal, slot);
            return;
        }
        if (const auto routine = FRoutines.find(name.Name); routine != FRoutines.end()) {
            name.Kind = isTarget ? TExprKind::ekRoutineTarget : TExprKind::ekCallRoutine;
            name.Routine = routine->second;
            return;
        }
        if (!isTarget) {
            if (const TLibraryFunction* function = FLibrary.Find(name.Name)) {
                name.Kind = TExprKind::ekCallLibrary;
                name.Function = function;
                return;
            }
        }
        name.Kind = indexed && !isTarget ? TExprKind::ekUnknownFunction : TExprKind::ekUnknownName;
    }

    static void Bind(TExpr& name, TExprKind kind, int slot) {
        name.Kind = kind;
        name.Slot = slot;
    }

    TProgram& FProgram;
    const TScriptLibrary& FLibrary;
    TSlotMap FGlobals;
    TNameSet FDeclaredGlobals;
    std::unordered_map<std::string_view, const TRoutine*, TNameHash, TNameEqual> FRoutines;
    const TRoutine* FRoutine = nullptr;
    TSlotMap FLocals;
    TNameSet FDeclaredLocals;
    int FRoutineFrame = 0;
};

}  // namespace

void ResolveNames(TProgram& program, const std::vector<std::string>& hostNames,
                  const TScriptLibrary& library) {
    TResolver(program, hostNames, library).Resolve();
}

}  // namespace quenlox::script
