#pragma once
// Zmodem receiver as a pure state machine: bytes from the line go in through Feed, bytes
// for the line come out through the SendBytes callback, and time only moves when the
// caller says so (Start, Feed, Tick, Cancel all take the current time in milliseconds).
// Files go to a ZmodemSink, which decides where they are stored.

#include "transfer/zmodem_codec.h"
#include "transfer/zmodem_frame.h"
#include "transfer/zmodem_sink.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvane {

struct ZmodemReceiverOptions {
    // Pause before each header we send, for links that need time to turn round (the
    // ZmodemSlowLink switch, about 6 ticks of 55 ms).
    bool slowLink = false;
    std::int64_t slowLinkPauseMs = 330;
    // Offer CRC-32 frames to the sender; CRC-16 frames are always understood.
    bool crc32 = true;
    // Silence on the line for this long makes us repeat our last request.
    std::int64_t retryIntervalMs = 10000;
    // Consecutive errors (bad frames, repeats after silence) without progress before giving up.
    int maxErrors = 10;
    // No valid frame from the sender for this long ends the session, whatever arrives.
    std::int64_t giveUpAfterMs = 60000;
    // After our closing ZFIN, how long to wait for the sender's "OO".
    std::int64_t finishWaitMs = 500;
};

// The ZmodemSlowLink switch is the text "ON" or "OFF".
bool ZmodemSlowLinkIsOn(std::string_view zmodemSlowLink);

class ZmodemReceiver {
public:
    using SendBytes = std::function<void(std::string_view)>;

    // Largest data subpacket accepted (8 KB blocks).
    static constexpr std::size_t kMaxSubpacket = 8192;

    ZmodemReceiver(ZmodemReceiverOptions options, ZmodemSink& sink, SendBytes sendBytes);

    // Announces the receiver (ZRINIT) and starts the clocks.
    void Start(std::int64_t nowMs);
    void Feed(std::string_view bytes, std::int64_t nowMs);
    // Sends headers whose pause has elapsed and handles timeouts.
    void Tick(std::int64_t nowMs);
    // Our own cancel: the cancel sequence goes out at once and the session ends.
    void Cancel(std::int64_t nowMs);

    bool Finished() const { return session_ == Session::Done; }
    const ZmodemResult& Result() const { return result_; }
    // When the next Tick has something to do; empty once finished.
    std::optional<std::int64_t> NextDeadline() const;
    // Bytes of the current (or last) file stored so far.
    std::uint64_t FilePosition() const { return position_; }

private:
    enum class Session : std::uint8_t {
        Idle,
        AwaitFile,    // ZRINIT sent; waiting for ZFILE, ZSINIT or ZFIN
        ReadFileInfo, // reading the subpacket of a ZFILE
        ReadSinit,    // reading the subpacket of a ZSINIT
        AwaitData,    // a file is open; waiting for ZDATA or ZEOF
        ReadData,     // inside a ZDATA frame
        AwaitFinish,  // our ZFIN sent; waiting briefly for "OO"
        Done,
    };
    enum class Lexer : std::uint8_t {
        HuntPad,
        Pad,
        PadZdle,
        HexHeader,
        HexTrailer,
        BinHeader,
        Subpacket,
        SubpacketCrc,
    };
    struct SuspectSubpacket {
        std::uint64_t position;
        std::size_t length;
        std::uint16_t crc;
        friend bool operator==(const SuspectSubpacket&, const SuspectSubpacket&) = default;
    };
    struct PendingOutput {
        std::string bytes;
        std::int64_t dueMs;
        bool closing; // our ZFIN: the wait for "OO" starts when it leaves
    };

    void ProcessByte(std::uint8_t c);
    void LexByte(std::uint8_t c);
    const std::uint8_t* CopyPlainData(const std::uint8_t* p, const std::uint8_t* end);
    void HuntPad(std::uint8_t c);
    void BeginHeader(zmodem::HeaderFormat format);
    void HeaderByte(std::uint8_t raw);
    void CompleteHeader();
    void SubpacketByte(std::uint8_t c);
    void SubpacketCrcByte(std::uint8_t c);
    void FinishSubpacket();
    bool SuspectMergedData(std::span<const std::uint8_t> data, std::uint16_t crc);
    void SubpacketFailed();

    void HandleHeader(const zmodem::Header& header);
    void HandleBadHeader();
    void HandleDataHeader(const zmodem::Header& header);
    void HandleEof(const zmodem::Header& header);
    void HandleFin();
    void HandleFileInfo(std::span<const std::uint8_t> subpacket);
    void HandleSinit(std::span<const std::uint8_t> subpacket);
    void HandleData(std::span<const std::uint8_t> data, std::uint8_t frameEnd);
    void HandleSilence();

    zmodem::Header InitHeader() const;
    static zmodem::Header NakHeader();
    void SendHeader(const zmodem::Header& header);
    void SendReposition();
    void Emit(std::string_view bytes, bool closing);
    void FlushDueOutput();
    void CheckStall();
    std::int64_t RetryDeadline() const;
    bool CountError(); // false once the error budget is spent (the session is then over)
    void NoteValidFrame();
    void EnterSubpacket(Session session);

    void AbandonFile();
    void AbortWithCancelSequence(ZmodemOutcome outcome, std::string reason);
    void Finish(ZmodemOutcome outcome, std::string reason);

    ZmodemReceiverOptions options_;
    ZmodemSink& sink_;
    SendBytes sendBytes_;

    Session session_ = Session::Idle;
    Lexer lexer_ = Lexer::HuntPad;
    std::int64_t now_ = 0;

    // Header being read.
    zmodem::HeaderFormat headerFormat_ = zmodem::HeaderFormat::Hex;
    std::uint8_t headerRaw_[9] = {};
    std::size_t headerLength_ = 0;
    std::size_t headerNeeded_ = 0;
    int hexHigh_ = -1;
    bool hexTrailerCr_ = false;
    zmodem::HeaderFormat frameFormat_ = zmodem::HeaderFormat::Hex; // of the header owning the subpackets

    // Subpacket being read, decoded in place.
    zmodem::ZdleDecoder zdle_;
    std::vector<std::uint8_t> subpacket_;
    std::size_t subpacketLength_ = 0;
    std::uint8_t frameEnd_ = 0;
    std::uint8_t crcRaw_[4] = {};
    std::size_t crcLength_ = 0;

    int canRun_ = 0;
    int oRun_ = 0;

    // File state.
    bool fileOpen_ = false;
    std::uint64_t position_ = 0;
    std::optional<std::uint64_t> announcedSize_;
    bool recovering_ = false;
    std::optional<SuspectSubpacket> suspect_; // CRC-16 data refused once as a possible merge
    std::string attention_;

    // Timing and retries.
    std::int64_t lastInputMs_ = 0;
    std::int64_t lastSendMs_ = 0;
    std::int64_t lastValidMs_ = 0;
    std::optional<std::int64_t> finishDeadline_;
    int errors_ = 0;
    int sessionErrors_ = 0; // never reset: what the operator sees
    bool heardSender_ = false;

    zmodem::Header lastHeader_{};
    std::string scratch_;
    std::deque<PendingOutput> pending_;

    ZmodemResult result_;
    ZmodemResult closingResult_; // what ends the session once the "OO" wait is over
};

} // namespace halvane
