/*
 * Checks the text of a make-style dependency rule, with the outputs before the colon and one input
 * on each continued line.
 */
#include "codegen/DependencyFile.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"

namespace quenlox {
namespace {

TEST(DependencyFileText, EscapesWhatMakeAndNinjaReadSpecially) {
    EXPECT_EQ(DependencyFileText({"out/T.c", "out/T.h"}, {"/p/ntc.quenlox", "/p/ntc.csv"}),
              "out/T.c out/T.h: \\\n  /p/ntc.quenlox \\\n  /p/ntc.csv\n");
    // A lone backslash stays as it is, but backslashes before a space are doubled and one more
    // escapes the space, so two become five.
    EXPECT_EQ(DependencyFileText({"a b#$/T.c"}, {"C:\\x y", "a\\\\ b", "100%"}),
              "a\\ b\\#$$/T.c: \\\n  C:\\x\\ y \\\n  a\\\\\\\\\\ b \\\n  100%\n");
    EXPECT_EQ(DependencyFileText({"T.c"}, {}), "T.c:\n");
}

TEST(DependencyFileText, RefusesALineBreakInAPath) {
    EXPECT_EQ(testing::ErrorMessageOf([] { DependencyFileText({"T.c"}, {"/p/a\nb.csv"}); }),
              "The path \"/p/a\\nb.csv\" holds a line break, which a dependency file cannot hold");
}

}  // namespace
}  // namespace quenlox
