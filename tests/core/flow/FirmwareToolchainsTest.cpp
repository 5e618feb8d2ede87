// The generated files under the tools of firmware builds, where Debian has them: gcc and
// clang at their strictest in C89, C99 and C11, a C++ caller, avr-gcc with __flash and
// avr-g++ with PROGMEM, sdcc for the 8051, and the GNU assemblers of ARM and AVR, whose
// tables must hold the bytes of the C table. A tool that is not installed skips its test.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "AccuracyTestSupport.h"
#include "Files.h"
#include "Process.h"
#include "ShapedTables.h"
#include "TempFolder.h"

namespace quenlox {
namespace {

using namespace quenlox::testing;
namespace fs = std::filesystem;

constexpr const char* kStrictWarnings =
    " -Wall -Wextra -Werror -pedantic -Wconversion -Wsign-conversion -Wdouble-promotion"
    " -Wcast-qual -Wmissing-prototypes -Wundef -Wshadow";

bool HasTool(const std::string& tool) {
    return RunCommand("command -v " + tool + " >/dev/null 2>&1") == 0;
}

/// A table of each kind the lookups must handle.
struct TTableCase {
    const char* name;
    TSweepCase sweep;
};

const TTableCase kTables[] = {
    {"8-bit NTC", {8, false, "-20", "80", "5"}},
    {"12-bit, 1901 entries", {12, false, "-40", "150", "0.1"}},
    {"falling temperatures", {10, false, "80", "-20", "-2.5"}},
    {"one entry", {10, false, "25", "25", "1"}},
    {"signed 16-bit codes", {16, true, "-40", "125", "0.5", "NADC = Tk * 100\n"}},
    {"signed 8-bit codes", {8, true, "-20", "80", "5", "NADC = Tk\n"}},
    {"32-bit entries", {16, true, "-20", "80", "5", "NADC = Tk * 1000 - 50000\n"}},
    {"no integer lookup", {10, false, "-20", "80", "0.333"}},
};

/// A uniform table of a sweep, or a breakpoint or an indexed table.
struct TFirmwareCase {
    std::string name;
    std::optional<TSweepCase> sweep;
    std::optional<TShapedCase> shaped;
};

/// Every uniform table above and every shaped case.
std::vector<TFirmwareCase> AllCases() {
    std::vector<TFirmwareCase> cases;
    for (const TTableCase& table : kTables) cases.push_back({table.name, table.sweep, {}});
    for (const TShapedCase& shaped : ShapedCases()) cases.push_back({shaped.Name, {}, shaped});
    return cases;
}

class FirmwareToolchains : public TTempFolderTest {
  protected:
    FirmwareToolchains() : TTempFolderTest("quenlox-toolchains-") {}

    std::string Q(const std::string& name) const { return ShellQuoted(Path(name)); }

    /// The flow's texts for the case as T.h, T.c, T.asm and T.inc.
    void Generate(const TSweepCase& sweep, TAsmDialect dialect = TAsmDialect::adIntel) {
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        RunCase(flow, sweep);
        flow.SetIdentifier("T");
        flow.SetBaseFileName(Path("T"));
        flow.SetAsmDialect(dialect);
        flow.GenerateAll();
        Write("T.h", flow.CHeaderText());
        Write("T.c", flow.CSourceText());
        Write("T.asm", flow.AsmSourceText());
        Write("T.inc", flow.AsmIncludeText());
    }

    /// The case's texts as T.h, T.c, T.asm and T.inc.
    void Generate(const TFirmwareCase& c, TAsmDialect dialect = TAsmDialect::adIntel) {
        if (c.sweep)
            return Generate(*c.sweep, dialect);
        const TShapedTexts texts = GenerateShaped(ChooseTable(*c.shaped), c.shaped->Type, dialect);
        Write("T.h", texts.CHeader);
        Write("T.c", texts.CSource);
        Write("T.asm", texts.AsmSource);
        Write("T.inc", texts.AsmInclude);
    }

