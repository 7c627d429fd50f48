#pragma once
// Runs Debian's `sz` (lrzsz) to send one file the instrument was asked for. `sz` talks
// through two pipes, never the terminal: the simulator relays its bytes to and from the
// pseudo-terminal, so it can pace them at the line speed and damage them on request.

#include "sim/instrument_model.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace halvane::sim {

// The command-line options for `sz` that give the block size a download command asks
// for: 1 KB subpackets unless the block flag asks for 8 KB blocks, limited to the block
// count in kilobytes.
std::vector<std::string> SzArguments(const UploadRequest& request);

// A sender whose file is not the one its file table lists, for testing what the PC makes
// of it: Short sends the first half of each file, Padded adds kUploadPadding bytes.
enum class UploadSizeFault { None, Short, Padded };
inline constexpr std::size_t kUploadPadding = 5000;

// The bytes `sz` is given for a file of `content` under `fault`.
std::string ContentAsSent(const std::string& content, UploadSizeFault fault);

class ZmodemSender {
public:
    ZmodemSender() = default;
    ~ZmodemSender();
    ZmodemSender(const ZmodemSender&) = delete;
    ZmodemSender& operator=(const ZmodemSender&) = delete;

    // Writes the file to a private temporary folder and starts `szProgram` on it. False
    // with `error` set when that fails.
    bool Start(const UploadRequest& request, const std::string& szProgram, bool showDiagnostics,
               std::string& error);
    bool Active() const { return pid_ > 0 || fromSz_ >= 0; }
    int FromSzFd() const { return fromSz_; } // what sz sends (non-blocking)
    int ToSzFd() const { return toSz_; }     // what the PC answers (non-blocking)
    // Closes the pipe from sz once it has reported end of file.
    void CloseFromSz();
    // Reaps sz when it has ended; true once it has.
    bool Reap();
    // Ends sz early (by its process id) and waits for it.
    void Stop();

private:
    void Cleanup();

    pid_t pid_ = -1;
    int fromSz_ = -1;
    int toSz_ = -1;
    std::string folder_;
    std::string filePath_;
};

} // namespace halvane::sim
