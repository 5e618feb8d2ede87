#include "script/Parser.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "script/Limits.h"
#include "script/Names.h"
#include "util/Messages.h"

namespace quenlox::script {
namespace {

using K = TTokenKind;

/// The binary operator of a token, from kTokenTable; null for other tokens.
const TTokenInfo* FindBinaryOperator(TTokenKind kind) {
    // Level 0 in the table marks a token that is no binary operator; ParseLevel relies on the same
    // convention.
    const TTokenInfo& info = TokenInfo(kind);
    return info.Level != 0 ? &info : nullptr;
}

// opNone stands both for a plain '=' and for a token that assigns nothing, so ParseNameStatement
// has to test for tkEqual separately.
TOperator CompoundOperator(TTokenKind kind) {
    switch (kind) {
        case K::tkPlusAssign:
            return TOperator::opAdd;
        case K::tkMinusAssign:
            return TOperator::opSubtract;
        case K::tkStarAssign:
            return TOperator::opMultiply;
        case K::tkSlashAssign:
            return TOperator::opDivide;
        default:
            return TOperator::opNone;
    }
}

// Tokens at which ParseBlock stops, whichever construct is open. Whether the token fits the opener
// is checked by the method that parsed the opener. tkEof belongs here so that an unclosed block
// ends at the end of the text instead of looping there.
bool IsBlockEnd(TTokenKind kind) {
    switch (kind) {
        case K::tkEof:
        case K::tkEnd:
        case K::tkElse:
        case K::tkElseIf:
        case K::tkCase:
        case K::tkNext:
        case K::tkWend:
        case K::tkLoop:
            return true;
        default:
            return false;
    }
}

// A colon separates statements just as a line break does, which also matters after THEN (see
// ParseIf).
bool IsSeparator(TTokenKind kind) {
    return kind == K::tkNewline || kind == K::tkColon;
}

// A loop whose body is being parsed. Statement is the node that EXIT, BREAK and CONTINUE store as
// their target.
struct TLoopEntry {
    TTokenKind Keyword;  // tkFor, tkDo, tkWhile
    const TStmt* Statement;
};

class TBasicParser {
  public:
    TBasicParser(const std::vector<std::string>& lines, TProgram& program)
        : FTokens(TokenBuffer()),
          FStatements(StatementStack()),
          FArguments(ArgumentStack()),
          FProgram(program) {
        // A parse that failed may have left entries on the shared stacks, and TakeBlock(0) would
        // take them for statements of this program.
        FStatements.clear();
        FArguments.clear();
        const std::size_t count = Tokenize(lines, FTokens);
        FToken = FTokens.data();
        // The end comes from the count Tokenize returns, not from the buffer's size. The count
        // must be at least 1, since the closing tkEof is where Advance and Peek stop.
        FLastToken = FToken + count - 1;
    }
    ~TBasicParser() {
        // A long text's tokens and stacks are not worth keeping.
        constexpr std::size_t kKeptTokens = 4096;
        // Swapping with an empty vector gives the memory back, which clear() would not do. This
        // also runs when ParseProgram throws, as the parser is then destroyed during unwinding.
        if (FTokens.size() > kKeptTokens)
            std::vector<TToken>().swap(FTokens);
        if (FStatements.capacity() > kKeptTokens)
            std::vector<TStmt*>().swap(FStatements);
        if (FArguments.capacity() > kKeptTokens)
            std::vector<TExprPtr>().swap(FArguments);
    }
    TBasicParser(const TBasicParser&) = delete;
    TBasicParser& operator=(const TBasicParser&) = delete;

    /* program -> { statement | subdef | functiondef } EOF */
    void ParseProgram() {
        // Each round takes one routine or one statement and then demands a separator, the end, or
        // ELSE. A stray ELSE that passes that check is rejected in the next round as a block end
        // without an opener.
        TProgram& program = FProgram;
        for (;;) {
            SkipSeparators();
            if (At(K::tkEof))
                break;
            // Routines are recognised here and nowhere else. A SUB inside a block reaches
            // ParseStatement, which rejects it, so routines cannot nest.
            if (At(K::tkSub) || At(K::tkFunction)) {
                program.Routines.push_back(ParseRoutine());
            } else if (IsBlockEnd(Current().Kind)) {
                FailUnexpected();
            } else {
                FStatements.push_back(ParseStatement());
            }
            ExpectEndOfStatement();
        }
        // By now the nested blocks and routine bodies have taken their own statements off the
        // stack, so what remains from index 0 is the main program in source order.
        program.Main = TakeBlock(0);
    }

