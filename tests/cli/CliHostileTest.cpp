// quenlox-cli under hostile input, as a whole process under an address-space limit (none
// under AddressSanitizer): each case must end with exit status 1 and its message, and leave
// the files of an earlier good run as they were. ctest's timeout guards against hangs;
// nothing here times a run.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliFixture.h"
#include "KilledSave.h"
#include "SaveFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCoefficients = "--coefficients 1.009249522e-3,2.378405444e-4,2.019202697e-7";
constexpr const char* kNotRegular =
    "It is not a regular file (a pipe, device or socket is not read)";
// 1 GiB: ample for a normal run, yet a read without end, as from /dev/zero, fails soon instead of
// using up the machine's memory.
constexpr long long kAddressSpace = 1LL << 30;

using quenlox::testing::AddressSpaceLimit;
using quenlox::testing::MakeSocket;
using quenlox::testing::ReadBytes;
using quenlox::testing::RecordEntry;
using quenlox::testing::RecordOf;
using quenlox::testing::RunCommand;
using quenlox::testing::SaveLeftovers;
using quenlox::testing::ShellQuoted;

/// Every regular file below `folder` with its bytes (only the size of the large hostile
/// inputs), except the run's own output in run/.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The overload with an error code reports such a link as not regular; the other one would
        // throw and end the test.
        std::error_code error;  // a symbolic link that loops is no regular file
        // Pipes, sockets and folders are left out because only regular files have bytes to
        // compare. Of run/ just its direct entries are skipped.
        if (!entry.is_regular_file(error) || entry.path().parent_path() == folder / "run")
            continue;
        const auto size = entry.file_size();
        // Above 1 MiB only the size is kept, so a sparse file of 200 MB is never read into the
        // test's own memory. A change of content that keeps the size of such a file goes unseen.
        files[fs::relative(entry.path(), folder).string()] =
            size > (1 << 20) ? "size " + std::to_string(size) : ReadBytes(entry.path());
    }
    return files;
}

// The fixture of the hostile runs. Output goes to run/, which Snapshot skips, so two snapshots
// around a run differ only by what the run did to the other files.
class CliHostile : public quenlox::testing::TCliTest {
  public:
    CliHostile() : TCliTest("quenlox-hostile-", "run") {}

    /// Runs quenlox-cli with the arguments under an address-space limit; standard output
    /// and error go to files outside the checked folder's files.
    int Cli(const std::string& arguments, long long addressSpace = kAddressSpace,
            const std::string& limits = "") const {
        // The prefix is empty when no address-space limit applies. Further limits then need a
        // prlimit of their own; otherwise they are added to the options of the one already there.
        std::string prefix = AddressSpaceLimit(addressSpace);
        if (!limits.empty())
            prefix = (prefix.empty() ? "prlimit " : prefix) + limits + " ";
        return TCliTest::Cli(arguments, prefix);
    }

    /// A file of `bytes` bytes that takes no disk space.
    void WriteSparse(const std::string& name, std::uintmax_t bytes) const {
        // The file is created empty and then extended, which leaves a hole that reads as zero
        // bytes.
        Write(name, "");
        fs::resize_file(Path(name), bytes);
    }
    void MakeFifo(const std::string& name) const {
        // A failed ASSERT returns from this method only; the calling test goes on with the failure
        // recorded.
        ASSERT_EQ(::mkfifo(Path(name).c_str(), 0600), 0);
    }
    /// The shipped templates, copied into `name` to be spoilt one by one.
    void CopyTemplates(const std::string& name) const {
        // An existing folder is accepted here, but copy_file below throws when its target exists.
        // The table's test therefore removes tpl after each case.
        fs::create_directories(Path(name));
        for (const char* file :
             {"ctemplate.c", "ctemplate.h", "asmtemplate.asm", "asmtemplate.inc"})
            fs::copy_file(fs::path(QUENLOX_CLI_PATH).parent_path() / file,
                          Path(name) / fs::path(file));
    }
};

/// One hostile input: what to prepare, the arguments (a function of the fixture, for the
/// paths) and the whole of standard error expected.
struct HostileCase {
    // Shown by SCOPED_TRACE, so a failure tells which row of the table it belongs to.
    const char* name;
    // Runs before the snapshot, so what it creates counts as already there. It may change the
    // folder but not the fixture, which it gets as const.
    std::function<void(const CliHostile&)> prepare;
    // Called after prepare. The table is built before any fixture exists, so paths in the test's
    // folder can only be filled in at this point.
    std::function<std::string(const CliHostile&)> arguments;
    // Compared for equality, so an extra line on standard error fails the case as well.
    std::function<std::string(const CliHostile&)> message;
    /// Further limits of the run, as prlimit options ("--fsize=N").
    const char* limits = "";
};

// The base name goes through Quoted, so names with a backslash, a line break or a quote reach the
// program unchanged; `more` is put in as it is and must be quoted by the caller.
std::string GenerateTo(const CliHostile& f, const std::string& out, const std::string& more) {
    return std::string("generate ") + kCoefficients + " --out " + f.Quoted(out) + " " + more;
}

// Aims at the files of the good run made at the start of a test, so a refusal that came too late
// would show as a change to them.
std::string Generate(const CliHostile& f, const std::string& more) {
    return GenerateTo(f, "good", more);
}

std::string RepeatedText(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) repeated += text;
    return repeated;
}

// `shown` is the path as the message prints it, with a control character escaped: a line break
// appears as \x0A.
std::string BaseNameMessage(const std::string& shown) {
    return "The base file name \"" + shown +
           "\" contains a backslash, a double quote or a control character: the generated "
           "#include could not name its header\n";
}

std::string IdentifierMessage(const std::string& identifier) {
    return "The identifier '" + identifier +
           "' is not a C identifier: use letters, digits and _, not a digit first, and no C "
           "keyword\n";
}

// The check is on the size of the text after replacement, so a small template can exceed it; the
// limits below are on the size of a file as read.
const std::string kExpansionLimit =
    "Replacing %TABLE_DATA% would make a generated text larger than the limit of 64 MiB "
    "(67108864 bytes): is a placeholder repeated in the template or in the part number?\n";
const std::string kInputLimit = "It is larger than the limit of 16 MiB (16777216 bytes)";
const std::string kFormulaLimit = "It is larger than the limit of 1 MiB (1048576 bytes)";
const std::string kNotAResistance =
    " is not a resistance: use a number with K or M (4.7K), or the 4K7 form\n";
const std::string kProjectCoefficients =
    "format = 1\n[characteristic]\ncoefficients = [1.009249522e-3, 2.378405444e-4, "
    "2.019202697e-7]\n";

// For cases that need no file of their own.
const auto kNothing = [](const CliHostile&) {};

// Five valid pairs with CR LF line ends: the case that uses them must fail for its output name,
// not for its data.
void WriteMeasuredData(const CliHostile& f) {
    f.Write("pairs.csv", "T,R\r\n-40,332094\r\n0,32554\r\n25,10000\r\n50,3605\r\n100,677.3\r\n");
}

void WriteFormula(const CliHostile& f) {
    f.Write("own.f", "NADC = NADCMax * Rt / (Rt + 10000)\r\n");
}

// Both paths appear as the run was given them, so the two can differ in spelling and still mean
// one file.
std::string InputMessage(const std::string& output, const std::string& input) {
    return "Writing \"" + output + "\" would replace the input file \"" + input +
           "\": choose another name\n";
}

std::string NotRegular(const std::string& path) {
    return "Cannot write \"" + path + "\": it is not a regular file\n";
}

std::string FolderMessage(const std::string& shown) {
    return "The base file name \"" + shown +
           "\" names a folder: give the name of the files to write in it, such as "
           "ADCLookUpTable\n";
}

// `field` carries the name and, where the message shows it, the value, such as: The part number
// "a".
std::string CommentMessage(const std::string& field) {
    return field +
           " contains a control character, /* or */, which cannot stand in a comment of the "
           "generated code\n";
}

/// A project of the analytical characteristic with these lines in its [code] section.
void WriteProject(const CliHostile& f, const std::string& name, const std::string& code) {
    f.Write(name, std::string("format = 1\n[characteristic]\ncoefficients = [1.009249522e-3, "
                              "2.378405444e-4, 2.019202697e-7]\n[code]\n") +
                      code);
}

std::string ProjectRun(const CliHostile& f, const std::string& project, const std::string& more) {
    return "generate --project " + f.Quoted(project) + " " + more;
}

// The templates used without --templates lie beside the executable, outside the test's folder.
std::string ShippedTemplate(const char* name) {
    return (fs::path(QUENLOX_CLI_PATH).parent_path() / name).string();
}