    /// Runs `command` in the folder; its output (both streams) goes to `log`.
    int Run(const std::string& command) {
        const int status =
            RunCommand("cd " + ShellQuoted(folder.string()) + " && (" + command + ") >log 2>&1");
        log = ReadBytes(Path("log"));
        return status;
    }

    std::string log;
};

TEST_F(FirmwareToolchains, TheCIsCleanUnderStrictGccAndClangInC89C99AndC11) {
    for (const TFirmwareCase& table : AllCases()) {
        SCOPED_TRACE(table.name);
        Generate(table);
        for (const char* compiler : {"gcc", "clang"}) {
            if (!HasTool(compiler))
                continue;
            for (const char* standard : {"c89", "c99", "c11"})
                for (const char* option : {"", " -DT_NO_FLOAT"})
                    EXPECT_EQ(Run(std::string(compiler) + " -std=" + standard + kStrictWarnings +
                                  option + " -c T.c -o T.o"),
                              0)
                        << compiler << " -std=" << standard << option << "\n"
                        << log;
        }
    }
}

/// A C++ program links against the C table of every shape and reads what a C program reads.
TEST_F(FirmwareToolchains, ACPlusPlusCallerLinksAgainstTheHeader) {
    if (!HasTool("g++"))
        GTEST_SKIP() << "no g++";
    const char* caller = R"(#include <stdio.h>
#include "T.h"
int main() {
    printf("%a %d\n", (double)T_Temperature(2048), (int)T_TemperatureCenti(2048));
    return 0;
}
)";
    Write("main.cpp", caller);
    Write("main.c", caller);
    // A uniform, a breakpoint and an indexed table, each with both lookups at the code 2048.
    for (const TFirmwareCase& table : AllCases()) {
        if (table.name != std::string("12-bit, 1901 entries") &&
            table.name != std::string("breakpoints, rising temperatures") &&
            table.name != std::string("indexed, shift 4"))
            continue;
        SCOPED_TRACE(table.name);
        Generate(table);
        ASSERT_EQ(Run(std::string(QUENLOX_C_COMPILER) + " -c T.c -o T.o && g++ -std=c++11 -Wall "
                                                        "-Wextra -Werror -pedantic main.cpp T.o "
                                                        "-o cpp && ./cpp >cpp.txt"),
                  0)
            << log;
        ASSERT_EQ(Run(std::string(QUENLOX_C_COMPILER) + " main.c T.o -o c && ./c >c.txt"), 0)
            << log;
        EXPECT_EQ(ReadBytes(Path("cpp.txt")), ReadBytes(Path("c.txt")));
        EXPECT_NE(ReadBytes(Path("c.txt")).find(' '), std::string::npos);
    }
}

/// The address of `symbol` in an AVR program; flash lies below 0x800000, RAM above.
long AvrAddress(const std::string& nmOutput, const std::string& symbol) {
    const std::regex line("([0-9a-f]+) [A-Za-z] " + symbol + "\n");
    std::smatch match;
    return std::regex_search(nmOutput, match, line) ? std::stol(match[1], nullptr, 16) : -1;
}

/// A 1901-entry 12-bit table overflows the ATmega328P's 2 KiB of RAM; the storage hooks put
/// it into flash, with __flash in C and with PROGMEM and pgm_read_word in C++.
TEST_F(FirmwareToolchains, TheStorageHooksPutTheTableIntoAnAvrsFlash) {
    if (!HasTool("avr-gcc") || !HasTool("avr-g++"))
        GTEST_SKIP() << "no avr-gcc";
    Generate(kTables[1].sweep);
    const char* caller = R"(#include "T.h"
volatile int32_t code = 2048;
volatile float t;
volatile int16_t centi;
int main(void) { t = T_Temperature(code); centi = T_TemperatureCenti(code); return 0; }
)";
    Write("main.c", caller);
    Write("main.cpp", caller);
    const std::string avr = " -mmcu=atmega328p -Os -Wall -Wextra -Werror ";
    EXPECT_NE(Run("avr-gcc" + avr + "T.c main.c -o ram.elf"), 0) << "the table fits into RAM";
    EXPECT_NE(log.find("not within region"), std::string::npos) << log;

