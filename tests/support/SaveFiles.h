#pragma once
// Files that tests of the set save make or look for: a socket in the place of a target,
// and the names only a save in progress leaves beside its files.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace quenlox::testing {

/// A Unix socket file at `path` (the socket itself is closed again).
inline void MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

/// The names in `folder` that a save makes only while it runs: temporaries and kept files
/// (NAME.tmp.PID.N) and the record of its renames (BASE.lock.journal).
inline std::vector<std::string> SaveLeftovers(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp.") != std::string::npos || name.ends_with(".journal"))
            found.push_back(name);
    }
    return found;
}

}  // namespace quenlox::testing