  private:
    // Tokens.
    const TToken& Current() const { return *FToken; }
    // Looking past the end yields the last token, tkEof, so callers need no bounds check.
    const TToken& Peek(std::size_t ahead = 1) const {
        return FToken[std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(ahead),
                                               FLastToken - FToken)];
    }
    bool At(TTokenKind kind) const { return Current().Kind == kind; }
    // Returns the token just passed. The reference stays valid for the whole parse because the
    // token buffer is not changed after the constructor. At tkEof the position does not move.
    const TToken& Advance() {
        const TToken& token = *FToken;
        if (FToken != FLastToken)
            ++FToken;
        return token;
    }
    bool Match(TTokenKind kind) {
        if (!At(kind))
            return false;
        Advance();
        return true;
    }
    const TToken& Expect(TTokenKind kind) {
        if (!At(kind))
            FailExpected(TokenKindName(kind));
        return Advance();
    }
    void SkipSeparators() {
        while (IsSeparator(Current().Kind)) Advance();
    }
    // ELSE counts as an end because a one-line IF has no separator before it: in IF a THEN RETURN
    // ELSE x = 1, the RETURN must stop there without looking for a value.
    bool AtEndOfStatement() const {
        return IsSeparator(Current().Kind) || At(K::tkEof) || At(K::tkElse);
    }
    void ExpectEndOfStatement() {
        if (!AtEndOfStatement())
            FailExpected("end of statement");
    }

    // Errors.
    [[noreturn]] void Fail(std::string message) const {
        // The position reported is that of the current token, so a check should fail before it
        // advances past the token it complains about.
        throw TCompileFailure{std::move(message), Current().Line, Current().Column};
    }
    [[noreturn]] void FailExpected(std::string_view what) const {
        Fail(msg::FillFields(msg::kScriptExpectedFoundFormat, {what, FoundDescription(Current())}));
    }
    [[noreturn]] void FailUnexpected() const {
        Fail(msg::FillFields(msg::kScriptUnexpectedFormat, {TokenDescription(Current())}));
    }
    [[noreturn]] void FailUnclosed(std::string_view closer, std::string_view opener,
                                   int line) const {
        // The error is placed where the closer was missed, while the message gives the opener's
        // line, which may be far above.
        Fail(msg::FillFields(msg::kScriptExpectedToCloseFormat,
                             {closer, opener, std::to_string(line), FoundDescription(Current())}));
    }

    /// Counts nesting of statements and expressions; too deep fails with a message before
    /// the native stack could run short.
    class TNesting {
      public:
        explicit TNesting(TBasicParser& parser) : FParser(parser) {
            // Depth 200 is accepted and 201 fails. A statement, an expression and a unary operator
            // in ParseFactor count one each: x = ((1)) reaches 4, from the statement, the
            // expression and two parentheses. When this throws, the destructor does not run and
            // the count stays raised, which is harmless because the parse is over.
            if (++FParser.FDepth > kMaxNesting)
                FParser.Fail(std::string(msg::kScriptTooDeep));
        }
        ~TNesting() { --FParser.FDepth; }
        TNesting(const TNesting&) = delete;
        TNesting& operator=(const TNesting&) = delete;

      private:
        TBasicParser& FParser;
    };

    /// A statement node of the program's arena that holds blocks or lists.
    TStmt* NewStatement(const TToken& at) {
        // Nodes that receive Dims or Branches must come from here, since those lists own memory
        // that the node's destructor has to release.
        TStmt* node = NewSimpleStatement(at);
        FProgram.Arena.Track(node);
        return node;
    }
    /// A statement node whose blocks and lists stay empty (an assignment, a call, a jump):
    /// its destructor has nothing to do.
    TStmt* NewSimpleStatement(const TToken& at) {
        TStmt* node = FProgram.Arena.NewUntracked<TStmt>();
        node->Line = at.Line;
        node->Column = at.Column;
        return node;
    }
    /// An expression node of the program's arena; only a string constant needs its
    /// destructor (MakeConstant).
    TExpr* NewExpression(const TToken& at) {
        TExpr* node = FProgram.Arena.NewUntracked<TExpr>();
        node->Line = at.Line;
        node->Column = at.Column;
        return node;
    }

    // Needed besides TNesting: a + b + c + d is built by the loop in ParseLevel without deeper
    // nesting, yet each operator adds a level to the tree, and a recursive walk over it goes just
    // as deep.
    void CheckHeight(const TExpr& expr) const {
        if (expr.Height > kMaxExpressionHeight)
            Fail(std::string(msg::kScriptTooDeep));
    }

    // Blocks and statements.