    // Links the program, prints its sizes and finds the table in flash.
    const auto expectInFlash = [&](const std::string& build, const std::string& what) {
        ASSERT_EQ(Run(build + " -o fw.elf && avr-size fw.elf && avr-nm fw.elf"), 0) << log;
        std::cout << what << ":\n" << log.substr(0, log.find('\n', log.find('\n') + 1)) << "\n";
        const long address = AvrAddress(log, "T");
        EXPECT_GE(address, 0) << what << "\n" << log;
        EXPECT_LT(address, 0x800000) << what << "\n" << log;
    };
    expectInFlash("avr-gcc" + avr +
                      "-std=gnu99 -Wconversion -Wmissing-prototypes -DT_STORAGE=__flash T.c main.c",
                  "avr-gcc, __flash");
    expectInFlash("avr-g++" + avr +
                      "-include avr/pgmspace.h -DT_STORAGE=PROGMEM '-DT_READ(p)=pgm_read_word(p)' "
                      "-x c++ T.c main.cpp",
                  "avr-g++, PROGMEM");
}

/// Both arrays of a breakpoint table and the array of an indexed one go into flash with the
/// hooks: __flash with avr-gcc, and with avr-g++ PROGMEM, the codes read by pgm_read_byte or
/// pgm_read_word and the temperatures by pgm_read_word (hundredths) or pgm_read_float; the
/// lookups read the arrays only through the hooks.
TEST_F(FirmwareToolchains, TheStorageHooksPutShapedTablesIntoAnAvrsFlash) {
    if (!HasTool("avr-gcc") || !HasTool("avr-g++"))
        GTEST_SKIP() << "no avr-gcc";
    Write("main.c", R"(#include "T.h"
volatile int32_t code = 100;
volatile float t;
int main(void) { t = T_Temperature(code);
#if T_CENTI
    t += (float)T_TemperatureCenti(code);
#endif
    return 0; }
)");
    const std::string avr = " -mmcu=atmega328p -Os -Wall -Wextra -Werror ";
    for (const TShapedCase& c : ShapedCases()) {
        SCOPED_TRACE(c.Name);
        if (c.Type == TCType::ctInt)
            continue;  // 16-bit signed codes: the same reads as the 16-bit unsigned ones
        const TShapedTable table = ChooseTable(c);
        const TShapedTexts texts = GenerateShaped(table, c.Type);
        Write("T.h", texts.CHeader);
        Write("T.c", texts.CSource);
        Write("main.cpp", ReadBytes(Path("main.c")));
        const bool breakpoints = c.Shape == TTableShape::tsBreakpoints;
        for (const char* array : {"T_Codes[", "T_Temps["}) {
            std::size_t uses = 0;
            for (std::size_t at = 0; (at = texts.CSource.find(array, at)) != std::string::npos;
                 ++at)
                ++uses;
            const bool present = breakpoints || std::string_view(array) == "T_Temps[";
            EXPECT_EQ(uses, present ? 2u : 0u) << array << ": the definition and its hook";
        }
        const bool centi = texts.CHeader.find("#define T_CENTI 1") != std::string::npos;
        const std::string readCode =
            c.Type == TCType::ctByte ? "pgm_read_byte(p)" : "pgm_read_word(p)";
        const std::string readTemp = centi ? "pgm_read_word(p)" : "pgm_read_float(p)";
        const std::string builds[] = {
            "avr-gcc" + avr + "-std=gnu99 -Wconversion -Wmissing-prototypes -DT_STORAGE=__flash",
            "avr-g++" + avr + "-include avr/pgmspace.h -DT_STORAGE=PROGMEM '-DT_READ(p)=" +
                readCode + "' '-DT_READ_TEMP(p)=" + readTemp + "' -x c++",
        };
        for (const std::string& build : builds) {
            const std::string main = build.rfind("avr-g++", 0) == 0 ? " main.cpp" : " main.c";
            ASSERT_EQ(Run(build + " T.c" + main + " -o fw.elf && avr-nm fw.elf"), 0)
                << build << "\n"
                << log;
            for (const char* symbol : {"T_Codes", "T_Temps"}) {
                if (!breakpoints && std::string_view(symbol) == "T_Codes")
                    continue;
                const long address = AvrAddress(log, symbol);
                EXPECT_GE(address, 0) << symbol << " " << build << "\n" << log;
                EXPECT_LT(address, 0x800000) << symbol << " " << build;
            }
        }
    }
}

