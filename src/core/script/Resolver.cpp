/*
 * Turns the parsed names of a script into numbered slots, routine pointers or library functions,
 * and marks which expressions are plain arithmetic. A scope is worked through twice: the Declare
 * methods first collect its variables, then the Resolve methods bind each use, so a use may stand
 * before the declaration in the text. The main block goes before the routines, because an
 * assignment in a routine makes a local just when no global or routine has that name. FRoutine
 * tells both groups of methods which scope they are in. The slots and Arithmetic flags set here
 * are what TRegisterBuilder compiles from.
 */
#include "script/Resolver.h"

#include <vector>

#include "script/Lexer.h"
#include "script/Limits.h"
#include "script/Names.h"
#include "util/Messages.h"

namespace quenlox::script {
namespace {

[[noreturn]] void FailDuplicate(std::string_view name, int line, int column) {
    throw TCompileFailure{msg::FillFields(msg::kScriptDuplicateFormat, {name}), line, column};
}

[[noreturn]] void FailDuplicate(const TExpr& name) {
    FailDuplicate(name.Name, name.Line, name.Column);
}

/// The number of the parsed name `name` in `table`, or -1.
int Lookup(const TNameTable& table, const TExpr& name) {
    return table.Find(name.Name, name.NameKey);
}

class TResolver {
  public:
    // The buffer behind FScriptGlobals outlives the resolver and may still hold views into the
    // text of an earlier script, so it is emptied before anything is added.
    TResolver(TProgram& program, const THostNames& hosts, const TScriptLibrary& library)
        : FProgram(program),
          FLibrary(library),
          FHostNames(hosts.Names()),
          FHosts(hosts.Slots()),
          FScriptGlobals(ScriptGlobalBuffer()) {
        FScriptGlobals.clear();
    }

    // The order matters: routine names come first so that assigning to one in the main block does
    // not create a global, and GlobalNames is stored last, when the count of globals is final.
    void Resolve() {
        DeclareRoutines();
        DeclareBlock(FProgram.Main);
        ResolveBlock(FProgram.Main);
        for (auto& routine : FProgram.Routines) ResolveRoutine(*routine);
        StoreGlobalNames();
    }

  private:
    // No DIM has been seen at this point, so a name can clash with a host variable or an earlier
    // routine here; a clash between a routine and a global DIM is found later by DeclareDim.
    void DeclareRoutines() {
        for (auto& routine : FProgram.Routines) {
            if (IsDeclaredGlobal(routine->Name, TNameTable::KeyOf(routine->Name)) ||
                FRoutines.Contains(routine->Name))
                FailDuplicate(routine->Name, routine->Line, routine->Column);
            FRoutines.Add(routine->Name, static_cast<int>(FRoutineList.size()));
            FRoutineList.push_back(routine.get());
        }
    }

    // Declarations: DIM, assignment targets and FOR variables of a block and its inner blocks.

    void DeclareBlock(const TBlock& block) {
        for (const auto& stmt : block) DeclareStatement(*stmt);
    }

