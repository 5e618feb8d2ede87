/*
 * Turns a failed internal check into a thrown Error, so it reaches the user like any other
 * failure.
 */
#include "util/Error.h"

#include <string>

namespace quenlox {

void RaiseAssertion(const char* message, const char* file, int line) {
    std::string name = file;
    // Cuts at either kind of slash, so src/util/A.cpp becomes A.cpp; a bare name stays whole.
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    throw Error(std::string(message) + " (" + name + ", line " + std::to_string(line) + ")");
}

}  // namespace quenlox