/// A table of pairs or of temperatures read through a code's hook only (pgm_read_byte or
/// pgm_read_word) would read its temperatures wrongly: the header refuses to compile with
/// T_READ defined and T_READ_TEMP not, naming the missing one; both, or neither, compile.
TEST_F(FirmwareToolchains, AShapedHeaderRefusesAReadOfTheCodesWithoutAReadOfTheTemperatures) {
    const std::string compile = std::string(QUENLOX_C_COMPILER) + kStrictWarnings + " -c T.c";
    for (const TShapedCase& c : ShapedCases()) {
        SCOPED_TRACE(c.Name);
        Generate(TFirmwareCase{c.Name, {}, c});
        EXPECT_NE(Run(compile + " '-DT_READ(p)=(*(p))'"), 0);
        EXPECT_NE(log.find("#error"), std::string::npos) << log;
        EXPECT_NE(log.find("define T_READ_TEMP(p)"), std::string::npos) << log;
        EXPECT_EQ(Run(compile + " '-DT_READ(p)=(*(p))' '-DT_READ_TEMP(p)=(*(p))'"), 0) << log;
        EXPECT_EQ(Run(compile), 0) << log;
    }
}

/// The ROM bytes of a linked sdcc program, from its memory map.
long SdccRomBytes(const std::string& memoryMap) {
    const std::regex rom("ROM/EPROM/FLASH +0x[0-9a-f]+ +0x[0-9a-f]+ +([0-9]+)");
    std::smatch match;
    return std::regex_search(memoryMap, match, rom) ? std::stol(match[1]) : -1;
}

/// sdcc compiles every table with --Werror; T_NO_FLOAT leaves the float lookup out of the
/// 8051's ROM.
TEST_F(FirmwareToolchains, SdccCompilesTheTablesWithWerrorAndWithoutFloat) {
    if (!HasTool("sdcc"))
        GTEST_SKIP() << "no sdcc";
    const std::string sdcc = "sdcc -mmcs51 --std-c99 --Werror ";
    std::vector<TFirmwareCase> tables;
    for (const TFirmwareCase& table : AllCases())
        if (!table.sweep || table.sweep->Bits <= 10 || table.sweep->Signed)
            tables.push_back(table);
    for (const TFirmwareCase& table : tables) {
        SCOPED_TRACE(table.name);
        Generate(table);
        EXPECT_EQ(Run(sdcc + "-c T.c"), 0) << log;
        EXPECT_EQ(Run(sdcc + "-DT_NO_FLOAT -c T.c"), 0) << log;
    }
    Generate(kTables[0].sweep);
    Write("main.c",
          "#include \"T.h\"\nvolatile int16_t centi;\n"
          "void main(void) { centi = T_TemperatureCenti(100); }\n");
    long rom[2] = {0, 0};
    for (int noFloat = 0; noFloat < 2; ++noFloat) {
        const std::string option = noFloat ? "-DT_NO_FLOAT " : "";
        ASSERT_EQ(Run(sdcc + option + "-c T.c && " + sdcc + option +
                      "-c main.c && sdcc -mmcs51 main.rel T.rel -o fw.ihx"),
                  0)
            << log;
        rom[noFloat] = SdccRomBytes(ReadBytes(Path("fw.mem")));
        const bool hasFloat =
            ReadBytes(Path("T.rel")).find("S _T_Temperature ") != std::string::npos;
        EXPECT_EQ(hasFloat, noFloat == 0);
    }
    std::cout << "sdcc -mmcs51 ROM: " << rom[0] << " bytes, with T_NO_FLOAT " << rom[1]
              << " bytes\n";
    EXPECT_GT(rom[1], 0);
    EXPECT_LT(rom[1], rom[0]);
}