    /* block -> { [statement] (NEWLINE | ':') }, up to a block-closing keyword */
    TBlock ParseBlock() {
        // Remembers the stack's height as an index, because nested blocks may make the vector
        // reallocate. The closing keyword is left for the caller to check and consume.
        const std::size_t first = FStatements.size();
        for (;;) {
            SkipSeparators();
            if (IsBlockEnd(Current().Kind))
                return TakeBlock(first);
            FStatements.push_back(ParseStatement());
            ExpectEndOfStatement();
        }
    }

    /// The statements gathered on the stack from `first` on, as a block in the arena.
    /// A block gathers its statements above those of the blocks around it.
    TBlock TakeBlock(std::size_t first) {
        // With two statements of an outer block on the stack, a loop body starts at first = 2.
        // After gathering three more it copies those three and shrinks the stack to 2, and the
        // outer block then pushes the loop itself as its third. Only pointers move; the nodes are
        // already in the arena.
        const std::size_t count = FStatements.size() - first;
        const TBlock block{FProgram.Arena.Copy(FStatements.data() + first, count),
                           static_cast<std::uint32_t>(count)};
        FStatements.resize(first);
        return block;
    }

    /* statement -> dim | if | for | while | do | select | exit | break | continue
                  | return | assignment | call */
    TStmt* ParseStatement() {
        // Nested blocks recurse through here, so this count limits how deep IFs and loops may be
        // stacked.
        TNesting nesting(*this);
        switch (Current().Kind) {
            case K::tkDim:
                return ParseDim();
            case K::tkIf:
                return ParseIf();
            case K::tkFor:
                return ParseFor();
            case K::tkWhile:
                return ParseWhile();
            case K::tkDo:
                return ParseDo();
            case K::tkSelect:
                return ParseSelect();
            case K::tkExit:
                return ParseExit();
            case K::tkBreak:
            case K::tkContinue:
                return ParseBreakContinue();
            case K::tkReturn:
                return ParseReturn();
            case K::tkName:
                return ParseNameStatement();
            default:
                FailUnexpected();
        }
    }

    /* assignment -> target ('=' | '+=' | '-=' | '*=' | '/=') expr
       target -> name [ '(' expr {',' expr} ')' ]
       call -> name [ '(' [args] ')' | args ] */
    TStmt* ParseNameStatement() {
        const TToken& nameToken = Current();
        auto name = ParseNameReference();
        const TTokenKind kind = Current().Kind;
        if (kind == K::tkEqual || CompoundOperator(kind) != TOperator::opNone) {
            auto stmt = NewSimpleStatement(nameToken);
            stmt->Kind = TStmtKind::skAssign;
            stmt->Op = CompoundOperator(kind);
            Advance();
            stmt->Target = name;
            stmt->Value = ParseExpression();
            return stmt;
        }
        if (!AtEndOfStatement()) {
            if (name->HasParentheses)
                FailExpected("end of statement");
            name->HasParentheses = true;
            ParseArguments(*name);
        }
        auto stmt = NewSimpleStatement(nameToken);
        stmt->Kind = TStmtKind::skCall;
        stmt->Value = name;
        return stmt;
    }

    /* dim -> DIM dimitem {',' dimitem}
       dimitem -> name [ '(' expr {',' expr} ')' ] [AS type] ['=' expr] */
    TStmt* ParseDim() {
        // One statement holds the whole list: DIM a(3), b AS INTEGER = 5 yields two items, the
        // first with one bound, the second with an initial 0 from its type and the expression 5 as
        // its value.
        auto stmt = NewStatement(Advance());
        stmt->Kind = TStmtKind::skDim;
        do {
            TDimItem item;
            item.Target = NewName(Expect(K::tkName));
            if (Match(K::tkLeftParen)) {
                do {
                    item.Bounds.push_back(ParseExpression());
                } while (Match(K::tkComma));
                Expect(K::tkRightParen);
            }
            if (Match(K::tkAs))
                item.Initial = ParseType();
            if (Match(K::tkEqual))
                item.Value = ParseExpression();
            stmt->Dims.push_back(std::move(item));
        } while (Match(K::tkComma));
        return stmt;
    }

    /* type -> name of a type */
    TValue ParseType() {
        // A type is represented merely by the value a variable of it starts with, so INTEGER and
        // DOUBLE leave the same trace in the tree.
        if (!At(K::tkName))
            FailExpected("type name");
        TValue initial;
        // Looked up before advancing, so that the error points at the type name.
        if (!InitialValueOfType(Current().Text, initial))
            Fail(msg::FillFields(msg::kScriptUnknownTypeFormat, {Current().Text}));
        Advance();
        return initial;
    }

