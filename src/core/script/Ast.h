#pragma once
// The syntax tree the parser builds and the resolver completes: every name is bound to a
// global slot, a slot of its routine's frame, a script routine or a library function
// before the interpreter runs the tree. The expression and statement nodes belong to the
// arena of their TProgram; the tree links them by plain pointers. Names in the tree are
// views into the source lines (and the host's names), which must outlive it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "script/Value.h"

namespace quenlox::script {

struct TLibraryFunction;
struct TRoutine;
struct TStmt;

enum class TOperator : std::uint8_t {
    opNone,
    opAdd,
    opSubtract,
    opConcat,
    opOr,
    opXor,
    opMultiply,
    opDivide,
    opIntDivide,
    opMod,
    opAnd,
    opEqual,
    opNotEqual,
    opLess,
    opGreater,
    opLessEqual,
    opGreaterEqual,
    opNegate,
    opNot,
};

/// + - * / \ MOD AND OR XOR: operators that give a number from two numbers.
inline bool IsArithmeticOperator(TOperator op) {
    switch (op) {
        case TOperator::opAdd:
        case TOperator::opSubtract:
        case TOperator::opMultiply:
        case TOperator::opDivide:
        case TOperator::opIntDivide:
        case TOperator::opMod:
        case TOperator::opAnd:
        case TOperator::opOr:
        case TOperator::opXor:
            return true;
        default:
            return false;
    }
}

enum class TExprKind : std::uint8_t {
    ekConstant,
    ekName,             ///< parsed name, not yet resolved
    ekGlobal,           ///< global variable Slot
    ekLocal,            ///< frame variable Slot
    ekIndexGlobal,      ///< element Args of the array in global Slot
    ekIndexLocal,       ///< element Args of the array in frame Slot
    ekCallRoutine,      ///< Routine(Args)
    ekCallLibrary,      ///< Function(Args)
    ekUnknownName,      ///< run-time error: unknown identifier
    ekUnknownFunction,  ///< run-time error: unknown function
    ekRoutineTarget,    ///< run-time error: a routine as assignment target
    ekUnary,
    ekBinary,
};

struct TExpr;

/// Nodes in order, as an array in the program's arena: the arguments of a call, the
/// indices of an element, the statements of a block.
template <typename T>
struct TNodeList {
    T* const* Items = nullptr;
    std::uint32_t Count = 0;

    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    T* operator[](std::size_t i) const { return Items[i]; }
    T* const* begin() const { return Items; }
    T* const* end() const { return Items + Count; }
};

using TExprList = TNodeList<TExpr>;

struct TExpr {
    TExprKind Kind = TExprKind::ekConstant;
    TOperator Op = TOperator::opNone;
    bool HasParentheses = false;  ///< a name written with an argument list
    /// Only number constants, variables, negation and arithmetic below: the interpreter
    /// first tries it as plain numbers. Set by the resolver.
    bool Arithmetic = false;
    int Line = 0;
    int Column = 0;
    int Height = 1;
    int Slot = -1;
    /// TNameTable::KeyOf(Name), for the names the parser made.
    std::uint32_t NameKey = 0;
    TValue Constant;
    std::string_view Name;  ///< as written
    TExpr* Left = nullptr;
    TExpr* Right = nullptr;
    TExprList Args;
    const TRoutine* Routine = nullptr;
    const TLibraryFunction* Function = nullptr;
};
/// A node of the program's arena; null where a part is absent.
using TExprPtr = TExpr*;

using TBlock = TNodeList<TStmt>;

enum class TStmtKind : std::uint8_t {
    skAssign,  ///< Target = Value, or Target Op= Value
    skCall,    ///< Value is a call; its result is dropped
    skDim,
    skIf,
    skFor,
    skWhile,
    skDo,
    skSelect,
    skBreak,     ///< EXIT FOR/DO/WHILE, bare EXIT, BREAK: leaves Loop
    skContinue,  ///< next turn of Loop
    skReturn,    ///< RETURN [Value], EXIT SUB, EXIT FUNCTION
};

/// One variable of a DIM statement.
struct TDimItem {
    TExprPtr Target = nullptr;     ///< the variable, as a name
    std::vector<TExprPtr> Bounds;  ///< highest index of each dimension; empty: not an array
    TValue Initial;                ///< the value of its type
    TExprPtr Value = nullptr;      ///< DIM x = value
};

/// An IF branch (Condition THEN Body) or a CASE clause (Tests, Body).
struct TCaseTest {
    TOperator Op = TOperator::opEqual;  ///< Subject Op Low; or Low <= Subject <= High
    TExprPtr Low = nullptr;
    TExprPtr High = nullptr;
};

struct TBranch {
    TExprPtr Condition = nullptr;
    std::vector<TCaseTest> Tests;
    TBlock Body;
};

struct TStmt {
    TStmtKind Kind = TStmtKind::skAssign;
    int Line = 0;
    int Column = 0;
    TOperator Op = TOperator::opNone;
    TExprPtr Target = nullptr;  ///< assignment target, FOR variable
    TExprPtr Value = nullptr;   ///< assigned value, call, FOR start, SELECT subject, RETURN value
    TExprPtr Limit = nullptr;   ///< FOR limit
    TExprPtr Step = nullptr;    ///< FOR step (null: 1)
    TExprPtr PreCondition = nullptr;   ///< WHILE/DO WHILE/DO UNTIL condition at the top
    TExprPtr PostCondition = nullptr;  ///< LOOP WHILE/UNTIL condition at the bottom
    bool PreUntil = false;
    bool PostUntil = false;
    std::vector<TDimItem> Dims;
    std::vector<TBranch> Branches;  ///< IF/ELSEIF branches, CASE clauses
    TBlock Body;                    ///< loop body
    TBlock ElseBody;                ///< ELSE, CASE ELSE
    bool HasElse = false;
    /// A plain `variable = Arithmetic expression`: tried as numbers first. Set by the resolver.
    bool NumberAssignment = false;
    /// Units of work one execution costs the run's clock (Limits.h): 1, more for big
    /// expressions. Set by the resolver.
    int Work = 1;
    const TStmt* Loop = nullptr;  ///< the loop BREAK/CONTINUE act on
};

struct TRoutine {
    std::string_view Name;
    bool IsFunction = false;
    int Line = 0;
    int Column = 0;
    std::vector<std::string_view> Parameters;
    TBlock Body;
    int ResultSlot = -1;  ///< frame slot of a function's result
    int FrameSize = 0;    ///< parameters, result, locals
};

/// Owns the nodes of one tree. They are placed one after the other in blocks of memory
/// (the first inside the arena), so that a tree costs a few allocations instead of one
/// per node. The arena runs the destructors that have work to do, newest first, and frees
/// the blocks; a node whose destructor has nothing to release costs no bookkeeping.
class TNodeArena {
  public:
    TNodeArena() = default;
    TNodeArena(const TNodeArena&) = delete;
    TNodeArena& operator=(const TNodeArena&) = delete;
    ~TNodeArena();