/// The GNU assemblers of ARM and AVR take the GNU templates, and the table they assemble
/// holds the bytes of the C table (as the host, little-endian like both, lays it out; on the
/// AVR also as avr-gcc compiles it), for every element size and every shape: a breakpoint
/// table's codes, then its temperatures from the next multiple of their size.
TEST_F(FirmwareToolchains, TheGnuAssemblersAssembleTheBytesOfTheCTable) {
    const bool arm = HasTool("arm-none-eabi-as");
    const bool avr = HasTool("avr-as");
    if (!arm && !avr)
        GTEST_SKIP() << "no GNU assembler for ARM or AVR";
    Write("dump.c", R"(#include <stdio.h>
#include "T.h"
int main(void)
{
#if T_SHAPE == QUENLOX_SHAPE_UNIFORM
    return fwrite(T, sizeof T, 1, stdout) == 1 ? 0 : 1;
#else
    size_t bytes = 0;
#if T_SHAPE == QUENLOX_SHAPE_BREAKPOINTS
    bytes = fwrite(T_Codes, 1, sizeof T_Codes, stdout);
#endif
    for (; bytes % sizeof T_Temps[0] != 0; ++bytes) putchar(0);
    return fwrite(T_Temps, sizeof T_Temps, 1, stdout) == 1 ? 0 : 1;
#endif
}
)");
    Write("include.s", ".include \"T.inc\"\n.if T_SIZE == 0\n.error \"empty\"\n.endif\n");
    for (const TFirmwareCase& table : AllCases()) {
        SCOPED_TRACE(table.name);
        Generate(table, TAsmDialect::adGnu);
        ASSERT_EQ(Run(std::string(QUENLOX_C_COMPILER) + " dump.c T.c -o dump && ./dump >c.bin"), 0)
            << log;
        const std::string cBytes = ReadBytes(Path("c.bin"));
        std::vector<std::string> tools;
        if (arm)
            tools.push_back("arm-none-eabi-");
        if (avr)
            tools.push_back("avr-");
        for (const std::string& tool : tools) {
            ASSERT_EQ(Run(tool + "as --fatal-warnings T.asm -o asm.o && " + tool +
                          "objcopy -O binary -j .rodata asm.o asm.bin && " + tool +
                          "as --fatal-warnings include.s -o include.o"),
                      0)
                << tool << "\n"
                << log;
            EXPECT_EQ(ReadBytes(Path("asm.bin")), cBytes) << tool;
        }
        if (avr && HasTool("avr-gcc") && table.sweep) {
            ASSERT_EQ(Run("avr-gcc -mmcu=atmega328p -Os -c T.c -o c.o && avr-objcopy -O binary "
                          "-j .rodata c.o avr.bin"),
                      0)
                << log;
            EXPECT_EQ(ReadBytes(Path("avr.bin")), cBytes);
        }
        if (table.sweep && table.sweep->Bits == 12)
            std::cout << table.name << ": " << cBytes.size()
                      << " bytes, the same from the C table and from the GNU assemblers\n";
    }
}

}  // namespace
}  // namespace quenlox