    /* if -> IF expr THEN (NEWLINE block {ELSEIF expr THEN block} [ELSE block] END IF
                         | simplestatements [ELSE simplestatements]) */
    TStmt* ParseIf() {
        const TToken& opener = Advance();
        auto stmt = NewStatement(opener);
        stmt->Kind = TStmtKind::skIf;
        TBranch first;
        first.Condition = ParseExpression();
        Expect(K::tkThen);
        // What follows THEN chooses the form. A colon counts as a line break, so IF a THEN: x = 1
        // opens the block form and needs END IF. The end of the text also goes that way and is
        // reported as a missing END IF.
        if (!IsSeparator(Current().Kind) && !At(K::tkEof)) {
            first.Body = ParseLineStatements();
            stmt->Branches.push_back(std::move(first));
            // The innermost open IF takes the ELSE: in IF a THEN IF b THEN x = 1 ELSE x = 2, the
            // ELSE belongs to b, because the inner ParseIf gets here first.
            if (Match(K::tkElse)) {
                stmt->HasElse = true;
                stmt->ElseBody = ParseLineStatements();
            }
            return stmt;
        }
        first.Body = ParseBlock();
        stmt->Branches.push_back(std::move(first));
        while (Match(K::tkElseIf)) {
            TBranch branch;
            branch.Condition = ParseExpression();
            Expect(K::tkThen);
            branch.Body = ParseBlock();
            stmt->Branches.push_back(std::move(branch));
        }
        // ELSE is accepted once. Another ELSE or ELSEIF after it ends the block and fails in
        // ExpectEndOf.
        if (Match(K::tkElse)) {
            stmt->HasElse = true;
            stmt->ElseBody = ParseBlock();
        }
        ExpectEndOf(K::tkIf, "END IF", "IF", opener.Line);
        return stmt;
    }

    /* simplestatements -> statement {':' statement}, up to ELSE, a block-closing keyword
       (FOR i = 1 TO 3: IF c THEN EXIT: NEXT) or the end of the line */
    TBlock ParseLineStatements() {
        const std::size_t first = FStatements.size();
        FStatements.push_back(ParseStatement());
        while (At(K::tkColon)) {
            const TTokenKind next = Peek().Kind;
            // In x = 1: ELSE the colon has to be consumed, as ParseIf looks for ELSE as the
            // current token. Before NEXT or a line end it must stay, because the enclosing block
            // requires a separator after the IF statement.
            if (next == K::tkElse)
                Advance();
            // The colon before a closing keyword ends the IF statement itself.
            if (next == K::tkNewline || IsBlockEnd(next))
                break;
            Advance();
            FStatements.push_back(ParseStatement());
        }
        return TakeBlock(first);
    }

    /// END followed by `second` closes the block; anything else names the opener.
    void ExpectEndOf(TTokenKind second, std::string_view closer, std::string_view opener,
                     int line) {
        // Both tokens are checked before either is consumed, so with END SELECT in place of END IF
        // the error is placed at END.
        if (!At(K::tkEnd) || Peek().Kind != second)
            FailUnclosed(closer, opener, line);
        Advance();
        Advance();
    }

    /* for -> FOR name '=' expr TO expr [STEP expr] block NEXT [name] */
    TStmt* ParseFor() {
        const TToken& opener = Advance();
        auto stmt = NewStatement(opener);
        stmt->Kind = TStmtKind::skFor;
        const TToken& variable = Expect(K::tkName);
        // The FOR name is a plain name node, so an array element cannot serve as the loop
        // variable.
        stmt->Target = NewName(variable);
        Expect(K::tkEqual);
        stmt->Value = ParseExpression();
        Expect(K::tkTo);
        stmt->Limit = ParseExpression();
        // Without STEP the field stays unset; no constant 1 is put in its place.
        if (Match(K::tkStep))
            stmt->Step = ParseExpression();
        stmt->Body = ParseLoopBody(K::tkFor, *stmt);
        if (!Match(K::tkNext))
            FailUnclosed("NEXT", "FOR", opener.Line);
        if (At(K::tkName)) {
            // The name after NEXT is optional, but if present it must match in any case of
            // letters: FOR i may be closed by NEXT I, not by NEXT j.
            if (!SameName(Current().Text, variable.Text))
                Fail(msg::FillFields(msg::kScriptNextMismatchFormat,
                                     {Current().Text, variable.Text}));
            Advance();
        }
        return stmt;
    }

    // The loop is on the stack just while its body is parsed, so jumps can target it only from
    // inside. The node's address is fixed in the arena, hence the pointer can be kept. No cleanup
    // is needed on a throw, as FLoops dies with the parser.
    TBlock ParseLoopBody(TTokenKind keyword, const TStmt& loop) {
        FLoops.push_back({keyword, &loop});
        TBlock body = ParseBlock();
        FLoops.pop_back();
        return body;
    }