    /// A new default-initialised T that lives as long as the arena. The nodes give every
    /// member an initialiser; value-initialising them would also zero the whole node first,
    /// which compilers do with a slow string store.
    template <typename T>
    T* New() {
        T* node = NewUntracked<T>();
        if constexpr (!std::is_trivially_destructible_v<T>)
            Track(node);
        return node;
    }
    /// The same without its destructor: for a node that holds nothing to release until it
    /// is given to Track.
    template <typename T>
    T* NewUntracked() {
        static_assert(alignof(T) <= kAlignment, "the arena aligns to kAlignment");
        return ::new (Allocate(sizeof(T))) T;
    }
    /// Runs the destructor of `node`, made by NewUntracked, with the arena's.
    template <typename T>
    void Track(T* node) {
        FNewest = ::new (Allocate(sizeof(TCleanup))) TCleanup{&Destroy<T>, node, FNewest};
    }
    /// A copy of `count` items at `items` that lives as long as the arena.
    template <typename T>
    const T* Copy(const T* items, std::size_t count) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        static_assert(alignof(T) <= kAlignment, "the arena aligns to kAlignment");
        if (count == 0)
            return nullptr;
        T* copy = static_cast<T*>(Allocate(count * sizeof(T)));
        for (std::size_t i = 0; i < count; ++i) copy[i] = items[i];
        return copy;
    }
    /// `bytes` of uninitialised memory, aligned for any node, that lives as long as the
    /// arena; for arrays that belong with the tree.
    std::byte* NewBytes(std::size_t bytes) { return static_cast<std::byte*>(Allocate(bytes)); }

  private:
    static constexpr std::size_t kAlignment = 16;
    struct TCleanup {
        void (*DestroyNode)(void* node);
        void* Node;
        TCleanup* Previous;
    };
    struct TBlockLink {
        TBlockLink* Next;
    };

    template <typename T>
    static void Destroy(void* node) {
        static_cast<T*>(node)->~T();
    }
    void* Allocate(std::size_t bytes) {
        bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
        if (bytes > FFree) [[unlikely]]
            AddBlock(bytes);
        void* memory = FNext;
        FNext += bytes;
        FFree -= bytes;
        return memory;
    }
    void AddBlock(std::size_t bytes);

    /// Enough for the nodes of a few lines of formula.
    static constexpr std::size_t kFirstBlockBytes = 4096;
    alignas(kAlignment) std::byte FFirstBlock[kFirstBlockBytes];
    std::byte* FNext = FFirstBlock;
    std::size_t FFree = kFirstBlockBytes;
    std::size_t FLastBlockBytes = kFirstBlockBytes;
    TBlockLink* FBlocks = nullptr;
    TCleanup* FNewest = nullptr;
};

struct TProgram {
    // User-provided, so that `new TProgram()` does not zero the arena's first block: with
    // that, value-initialised nodes and name tables, compiling the start formula takes
    // 1.6 times as long (BM_CompileStartFormula).
    TProgram() {}
    /// First, so that it outlives everything that points into it.
    TNodeArena Arena;
    TBlock Main;
    std::vector<std::unique_ptr<TRoutine>> Routines;
    /// Global slots: the host's variables first (in the order added), then the script's;
    /// an array in the arena.
    std::span<const std::string_view> GlobalNames;
};

}  // namespace quenlox::script