    // Inner blocks declare into the same tables as the block around them, so there is no block
    // scope: two DIMs of one name in different branches of an IF are duplicates.
    void DeclareStatement(const TStmt& stmt) {
        switch (stmt.Kind) {
            case TStmtKind::skDim:
                for (const TDimItem& item : stmt.Dims) DeclareDim(*item.Target);
                break;
            case TStmtKind::skAssign:
            case TStmtKind::skFor:
                // A target with parentheses, such as a(1) = 2, declares nothing; ResolveName later
                // looks for an existing array or routine of that name.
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

    // In a routine a DIM may hide a global or a routine, but not a parameter, an earlier DIM or
    // the function's own result. In the main block it must differ from host variables, earlier
    // DIMs and routines.
    void DeclareDim(const TExpr& name) {
        if (FRoutine != nullptr) {
            if (Lookup(FDeclaredLocals, name) >= 0 || IsOwnResult(name.Name))
                FailDuplicate(name);
            FDeclaredLocals.Add(name.Name, 0, name.NameKey);
            // If an earlier assignment already made the name a local, this changes nothing and the
            // slot stays; that is no duplicate, since FDeclaredLocals holds parameters and DIMs
            // alone.
            AddLocal(name.Name, name.NameKey);
            return;
        }
        if (IsDeclaredGlobal(name.Name, name.NameKey) || Lookup(FRoutines, name) >= 0)
            FailDuplicate(name);
        FDimmedGlobals.Add(name.Name, 0, name.NameKey);
        AddGlobal(name);
    }

    // An assignment declares a variable just when the name means nothing yet, so in a routine it
    // writes an existing global instead of hiding it.
    void DeclareAssigned(const TExpr& name) {
        if (FRoutine != nullptr) {
            if (Lookup(FLocals, name) >= 0 || IsOwnResult(name.Name) ||
                GlobalSlot(name.Name, name.NameKey) >= 0 || Lookup(FRoutines, name) >= 0)
                return;
            AddLocal(name.Name, name.NameKey);
            return;
        }
        if (Lookup(FRoutines, name) < 0)
            AddGlobal(name);
    }

    /// The global slot of a name: the host's, then the script's; -1 when there is none.
    int GlobalSlot(std::string_view name, std::uint32_t key) const {
        const int host = FHosts.Find(name, key);
        return host >= 0 ? host : FGlobals.Find(name, key);
    }

    // Script slots continue after the host's: with 3 host names and one script global already
    // added, the next gets slot 3 + 1 = 4. The slot is taken from the list's size, so it must be
    // computed before the name is appended.
    void AddGlobal(const TExpr& name) {
        if (GlobalSlot(name.Name, name.NameKey) >= 0)
            return;
        // Names added here are views into the source text, which outlives the resolver.
        FGlobals.Add(name.Name, static_cast<int>(FHostNames.size() + FScriptGlobals.size()),
                     name.NameKey);
        FScriptGlobals.push_back(name.Name);
    }

    /// The program's GlobalNames, once every global is declared: the host's, then the
    /// script's, in an array of the arena.
    void StoreGlobalNames() {
        // Position in the array equals slot number, hosts first. The host entries are views into
        // the strings of THostNames, which must therefore live as long as GlobalNames is read.
        const std::size_t hosts = FHostNames.size();
        const std::size_t count = hosts + FScriptGlobals.size();
        auto* names = reinterpret_cast<std::string_view*>(
            FProgram.Arena.NewBytes(count * sizeof(std::string_view)));
        for (std::size_t i = 0; i < hosts; ++i) ::new (names + i) std::string_view(FHostNames[i]);
        for (std::size_t i = 0; i < FScriptGlobals.size(); ++i)
            ::new (names + hosts + i) std::string_view(FScriptGlobals[i]);
        FProgram.GlobalNames = {names, count};
    }

    /// The script's globals of one resolution at a time on a thread, in the order added;
    /// kept between resolutions so that a compile does not allocate them anew (made anew,
    /// they cost the compile of the start formula 11 %, BM_CompileStartFormula).
    static std::vector<std::string_view>& ScriptGlobalBuffer() {
        thread_local std::vector<std::string_view> buffer;
        return buffer;
    }

    void AddLocal(std::string_view name, std::uint32_t key) {
        if (FLocals.Find(name, key) >= 0)
            return;
        FLocals.Add(name, FRoutineFrame++, key);
    }

    /// A host variable or a global declared by DIM.
    bool IsDeclaredGlobal(std::string_view name, std::uint32_t key) const {
        return FHosts.Find(name, key) >= 0 || FDimmedGlobals.Find(name, key) >= 0;
    }

    bool IsOwnResult(std::string_view name) const {
        return FRoutine != nullptr && FRoutine->IsFunction && SameName(name, FRoutine->Name);
    }

    // Routines.

    void ResolveRoutine(TRoutine& routine) {
        // While FRoutine is set, the Declare methods add locals instead of globals; the tables and
        // the frame counter start empty for each routine.
        FRoutine = &routine;
        FLocals.Clear();
        FDeclaredLocals.Clear();
        FRoutineFrame = 0;
        // Parameters take the first frame slots in their order, then a function's result, then the
        // other locals: with two parameters these are 0 and 1, the result is 2 and further locals
        // start at 3. The views carry no position, so a duplicate is reported at the routine's.
        for (const std::string_view parameter : routine.Parameters) {
            const std::uint32_t key = TNameTable::KeyOf(parameter);
            if (FDeclaredLocals.Find(parameter, key) >= 0 || IsOwnResult(parameter))
                FailDuplicate(parameter, routine.Line, routine.Column);
            FDeclaredLocals.Add(parameter, 0, key);
            AddLocal(parameter, key);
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
        // The difference from this count gives the nodes of the statement's own expressions for
        // Work: fewer than kNodesPerWorkUnit make 1, twice that number makes 3.
        const std::int64_t nodesBefore = FNodes;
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
        // Needs the target's kind and the value's flag, so both must be resolved before. The test
        // of Kind comes first because other statements may lack a target or value.
        stmt.NumberAssignment =
            stmt.Kind == TStmtKind::skAssign && stmt.Op == TOperator::opNone &&
            (stmt.Target->Kind == TExprKind::ekGlobal || stmt.Target->Kind == TExprKind::ekLocal) &&
            stmt.Value->Arithmetic;
        for (TBranch& branch : stmt.Branches) {
            ResolveOptional(branch.Condition);
            for (TCaseTest& test : branch.Tests) {
                ResolveOptional(test.Low);
                ResolveOptional(test.High);
            }
        }
        // Conditions of later branches count too: a statement's work is bounded.
        stmt.Work = 1 + static_cast<int>((FNodes - nodesBefore) / kNodesPerWorkUnit);
        // Bodies are resolved after Work is set, so that their nodes count for the inner
        // statements and not for this one too.
        for (TBranch& branch : stmt.Branches) ResolveBlock(branch.Body);
        ResolveBlock(stmt.Body);
        ResolveBlock(stmt.ElseBody);
    }

    void ResolveOptional(TExprPtr& expr) {
        if (expr)
            ResolveExpression(*expr);
    }

    void ResolveExpression(TExpr& expr) {
        ++FNodes;
        if (expr.Kind == TExprKind::ekName) {
            ResolveName(expr, false);
        } else {
            if (expr.Left)
                ResolveExpression(*expr.Left);
            if (expr.Right)
                ResolveExpression(*expr.Right);
        }
        // Set on the way back up, since it reads the operands' flags and the kind that ResolveName
        // has just given a name.
        expr.Arithmetic = IsArithmetic(expr);
    }

    // In -(a + 2) the variable, the number, the sum and the negation all pass. With an array
    // element a(1) in place of a, the element fails and so does everything above it. A variable
    // passes whatever is assigned to it.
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

    // The first match wins: own result, local, global, routine, library function. A script's
    // variable or routine thus hides a library function of the same name.
    void ResolveName(TExpr& name, bool isTarget) {
        for (auto& arg : name.Args) ResolveExpression(*arg);
        if (name.Kind != TExprKind::ekName)
            return;
        const bool indexed = name.HasParentheses;
        // Inside function f, a bare f is its result variable, while f(n - 1) goes on to the
        // routine table and becomes a recursive call.
        if (!indexed && IsOwnResult(name.Name)) {
            Bind(name, TExprKind::ekLocal, FRoutine->ResultSlot);
            return;
        }
        if (FRoutine != nullptr) {
            if (const int slot = Lookup(FLocals, name); slot >= 0) {
                Bind(name, indexed ? TExprKind::ekIndexLocal : TExprKind::ekLocal, slot);
                return;
            }
        }
        if (const int slot = GlobalSlot(name.Name, name.NameKey); slot >= 0) {
            Bind(name, indexed ? TExprKind::ekIndexGlobal : TExprKind::ekGlobal, slot);
            return;
        }
        if (const int routine = Lookup(FRoutines, name); routine >= 0) {
            name.Kind = isTarget ? TExprKind::ekRoutineTarget : TExprKind::ekCallRoutine;
            name.Routine = FRoutineList[static_cast<std::size_t>(routine)];
            return;
        }
        // Library functions are not looked up for a target, as they cannot be assigned.
        if (!isTarget) {
            if (const TLibraryFunction* function = FLibrary.Find(name.Name)) {
                name.Kind = TExprKind::ekCallLibrary;
                name.Function = function;
                return;
            }
        }
        // An unknown name does not stop the resolution; the node just records whether it was used
        // like a function or like a variable.
        name.Kind = indexed && !isTarget ? TExprKind::ekUnknownFunction : TExprKind::ekUnknownName;
    }

    static void Bind(TExpr& name, TExprKind kind, int slot) {
        name.Kind = kind;
        name.Slot = slot;
    }

    TProgram& FProgram;
    const TScriptLibrary& FLibrary;
    const std::vector<std::string>& FHostNames;
    const TNameTable& FHosts;
    std::vector<std::string_view>& FScriptGlobals;
    /// The script's globals.
    TNameTable FGlobals;
    // Globals with a DIM, kept apart from FGlobals so that a DIM after a plain assignment to the
    // same name is accepted while a second DIM is not.
    TNameTable FDimmedGlobals;
    TNameTable FRoutines;  ///< index into FRoutineList
    std::vector<const TRoutine*> FRoutineList;
    const TRoutine* FRoutine = nullptr;
    TNameTable FLocals;
    TNameTable FDeclaredLocals;
    // The next free slot of the current routine's frame, and its FrameSize once the body is
    // declared.
    int FRoutineFrame = 0;
    /// Expression nodes resolved so far.
    std::int64_t FNodes = 0;
};

}  // namespace

// A host name's slot is its position in the list, the same index by which
// TRegisterProgram::Evaluate reads the host numbers.
THostNames::THostNames(std::vector<std::string> names) : FNames(std::move(names)) {
    for (std::size_t i = 0; i < FNames.size(); ++i) FSlots.Add(FNames[i], static_cast<int>(i));
}

std::shared_ptr<const THostNames> THostNames::For(const std::vector<std::string>& names) {
    // A program compiles its formulas for one set of names, or a few in turn: the last
    // set spares the copy and the table nearly every time (made anew, they cost the
    // compile of the start formula 24 %, BM_CompileStartFormula).
    thread_local std::shared_ptr<const THostNames> last;
    // The order counts as well as the names, because slots are positions.
    const auto same = [&names](const std::vector<std::string>& known) {
        if (known.size() != names.size())
            return false;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!SameText(known[i], names[i]))
                return false;
        return true;
    };
    // Replacing the kept set does not disturb earlier callers: each shares ownership of the set it
    // was given.
    if (!last || !same(last->Names()))
        last = std::make_shared<const THostNames>(names);
    return last;
}

// A duplicate name leaves as TCompileFailure, possibly with part of the tree already bound and
// with GlobalNames not yet stored.
void ResolveNames(TProgram& program, const THostNames& hosts, const TScriptLibrary& library) {
    TResolver(program, hosts, library).Resolve();
}

}  // namespace quenlox::script