    /* while -> WHILE expr block (WEND | END WHILE) */
    TStmt* ParseWhile() {
        const TToken& opener = Advance();
        auto stmt = NewStatement(opener);
        stmt->Kind = TStmtKind::skWhile;
        stmt->PreCondition = ParseExpression();
        stmt->Body = ParseLoopBody(K::tkWhile, *stmt);
        // Either closer is accepted, but the message for a missing one names WEND.
        if (Match(K::tkWend))
            return stmt;
        ExpectEndOf(K::tkWhile, "WEND", "WHILE", opener.Line);
        return stmt;
    }

    /* do -> DO [(WHILE | UNTIL) expr] block LOOP [(WHILE | UNTIL) expr] */
    TStmt* ParseDo() {
        const TToken& opener = Advance();
        auto stmt = NewStatement(opener);
        stmt->Kind = TStmtKind::skDo;
        // Both ends are independent: DO WHILE a ... LOOP UNTIL b sets both conditions, and a bare
        // DO ... LOOP sets neither. The flags record UNTIL, which reverses the sense of the test.
        if (At(K::tkWhile) || At(K::tkUntil)) {
            stmt->PreUntil = Advance().Kind == K::tkUntil;
            stmt->PreCondition = ParseExpression();
        }
        // Registered as tkDo even with a WHILE condition, so EXIT WHILE does not find a DO WHILE
        // loop; EXIT DO does.
        stmt->Body = ParseLoopBody(K::tkDo, *stmt);
        if (!Match(K::tkLoop))
            FailUnclosed("LOOP", "DO", opener.Line);
        // The condition must directly follow LOOP. After a separator, WHILE would start a new
        // loop.
        if (At(K::tkWhile) || At(K::tkUntil)) {
            stmt->PostUntil = Advance().Kind == K::tkUntil;
            stmt->PostCondition = ParseExpression();
        }
        return stmt;
    }

    /* select -> SELECT CASE expr { CASE caselist block } [CASE ELSE block] END SELECT
       caselist -> casetest {',' casetest}
       casetest -> [IS] relop expr | expr [TO expr] */
    TStmt* ParseSelect() {
        const TToken& opener = Advance();
        auto stmt = NewStatement(opener);
        stmt->Kind = TStmtKind::skSelect;
        Expect(K::tkCase);
        stmt->Value = ParseExpression();
        // Nothing but separators may stand between the selector and the first CASE; a statement
        // there ends up in ExpectEndOf as a missing END SELECT.
        SkipSeparators();
        while (Match(K::tkCase)) {
            // CASE ELSE has to be the last clause, so any CASE after it fails.
            if (stmt->HasElse)
                FailExpected("END SELECT");
            if (Match(K::tkElse)) {
                stmt->HasElse = true;
                stmt->ElseBody = ParseBlock();
                continue;
            }
            TBranch clause;
            do {
                clause.Tests.push_back(ParseCaseTest());
            } while (Match(K::tkComma));
            clause.Body = ParseBlock();
            stmt->Branches.push_back(std::move(clause));
        }
        ExpectEndOf(K::tkSelect, "END SELECT", "SELECT", opener.Line);
        return stmt;
    }

    // CASE 1 TO 3, 7, IS > 10 calls this three times: Low 1 with High 3, then Low 7 alone, then
    // the operator with Low 10. IS may be left out before an operator.
    TCaseTest ParseCaseTest() {
        TCaseTest test;
        const bool is = Match(K::tkIs);
        const TTokenInfo* op = FindBinaryOperator(Current().Kind);
        // The level matters: the '-' in CASE -1 is also a binary operator, but not a comparison,
        // and must be left to start the expression.
        if (op != nullptr && op->Level == kComparisonLevel) {
            Advance();
            test.Op = op->Binary;
            test.Low = ParseExpression();
            return test;
        }
        if (is)
            FailExpected("comparison operator");
        test.Low = ParseExpression();
        if (Match(K::tkTo)) {
            test.Op = TOperator::opNone;
            test.High = ParseExpression();
        }
        return test;
    }

