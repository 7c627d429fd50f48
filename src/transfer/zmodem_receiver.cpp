/*
 * Receives files from a Zmodem sender by cutting the line's bytes into headers and data subpackets
 * and answering them. Two states advance together: lexer_ says which part of a frame the next byte
 * belongs to, session_ what a frame means for the transfer. Feed drives the lexer; a header or
 * subpacket whose CRC holds goes to a Handle method, which may call the sink and reply through
 * SendHeader. Tick moves the same state by time: delayed headers, repeats after silence, the
 * give-up limit. Start must come first, since Feed and Tick do nothing while idle, and Finish
 * alone sets Done.
 */
#include "transfer/zmodem_receiver.h"

#include "transfer/crc.h"
#include "transfer/zmodem_codec.h"
#include "transfer/zmodem_file_offer.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

namespace halvane {

using zmodem::FrameType;
using zmodem::Header;
using zmodem::HeaderFormat;
using zmodem::ZdleDecoder;

namespace {

// Bytes that stop the plain-data copy loop: ZDLE and the flow-control codes.
constexpr std::array<bool, 256> MakeSpecialTable() {
    // The flow-control codes are listed with and without the top bit, so XON is caught as 0x11 and
    // as 0x91. ZDLE has the same value as CAN, so the copy loop also stops at every CAN and the
    // cancel count misses none.
    std::array<bool, 256> table{};
    table[zmodem::kZdle] = true;
    table[zmodem::kXon] = true;
    table[zmodem::kXoff] = true;
    table[zmodem::kXon | 0x80] = true;
    table[zmodem::kXoff | 0x80] = true;
    return table;
}
constexpr auto kSpecial = MakeSpecialTable();

constexpr int kCancelRun = 5; // CANs in a row that end a session
// Our cancel sequence: more CANs than needed so one lost byte does not spoil it, then
// backspaces to wipe them from a terminal that echoes them.
constexpr int kCancelCans = 8;
constexpr int kCancelBackspaces = 10;
constexpr std::size_t kMaxAttention = 32;
constexpr std::uint8_t kAttentionBreak = 0xdd; // "send a break": not available here
constexpr std::uint8_t kAttentionPause = 0xde; // "pause one second": not available here

// After ZCRCG or ZCRCQ another subpacket follows without a new header; after the other frame ends
// the sender must send a header first.
bool ContinuesFrame(std::uint8_t frameEnd) {
    return frameEnd == zmodem::kCrcG || frameEnd == zmodem::kCrcQ;
}

} // namespace

// The comparison is exact: "on", "ON " or an empty text all leave the pause off.
bool ZmodemSlowLinkIsOn(std::string_view zmodemSlowLink) {
    return zmodemSlowLink == "ON";
}

// The subpacket buffer gets its full size here and does not grow; subpacketLength_ says how much
// of it is filled. The sink is held by reference and must outlive the receiver.
ZmodemReceiver::ZmodemReceiver(ZmodemReceiverOptions options, ZmodemSink& sink, SendBytes sendBytes)
    : options_(options), sink_(sink), sendBytes_(std::move(sendBytes)), subpacket_(kMaxSubpacket) {
    scratch_.reserve(64);
}

// Works once: a second call, or a call after Cancel has ended an idle receiver, does nothing.
void ZmodemReceiver::Start(std::int64_t nowMs) {
    if (session_ != Session::Idle) {
        return;
    }
    now_ = nowMs;
    // All clocks start at the caller's time. Left at 0, a caller whose clock stands at 1000000
    // would exceed the 60000 ms give-up limit at the first Tick.
    lastInputMs_ = lastSendMs_ = lastValidMs_ = nowMs;
    session_ = Session::AwaitFile;
    SendHeader(InitHeader());
}

Header ZmodemReceiver::InitHeader() const {
    const std::uint8_t capabilities =
        zmodem::kCanFullDuplex | zmodem::kCanOverlapIo | (options_.crc32 ? zmodem::kCanCrc32 : 0);
    // ZP0 and ZP1 (buffer size) stay 0: the sender may stream without stopping.
    return Header::WithFlags(FrameType::RInit, capabilities);
}

void ZmodemReceiver::Feed(std::string_view bytes, std::int64_t nowMs) {
    if (session_ == Session::Idle || session_ == Session::Done) {
        return;
    }
    now_ = nowMs;
    // Headers that fell due before these bytes came go out first, so they precede any answer to
    // the new bytes.
    FlushDueOutput();
    if (!bytes.empty()) {
        lastInputMs_ = nowMs;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end && session_ != Session::Done) {
        // The fast copy is allowed only between escapes: the byte after a ZDLE may look plain but
        // stands for another value, so it must go through the decoder.
        if (lexer_ == Lexer::Subpacket && !zdle_.EscapePending()) {
            const std::uint8_t* next = CopyPlainData(p, end);
            if (next != p) {
                // Copied bytes bypass ProcessByte, which otherwise breaks a run of CANs, so the
                // run is broken here.
                canRun_ = 0;
                p = next;
                continue;
            }
        }
        ProcessByte(*p++);
    }
    // The stall is judged after the bytes are read, so a valid frame among them renews
    // lastValidMs_ first.
    if (session_ != Session::Done) {
        FlushDueOutput();
        CheckStall();
    }
}

void ZmodemReceiver::Tick(std::int64_t nowMs) {
    if (session_ == Session::Idle || session_ == Session::Done) {
        return;
    }
    now_ = nowMs;
    FlushDueOutput();
    // Once ZFIN has been answered, silence is normal: no repeats and no stall check, only the wait
    // for "OO". The deadline stays empty until our ZFIN has really left, which on a slow link is
    // later than when it was queued.
    if (session_ == Session::AwaitFinish) {
        if (finishDeadline_ && now_ >= *finishDeadline_) {
            Finish(closingResult_.outcome, closingResult_.reason);
        }
        return;
    }
    CheckStall();
    // While a header still waits for its slow-link pause, the sender cannot have answered it, so
    // silence is not counted against it.
    if (session_ != Session::Done && pending_.empty() && now_ >= RetryDeadline()) {
        HandleSilence();
    }
}

void ZmodemReceiver::Cancel(std::int64_t nowMs) {
    if (session_ == Session::Done) {
        return;
    }
    now_ = nowMs;
    // Before Start nothing has been said to a sender, so the session ends without putting cancel
    // bytes on the line.
    if (session_ == Session::Idle) {
        Finish(ZmodemOutcome::Cancelled, "Transfer cancelled");
        return;
    }
    AbortWithCancelSequence(ZmodemOutcome::Cancelled, "Transfer cancelled");
}

// Mirrors the conditions in Tick, and must change with them. With the defaults, a last send and
// last valid frame at 1000 give a retry at 11000 and a give-up at 61000, so 11000 is returned.
std::optional<std::int64_t> ZmodemReceiver::NextDeadline() const {
    if (session_ == Session::Idle || session_ == Session::Done) {
        return std::nullopt;
    }
    std::optional<std::int64_t> next;
    const auto consider = [&next](std::int64_t t) { next = next ? std::min(*next, t) : t; };
    if (!pending_.empty()) {
        consider(pending_.front().dueMs);
    }
    if (session_ == Session::AwaitFinish) {
        if (finishDeadline_) {
            consider(*finishDeadline_);
        }
        return next;
    }
    if (pending_.empty()) {
        consider(RetryDeadline());
    }
    consider(lastValidMs_ + options_.giveUpAfterMs);
    return next;
}

// With input last seen at 5000, our last send at 2000 and an interval of 10000, the deadline is
// 15000; while recovering it is 12000.
std::int64_t ZmodemReceiver::RetryDeadline() const {
    // While a reposition is outstanding, bytes still arriving are the old stream and do not
    // show that the sender heard us: count from our request alone.
    const std::int64_t since = recovering_ ? lastSendMs_ : std::max(lastInputMs_, lastSendMs_);
    return since + options_.retryIntervalMs;
}

// --- Lexing -------------------------------------------------------------------------

const std::uint8_t* ZmodemReceiver::CopyPlainData(const std::uint8_t* p, const std::uint8_t* end) {
    // The copy writes through a raw pointer, so it is limited to the free room. With 8190 bytes
    // held and 100 waiting, at most 2 are copied; the next byte goes through SubpacketByte, which
    // accepts a frame end there but fails the subpacket on more data.
    const std::size_t room = kMaxSubpacket - subpacketLength_;
    const std::uint8_t* limit = p + std::min<std::size_t>(static_cast<std::size_t>(end - p), room);
    std::uint8_t* out = subpacket_.data() + subpacketLength_;
    const std::uint8_t* q = p;
    while (q < limit && !kSpecial[*q]) {
        *out++ = *q++;
    }
    subpacketLength_ += static_cast<std::size_t>(q - p);
    return q;
}

// Counts CANs across all lexer states. The first four of a run still reach the lexer, because a
// single one is a ZDLE; the fifth ends the session. During the closing wait it only ends that
// wait, with the result already decided.
void ZmodemReceiver::ProcessByte(std::uint8_t c) {
    if (c == zmodem::kCan) {
        if (++canRun_ >= kCancelRun) {
            if (session_ == Session::AwaitFinish) {
                Finish(closingResult_.outcome, closingResult_.reason);
            } else {
                Finish(ZmodemOutcome::Failed, "The sender cancelled the transfer");
            }
            return;
        }
    } else {
        canRun_ = 0;
    }
    LexByte(c);
}

void ZmodemReceiver::LexByte(std::uint8_t c) {
    switch (lexer_) {
    case Lexer::HuntPad:
        HuntPad(c);
        break;
    case Lexer::Pad:
        if (c == zmodem::kZdle) {
            lexer_ = Lexer::PadZdle;
        } else if (c != zmodem::kPad) {
            lexer_ = Lexer::HuntPad;
            // The byte that broke the pattern is looked at again from the hunting state, as it may
            // be an "O" of the sender's "OO".
            HuntPad(c);
        }
        break;
    case Lexer::PadZdle:
        switch (c) {
        case zmodem::kFormatBin16:
            BeginHeader(HeaderFormat::Bin16);
            break;
        case zmodem::kFormatHex:
            BeginHeader(HeaderFormat::Hex);
            break;
        case zmodem::kFormatBin32:
            BeginHeader(HeaderFormat::Bin32);
            break;
        case zmodem::kZdle:
            break; // may be the start of a cancel run
        default:
            lexer_ = Lexer::HuntPad;
            // Here the byte may itself be the pad that opens the next header, so it must not be
            // dropped.
            HuntPad(c);
            break;
        }
        break;
    case Lexer::HexHeader: {
        const int value = zmodem::HexDigitValue(c);
        if (value < 0) {
            lexer_ = Lexer::HuntPad;
            HandleBadHeader();
            // HandleBadHeader may have spent the error budget and ended the session; the byte is
            // then no longer looked at.
            if (session_ != Session::Done) {
                HuntPad(c);
            }
        } else if (hexHigh_ < 0) {
            hexHigh_ = value;
        } else {
            // Two digits make one byte, high digit first: '1' then '8' give 1 << 4 | 8 = 0x18.
            HeaderByte(static_cast<std::uint8_t>(hexHigh_ << 4 | value));
            hexHigh_ = -1;
        }
        break;
    }
    case Lexer::HexTrailer: {
        // A hex header ends with CR LF (parity ignored); a subpacket may follow right after.
        const std::uint8_t plain = c & 0x7fu;
        // The first CR is only noted, and the byte after it completes the header. A line feed sent
        // as 0x8a becomes 0x0a through the mask and is accepted too.
        if (plain == '\r' && !hexTrailerCr_) {
            hexTrailerCr_ = true;
            break;
        }
        CompleteHeader();
        // A byte that is not part of the line end belongs to what follows. It is lexed after
        // CompleteHeader, which may have switched to subpacket reading.
        if (plain != '\n' && plain != '\r' && session_ != Session::Done) {
            LexByte(c);
        }
        break;
    }
    case Lexer::BinHeader: {
        const auto step = zdle_.Feed(c);
        if (step.kind == ZdleDecoder::Kind::Byte) {
            HeaderByte(step.value);
        } else if (step.kind == ZdleDecoder::Kind::FrameEnd || step.kind == ZdleDecoder::Kind::BadEscape) {
            lexer_ = Lexer::HuntPad;
            HandleBadHeader();
        }
        break;
    }
    case Lexer::Subpacket:
        SubpacketByte(c);
        break;
    case Lexer::SubpacketCrc:
        SubpacketCrcByte(c);
        break;
    }
}

void ZmodemReceiver::HuntPad(std::uint8_t c) {
    if (c == zmodem::kPad) {
        lexer_ = Lexer::Pad;
        oRun_ = 0;
        return;
    }
    if (session_ == Session::AwaitFinish) {
        // The sender's "OO" (over and out) ends the session at once.
        if (c == 'O') {
            // The two letters must be adjacent: in "OxO" the x sets the count back to 0.
            if (++oRun_ >= 2) {
                Finish(closingResult_.outcome, closingResult_.reason);
            }
        } else {
            oRun_ = 0;
        }
    }
}

void ZmodemReceiver::BeginHeader(HeaderFormat format) {
    headerFormat_ = format;
    headerLength_ = 0;
    // One type byte, four data bytes and the CRC: 1 + 4 + 4 = 9 with CRC-32, 1 + 4 + 2 = 7 with
    // CRC-16. Hex headers have the same 7 bytes, sent as 14 digits.
    headerNeeded_ = format == HeaderFormat::Bin32 ? 9 : 7;
    hexHigh_ = -1;
    zdle_.Reset();
    lexer_ = format == HeaderFormat::Hex ? Lexer::HexHeader : Lexer::BinHeader;
}

void ZmodemReceiver::HeaderByte(std::uint8_t raw) {
    // headerRaw_ cannot overflow: at headerNeeded_, at most 9, the lexer leaves the header state.
    headerRaw_[headerLength_++] = raw;
    if (headerLength_ < headerNeeded_) {
        return;
    }
    if (headerFormat_ == HeaderFormat::Hex) {
        lexer_ = Lexer::HexTrailer;
        hexTrailerCr_ = false;
        return;
    }
    CompleteHeader();
}

void ZmodemReceiver::CompleteHeader() {
    // Set before the header is handled, because the handler may switch the lexer to Subpacket and
    // that choice must stand.
    lexer_ = Lexer::HuntPad;
    const auto header =
        zmodem::DecodeHeader(std::span<const std::uint8_t>(headerRaw_, headerLength_), headerFormat_);
    if (!header) {
        HandleBadHeader();
        return;
    }
    // A header with a good CRC renews the give-up clock even if the current state then ignores it.
    NoteValidFrame();
    HandleHeader(*header);
}

void ZmodemReceiver::SubpacketByte(std::uint8_t c) {
    const auto step = zdle_.Feed(c);
    switch (step.kind) {
    case ZdleDecoder::Kind::Byte:
        // A subpacket of exactly 8192 bytes passes; the next data byte fails it.
        if (subpacketLength_ == kMaxSubpacket) {
            SubpacketFailed();
        } else {
            subpacket_[subpacketLength_++] = step.value;
        }
        break;
    case ZdleDecoder::Kind::FrameEnd:
        // Kept because the CRC covers it as well as the data, and because it decides whether the
        // frame goes on and whether an answer is due.
        frameEnd_ = step.value;
        crcLength_ = 0;
        lexer_ = Lexer::SubpacketCrc;
        break;
    case ZdleDecoder::Kind::BadEscape:
        SubpacketFailed();
        break;
    case ZdleDecoder::Kind::NeedMore:
    case ZdleDecoder::Kind::Ignored:
        break;
    }
}

void ZmodemReceiver::SubpacketCrcByte(std::uint8_t c) {
    // CRC bytes are escaped like data, so they pass through the same decoder; only decoded bytes
    // count towards the 2 or 4 needed.
    const auto step = zdle_.Feed(c);
    switch (step.kind) {
    case ZdleDecoder::Kind::Byte:
        crcRaw_[crcLength_++] = step.value;
        if (crcLength_ == (frameFormat_ == HeaderFormat::Bin32 ? 4u : 2u)) {
            FinishSubpacket();
        }
        break;
    case ZdleDecoder::Kind::FrameEnd:
    case ZdleDecoder::Kind::BadEscape:
        SubpacketFailed();
        break;
    case ZdleDecoder::Kind::NeedMore:
    case ZdleDecoder::Kind::Ignored:
        break;
    }
}

void ZmodemReceiver::FinishSubpacket() {
    const std::span<const std::uint8_t> data(subpacket_.data(), subpacketLength_);
    bool good = false;
    if (frameFormat_ == HeaderFormat::Bin32) {
        // CRC-32 arrives low byte first: 78 56 34 12 (hex) reads as 0x12345678. CRC-16 below
        // arrives high byte first: 12 34 reads as 0x1234.
        const std::uint32_t expected =
            static_cast<std::uint32_t>(crcRaw_[0]) | static_cast<std::uint32_t>(crcRaw_[1]) << 8 |
            static_cast<std::uint32_t>(crcRaw_[2]) << 16 | static_cast<std::uint32_t>(crcRaw_[3]) << 24;
        good = Crc32Final(Crc32Update(Crc32Update(kCrc32Initial, data), frameEnd_)) == expected;
    } else {
        const auto expected = static_cast<std::uint16_t>(crcRaw_[0] << 8 | crcRaw_[1]);
        good = Crc16Update(Crc16Update(0, data), frameEnd_) == expected && !SuspectMergedData(data, expected);
    }
    if (!good) {
        SubpacketFailed();
        return;
    }
    // Chosen before the handler runs. File info and SINIT override it, since those frames are read
    // as a single subpacket whatever their frame end says.
    lexer_ = ContinuesFrame(frameEnd_) ? Lexer::Subpacket : Lexer::HuntPad;
    NoteValidFrame();
    switch (session_) {
    case Session::ReadFileInfo:
        lexer_ = Lexer::HuntPad;
        HandleFileInfo(data);
        break;
    case Session::ReadSinit:
        lexer_ = Lexer::HuntPad;
        HandleSinit(data);
        break;
    case Session::ReadData:
        HandleData(data, frameEnd_);
        break;
    default:
        lexer_ = Lexer::HuntPad;
        break;
    }
    // The next subpacket of the same frame has no header to empty the buffer through
    // EnterSubpacket, so it is emptied here.
    subpacketLength_ = 0;
}

bool ZmodemReceiver::SuspectMergedData(std::span<const std::uint8_t> data, std::uint16_t crc) {
    // A subpacket is recognised by position, length and CRC together. If 2000 bytes at position
    // 4096 are refused, SubpacketFailed asks for 4096 again; the same length and CRC then pass,
    // while a different suspicious one is refused in turn.
    if (session_ != Session::ReadData || !zmodem::LooksLikeMergedCrc16Subpackets(data)) {
        return false;
    }
    // Refuse it once. Real data that merely looks like this comes back the same when
    // asked again; a merge made by line damage does not repeat.
    const SuspectSubpacket seen{position_, data.size(), crc};
    if (suspect_ == seen) {
        return false;
    }
    suspect_ = seen;
    return true;
}

void ZmodemReceiver::SubpacketFailed() {
    // The damaged bytes never reach the sink and position_ has not moved, so a reposition asks for
    // exactly the first byte not yet stored. Resetting the decoder drops a half-read escape.
    subpacketLength_ = 0;
    zdle_.Reset();
    lexer_ = Lexer::HuntPad;
    switch (session_) {
    case Session::ReadFileInfo:
    case Session::ReadSinit:
        // ZNAK makes the sender repeat its offer.
        session_ = Session::AwaitFile;
        if (CountError()) {
            SendHeader(NakHeader());
        }
        break;
    case Session::ReadData:
        // HandleDataHeader accepts a new ZDATA only in AwaitData, so the state must leave ReadData
        // for the restart to be taken.
        session_ = Session::AwaitData;
        if (CountError()) {
            SendReposition();
        }
        break;
    default:
        break;
    }
}

// --- Frames -------------------------------------------------------------------------

void ZmodemReceiver::HandleHeader(const Header& header) {
    // From now on silence or a bad header in AwaitFile is answered with ZNAK instead of another
    // ZRINIT, and counts as an error.
    heardSender_ = true;
    if (session_ == Session::AwaitFinish) {
        if (header.type == FrameType::Fin) {
            SendHeader(header); // our ZFIN got lost; answer again
        }
        return;
    }
    switch (header.type) {
    case FrameType::RQInit:
        if (session_ == Session::AwaitFile) {
            SendHeader(InitHeader());
        }
        break;
    case FrameType::SInit:
        if (session_ == Session::AwaitFile) {
            // Remembered for the whole frame: it decides whether its subpackets carry a 2-byte or
            // a 4-byte CRC.
            frameFormat_ = headerFormat_;
            EnterSubpacket(Session::ReadSinit);
        }
        break;
    case FrameType::File:
        // AwaitData is allowed too, because a sender that missed our ZRPOS repeats its offer;
        // HandleFileInfo tells that from a new file.
        if (session_ == Session::AwaitFile || session_ == Session::AwaitData) {
            frameFormat_ = headerFormat_;
            EnterSubpacket(Session::ReadFileInfo);
        }
        break;
    case FrameType::Data:
        HandleDataHeader(header);
        break;
    case FrameType::Eof:
        HandleEof(header);
        break;
    case FrameType::Fin:
        HandleFin();
        break;
    case FrameType::Nak:
        SendHeader(lastHeader_);
        break;
    case FrameType::FreeCnt:
        SendHeader(Header::WithPosition(FrameType::Ack, 0)); // 0: free space not known
        break;
    case FrameType::Challenge:
        // The sender's four bytes go back unchanged, which is the answer a challenge expects.
        SendHeader({FrameType::Ack, header.bytes});
        break;
    case FrameType::Command:
        AbortWithCancelSequence(ZmodemOutcome::Failed, "The sender asked to run a command; refused");
        break;
    case FrameType::Can:
        Finish(ZmodemOutcome::Failed, "The sender cancelled the transfer");
        break;
    case FrameType::Abort:
        Finish(ZmodemOutcome::Failed, "The sender aborted the session");
        break;
    case FrameType::FErr:
        Finish(ZmodemOutcome::Failed, "The sender reported a file error");
        break;
    default:
        break; // frames a sender has no reason to send to us
    }
}

void ZmodemReceiver::HandleBadHeader() {
    switch (session_) {
    case Session::AwaitFile:
        if (!heardSender_) {
            SendHeader(InitHeader()); // most likely a damaged ZRQINIT
        } else if (CountError()) {
            SendHeader(NakHeader()); // makes the sender repeat its last frame
        }
        break;
    case Session::AwaitData:
        // While a reposition is outstanding, damage in the old stream needs no answer:
        // answering it would only make the sender restart again and again.
        if (!recovering_ && CountError()) {
            SendReposition();
        }
        break;
    default:
        break;
    }
}

void ZmodemReceiver::HandleDataHeader(const Header& header) {
    if (!fileOpen_ || session_ != Session::AwaitData) {
        return;
    }
    // Headers carry 32 bits, position_ has 64, so only the low 32 bits are compared: position
    // 4294968320 matches a header of 1024.
    if (header.Position() == static_cast<std::uint32_t>(position_)) {
        recovering_ = false;
        frameFormat_ = headerFormat_;
        EnterSubpacket(Session::ReadData);
    } else if (!recovering_ && CountError()) {
        // Once a reposition is outstanding, other offsets come from the old stream.
        SendReposition();
    }
}

void ZmodemReceiver::HandleEof(const Header& header) {
    if (!fileOpen_) {
        if (session_ == Session::AwaitFile) {
            SendHeader(InitHeader()); // our ZRINIT after the file got lost
        }
        return;
    }
    if (header.Position() != static_cast<std::uint32_t>(position_)) {
        // While a reposition is outstanding this is the tail of the old stream: the
        // restart is on its way. Otherwise data went missing unnoticed; ask for it.
        if (!recovering_ && CountError()) {
            SendReposition();
        }
        return;
    }
    // Cleared before the sink is called, so that if the session ends from here on, the completed
    // file is not reported as abandoned.
    fileOpen_ = false;
    const ZmodemSinkStatus status = sink_.OnFileComplete(position_);
    // The sink may have cancelled the session from within its callback; continuing would revive a
    // finished session.
    if (session_ == Session::Done) {
        return;
    }
    if (!status.Ok()) {
        AbortWithCancelSequence(ZmodemOutcome::Failed, status.error);
        return;
    }
    ++result_.filesReceived;
    errors_ = 0;
    session_ = Session::AwaitFile;
    SendHeader(InitHeader());
}

void ZmodemReceiver::HandleFin() {
    if (fileOpen_) {
        // The outcome is fixed now but reported only when the closing wait ends. Finish takes just
        // the outcome and reason from closingResult_, so the count of files in result_ survives.
        AbandonFile();
        closingResult_ = {ZmodemOutcome::Failed, "The sender ended the session before the file was complete",
                          0};
    } else {
        closingResult_ = {ZmodemOutcome::Completed, {}, 0};
    }
    session_ = Session::AwaitFinish;
    oRun_ = 0;
    SendHeader(Header::WithPosition(FrameType::Fin, 0));
}

void ZmodemReceiver::HandleFileInfo(std::span<const std::uint8_t> subpacket) {
    session_ = Session::AwaitFile;
    // Nothing has been stored yet, so the accepted offer still stands and the sink is not asked
    // twice. With data already stored, a new offer abandons the open file instead.
    if (fileOpen_ && position_ == 0) {
        // The sender repeats the offer we already took: it missed our ZRPOS.
        session_ = Session::AwaitData;
        SendHeader(Header::WithPosition(FrameType::RPos, 0));
        return;
    }
    AbandonFile();
    const ZmodemFileOffer offer = zmodem::ParseFileOffer(subpacket);
    const ZmodemOfferReply reply = sink_.OnFileOffered(offer);
    if (session_ == Session::Done) {
        return;
    }
    switch (reply.kind) {
    case ZmodemOfferReply::Kind::Accept:
        fileOpen_ = true;
        position_ = 0;
        // Used only for progress reports; ZEOF at the right position ends the file, not this size.
        announcedSize_ = offer.size;
        recovering_ = false;
        errors_ = 0;
        session_ = Session::AwaitData;
        SendHeader(Header::WithPosition(FrameType::RPos, 0));
        break;
    case ZmodemOfferReply::Kind::Skip:
        SendHeader(Header::WithPosition(FrameType::Skip, 0));
        break;
    case ZmodemOfferReply::Kind::Refuse:
        AbortWithCancelSequence(ZmodemOutcome::Failed, reply.error);
        break;
    }
}

void ZmodemReceiver::HandleSinit(std::span<const std::uint8_t> subpacket) {
    attention_.clear();
    for (const std::uint8_t c : subpacket) {
        // The text ends at the first zero or after 32 stored bytes. The two codes that cannot be
        // carried out are left out: 03 de 0d 00 (hex) is stored as 03 0d.
        if (c == 0 || attention_.size() == kMaxAttention) {
            break;
        }
        if (c != kAttentionBreak && c != kAttentionPause) {
            attention_.push_back(static_cast<char>(c));
        }
    }
    session_ = Session::AwaitFile;
    SendHeader(Header::WithPosition(FrameType::Ack, 0));
}

void ZmodemReceiver::HandleData(std::span<const std::uint8_t> data, std::uint8_t frameEnd) {
    if (!data.empty()) {
        const ZmodemSinkStatus status = sink_.OnFileData(position_, data);
        if (session_ == Session::Done) {
            return;
        }
        if (!status.Ok()) {
            AbortWithCancelSequence(ZmodemOutcome::Failed, status.error);
            return;
        }
        // Advances only once the sink has taken the data, so acknowledgements and repositions
        // count stored bytes. Storing also clears the consecutive errors.
        position_ += data.size();
        errors_ = 0;
        sink_.OnProgress(position_, announcedSize_);
        if (session_ == Session::Done) {
            return;
        }
    }
    // An empty subpacket still gets here, as its frame end can close the frame or ask for an
    // answer.
    if (!ContinuesFrame(frameEnd)) {
        session_ = Session::AwaitData;
    }
    // ZCRCQ and ZCRCW ask for a ZACK: 1024 bytes stored from 3072 are acknowledged as 4096. The
    // other frame ends get no reply.
    if (frameEnd == zmodem::kCrcQ || frameEnd == zmodem::kCrcW) {
        SendHeader(Header::WithPosition(FrameType::Ack, static_cast<std::uint32_t>(position_)));
    }
}

void ZmodemReceiver::HandleSilence() {
    switch (session_) {
    case Session::AwaitFile:
    case Session::ReadFileInfo:
    case Session::ReadSinit:
        // A half-read frame is given up, so the sender's repeat is recognised from its first pad
        // byte.
        lexer_ = Lexer::HuntPad;
        session_ = Session::AwaitFile;
        // Before the sender has spoken the wait is bounded by giveUpAfterMs alone.
        if (!heardSender_) {
            SendHeader(InitHeader());
        } else if (CountError()) {
            SendHeader(NakHeader());
        }
        break;
    case Session::AwaitData:
    case Session::ReadData:
        lexer_ = Lexer::HuntPad;
        session_ = Session::AwaitData;
        if (CountError()) {
            SendReposition();
        }
        break;
    default:
        break;
    }
}

// --- Output and bookkeeping ---------------------------------------------------------

Header ZmodemReceiver::NakHeader() {
    return Header::WithPosition(FrameType::Nak, 0);
}

void ZmodemReceiver::SendHeader(const Header& header) {
    // A NAK is never what a sender's NAK should get back: a sender waiting for our
    // ZRINIT answers our NAK with its own, and the two would ping-pong to the error limit.
    if (header.type != FrameType::Nak) {
        lastHeader_ = header;
    }
    scratch_.clear();
    // The attention string goes out only when data must be resent; the ZRPOS that accepts a file
    // finds recovering_ false.
    if (header.type == FrameType::RPos && recovering_) {
        scratch_ += attention_; // interrupts a sender that cannot listen while it streams
    }
    zmodem::AppendHexHeader(scratch_, header);
    const bool closing = header.type == FrameType::Fin;
    if (!options_.slowLink) {
        Emit(scratch_, closing);
        return;
    }
    // Each header waits its pause after the one queued before it. With 330 ms, a header queued at
    // 1000 is due at 1330, and one queued at 1100 at 1660.
    const std::int64_t after = pending_.empty() ? now_ : std::max(now_, pending_.back().dueMs);
    pending_.push_back({scratch_, after + options_.slowLinkPauseMs, closing});
}

void ZmodemReceiver::SendReposition() {
    // Must be set before SendHeader, which tests it to add the attention string. A ZDATA at the
    // right position or a newly accepted file clears it.
    recovering_ = true;
    SendHeader(Header::WithPosition(FrameType::RPos, static_cast<std::uint32_t>(position_)));
}

void ZmodemReceiver::Emit(std::string_view bytes, bool closing) {
    // Stamped when the bytes leave, not when they were queued, so the retry interval does not
    // include the slow-link pause. A repeated ZFIN likewise restarts the closing wait.
    lastSendMs_ = now_;
    if (closing) {
        finishDeadline_ = now_ + options_.finishWaitMs;
    }
    sendBytes_(bytes);
}

void ZmodemReceiver::FlushDueOutput() {
    while (!pending_.empty() && pending_.front().dueMs <= now_ && session_ != Session::Done) {
        // Taken out of the queue before sending, so a callback that cancels and clears the queue
        // cannot remove the bytes being sent.
        const PendingOutput item = std::move(pending_.front());
        pending_.pop_front();
        Emit(item.bytes, item.closing);
    }
}

void ZmodemReceiver::CheckStall() {
    // Only frames with a good CRC renew lastValidMs_, so a line that brings nothing but noise
    // still runs into the limit.
    if (session_ == Session::AwaitFinish || now_ - lastValidMs_ < options_.giveUpAfterMs) {
        return;
    }
    const auto seconds = options_.giveUpAfterMs / 1000;
    AbortWithCancelSequence(ZmodemOutcome::Failed,
                            heardSender_ ? fmt::format("No valid data from the sender for {} s", seconds)
                                         : fmt::format("No Zmodem sender answered within {} s", seconds));
}

bool ZmodemReceiver::CountError() {
    sink_.OnTransmissionError(++sessionErrors_);
    // With maxErrors at 10, the tenth error in a row still returns true and the eleventh aborts.
    // Callers send their repeat only on true, because on false the cancel sequence has already
    // gone out.
    if (++errors_ <= options_.maxErrors) {
        return true;
    }
    AbortWithCancelSequence(
        ZmodemOutcome::Failed,
        fmt::format("Too many transmission errors at byte {}; transfer abandoned", position_));
    return false;
}

void ZmodemReceiver::NoteValidFrame() {
    lastValidMs_ = now_;
}

void ZmodemReceiver::EnterSubpacket(Session session) {
    session_ = session;
    lexer_ = Lexer::Subpacket;
    subpacketLength_ = 0;
    zdle_.Reset();
}

void ZmodemReceiver::AbandonFile() {
    if (fileOpen_) {
        // Cleared before the callback, so a sink that ends the session from there is not told
        // twice.
        fileOpen_ = false;
        sink_.OnFileAbandoned();
    }
}

void ZmodemReceiver::AbortWithCancelSequence(ZmodemOutcome outcome, std::string reason) {
    // Queued headers must not follow the cancel sequence, which skips the slow-link pause and goes
    // out at once. It is sent before Finish, so the sink hears of the end afterwards.
    pending_.clear();
    scratch_.assign(kCancelCans, static_cast<char>(zmodem::kCan));
    scratch_.append(kCancelBackspaces, static_cast<char>(zmodem::kBackspace));
    Emit(scratch_, false);
    Finish(outcome, std::move(reason));
}

void ZmodemReceiver::Finish(ZmodemOutcome outcome, std::string reason) {
    // Once the session is over, a later reason to end it does not replace the reported one or call
    // the sink again.
    if (session_ == Session::Done) {
        return;
    }
    // The sink learns that an open file is abandoned before it gets the final result.
    AbandonFile();
    session_ = Session::Done;
    pending_.clear();
    result_.outcome = outcome;
    result_.reason = std::move(reason);
    sink_.OnFinished(result_);
}

} // namespace halvane
