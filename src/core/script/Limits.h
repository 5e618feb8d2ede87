#pragma once
// Bounds every compile and run stays within, so that no text makes the engine hang,
// exhaust memory or overflow the native stack.

#include <cstddef>
#include <cstdint>

namespace quenlox::script {

/// Characters of script text accepted by the compiler.
inline constexpr std::size_t kMaxTextLength = 1'000'000;
/// Nesting of blocks, parentheses and unary operators the parser follows.
inline constexpr int kMaxNesting = 200;
/// Height of one expression tree (long operator chains nest to the left).
inline constexpr int kMaxExpressionHeight = 1000;
/// Arguments of one call.
inline constexpr int kMaxArguments = 64;
/// Statements and loop tests executed by one run: about 0.1 s, far beyond a formula.
inline constexpr std::int64_t kMaxSteps = 10'000'000;
/// Nested calls of script routines in one run.
inline constexpr int kMaxCallDepth = 2000;
/// Native stack one run may use below its entry, whatever the call depth.
inline constexpr std::size_t kMaxNativeStack = 4u << 20;
/// Characters of one string value.
inline constexpr std::size_t kMaxStringLength = 1u << 20;
/// Elements of one array, and of all arrays one run creates.
inline constexpr std::int64_t kMaxArrayElements = 1'000'000;
/// Bytes of all strings one run stores in variables, elements and arguments.
inline constexpr std::int64_t kMaxStoredTextBytes = 64 << 20;
/// Wall-clock backstop for runs whose statements are each far costlier than a step
/// (huge expressions, long strings): measured from the first check. The clock and the
/// job's stop token are checked every kClockSteps units of work: a step is one unit, and
/// costly steps count more (kNodesPerWorkUnit expression nodes, kBytesPerWorkUnit bytes of
/// string handled, kElementsPerWorkUnit array elements created are one unit each).
inline constexpr double kMaxRunSeconds = 0.9;
inline constexpr std::int64_t kClockSteps = 4096;
inline constexpr int kNodesPerWorkUnit = 8;
inline constexpr std::int64_t kBytesPerWorkUnit = 64;
inline constexpr std::int64_t kElementsPerWorkUnit = 16;
/// Bytes of ShowMessage text handed to the host per budget (a sweep or one evaluation);
/// beyond it one notice replaces the rest.
inline constexpr std::size_t kMaxMessageBytes = 1u << 20;

}  // namespace quenlox::script
