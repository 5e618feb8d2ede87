// The least a program must do for quenlox-cli generate's million-row run, written plainly
// and calling nothing of the project: the sweep of the start formula on the 10 kOhm NTC
// (Steinhart-Hart by Cardano's formula, in double but for the row temperature), the four templates
// filled by plain search and replace, the table's codes written through a buffer, and each file
// written to a temporary, synced and renamed over its target, the folder synced at the end. The run
// stamp is an XXH3 of the templates and the table, as quenlox-cli hashes them. The files keep the
// templates' LF line ends, and %MADE_FROM% names this run's fixed inputs.
//
//     native_writer TEMPLATES BASE MIN MAX STEP
//
// writes BASE.c, BASE.h, BASE.asm and BASE.inc for a 16-bit unsigned ADC.

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kA = 1.009249522e-3, kB = 2.378405444e-4, kC = 2.019202697e-7;
constexpr double kCodeMax = 65535;
const std::string kIdentifier = "ResistanceLookupTable";

/// y³ + p·y + q = 0 for its one real root (p > 0) by Cardano's formula.
double RealRoot(double p, double q) {
    const double Q = -p / 3;
    const double H = q / 2;
    const double root = std::sqrt(H * H - Q * Q * Q);
    const double U = H > 0 ? -std::cbrt(H + root) : std::cbrt(root - H);
    return U + Q / U;
}

std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(placeholder, from)) != std::string::npos;
         from = at + placeholder.size()) {
        out.append(text, from, at - from);
        out += value;
    }
    out.append(text, from);
    text = std::move(out);
}

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

/// A file written to a temporary beside it, synced and renamed over it.
class TFile {
  public:
    explicit TFile(std::string path) : FPath(std::move(path)), FTemporary(FPath + ".tmp") {
        FFd = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (FFd < 0)
            std::exit(1);
    }
    void Write(std::string_view bytes) {
        FBuffer += bytes;
        if (FBuffer.size() >= (1 << 16))
            Flush();
    }
    void Close() {
        Flush();
        if (::fsync(FFd) != 0 || ::close(FFd) != 0 ||
            std::rename(FTemporary.c_str(), FPath.c_str()) != 0)
            std::exit(1);
    }

  private:
    void Flush() {
        for (std::size_t done = 0; done < FBuffer.size();) {
            const ssize_t n = ::write(FFd, FBuffer.data() + done, FBuffer.size() - done);
            if (n <= 0)
                std::exit(1);
            done += static_cast<std::size_t>(n);
        }
        FBuffer.clear();
    }

    std::string FPath;
    std::string FTemporary;
    int FFd;
    std::string FBuffer;
};

/// `value` right-aligned in six characters.
void Padded(std::string& out, long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (length < 6)
        out.append(6 - length, ' ');
    out.append(digits, end);
}

void WriteCTable(TFile& file, const std::vector<long>& codes) {
    std::string line;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i % 8 == 0)
            line += "    ";
        Padded(line, codes[i]);
        if (i + 1 == codes.size()) {
            line += '\n';
        } else {
            line += ',';
            if (i % 8 == 7) {
                line += '\n';
                file.Write(line);
                line.clear();
            }
        }
    }
    file.Write(line);
}

void WriteAsmTable(TFile& file, const std::vector<long>& codes) {
    std::string line;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i % 8 == 0)
            line += "  DW  ";
        line += "  ";
        Padded(line, codes[i]);
        if (i + 1 == codes.size())
            break;
        if (i % 8 == 7) {
            line += '\n';
            file.Write(line);
            line.clear();
        } else {
            line += ',';
        }
    }
    file.Write(line);
}

/// The template with `values` replaced in order, written with the table (C or assembler)
/// where %TABLE_DATA% stands.
void WriteOutput(const std::string& path, std::string text,
                 const std::vector<std::pair<std::string, std::string>>& values,
                 const std::vector<long>& codes, bool cTable) {
    for (const auto& [placeholder, value] : values) ReplaceAll(text, placeholder, value);
    TFile file(path);
    const std::size_t table = text.find("%TABLE_DATA%");
    if (table == std::string::npos) {
        file.Write(text);
    } else {
        file.Write(std::string_view(text).substr(0, table));
        if (cTable)
            WriteCTable(file, codes);
        else
            WriteAsmTable(file, codes);
        file.Write(std::string_view(text).substr(table + 12));
    }
    file.Close();
}