    /* exit -> EXIT [FOR | DO | WHILE | SUB | FUNCTION] */
    TStmt* ParseExit() {
        auto stmt = NewSimpleStatement(Advance());
        if (At(K::tkSub) || At(K::tkFunction)) {
            const bool function = Advance().Kind == K::tkFunction;
            // EXIT SUB and EXIT FUNCTION must match the kind of the enclosing routine, and in the
            // main program both fail. They produce the same node as a RETURN without a value.
            if (FRoutine == nullptr || FRoutine->IsFunction != function)
                Fail(msg::FillFields(
                    msg::kScriptOutsideFormat,
                    {function ? "EXIT FUNCTION" : "EXIT SUB", function ? "a FUNCTION" : "a SUB"}));
            stmt->Kind = TStmtKind::skReturn;
            return stmt;
        }
        stmt->Kind = TStmtKind::skBreak;
        stmt->Loop = FindLoop("EXIT");
        return stmt;
    }

    /* break -> BREAK [FOR | DO | WHILE];  continue -> CONTINUE [FOR | DO | WHILE] */
    TStmt* ParseBreakContinue() {
        const TToken& keyword = Advance();
        auto stmt = NewSimpleStatement(keyword);
        stmt->Kind = keyword.Kind == K::tkBreak ? TStmtKind::skBreak : TStmtKind::skContinue;
        stmt->Loop = FindLoop(keyword.Kind == K::tkBreak ? "BREAK" : "CONTINUE");
        return stmt;
    }

    /// The loop named by an optional FOR/DO/WHILE after the current keyword, or the
    /// innermost loop.
    const TStmt* FindLoop(std::string_view keyword) {
        // tkEof means that no loop was named. It can serve as the marker since no loop is
        // registered under it.
        TTokenKind wanted = K::tkEof;
        if (At(K::tkFor) || At(K::tkDo) || At(K::tkWhile))
            wanted = Advance().Kind;
        // Searches from the innermost loop outward. Inside FOR, DO, FOR, a plain EXIT or EXIT FOR
        // finds the inner FOR, and EXIT DO the loop around it.
        for (auto it = FLoops.rbegin(); it != FLoops.rend(); ++it)
            if (wanted == K::tkEof || it->Keyword == wanted)
                return it->Statement;
        const std::string statement =
            wanted == K::tkEof ? std::string(keyword)
                               : std::string(keyword) + " " + std::string(TokenKindName(wanted));
        const std::string loop =
            wanted == K::tkEof ? "a loop" : "a " + std::string(TokenKindName(wanted)) + " loop";
        Fail(msg::FillFields(msg::kScriptOutsideFormat, {statement, loop}));
    }

    /* return -> RETURN [expr]   (a value only in a FUNCTION) */
    TStmt* ParseReturn() {
        auto stmt = NewSimpleStatement(Advance());
        stmt->Kind = TStmtKind::skReturn;
        if (FRoutine == nullptr)
            Fail(msg::FillFields(msg::kScriptOutsideFormat, {"RETURN", "a SUB or FUNCTION"}));
        // In a SUB the expression is not even read, so RETURN 5 there fails at the
        // end-of-statement check. In a FUNCTION the value may be omitted, which leaves Value
        // unset.
        if (FRoutine->IsFunction && !AtEndOfStatement())
            stmt->Value = ParseExpression();
        return stmt;
    }

    /* subdef -> SUB name [ '(' params ')' ] block END SUB
       functiondef -> FUNCTION name [ '(' params ')' ] [AS type] block END FUNCTION
       params -> [ param {',' param} ];  param -> [BYVAL] name [AS type] */
    std::unique_ptr<TRoutine> ParseRoutine() {
        const TToken& opener = Advance();
        auto routine = std::make_unique<TRoutine>();
        routine->Line = opener.Line;
        routine->Column = opener.Column;
        routine->IsFunction = opener.Kind == K::tkFunction;
        routine->Name = Expect(K::tkName).Text;
        if (Match(K::tkLeftParen)) {
            if (!At(K::tkRightParen)) {
                do {
                    // BYVAL is accepted and not recorded, so parameters with and without it look
                    // the same in the tree.
                    Match(K::tkByVal);
                    routine->Parameters.emplace_back(Expect(K::tkName).Text);
                    // The type name must be a known one, but its value is discarded: TRoutine gets
                    // the parameter's name alone. The result type of a FUNCTION is treated
                    // likewise.
                    if (Match(K::tkAs))
                        ParseType();
                } while (Match(K::tkComma));
            }
            Expect(K::tkRightParen);
        }
        if (routine->IsFunction && Match(K::tkAs))
            ParseType();
        // Lets RETURN and EXIT see which routine they are in. Resetting to null instead of to a
        // former value is enough because routines do not nest.
        FRoutine = routine.get();
        routine->Body = ParseBlock();
        FRoutine = nullptr;
        if (routine->IsFunction)
            ExpectEndOf(K::tkFunction, "END FUNCTION", "FUNCTION", opener.Line);
        else
            ExpectEndOf(K::tkSub, "END SUB", "SUB", opener.Line);
        return routine;
    }