/// "FILE:PLACE: message" of a file in the folder, a line of standard error.
std::string Placed(const CliHostile& f, const std::string& file, const std::string& place,
                   const std::string& message) {
    // `place` is LINE:COLUMN, both counted from 1.
    return f.Path(file) + ":" + place + ": " + message + "\n";
}

/// generate of the characteristic given by `form` into good.
std::string GenerateForm(const CliHostile& f, const std::string& form) {
    return "generate " + form + " --out " + f.Quoted("good");
}

/// An R-T table file rt.csv of these rows after its title line.
std::function<void(const CliHostile&)> RtTableRows(std::string rows) {
    return [rows](const CliHostile& f) {
        f.Write("rt.csv", "\"Temp, C\",\"Resistance, Ohm\"\n" + rows);
    };
}

// The sweep of 0 to 40 lies inside the temperatures of the tables used, so the refusal is about
// their rows and not about the range.
std::string FromRtTable(const CliHostile& f) {
    return GenerateForm(f, "--rt-table " + f.Quoted("rt.csv") + " --tmin 0 --tmax 40");
}

/// A set rec.* and a record of its save whose kept files are aside/victim.txt and notes.txt.
void WriteForeignRecord(const CliHostile& f) {
    // Saved through the library itself, so the targets named in the record really exist and only
    // the kept files are foreign.
    quenlox::SaveAllGeneratedCode(f.Path("rec"), {"h\n", "c\n", "asm\n", "inc\n"});
    f.Write("notes.txt", "mine\n");
    fs::create_directories(f.Path("aside"));
    f.Write("aside/victim.txt", "precious\n");
    std::vector<RecordEntry> entries;
    for (const char* extension : {".c", ".h", ".asm", ".inc"}) {
        const std::string target = f.Path("rec" + std::string(extension));
        // The target, its temporary and the kept file; the last stays empty for the files not set
        // below.
        entries.push_back({target, target + ".tmp.1.0", ""});
    }
    // One foreign file lies in another folder and one beside the set, so a check of the folder
    // alone would miss the second.
    entries[0].kept = f.Path("aside/victim.txt");
    entries[1].kept = f.Path("notes.txt");
    // The journal sits next to the set's lock, where the next generate on rec finds it and has to
    // decide about it.
    f.Write("rec.lock.journal", RecordOf(entries));
}

