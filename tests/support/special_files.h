#pragma once
// Special files for tests of the readers: a FIFO nobody writes to, and a guard that
// proves a call returns quickly instead of waiting on one.

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvane::test {

#ifndef _WIN32

inline void MakeFifo(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make FIFO " + path.string());
    }
}

// Runs `call` and returns its result, and whether it was still waiting on `fifo` after
// `limit`: a writer then opens and closes the FIFO so that the call sees its end and the
// test can fail instead of hanging. A call that never opens the FIFO to read ends without
// it, however slow the machine, so the limit is generous.
template <typename Call>
auto RunBesideFifo(const std::filesystem::path& fifo, Call call,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto result = std::async(std::launch::async, std::move(call));
    bool waited = false;
    if (result.wait_for(limit) != std::future_status::ready) {
        waited = true;
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    auto value = result.get();
    return std::make_pair(std::move(value), waited);
}

#endif

} // namespace halvane::test