    // Expressions.

    /* expr -> additive { relop additive } */
    TExprPtr ParseExpression() {
        // Parentheses, arguments and conditions re-enter here, so each of them counts as one level
        // of nesting.
        TNesting nesting(*this);
        return ParseLevel(kComparisonLevel);
    }

    /* additive -> ['-'] term { addop term };  term -> factor { mulop factor }
       By precedence climbing: operators of `level` and above, left to right; a leading
       '-' where an additive may start negates the whole term. */
    TExprPtr ParseLevel(int level) {
        TExprPtr left = nullptr;
        // The minus takes in the whole product: -2 * 3 + 4 becomes -(2 * 3) + 4, which is -2.
        // After a multiplicative operator the level is higher, and ParseFactor handles the sign
        // instead.
        if (level <= kAdditiveLevel && At(K::tkMinus)) {
            const TToken& minus = Advance();
            left = MakeUnary(minus, TOperator::opNegate, ParseLevel(kMultiplicativeLevel));
        } else {
            left = ParseFactor();
        }
        for (;;) {
            const TTokenInfo& op = TokenInfo(Current().Kind);
            if (op.Level == 0 || op.Level < level)
                return left;
            const TToken& opToken = Advance();
            // Asking for the next higher level on the right makes equal operators group to the
            // left: in 10 - 4 - 3 the right side stops after 4, the loop builds (10 - 4) and then
            // subtracts 3, giving 3. In 1 + 2 * 3 the right side takes all of 2 * 3.
            left = MakeBinary(opToken, op.Binary, left, ParseLevel(op.Level + 1));
        }
    }

    /* factor -> NOT factor | '-' factor | '+' factor | primary */
    TExprPtr ParseFactor() {
        if (At(K::tkNot) || At(K::tkMinus) || At(K::tkPlus)) {
            TNesting nesting(*this);
            const TToken& op = Advance();
            TExprPtr operand = ParseFactor();
            if (op.Kind == K::tkPlus)
                return operand;
            return MakeUnary(op, op.Kind == K::tkNot ? TOperator::opNot : TOperator::opNegate,
                             operand);
        }
        return ParsePrimary();
    }

    /* primary -> number | string | TRUE | FALSE | '(' expr ')' | name [ '(' [args] ')' ] */
    TExprPtr ParsePrimary() {
        const TToken& token = Current();
        switch (token.Kind) {
            case K::tkNumber:
                return MakeConstant(Advance(), TValue::Number(token.NumberValue));
            case K::tkString: {
                TExprPtr constant =
                    MakeConstant(Advance(), TValue::String(StringLiteralValue(token)));
                FProgram.Arena.Track(constant);
                return constant;
            }
            case K::tkTrue:
                return MakeConstant(Advance(), TValue::Boolean(true));
            case K::tkFalse:
                return MakeConstant(Advance(), TValue::Boolean(false));
            case K::tkLeftParen: {
                Advance();
                // Parentheses get no node; the grouping survives in the shape of the tree.
                TExprPtr inner = ParseExpression();
                Expect(K::tkRightParen);
                return inner;
            }
            case K::tkName:
                return ParseNameReference();
            default:
                FailExpected("expression");
        }
    }

    /// name [ '(' [expr {',' expr}] ')' ]
    TExprPtr ParseNameReference() {
        // Variable, array element and call are not told apart here. HasParentheses keeps f()
        // distinct from f, as both have no arguments.
        TExprPtr name = NewName(Advance());
        if (Match(K::tkLeftParen)) {
            name->HasParentheses = true;
            if (!At(K::tkRightParen))
                ParseArguments(*name);
            Expect(K::tkRightParen);
        }
        return name;
    }

    /* args -> expr {',' expr} */
    void ParseArguments(TExpr& call) {
        // Gathered on a stack shared with the calls inside the arguments, then copied to
        // the arena.
        const std::size_t first = FArguments.size();
        // Starts from the call's own height and rises to one above the tallest argument.
        int height = call.Height;
        do {
            // Checked before parsing, so the 64th argument is accepted and a 65th fails without
            // being read.
            if (FArguments.size() - first >= static_cast<std::size_t>(kMaxArguments))
                Fail(std::string(msg::kScriptTooManyArguments));
            FArguments.push_back(ParseExpression());
            height = std::max(height, FArguments.back()->Height + 1);
        } while (Match(K::tkComma));
        call.Height = height;
        call.Args = {FProgram.Arena.Copy(FArguments.data() + first, FArguments.size() - first),
                     static_cast<std::uint32_t>(FArguments.size() - first)};
        // Leaves the outer call's arguments in place. For f(1, g(2, 3)) the stack holds 1 when g
        // starts at index 1; g copies 2 and 3, cuts the stack back to 1, and f then pushes g as
        // its second argument.
        FArguments.resize(first);
        CheckHeight(call);
    }