const HostileCase kCases[] = {
    {"measured data from a pipe", [](const CliHostile& f) { f.MakeFifo("data.csv"); },
     [](const CliHostile& f) { return "fit --measured " + f.Quoted("data.csv"); },
     [](const CliHostile& f) {
         return "Cannot open file " + f.Path("data.csv") + ". " + kNotRegular + "\n";
     }},
    {"measured data from a device", kNothing,
     [](const CliHostile&) { return std::string("fit --measured /dev/zero"); },
     [](const CliHostile&) {
         return std::string("Cannot open file /dev/zero. ") + kNotRegular + "\n";
     }},
    {"measured data of 200 MB", [](const CliHostile& f) { f.WriteSparse("big.csv", 200'000'000); },
     [](const CliHostile& f) { return "fit --measured " + f.Quoted("big.csv"); },
     [](const CliHostile& f) {
         return "Cannot open file " + f.Path("big.csv") + ". " + kInputLimit + "\n";
     }},
    {"formula from a pipe", [](const CliHostile& f) { f.MakeFifo("formula.f"); },
     [](const CliHostile& f) { return Generate(f, "--formula " + f.Quoted("formula.f")); },
     [](const CliHostile& f) {
         return "Cannot open file \"" + f.Path("formula.f") + "\". " + kNotRegular + "\n";
     }},
    {"formula from a device", kNothing,
     [](const CliHostile&) { return std::string("eval --formula /dev/zero --rt 1 --tk 1"); },
     [](const CliHostile&) {
         return std::string("Cannot open file \"/dev/zero\". ") + kNotRegular + "\n";
     }},
    {"formula of 17 MiB", [](const CliHostile& f) { f.WriteSparse("big.f", 17 << 20); },
     [](const CliHostile& f) { return Generate(f, "--formula " + f.Quoted("big.f")); },
     [](const CliHostile& f) {
         return "Cannot open file \"" + f.Path("big.f") + "\". " + kFormulaLimit + "\n";
     }},
    {"formula of 200 000 parameters",
     [](const CliHostile& f) {
         // A line has 20 bytes, so the file has 4000000 and is over the limit of 1048576. It is
         // refused by size before its parameters are parsed.
         f.Write("params.f", RepeatedText("' param P = 1 - \"p\"\n", 200'000));
     },
     [](const CliHostile& f) { return Generate(f, "--formula " + f.Quoted("params.f")); },
     [](const CliHostile& f) {
         return "Cannot open file \"" + f.Path("params.f") + "\". " + kFormulaLimit + "\n";
     }},
    {"template from a pipe",
     [](const CliHostile& f) {
         f.CopyTemplates("tpl");
         // The pipe can only take the name once the copied header is gone; the other three
         // templates stay usable.
         fs::remove(f.Path("tpl/ctemplate.h"));
         f.MakeFifo("tpl/ctemplate.h");
     },
     [](const CliHostile& f) { return Generate(f, "--templates " + f.Quoted("tpl")); },
     [](const CliHostile& f) {
         return "Cannot open file \"" + f.Path("tpl") + "/ctemplate.h\". " + kNotRegular + "\n";
     }},
    {"template of 5 MiB",
     [](const CliHostile& f) {
         f.CopyTemplates("tpl");
         // 5242880 bytes, just above the 4194304 allowed for a template.
         f.WriteSparse("tpl/ctemplate.c", 5 << 20);
     },
     [](const CliHostile& f) { return Generate(f, "--templates " + f.Quoted("tpl")); },
     [](const CliHostile& f) {
         return "Cannot open file \"" + f.Path("tpl") +
                "/ctemplate.c\". It is larger than the limit of 4 MiB (4194304 bytes)\n";
     }},
    {"table data repeated in a template",
     [](const CliHostile& f) {
         f.CopyTemplates("tpl");
         // The template itself has just 13000 bytes. A step of 0.001 gives 100001 rows, and a
         // thousand copies of them make 100 million codes, over the limit of 67108864 bytes even
         // at one byte a code.
         f.Write("tpl/asmtemplate.asm", RepeatedText("%TABLE_DATA%\n", 1000));
     },
     [](const CliHostile& f) { return Generate(f, "--step 0.001 --templates " + f.Quoted("tpl")); },
     [](const CliHostile&) { return kExpansionLimit; }},
    {"table data repeated in the part number", kNothing,
     [](const CliHostile& f) {
         // The part number is put into the text and could bring placeholders of its own. 200
         // copies of 100001 codes at about 7 characters each come to some 140 million bytes.
         return Generate(f, "--step 0.001 --part-number " + RepeatedText("%TABLE_DATA%", 200));
     },
     [](const CliHostile&) { return kExpansionLimit; }},
    {"base name with a backslash", kNothing,
     [](const CliHostile& f) { return GenerateTo(f, "a\\b", ""); },
     [](const CliHostile& f) { return BaseNameMessage(f.Path("a\\b")); }},
    {"base name with a line break", kNothing,
     [](const CliHostile& f) { return GenerateTo(f, "a\nb", ""); },
     [](const CliHostile& f) { return BaseNameMessage(f.Path("a") + "\\x0Ab"); }},
    {"base name with a double quote", kNothing,
     [](const CliHostile& f) { return GenerateTo(f, "a\"b", ""); },
     [](const CliHostile& f) { return BaseNameMessage(f.Path("a\"b")); }},
    {"results file naming the C source", kNothing,
     [](const CliHostile& f) { return Generate(f, "--csv " + f.Quoted("good.c")); },
     [](const CliHostile& f) {
         // The C source and the results table would be one file, and whichever came second would
         // destroy the first.
         return "The results file \"" + f.Path("good.c") +
                "\" would replace the generated file \"" + f.Path("good.c") +
                "\": choose another name\n";
     }},
    {"results file naming the header another way", kNothing,
     [](const CliHostile& f) { return Generate(f, "--csv " + f.Quoted("run/../good.h")); },
     [](const CliHostile& f) {
         return "The results file \"" + f.Path("run/../good.h") +
                "\" would replace the generated file \"" + f.Path("good.h") +
                "\": choose another name\n";
     }},
    {"results file naming the measured data", WriteMeasuredData,
     [](const CliHostile& f) {
         // Reading pairs.csv succeeds, so only the comparison of inputs with outputs stops the run
         // before the table replaces its own source.
         return "generate --measured " + f.Quoted("pairs.csv") + " --out " + f.Quoted("good") +
                " --csv " + f.Quoted("pairs.csv");
     },
     [](const CliHostile& f) { return InputMessage(f.Path("pairs.csv"), f.Path("pairs.csv")); }},
    {"generated source naming a template", [](const CliHostile& f) { f.CopyTemplates("tpl"); },
     [](const CliHostile& f) {
         // The base name tpl/ctemplate turns into tpl/ctemplate.c, which is also the template
         // being read.
         return GenerateTo(f, "tpl/ctemplate", "--templates " + f.Quoted("tpl"));
     },
     [](const CliHostile& f) {
         return InputMessage(f.Path("tpl/ctemplate.c"), f.Path("tpl") + "/ctemplate.c");
     }},
    {"project saved over the formula file", WriteFormula,
     [](const CliHostile& f) {
         return Generate(f,
                         "--formula " + f.Quoted("own.f") + " --save-project " + f.Quoted("own.f"));
     },
     [](const CliHostile& f) { return InputMessage(f.Path("own.f"), f.Path("own.f")); }},
    {"report rows over the formula file", WriteFormula,
     [](const CliHostile& f) {
         return std::string("report ") + kCoefficients + " --formula " + f.Quoted("own.f") +
                " --csv " + f.Quoted("own.f");
     },
     [](const CliHostile& f) { return InputMessage(f.Path("own.f"), f.Path("own.f")); }},
    {"empty identifier", kNothing,
     [](const CliHostile& f) { return Generate(f, "--identifier ''"); },
     [](const CliHostile&) {
         return std::string(
             "The identifier is empty: the generated code needs a C identifier "
             "as the table's name\n");
     }},
    {"identifier with a leading digit", kNothing,
     [](const CliHostile& f) { return Generate(f, "--identifier 1abc"); },
     [](const CliHostile&) { return IdentifierMessage("1abc"); }},
    {"identifier with a bad character", kNothing,
     [](const CliHostile& f) { return Generate(f, "--identifier a-b"); },
     [](const CliHostile&) { return IdentifierMessage("a-b"); }},
    {"identifier that is a keyword", kNothing,
     [](const CliHostile& f) { return Generate(f, "--identifier int"); },
     [](const CliHostile&) { return IdentifierMessage("int"); }},
    // Targets that are no regular files, refused before anything is written.
    {"header that is a pipe", [](const CliHostile& f) { f.MakeFifo("pipe.h"); },
     [](const CliHostile& f) { return GenerateTo(f, "pipe", ""); },
     [](const CliHostile& f) { return NotRegular(f.Path("pipe.h")); }},
    {"assembler source that is a folder",
     [](const CliHostile& f) { fs::create_directory(f.Path("folder.asm")); },
     [](const CliHostile& f) { return GenerateTo(f, "folder", ""); },
     [](const CliHostile& f) { return NotRegular(f.Path("folder.asm")); }},
    {"include that links to a device",
     [](const CliHostile& f) { fs::create_symlink("/dev/null", f.Path("device.inc")); },
     [](const CliHostile& f) { return GenerateTo(f, "device", ""); },
     [](const CliHostile& f) { return NotRegular(f.Path("device.inc")); }},
    {"lock that is a socket", [](const CliHostile& f) { MakeSocket(f.Path("socket.lock")); },
     [](const CliHostile& f) { return GenerateTo(f, "socket", ""); },
     [](const CliHostile& f) { return NotRegular(f.Path("socket.lock")); }},
    {"lock that links to nowhere",
     [](const CliHostile& f) { fs::create_symlink("missing/x.lock", f.Path("nowhere.lock")); },
     [](const CliHostile& f) { return GenerateTo(f, "nowhere", ""); },
     [](const CliHostile& f) {
         return "Cannot create file \"" + f.Path("nowhere.lock") +
                "\". No such file or directory\n";
     }},
    // A record of an unfinished save that names files not of the save: nothing it names is
    // removed or put back, in the folder or beside it.
    {"record of a save naming other files", WriteForeignRecord,
     [](const CliHostile& f) { return GenerateTo(f, "rec", ""); },
     [](const CliHostile& f) {
         return "The record of an unfinished save \"" + f.Path("rec.lock.journal") +
                "\" cannot be used (it names files that are not of this save): check the files "
                "it names, then remove it\n";
     }},
    {"project saved into a device", kNothing,
     [](const CliHostile& f) { return Generate(f, "--save-project /dev/null"); },
     [](const CliHostile&) { return NotRegular("/dev/null"); }},
    {"results table into a folder",
     [](const CliHostile& f) { fs::create_directory(f.Path("tables")); },
     [](const CliHostile& f) { return Generate(f, "--csv " + f.Quoted("tables")); },
     [](const CliHostile& f) { return NotRegular(f.Path("tables")); }},
    // The dependency file is written last: a folder that cannot take it stops the run first.
    {"dependency file in a missing folder", kNothing,
     [](const CliHostile& f) {
         // The other identifier makes the new texts differ from the good ones; if the set were
         // saved before the dependency file was checked, the snapshot would show it.
         return Generate(f, "--identifier Other --depfile " + f.Quoted("none/T.d"));
     },
     [](const CliHostile& f) {
         return "Cannot create file \"" + f.Path("none/T.d") + "\". No such file or directory\n";
     }},
    {"dependency file below a file", WriteFormula,
     [](const CliHostile& f) {
         // own.f is a regular file here, so a path that uses it as a folder fails with another
         // reason than a missing folder does.
         return Generate(f, "--identifier Other --depfile " + f.Quoted("own.f/T.d"));
     },
     [](const CliHostile& f) {
         return "Cannot create file \"" + f.Path("own.f/T.d") + "\". Not a directory\n";
     }},
    {"a full disk (a file size limit) while writing", kNothing,
     [](const CliHostile& f) { return Generate(f, "--step 0.001"); },
     [](const CliHostile& f) {
         return "Cannot create file \"" + f.Path("good.c") + "\". File too large\n";
     },
     "--fsize=400000"},
    // Base names that cannot name the files.
    {"empty base name", kNothing,
     [](const CliHostile&) { return std::string("generate ") + kCoefficients + " --out ''"; },
     [](const CliHostile&) {
         return std::string(
             "The base file name is empty: give the name of the files to write, such as "
             "ADCLookUpTable\n");
     }},
    {"base name ending in a slash", kNothing,
     [](const CliHostile& f) { return GenerateTo(f, "sub/", ""); },
     [](const CliHostile& f) { return FolderMessage(f.Path("sub/")); }},
    {"base name of an existing folder", kNothing,
     [](const CliHostile& f) { return GenerateTo(f, "run", ""); },
     [](const CliHostile& f) { return FolderMessage(f.Path("run")); }},
    {"base name ..", kNothing, [](const CliHostile& f) { return GenerateTo(f, "run/..", ""); },
     [](const CliHostile& f) { return FolderMessage(f.Path("run/..")); }},
    {"base name that is only an extension", kNothing,
     [](const CliHostile& f) { return GenerateTo(f, ".C", ""); },
     [](const CliHostile& f) {
         return "The base file name \"" + f.Path(".C") +
                "\" is only an extension: give the name of the files to write, such as "
                "ADCLookUpTable\n";
     }},
    {"project whose out is its folder",
     [](const CliHostile& f) { WriteProject(f, "dot.quenlox", "out = \".\"\n"); },
     [](const CliHostile& f) { return ProjectRun(f, "dot.quenlox", ""); },
     [](const CliHostile& f) { return FolderMessage(f.Path(".")); }},
    // No run writes over what it reads.
    {"generated include over the project file",
     [](const CliHostile& f) { WriteProject(f, "proj.inc", "out = \"proj\"\n"); },
     [](const CliHostile& f) { return ProjectRun(f, "proj.inc", ""); },
     [](const CliHostile& f) { return InputMessage(f.Path("proj.inc"), f.Path("proj.inc")); }},
    {"results table over the project file",
     [](const CliHostile& f) { WriteProject(f, "p.quenlox", "out = \"good\"\n"); },
     [](const CliHostile& f) {
         return ProjectRun(f, "p.quenlox", "--csv " + f.Quoted("p.quenlox"));
     },
     [](const CliHostile& f) { return InputMessage(f.Path("p.quenlox"), f.Path("p.quenlox")); }},
    {"project saved over the project file",
     [](const CliHostile& f) { WriteProject(f, "p.quenlox", "out = \"good\"\n"); },
     [](const CliHostile& f) {
         // --bits 10 overrides the project, so the saved text would differ from the one just read.
         return ProjectRun(f, "p.quenlox", "--bits 10 --save-project " + f.Quoted("p.quenlox"));
     },
     [](const CliHostile& f) { return InputMessage(f.Path("p.quenlox"), f.Path("p.quenlox")); }},
    {"generated source over a shipped template", kNothing,
     [](const CliHostile& f) {
         // Without --templates the shipped ones are the inputs, so they are protected like any
         // file named on the command line.
         return std::string("generate ") + kCoefficients + " --out " +
                f.Quoted(ShippedTemplate("ctemplate"));
     },
     [](const CliHostile&) {
         return InputMessage(ShippedTemplate("ctemplate.c"), ShippedTemplate("ctemplate.c"));
     }},
    {"project saved over a generated file", kNothing,
     [](const CliHostile& f) { return Generate(f, "--save-project " + f.Quoted("good.h")); },
     [](const CliHostile& f) {
         return "The project file \"" + f.Path("good.h") +
                "\" would replace the generated file \"" + f.Path("good.h") +
                "\": choose another name\n";
     }},
    // Text that would leave the comment it is written into.
    {"part number that ends the comment", kNothing,
     [](const CliHostile& f) { return Generate(f, "--part-number '*/ int evil; /*'"); },
     [](const CliHostile&) { return CommentMessage("The part number \"*/ int evil; /*\""); }},
    {"part number with a line break", kNothing,
     [](const CliHostile& f) { return Generate(f, "--part-number 'a\nint evil;'"); },
     [](const CliHostile&) { return CommentMessage("The part number \"a\\x0Aint evil;\""); }},
    {"part number of a project that opens a comment",
     [](const CliHostile& f) { WriteProject(f, "pn.quenlox", "part_number = \"a /* b\"\n"); },
     [](const CliHostile& f) { return ProjectRun(f, "pn.quenlox", ""); },
     [](const CliHostile& f) {
         return CommentMessage(f.Path("pn.quenlox") + ":5:15: 'code.part_number'");
     }},
    {"parameter with a second multiplier", kNothing,
     [](const CliHostile& f) {
         // One multiplier is a valid resistance (4.7K); the second K is left over, and the whole
         // text must then be refused rather than read as 4700.
         return Generate(f, "--formula pullup-divider --param R_PULLUP=4.7KK");
     },
     [](const CliHostile&) { return "'4.7KK'" + kNotAResistance; }},
    {"parameter beyond the double range", kNothing,
     [](const CliHostile& f) {
         // The largest double is about 1.8e308, so this text can only turn into infinity.
         return Generate(f, "--formula pullup-divider --param R_PULLUP=1e999");
     },
     [](const CliHostile&) { return std::string("R_PULLUP = 1e999 is not a finite value\n"); }},
    {"step beyond the double range, saved as a project", kNothing,
     [](const CliHostile& f) {
         // The value must be refused before the project is saved: a saved.quenlox in the folder
         // would fail the snapshot.
         return Generate(f, "--step 1e999 --save-project " + f.Quoted("saved.quenlox"));
     },
     [](const CliHostile&) { return std::string("'--step' must be a finite number\n"); }},
    {"target error beyond the double range", kNothing,
     [](const CliHostile& f) { return Generate(f, "--max-error 1e400"); },
     [](const CliHostile&) { return std::string("'--max-error' must be a finite number\n"); }},
    {"step of 0", kNothing, [](const CliHostile& f) { return Generate(f, "--step 0"); },
     [](const CliHostile&) { return std::string("'--step' must not be 0\n"); }},
    {"maximum beyond the double range", kNothing,
     [](const CliHostile& f) { return Generate(f, "--tmax 1e400"); },
     [](const CliHostile&) { return std::string("'--tmax' must be a finite number\n"); }},
    {"maximum that is no number, named as typed", kNothing,
     [](const CliHostile& f) { return Generate(f, "--tmax 1,5x"); },
     [](const CliHostile&) { return "'1,5x' is not a valid floating point value\n"; }},
    {"sweep below absolute zero", kNothing,
     [](const CliHostile& f) { return Generate(f, "--tmin=-300"); },
     [](const CliHostile&) {
         return std::string("'--tmin' must be above absolute zero (-273.15 C), not -300 C\n");
     }},
    {"project step of 0",
     [](const CliHostile& f) {
         f.Write("p.quenlox", kProjectCoefficients + "[sweep]\nstep = 0\n");
     },
     [](const CliHostile& f) { return ProjectRun(f, "p.quenlox", ""); },
     [](const CliHostile& f) {
         return Placed(f, "p.quenlox", "5:8", "'sweep.step' must not be 0");
     }},
    {"project float beyond the double range",
     [](const CliHostile& f) {
         // "max = " has 6 characters, so the place is column 7 here and 8 for step and bits.
         f.Write("p.quenlox", kProjectCoefficients + "[sweep]\nmax = 1e400\n");
     },
     [](const CliHostile& f) { return ProjectRun(f, "p.quenlox", ""); },
     [](const CliHostile& f) {
         return Placed(f, "p.quenlox", "5:7", "'sweep.max' must be a finite number");
     }},
    {"project integer beyond 64 bits",
     [](const CliHostile& f) {
         f.Write("p.quenlox", kProjectCoefficients + "[adc]\nbits = 99999999999999999999\n");
     },
     [](const CliHostile& f) { return ProjectRun(f, "p.quenlox", ""); },
     [](const CliHostile& f) {
         return Placed(f, "p.quenlox", "5:8", "'adc.bits' must be an integer of at most 64 bits");
     }},
    {"project of too many values",
     [](const CliHostile& f) {
         // Counted are three "=" and two "[" before the first pair and then three characters a
         // pair: 5 + 3 * 349524 = 1048577. The file has about 2.4 million bytes, so it is the
         // number of values that stops it.
         f.Write("p.quenlox", "format = 1\n[characteristic]\nform = \"table\"\ndata = [" +
                                  RepeatedText("[1,2],", 400'000) + "]\n");
     },
     [](const CliHostile& f) { return ProjectRun(f, "p.quenlox", ""); },
     [](const CliHostile& f) {
         // The 1048577th "=", "[" or ",": the trailing comma of the 349524th pair.
         return Placed(f, "p.quenlox", "4:" + std::to_string(8 + 6 * 349'524),
                       "the file holds more than 1048576 values, the most a project file may "
                       "hold");
     }},
    {"project formula text with an error",
     [](const CliHostile& f) {
         f.Write("p.quenlox", kProjectCoefficients +
                                  "[formula]\ntext = '''\nR1 = 1\nNADC = Rt / (R1 - 1)\n'''\n");
     },
     [](const CliHostile& f) { return ProjectRun(f, "p.quenlox", ""); },
     // The formula's error names the row it ran for: the sweep's first.
     [](const CliHostile& f) {
         return Placed(f, "p.quenlox", "7:11", "Division by zero (at -20 \u00B0C, Rt = 71626.1)");
     }},
    {"formula that never sets NADC", [](const CliHostile& f) { f.Write("never.f", "X = Rt\n"); },
     [](const CliHostile& f) { return Generate(f, "--formula " + f.Quoted("never.f")); },
     [](const CliHostile& f) { return Placed(f, "never.f", "1:1", "NADC is never assigned"); }},
    {"formula assigning its parameter",
     [](const CliHostile& f) {
         f.Write("assigned.f", "' param R1 = 4.7K ohm \"Pull-up\"\nR1 = 5\nNadc = R1\n");
     },
     [](const CliHostile& f) {
         return "eval --formula " + f.Quoted("assigned.f") + " --rt 1000 --tk 25";
     },
     [](const CliHostile& f) {
         return Placed(f, "assigned.f", "2:1",
                       "R1 is a parameter of the formula and cannot be assigned");
     }},
    {"measured data with a zero resistance",
     [](const CliHostile& f) { f.Write("zero.csv", "T,R\n0,32554\n\n25,0R\n50,3605\n"); },
     [](const CliHostile& f) { return "fit --measured " + f.Quoted("zero.csv"); },
     [](const CliHostile& f) {
         return f.Path("zero.csv") + ":4: The measured resistance 0 at 25 is not above 0 Ohm.\n";
     }},
    {"measured data with a second multiplier",
     [](const CliHostile& f) { f.Write("kk.csv", "T,R\n0,32554\n25,4.7KK\n50,3605\n"); },
     [](const CliHostile& f) { return "fit --measured " + f.Quoted("kk.csv"); },
     [](const CliHostile& f) { return f.Path("kk.csv") + ":3: '4.7KK'" + kNotAResistance; }},
    {"measured data missing", kNothing,
     [](const CliHostile& f) { return "fit --measured " + f.Quoted("missing.csv"); },
     [](const CliHostile& f) {
         return "Cannot open file " + f.Path("missing.csv") + ". No such file or directory\n";
     }},
    {"measured data in a symlink loop",
     [](const CliHostile& f) {
         // Each link names the other, so no file is ever reached and the system gives up.
         fs::create_symlink("loop2.csv", f.Path("loop1.csv"));
         fs::create_symlink("loop1.csv", f.Path("loop2.csv"));
     },
     [](const CliHostile& f) { return "fit --measured " + f.Quoted("loop1.csv"); },
     [](const CliHostile& f) {
         return "Cannot open file " + f.Path("loop1.csv") + ". Too many levels of symbolic links\n";
     }},
    // A resistance that is none, in every option that takes one.
    {"beta resistance with a second multiplier", kNothing,
     [](const CliHostile& f) { return GenerateForm(f, "--beta 4.7KK,25,3950"); },
     [](const CliHostile&) { return "--beta: '4.7KK'" + kNotAResistance; }},
    {"point resistance with a second multiplier", kNothing,
     [](const CliHostile& f) { return GenerateForm(f, "--points 0,4.7KK,25,10000,50,3605"); },
     [](const CliHostile&) { return "--points: '4.7KK'" + kNotAResistance; }},
    {"RTD resistance with a second multiplier", kNothing,
     [](const CliHostile& f) { return GenerateForm(f, "--rtd 4.7KK"); },
     [](const CliHostile&) { return "--rtd: '4.7KK'" + kNotAResistance; }},
    {"Callendar-Van Dusen resistance that is a word", kNothing,
     [](const CliHostile& f) { return GenerateForm(f, "--cvd hundred,3.9083e-3,-5.775e-7,0"); },
     [](const CliHostile&) { return "--cvd: 'hundred'" + kNotAResistance; }},
    {"silicon PTC resistance with a second multiplier", kNothing,
     [](const CliHostile& f) { return GenerateForm(f, "--kty 4.7KK,7.874e-3,1.874e-5"); },
     [](const CliHostile&) { return "--kty: '4.7KK'" + kNotAResistance; }},
    // nan and inf are no finite numbers either.
    {"minimum that is nan", kNothing, [](const CliHostile& f) { return Generate(f, "--tmin nan"); },
     [](const CliHostile&) { return std::string("'--tmin' must be a finite number\n"); }},
    {"step that is inf", kNothing, [](const CliHostile& f) { return Generate(f, "--step inf"); },
     [](const CliHostile&) { return std::string("'--step' must be a finite number\n"); }},
    {"target error that is minus infinity", kNothing,
     [](const CliHostile& f) { return Generate(f, "--max-error=-Infinity"); },
     [](const CliHostile&) { return std::string("'--max-error' must be a finite number\n"); }},
    {"silicon PTC coefficient that is nan", kNothing,
     [](const CliHostile& f) { return GenerateForm(f, "--kty 2000,nan,1.874e-5"); },
     [](const CliHostile&) { return std::string("'--kty' must be a finite number\n"); }},
    {"parameter that is nan", kNothing,
     [](const CliHostile& f) { return Generate(f, "--formula pullup-divider --param R_PULLUP=nan"); },
     [](const CliHostile&) { return std::string("R_PULLUP = nan is not a finite value\n"); }},
    // Absolute zero itself is no temperature of a sweep.
    {"minimum at absolute zero", kNothing,
     [](const CliHostile& f) { return Generate(f, "--tmin=-273.15"); },
     [](const CliHostile&) {
         return std::string("'--tmin' must be above absolute zero (-273.15 C), not -273.15 C\n");
     }},
    {"maximum at absolute zero", kNothing,
     [](const CliHostile& f) { return Generate(f, "--tmin=-100 --tmax=-273.15"); },
     [](const CliHostile&) {
         return std::string("'--tmax' must be above absolute zero (-273.15 C), not -273.15 C\n");
     }},
    {"project maximum at absolute zero",
     [](const CliHostile& f) {
         f.Write("p.quenlox", kProjectCoefficients + "[sweep]\nmax = -273.15\n");
     },
     [](const CliHostile& f) { return ProjectRun(f, "p.quenlox", ""); },
     [](const CliHostile& f) {
         return Placed(f, "p.quenlox", "5:7",
                       "'sweep.max' must be above absolute zero (-273.15 C), not -273.15 C");
     }},
    // An R-T table's refusals name the file's line, as measured data's do.
    {"R-T table with a zero resistance", RtTableRows("-40,332094\n0,32554\n25,0\n50,3605\n"),
     FromRtTable,
     [](const CliHostile& f) {
         return f.Path("rt.csv") +
                ":4: The R-T table needs resistances above 0 ohms, not 0 at 25 C\n";
     }},
    {"R-T table with a resistance that is none",
     RtTableRows("-40,332094\n\n0,32554\n25,4.7KK\n"), FromRtTable,
     [](const CliHostile& f) { return f.Path("rt.csv") + ":5: '4.7KK'" + kNotAResistance; }},
    {"R-T table that turns", RtTableRows("-40,332094\n0,32554\n25,40000\n50,3605\n"),
     FromRtTable,
     [](const CliHostile& f) {
         // Up to 0 °C the resistance falls, then it rises from 32554 to 40000. The message names
         // both rows, as either may be the wrong one.
         return f.Path("rt.csv") +
                ":4: The R-T table's resistance must fall strictly with the temperature, but "
                "32554 ohms at 0 C (line 3) is followed by 40000 ohms at 25 C (line 4)\n";
     }},
    // The longest base name whose files fit works (ALongBaseNameWhoseFilesFitIsGenerated);
    // one more byte cannot.
    {"base name too long for its files", kNothing,
     [](const CliHostile& f) { return GenerateTo(f, std::string(252, 'a'), ""); },
     [](const CliHostile& f) {
         // 252 characters and an extension of 4, .asm or .inc, make 256.
         return "The base file name \"" + f.Path(std::string(252, 'a')) +
                "\" is too long: the names of its files may have at most 255 bytes, not 256\n";
     }},
    {"measured data of too many cells",
     [](const CliHostile& f) { f.Write("cells.csv", "T,R\n" + RepeatedText(",\n", 600'000)); },
     [](const CliHostile& f) { return "fit --measured " + f.Quoted("cells.csv"); },
     [](const CliHostile& f) {
         return "Cannot open file " + f.Path("cells.csv") +
                ". It has more than 1048576 cells, more than a grid holds\n";
     }},
};

TEST_F(CliHostile, EachCaseFailsWithItsMessageAndKeepsTheGoodFiles) {
    // This run makes the files that every case must leave alone, including the results table.
    ASSERT_EQ(Cli(Generate(*this, "--csv " + Quoted("good.csv"))), 0) << Err();
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        c.prepare(*this);
        // Taken after prepare, so the comparison covers the prepared files too. Both names and
        // contents are compared: a file left behind counts as a change.
        const auto before = Snapshot(folder);
        EXPECT_EQ(Cli(c.arguments(*this), kAddressSpace, c.limits), 1);
        EXPECT_EQ(Err(), c.message(*this));
        EXPECT_EQ(Out(), "");
        // Compared inside EXPECT_TRUE so that a failure does not print the bytes of every file.
        EXPECT_TRUE(Snapshot(folder) == before) << "files changed";
        // CopyTemplates cannot copy over existing files; this also drops the spoilt templates of
        // the case.
        fs::remove_all(Path("tpl"));
    }
    EXPECT_TRUE(fs::exists(Path("good.inc")));
}

// A negative limit, nan, inf and a word are errors of the option itself, hence status 2 and not 1.
// A limit of 0 is accepted and does not stop the run.
TEST_F(CliHostile, UsageErrorsOfTheTimeLimit) {
    for (const char* limit : {"-1", "nan", "inf", "ten"}) {
        EXPECT_EQ(Cli(std::string("table --time-limit ") + limit), 2) << limit;
        EXPECT_NE(Err().find("--time-limit"), std::string::npos) << limit;
    }
    EXPECT_EQ(Cli(std::string("table ") + kCoefficients + " --time-limit 0"), 0) << Err();
}

TEST_F(CliHostile, AFullStandardOutputIsAnError) {
    for (const std::string& arguments :
         {std::string("table ") + kCoefficients, std::string("--version"), std::string("--help"),
          std::string("generate --help")}) {
        // Writes to /dev/full fail for want of space. The command is run directly because standard
        // output has to go there; the errors go where Err reads them.
        EXPECT_EQ(RunCommand(std::string(QUENLOX_CLI_PATH) + " " + arguments + " >/dev/full 2>" +
                             Quoted("run/err.txt")),
                  1)
            << arguments;
        EXPECT_EQ(Err(), "Cannot write to standard output\n") << arguments;
    }
}

TEST_F(CliHostile, APresetWithAByteOrderMarkLoads) {
    // The three bytes before NADC are the UTF-8 byte order mark. They must be skipped, or they
    // would become part of the first name; then 5000 / 1000 = 5.
    Write("bom.f", "\xEF\xBB\xBFNADC = Rt / 1000\r\n");
    ASSERT_EQ(Cli("eval --formula " + Quoted("bom.f") + " --rt 5000 --tk 25"), 0) << Err();
    EXPECT_EQ(Out(), "5\n");
}

/// Runs under an address-space limit of its own choosing.
class CliAddressSpace : public CliHostile {};

/// The smallest address space, in steps of 2 MiB, in which the program starts and answers.
long long SmallestWorkingAddressSpace(const CliHostile& f) {
    // The first size with a good exit status is the answer, and 0 means that not even 256 MiB was
    // enough. Each try is a whole run of the program.
    for (long long mib = 8; mib <= 256; mib += 2)
        if (f.Cli("eval --rt 5000 --tk 25", mib << 20) == 0)
            return mib << 20;
    return 0;
}

TEST_F(CliAddressSpace, RunningOutOfMemoryIsReportedNotAnAbort) {
    // A project file within the size limit, read where there is not room for it.
    Write("large.quenlox", "format = 1\n# " + std::string(15 << 20, 'x') + "\n");
    // Measured each time, as the space needed to start depends on the build and its libraries.
    const long long startable = SmallestWorkingAddressSpace(*this);
    ASSERT_GT(startable, 0);
    // With 4 MiB above the minimum the program starts, but the 15 MiB comment cannot be held; the
    // failure comes while reading.
    EXPECT_EQ(Cli("table --project " + Quoted("large.quenlox"), startable + (4 << 20)), 1);
    EXPECT_EQ(Err(), "Out of memory: the input needs more memory than is available\n");
}

/// The sweep checks the stop token before every row that runs the formula on its own.
TEST_F(CliHostile, TheTimeLimitStopsALongSweep) {
    // About 1.5 million steps a row: far within one run's budget, 1001 rows far beyond 1 s.
    Write("slow.f", "S = 0\nFOR I = 1 TO 500000\nS = S + 1\nNEXT I\nNADC = 10\n");
    ASSERT_EQ(Cli(Generate(*this, "")), 0) << Err();
    const auto before = Snapshot(folder);
    // From -20 to 80 in steps of 0.1 there are 1001 rows.
    const std::string sweep = " --formula " + Quoted("slow.f") + " --step 0.1 --time-limit 1";
    // table shows the limit without any save; generate must in addition leave the good files
    // alone.
    for (const std::string& command :
         {std::string("table ") + kCoefficients + sweep, Generate(*this, sweep)}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Cli(command), 1);
        EXPECT_EQ(Err(), "The sweep took longer than its time limit of 1 s and was stopped\n");
        EXPECT_TRUE(Snapshot(folder) == before);
    }
}

/// Every step of a run is inside the time limit, and the message names the one that ran out:
/// here steps that take far longer than their limit of 10 ms and check nothing on their way.
TEST_F(CliHostile, TheTimeLimitNamesTheStepThatRanOut) {
    // The coefficients are valid, so nothing but the time spent on the 15 MiB comment can stop the
    // run.
    Write("comment.quenlox", kProjectCoefficients + "# " + std::string(15 << 20, 'x') + "\n");
    std::string rows = "T,R\n";
    // Temperatures rise from -40 to about 120 while resistances fall from 30000 to about 10000, so
    // the data are valid. With some 9.6 million bytes and 800002 cells they also stay below the
    // limits on size and cells, and only the time limit is left to end the read.
    for (int i = 0; i < 400'000; ++i)
        rows += std::to_string(-40 + i * 0.0004) + "," + std::to_string(30000 - i * 0.05) + "\n";
    Write("many.csv", rows);
    const std::pair<std::string, std::string> cases[] = {
        {"table --project " + Quoted("comment.quenlox"), "project read"},
        {"table --measured " + Quoted("many.csv"), "measured-data read"},
    };
    for (const auto& [command, step] : cases) {
        EXPECT_EQ(Cli(command + " --time-limit 0.01"), 1) << command;
        EXPECT_EQ(Err(),
                  "The " + step + " took longer than its time limit of 0.01 s and was stopped\n");
        EXPECT_EQ(Out(), "");
    }
}

/// The identifier of a generated text: every "Tn" it declares must be the same.
std::set<std::string> IdentifiersIn(const std::string& text) {
    // Built once, as making a regex is costly. An underscore is a word character, so T3_SIZE does
    // not match; only T3 standing alone does.
    static const std::regex identifier("\\bT[0-9]+\\b");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), identifier);
         it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

/// The four files of the base name `set`, copied while holding its save lock, as a save
/// would hold it; nothing when the first save has not run yet.
bool CopySetUnderLock(const fs::path& folder, const fs::path& copy) {
    // The lock file is created when needed, as this may run before the first save does. flock then
    // waits until the save that holds the lock is finished.
    const int fd = ::open((folder / "set.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return false;
    // Looked at under the lock; before it, the answer could change while waiting.
    bool copied = fs::exists(folder / "set.c");
    if (copied) {
        // While the lock is held no save can exchange a file between two of these copies, so a
        // mixed copy means that a mixed set was published.
        fs::create_directories(copy);
        for (const char* extension : {".c", ".h", ".asm", ".inc"})
            fs::copy_file(folder / ("set" + std::string(extension)),
                          copy / ("set" + std::string(extension)),
                          fs::copy_options::overwrite_existing);
    }
    ::close(fd);
    // Tells the caller whether to count the copy. Closing the descriptor has released the lock by
    // now.
    return copied;
}

/// A set is consistent when all four files name one identifier and the C source compiles
/// against its header.
void ExpectConsistentSet(const fs::path& set) {
    // The C source gives the reference; the other three files are compared with its one
    // identifier.
    const auto identifiers = IdentifiersIn(ReadBytes(set / "set.c"));
    ASSERT_EQ(identifiers.size(), 1u) << set;
    for (const char* extension : {".h", ".asm", ".inc"})
        EXPECT_EQ(IdentifiersIn(ReadBytes(set / ("set" + std::string(extension)))), identifiers)
            << set << extension;
    // Compiling also checks what the identifier cannot show, such as a size or run stamp that
    // differs between source and header.
    EXPECT_EQ(RunCommand(std::string(QUENLOX_C_COMPILER) + " -std=c99 -Wall -Wextra -Werror -c " +
                         ShellQuoted((set / "set.c").string()) + " -o " +
                         ShellQuoted((set / "set.o").string())),
              0)
        << set;
}

TEST_F(CliHostile, ConcurrentSavesToOneBaseNamePublishWholeSets) {
    // Eight runs at once, each with its own identifier and table size, all to one base.
    std::string script;
    // The steps run from 0.01 to 0.024, so every run writes a table of another length. Each shell
    // part stores its error text and exit status in files of its own, since the runs overlap.
    for (int i = 0; i < 8; ++i)
        script += "(" + AddressSpaceLimit(kAddressSpace) + QUENLOX_CLI_PATH + " generate " +
                  kCoefficients + " --identifier T" + std::to_string(i) + " --step " +
                  std::to_string(0.01 + 0.002 * i) + " --out " + Quoted("set") + " >/dev/null 2>" +
                  Quoted("run/err" + std::to_string(i)) + "; echo $? >" +
                  Quoted("run/rc" + std::to_string(i)) + ") & ";
    // done appears only when all eight have ended; the loop below ends on it.
    script += "wait; touch " + Quoted("run/done");
    // RunCommand returns only after the script, so it gets a thread while this one copies sets
    // during the saves.
    std::thread runs([&] { RunCommand(script); });
    int copies = 0;
    while (!fs::exists(Path("run/done"))) {
        // The number rises only after a successful copy, so the folders seen0, seen1 and so on
        // have no gaps.
        if (CopySetUnderLock(folder, folder / ("seen" + std::to_string(copies))))
            ++copies;
        // A pause between the copies leaves the lock free for the saves.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    runs.join();
    // How many sets are caught depends on the machine, so the count is recorded and not checked.
    RecordProperty("sets_copied_while_saving", copies);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ReadBytes(Path("run/rc" + std::to_string(i))), "0\n")
            << ReadBytes(Path("run/err" + std::to_string(i)));
    // Compiling is left until all saves are over, so that it does not slow down the copying.
    for (int i = 0; i < copies; ++i) ExpectConsistentSet(folder / ("seen" + std::to_string(i)));
    ExpectConsistentSet(folder);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(CliHostile, TheNextSaveRemovesTemporariesOfKilledSaves) {
    // Real kills at moments spread over a run that writes large files...
    const std::string command = std::string(QUENLOX_CLI_PATH) + " generate " + kCoefficients +
                                " --step 0.0001 --out " + Path("k");
    // The waits grow from 200 to 740 ms, so the kills fall on different parts of the run.
    for (int i = 0; i < 10; ++i) {
        // exec in the command makes the shell turn into the program, so the child's process number
        // is the program's own and SIGKILL hits it rather than a shell around it.
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", ("exec " + command + " >/dev/null 2>&1").c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + 60 * i));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    // ...and the temporaries such a kill leaves, of a process surely gone.
    const pid_t gone = ::fork();
    // The child ends at once and is then waited for, which frees its number: a process that
    // certainly no longer runs.
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The names follow the pattern of a save's temporaries: target, .tmp, process number, counter.
    for (const char* extension : {".c", ".h", ".asm", ".inc"})
        Write("k" + std::string(extension) + ".tmp." + std::to_string(gone) + ".0", "partial");
    ASSERT_EQ(Cli(std::string("generate ") + kCoefficients + " --out " + Quoted("k")), 0) << Err();
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    // 21 rows can only come from this last run; the killed ones asked for 1000001.
    EXPECT_NE(ReadBytes(Path("k.h")).find("ResistanceLookupTable_SIZE      21\n"),
              std::string::npos);
}

/// The run stamp of each of the four files of `base` in `folder` and the identifier they
/// name, whatever the line ends of the templates; a missing file gives an empty entry, one
/// cut short after a line or carrying no stamp says so.
std::vector<std::string> StampsOf(const fs::path& folder, const std::string& base) {
    // Every pattern captures the identifier and the 16 digits. In the assembler files the number
    // is written with a leading 0 and a final h, as a hexadecimal constant must begin with a
    // decimal digit there.
    const std::pair<const char*, std::regex> files[] = {
        {".h", std::regex("#define (\\w+)_RUN 0x([0-9a-f]{16})\r?\n")},
        {".c", std::regex("#if (\\w+)_RUN != 0x([0-9a-f]{16})\r?\n")},
        {".asm", std::regex("\n(\\w+)_RUN  EQU  0([0-9a-f]{16})h\r?\n")},
        {".inc", std::regex("\n(\\w+)_RUN  EQU  0([0-9a-f]{16})h\r?\n")},
    };
    std::vector<std::string> stamps;
    for (const auto& [extension, pattern] : files) {
        // The result keeps the order of the table above: .h, .c, .asm, .inc.
        const fs::path file = folder / (base + extension);
        const bool present = fs::exists(file);
        // A missing file is not read; it is reported as an empty entry, which WholeSet takes as a
        // set not yet begun when all four are empty.
        const std::string text = present ? ReadBytes(file) : std::string();
        std::smatch match;
        if (!present)
            stamps.emplace_back();
        else if (!text.ends_with('\n'))
            stamps.emplace_back("cut short");
        else if (std::regex_search(text, match, pattern))
            stamps.push_back(match[1].str() + " " + match[2].str());
        else
            stamps.emplace_back("no stamp");
    }
    return stamps;
}

/// A set is whole when its four files carry one identifier and one run stamp (an entry
/// "ID STAMP"), or when none of them exists yet.
bool WholeSet(const std::vector<std::string>& stamps) {
    // The state after a kill that came before the first save had put any file in place.
    const bool none = std::all_of(stamps.begin(), stamps.end(),
                                  [](const std::string& stamp) { return stamp.empty(); });
    const bool one = stamps[0].find(' ') != std::string::npos &&
                     std::all_of(stamps.begin(), stamps.end(),
                                 [&](const std::string& stamp) { return stamp == stamps[0]; });
    return none || one;
}

/// Real kills at random moments of a run that writes a million rows: the next generate on
/// the base name, even one that then fails, leaves one whole set from a single run.
TEST_F(CliHostile, AGenerateKilledAtAnyMomentLeavesOneWholeSetAfterTheNextRun) {
    // The count below sees a mixed set: here a header of another run.
    ASSERT_EQ(Cli(GenerateTo(*this, "mixed", "")), 0) << Err();
    // A step of 2 instead of the default gives another table and so another run stamp.
    ASSERT_EQ(Cli(GenerateTo(*this, "other", "--step 2")), 0) << Err();
    // Shows that a good set is accepted; the check after the copy shows that a mixed one is not.
    // Without both, a count of 0 at the end would prove little.
    ASSERT_TRUE(WholeSet(StampsOf(folder, "other")));
    fs::copy_file(Path("other.h"), Path("mixed.h"), fs::copy_options::overwrite_existing);
    ASSERT_FALSE(WholeSet(StampsOf(folder, "mixed")));
    constexpr int kTrials = 30;
    std::mt19937 random(24);  // fixed: the moments are spread, the run is repeatable
    // In milliseconds from the start of the run.
    std::uniform_int_distribution<int> moment(0, 300);
    int mixedWhenKilled = 0;
    int mixedAfterTheNextRun = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        // Each trial has its own identifier, so files of two trials can never pass for one set.
        const std::string command = std::string(QUENLOX_CLI_PATH) + " generate " + kCoefficients +
                                    " --step 0.0001 --identifier T" + std::to_string(trial) +
                                    " --out " + Quoted("k") + " >/dev/null 2>&1";
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The process is killed without a chance to clean up and then waited for, so nothing of it
        // is still writing when the files are read.
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // A mixed set is allowed at this moment, between the kill and the next run, so it is only
        // counted.
        if (!WholeSet(StampsOf(folder, "k")))
            ++mixedWhenKilled;
        // The next run finishes or undoes the killed save before it fails on its own input.
        ASSERT_EQ(
            Cli(std::string("generate ") + kCoefficients + " --identifier 1x --out " + Quoted("k")),
            1);
        // The exact message shows that the run got past the recovery and failed on its identifier,
        // not on the state of the files.
        ASSERT_EQ(Err(), IdentifierMessage("1x"));
        if (!WholeSet(StampsOf(folder, "k")))
            ++mixedAfterTheNextRun;
        // Temporaries and records must be gone as well, or the next trial would start from a
        // leftover of this one.
        EXPECT_EQ(SaveLeftovers(folder), std::vector<std::string>()) << "trial " << trial;
    }
    RecordProperty("mixed_sets_when_killed", mixedWhenKilled);
    RecordProperty("mixed_sets_after_the_next_run", mixedAfterTheNextRun);
    // The counts are recorded first, so they are kept in the report even when this fails.
    EXPECT_EQ(mixedAfterTheNextRun, 0);
}

/// The texts of k.* for the saves that are killed halfway.
const quenlox::TGeneratedTexts kEarlierSet{"old h\n", "old c\n", "old asm\n", "old inc\n"};
// Differs from the earlier set in all four texts, so each file shows by itself which save it came
// from.
const quenlox::TGeneratedTexts kKilledSet{"new h\n", "new c\n", "new asm\n", "new inc\n"};

/// A generate refused for anything at all, on its own options, on a project or for want of
/// a characteristic, first finishes the save of its base name that a kill stopped halfway.
TEST_F(CliHostile, ARefusedGenerateFinishesAKilledSaveOfItsBaseNameFirst) {
    // Here the base name k stands only in the project, so the run must take it from there although
    // the same project has a step that is refused.
    Write("step.quenlox", kProjectCoefficients + "[code]\nout = \"k\"\n[sweep]\nstep = 0\n");
    // The status differs on purpose: 1 for a value that is refused, 2 for options that do not go
    // together or are missing.
    const struct {
        const char* name;
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"a step of 0", GenerateTo(*this, "k", "--step 0"), 1, "'--step' must not be 0\n"},
        {"a sweep at absolute zero", GenerateTo(*this, "k", "--tmin=-273.15"), 1,
         "'--tmin' must be above absolute zero (-273.15 C), not -273.15 C\n"},
        {"a project's step of 0", ProjectRun(*this, "step.quenlox", ""), 1,
         Placed(*this, "step.quenlox", "7:8", "'sweep.step' must not be 0")},
        {"a step beside breakpoints", GenerateTo(*this, "k", "--shape breakpoints --step 2"), 2,
         "'--step' is only for the uniform shape\n"},
        // The usage error comes first: no other option is read to learn the base name.
        {"a step beside breakpoints and a bad minimum",
         GenerateTo(*this, "k", "--shape breakpoints --step 1 --tmin abc"), 2,
         "'--step' is only for the uniform shape\n"},
        {"a step beside breakpoints and an unknown formula",
         GenerateTo(*this, "k", "--shape breakpoints --step 1 --formula nonexistent"), 2,
         "'--step' is only for the uniform shape\n"},
        {"no characteristic", "generate --out " + Quoted("k"), 2,
         "One of --coefficients, --beta, --points, --measured, --rtd, --cvd, --kty or "
         "--rt-table is required (or --project)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same state: a complete earlier set, then a second save
        // stopped while its files were being renamed.
        quenlox::SaveAllGeneratedCode(Path("k"), kEarlierSet);
        quenlox::testing::SaveKilledAt(Path("k"), kKilledSet,
                                       {quenlox::TFileSetStep::fsRenamed, 1, true});
        // Makes sure that the save really was left unfinished; otherwise the rest would pass
        // without any recovery.
        ASSERT_NE(SaveLeftovers(folder), std::vector<std::string>());
        EXPECT_EQ(Cli(c.arguments), c.status);
        EXPECT_EQ(Err(), c.message);
        // The new texts are expected in all four files: the stopped save is carried to its end and
        // not undone, although the run that does so is refused.
        EXPECT_EQ(ReadBytes(Path("k.c")), kKilledSet.CSource);
        EXPECT_EQ(ReadBytes(Path("k.h")), kKilledSet.CHeader);
        EXPECT_EQ(ReadBytes(Path("k.asm")), kKilledSet.AsmSource);
        EXPECT_EQ(ReadBytes(Path("k.inc")), kKilledSet.AsmInclude);
        EXPECT_EQ(SaveLeftovers(folder), std::vector<std::string>());
    }
}

/// The save's lock stops a run with its own name and reason: held by another save past
/// the run's time limit, or not to be made in a folder the user may not write.
TEST_F(CliHostile, ALockThatCannotBeTakenIsNamedAndNothingIsWritten) {
    ASSERT_EQ(Cli(Generate(*this, "")), 0) << Err();
    const auto before = Snapshot(folder);
    // Opened without O_CREAT, so this also relies on the first run having left its lock file in
    // place.
    const int holder = ::open(Path("good.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // The lock belongs to the descriptor opened above, so the program's own attempt on the same
    // file has to wait. Nothing releases it within 0.3 s.
    EXPECT_EQ(Cli(Generate(*this, "--identifier Other --time-limit 0.3")), 1);
    ::close(holder);
    EXPECT_EQ(Err(), "\"" + Path("good.lock") +
                         "\" is held by another save of the same files that did not finish "
                         "within the time limit of 0.3 s; nothing was written\n");
    EXPECT_TRUE(Snapshot(folder) == before);

    // Root may write anywhere: it runs the command line as nobody in a folder of root's.
    fs::create_directory(Path("d"));
    ASSERT_EQ(Cli(GenerateTo(*this, "d/gen", "")), 0) << Err();
    // Without its lock file the next run has to create one, which is what an unwritable folder
    // prevents.
    fs::remove(Path("d/gen.lock"));
    const bool root = ::geteuid() == 0;
    // Permission bits do not stop root, so they are taken away only from an ordinary user; root
    // changes its user for the command instead.
    if (!root)
        fs::permissions(Path("d"), fs::perms::owner_write, fs::perm_options::remove);
    const auto held = Snapshot(folder);
    // Calls the base class directly because the prefix is the change of user and not an
    // address-space limit.
    EXPECT_EQ(TCliTest::Cli(GenerateTo(*this, "d/gen", "--identifier Other"),
                            root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : ""),
              1);
    // Given back before the checks, so the folder can be changed and removed again whatever they
    // find.
    fs::permissions(Path("d"), fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(Err(), "Cannot create file \"" + Path("d/gen.lock") + "\". Permission denied\n");
    EXPECT_TRUE(Snapshot(folder) == held);
}

/// The longest base name whose four files fit a folder entry is generated, its lock and
/// temporaries cut short to fit; a byte more is refused (the hostile table).
TEST_F(CliHostile, ALongBaseNameWhoseFilesFitIsGenerated) {
    // 251 characters and an extension of 4 make 255, the most a name may have. The lock's .lock
    // would make 256, which is why it needs shortening.
    const std::string base(251, 'a');
    ASSERT_EQ(Cli(GenerateTo(*this, base, "")), 0) << Err();
    for (const char* extension : {".c", ".h", ".asm", ".inc"})
        EXPECT_NE(ReadBytes(Path(base + extension)).find("ResistanceLookupTable"),
                  std::string::npos)
            << extension;
    // The second run meets existing files and so has to replace them, with the same long names.
    ASSERT_EQ(Cli(GenerateTo(*this, base, "--identifier Other")), 0) << Err();
    EXPECT_NE(ReadBytes(Path(base + ".inc")).find("Other"), std::string::npos);
    EXPECT_EQ(SaveLeftovers(folder), std::vector<std::string>());
}

/// The C source refuses to compile against the header of another run.
TEST_F(CliHostile, AMixedCPairDoesNotCompile) {
    ASSERT_EQ(Cli(std::string("generate ") + kCoefficients + " --out " + Quoted("a")), 0) << Err();
    // Both sets use the same identifier, so without the run stamp the header of b would fit the
    // source of a by its names.
    ASSERT_EQ(Cli(std::string("generate ") + kCoefficients + " --step 2 --out " + Quoted("b")), 0)
        << Err();
    fs::copy_file(Path("b.h"), Path("a.h"), fs::copy_options::overwrite_existing);
    // No -Werror here: the failure has to be an error in itself, not a warning made into one.
    const std::string compile = std::string(QUENLOX_C_COMPILER) + " -std=c99 -c " + Quoted("a.c") +
                                " -o " + Quoted("a.o") + " 2>" + Quoted("run/cc.txt");
    EXPECT_NE(RunCommand(compile), 0);
    // The text proves that the stamp check stopped the compiler and not some other difference.
    EXPECT_NE(ReadBytes(Path("run/cc.txt"))
                  .find("ResistanceLookupTable.c and ResistanceLookupTable.h come from "
                        "different runs: regenerate both"),
              std::string::npos);
}

/// A target the file system will not let be replaced is refused before anything is
/// written. Needs the right to make a file immutable (root) and a file system that has it.
TEST_F(CliHostile, AnImmutableAssemblerSourceLeavesTheSetAsItWas) {
    ASSERT_EQ(Cli(Generate(*this, "")), 0) << Err();
    const auto before = Snapshot(folder);
    // The command fails without the needed right or on a file system that lacks the attribute; the
    // test is then skipped, not failed.
    if (RunCommand("chattr +i " + Quoted("good.asm") + " 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot make a file immutable here";
    const int status = Cli(Generate(*this, "--identifier Other"));
    // Taken off before any check, as an immutable file could not be removed with the test's
    // folder.
    RunCommand("chattr -i " + Quoted("good.asm"));
    EXPECT_EQ(status, 1);
    // The assembler source is refused by name although the C source and the header could have been
    // written; the snapshot below shows that they were not.
    EXPECT_EQ(Err(), "Cannot create file \"" + Path("good.asm") + "\". Operation not permitted\n");
    EXPECT_TRUE(Snapshot(folder) == before);
}

TEST_F(CliHostile, AReplacedFileKeepsItsPermissionBits) {
    ASSERT_EQ(Cli(Generate(*this, "")), 0) << Err();
    // Two different modes, one narrower and one wider than the usual 0644, so neither a fixed mode
    // nor the default of a new file passes both checks.
    ASSERT_EQ(::chmod(Path("good.h").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(Path("good.c").c_str(), 0664), 0);
    ASSERT_EQ(Cli(Generate(*this, "--identifier Other")), 0) << Err();
    // Shows that the header was really replaced; otherwise unchanged bits would prove nothing.
    EXPECT_NE(ReadBytes(Path("good.h")).find("Other_SIZE"), std::string::npos);
    EXPECT_EQ(fs::status(Path("good.h")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(Path("good.c")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::group_write | fs::perms::others_read);
}

}  // namespace