/// The inputs %MADE_FROM% names, one a line, each line after the first behind the prefix the
/// template puts before the placeholder on its line (" *   " in C, ";   " in assembler).
void ReplaceMadeFrom(std::string& text, const std::string& min, const std::string& max,
                     const std::string& step) {
    const std::size_t at = text.find("%MADE_FROM%");
    if (at == std::string::npos)
        return;
    const std::size_t lineStart = text.rfind('\n', at) + 1;
    const std::string next = "\n" + text.substr(lineStart, at - lineStart);
    const std::string lines[] = {
        "Characteristic: NTC, Steinhart-Hart A = 0.001009249522, B = 0.0002378405444, C = "
        "2.019202697E-7",
        "Formula:        4 lines typed in, XXH3 49c860e26a6591a5",  // the start formula's
        "ADC:            16 bits, unsigned",
        "Sweep:          " + min + " to " + max + " in steps of " + step + ", Celsius",
        "Shape:          uniform",
        std::string("Quenlox:        ") + QUENLOX_VERSION};
    std::string value = lines[0];
    for (std::size_t i = 1; i < std::size(lines); ++i) value += next + lines[i];
    ReplaceAll(text, "%MADE_FROM%", value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6)
        return 2;
    const std::string folder = std::string(argv[1]) + "/";
    const std::string base = argv[2];
    const double min = std::atof(argv[3]), max = std::atof(argv[4]), step = std::atof(argv[5]);
    const auto rows = static_cast<long>(std::ceil((max - min) / step - 1e-9)) + 1;

    std::vector<double> temperatures(static_cast<std::size_t>(rows));
    std::vector<double> values(static_cast<std::size_t>(rows));
    std::vector<long> codes(static_cast<std::size_t>(rows));
    for (long i = 0; i < rows; ++i) {
        const long double t = min + static_cast<long double>(step) * i;
        const double T = static_cast<double>(t) + 273.15;
        const double rt = std::exp(RealRoot(kB / kC, (kA - 1 / T) / kC));
        double code = kCodeMax * (rt / (rt + 5000));
        code = code < 0 ? 0 : code > kCodeMax ? kCodeMax : code;
        temperatures[static_cast<std::size_t>(i)] = static_cast<double>(t);
        values[static_cast<std::size_t>(i)] = code;
        codes[static_cast<std::size_t>(i)] = std::lrint(code);
    }

    const char* names[] = {"ctemplate.c", "ctemplate.h", "asmtemplate.asm", "asmtemplate.inc"};
    std::string templates[4];
    XXH3_state_t* hash = XXH3_createState();
    XXH3_64bits_reset(hash);
    for (int k = 0; k < 4; ++k) {
        templates[k] = Read(folder + names[k]);
        ReplaceMadeFrom(templates[k], Number(min), Number(max), Number(step));
        XXH3_64bits_update(hash, templates[k].data(), templates[k].size());
    }
    XXH3_64bits_update(hash, temperatures.data(), temperatures.size() * sizeof(double));
    XXH3_64bits_update(hash, values.data(), values.size() * sizeof(double));
    char stamp[17];
    std::snprintf(stamp, sizeof stamp, "%016llx",
                  static_cast<unsigned long long>(XXH3_64bits_digest(hash)));
    XXH3_freeState(hash);

    const std::string size = std::to_string(rows);
    char asmSize[32];
    std::snprintf(asmSize, sizeof asmSize, "  %6ld", rows);
    const std::string name = base.substr(base.find_last_of('/') + 1);
    const std::vector<std::pair<std::string, std::string>> common = {
        {"%RUN_STAMP%", stamp},
        {"%IDENTIFIER_NAME%", kIdentifier},
        {"%PART_NUMBER%", "PART-NUM"},
        {"%TABLE_SIZE%", size},
        {"%C_TYPE%", "WORD"},
        {"%TEMP_MIN%", Number(min)},
        {"%TEMP_MAX%", Number(max)},
        {"%TEMP_STEP%", Number(step)},
        {"%CENTI_LOOKUP%", "0 /* no integer lookup: the step " + Number(step) +
                               " is not a whole number of hundredths */"},
        {"%TEMP_MIN_CENTI%", ""},
        {"%TEMP_STEP_CENTI%", ""},
        {"%THERM_TYPE%", "THERM_NTC"}};
    std::vector<std::pair<std::string, std::string>> source = {{"%C_HEADER_FILE%", name + ".h"}};
    source.insert(source.end(), common.begin(), common.end());
    std::vector<std::pair<std::string, std::string>> assembler = common;
    assembler[3].second = asmSize;
    assembler.push_back({"%BYTE_LEN%", "DWCOND"});

    WriteOutput(base + ".c", templates[0], source, codes, true);
    WriteOutput(base + ".h", templates[1], common, codes, true);
    WriteOutput(base + ".asm", templates[2], assembler, codes, false);
    WriteOutput(base + ".inc", templates[3], assembler, codes, false);
    const std::string parent = base.substr(0, base.find_last_of('/') + 1);
    const int directory = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return 0;
}