    // The key is taken over from the token along with the text, so it need not be computed again
    // from the name.
    TExprPtr NewName(const TToken& token) {
        auto name = NewExpression(token);
        name->Kind = TExprKind::ekName;
        name->Name = token.Text;
        name->NameKey = token.NameKey;
        return name;
    }

    // Kind is not set, which relies on a fresh TExpr already being a constant. A caller passing a
    // string must also Track the node.
    TExprPtr MakeConstant(const TToken& token, TValue value) {
        auto constant = NewExpression(token);
        constant->Constant = std::move(value);
        return constant;
    }

    TExprPtr MakeUnary(const TToken& token, TOperator op, TExprPtr operand) {
        auto unary = NewExpression(token);
        unary->Kind = TExprKind::ekUnary;
        unary->Op = op;
        unary->Height = operand->Height + 1;
        unary->Left = operand;
        CheckHeight(*unary);
        return unary;
    }

    TExprPtr MakeBinary(const TToken& token, TOperator op, TExprPtr left, TExprPtr right) {
        auto binary = NewExpression(token);
        binary->Kind = TExprKind::ekBinary;
        binary->Op = op;
        binary->Height = std::max(left->Height, right->Height) + 1;
        binary->Left = left;
        binary->Right = right;
        CheckHeight(*binary);
        return binary;
    }

    /// The tokens of one parse at a time on a thread; kept between parses so that a
    /// compile does not allocate them anew (with the two stacks below: made anew, they
    /// cost the compile of the start formula or of thirty lines 17 %, bench_formula's
    /// BM_CompileStartFormula and BM_CompileThirtyLines).
    static std::vector<TToken>& TokenBuffer() {
        // One buffer per thread lets compiles on different threads run without a lock.
        thread_local std::vector<TToken> buffer;
        return buffer;
    }
    /// The same for the stacks that gather the statements of blocks and the arguments of
    /// calls before they move to the arena.
    static std::vector<TStmt*>& StatementStack() {
        thread_local std::vector<TStmt*> stack;
        return stack;
    }
    static std::vector<TExprPtr>& ArgumentStack() {
        thread_local std::vector<TExprPtr> stack;
        return stack;
    }

    std::vector<TToken>& FTokens;
    std::vector<TStmt*>& FStatements;
    std::vector<TExprPtr>& FArguments;
    TProgram& FProgram;
    /// The current token, and the last (tkEof), where the parse stays.
    const TToken* FToken = nullptr;
    const TToken* FLastToken = nullptr;
    // Number of TNesting objects alive, shared by statements and expressions.
    int FDepth = 0;
    // Open loops, innermost last. It is empty when a routine starts, as routines are parsed only
    // at the top level.
    std::vector<TLoopEntry> FLoops;
    // The routine whose body is being parsed; null in the main program.
    const TRoutine* FRoutine = nullptr;
};

}  // namespace

// A TCompileFailure passes through to the caller. The program may then already hold some routines,
// while Main has not been set by this parse.
void ParseBasic(const std::vector<std::string>& lines, TProgram& program) {
    TBasicParser(lines, program).ParseProgram();
}

// Returns false for an unknown name and leaves `initial` untouched. Letter case does not matter,
// so Integer and INTEGER are the same. The numeric types all start as Number(0), without a range
// or precision of their own, and VARIANT starts as a default-constructed TValue.
bool InitialValueOfType(std::string_view typeName, TValue& initial) {
    static constexpr std::array<std::string_view, 13> kNumberTypes = {
        "BYTE",  "WORD",   "SHORTINT", "SMALLINT", "INTEGER",  "LONG",    "CARDINAL",
        "INT64", "SINGLE", "DOUBLE",   "REAL",     "EXTENDED", "CURRENCY"};
    const auto isType = [typeName](std::string_view type) { return SameName(typeName, type); };
    if (std::any_of(kNumberTypes.begin(), kNumberTypes.end(), isType)) {
        initial = TValue::Number(0);
    } else if (isType("STRING")) {
        initial = TValue::String("");
    } else if (isType("BOOLEAN")) {
        initial = TValue::Boolean(false);
    } else if (isType("VARIANT")) {
        initial = TValue();
    } else {
        return false;
    }
    return true;
}

}  // namespace quenlox::script
