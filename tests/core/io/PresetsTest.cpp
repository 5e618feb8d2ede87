/*
 * Checks how formula text is split into lines and how lines are stored in a file and loaded again.
 * Reading accepts several kinds of line end, while writing puts "\r\n" after each line, so the
 * number of lines survives the round trip. Failures to open or create a file are recognised by the
 * start of their message, as the reason after it comes from the system.
 */
#include "io/Presets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/Error.h"

namespace quenlox {
namespace {

namespace fs = std::filesystem;

TEST(ParsePresetText, LineEndsTabsAndNul) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ParsePresetText("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(ParsePresetText("a\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(ParsePresetText("a\rb"), (Lines{"a", "b"}));
    EXPECT_EQ(ParsePresetText("\tx = 1\r\n"), (Lines{"    x = 1"}));
    // The length 7 is needed to carry the NUL into the string, which would otherwise end there by
    // itself. The text from the NUL on is dropped.
    EXPECT_EQ(ParsePresetText(std::string("a\nb\0c\nd", 7)), (Lines{"a", "b"}));
    // A line end closes a line and does not open a new one, so two of them give "a" and one empty
    // line.
    EXPECT_EQ(ParsePresetText("a\r\n\r\n"), (Lines{"a", ""}));
}

TEST(ParsePresetText, ALeadingByteOrderMarkIsDropped) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ParsePresetText("\xEF\xBB\xBFNADC = 1\r\n"), (Lines{"NADC = 1"}));
    EXPECT_EQ(ParsePresetText("\xEF\xBB\xBF"), (Lines{}));
    // Only at the very start: elsewhere the bytes are the formula's and stay.
    EXPECT_EQ(ParsePresetText("a\n\xEF\xBB\xBF\n"), (Lines{"a", "\xEF\xBB\xBF"}));
    // Two of the three bytes are no mark and stay in the line.
    EXPECT_EQ(ParsePresetText("\xEF\xBBx\n"), (Lines{"\xEF\xBBx"}));
}

TEST(PresetFile, RoundTripOfTheStartFormula) {
    const fs::path path = fs::temp_directory_path() / "quenlox-preset-test.f";
    const std::vector<std::string> lines = {"R1 = 5000", "K = Rt/(Rt + R1)", "NADC = NADCMax * K",
                                            ""};
    SavePresetFile(path.string(), lines);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The empty last entry is written as a line end of its own; without it, loading would give
    // three lines instead of four.
    EXPECT_EQ(bytes.str(), "R1 = 5000\r\nK = Rt/(Rt + R1)\r\nNADC = NADCMax * K\r\n\r\n");
    EXPECT_EQ(LoadPresetFile(path.string()), lines);
    SavePresetFile(path.string(), {});
    EXPECT_EQ(fs::file_size(path), 0u);
    fs::remove(path);
}

TEST(PresetFile, Errors) {
    try {
        LoadPresetFile("/nonexistent-quenlox/formula.f");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message().rfind("Cannot open file \"/nonexistent-quenlox/formula.f\". ", 0),
                  0u);
    }
    try {
        SavePresetFile("/nonexistent-quenlox/formula.f", {"x"});
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message().rfind("Cannot create file \"/nonexistent-quenlox/formula.f\". ", 0),
                  0u);
    }
}

}  // namespace
}  // namespace quenlox
