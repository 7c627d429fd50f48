/*
 * Translates a list of files one after another and gathers a result for each one started. Run
 * first refuses a nested call or a busy gate, then wraps the caller's questions and status sink so
 * that it can note defaulted start times, progress and warnings per file. The stop token is shared
 * with the translator: RequestAbort sets it, the translator is handed it, and the loop checks it
 * before each file.
 */
#include "app/translate_batch.h"

#include <utility>

namespace halvane::app {
namespace {

// The caller's answers, watched: whether the start time was left as prefilled, and the
// progress passed on with the file's place in the batch.
class WatchedQuestions final : public ForwardedTranslateQuestions {
public:
    WatchedQuestions(TranslateQuestions& answers,
                     const std::function<void(std::int64_t, std::int64_t, std::int64_t)>& progress)
        : ForwardedTranslateQuestions(answers), progress_(progress) {}

    std::string AskStartTime(const std::string& prefilled) override {
        std::string answer = Inner().AskStartTime(prefilled);
        // Also true when the operator typed exactly the prefilled text. It stays false when the
        // question is never asked.
        startTimeDefaulted = answer == prefilled;
        return answer;
    }
    void ShowProgress(std::int64_t records, std::int64_t bytesRead, std::int64_t bytesTotal) override {
        Inner().ShowProgress(records, bytesRead, bytesTotal);
        if (progress_) {
            progress_(records, bytesRead, bytesTotal);
        }
    }

    bool startTimeDefaulted = false;

private:
    // A reference, so the function object must outlive this one. Run keeps it in a named
    // std::function; a lambda passed directly would become a temporary and leave this dangling.
    const std::function<void(std::int64_t, std::int64_t, std::int64_t)>& progress_;
};

class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag on every way out of Run, an exception included, since a flag left set would
    // refuse all later batches.
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

TranslateBatchResult TranslateBatch::Run(const std::vector<std::filesystem::path>& files) {
    TranslateBatchResult batch;
    if (running_) {
        batch.Refused = true;
        return batch;
    }
    const OperationScope operation(env_.Gate, Operation::Translate);
    if (!operation.Granted()) {
        batch.Refused = true;
        return batch;
    }
    RunningFlag running(running_);
    // Drops a stop left over from an earlier batch, which would otherwise end this one before its
    // first file.
    stop_.Clear();

    const int count = static_cast<int>(files.size());
    int ordinal = 0;
    const std::filesystem::path* current = nullptr;
    const std::function<void(std::int64_t, std::int64_t, std::int64_t)> progress =
        [&](std::int64_t records, std::int64_t bytesRead, std::int64_t bytesTotal) {
            if (OnProgress) {
                OnProgress({ordinal, count, current, records, bytesRead, bytesTotal});
            }
        };
    WatchedQuestions questions(env_.Questions, progress);
    WarningCountingStatus status(env_.Status);

    for (const std::filesystem::path& binary : files) {
        if (stop_.Requested()) {
            break;
        }
        ++ordinal;
        current = &binary;
        if (OnFileStarted) {
            OnFileStarted(ordinal, count, binary);
        }
        // The questions object serves the whole batch, so the answer for the previous file must
        // not carry over.
        questions.startTimeDefaulted = false;
        TranslateEnvironment env{
            status, questions, env_.ClockSource, env_.Config, env_.DataFolder.value_or(binary.parent_path()),
            stop_};
        TranslatedFile file;
        file.Ordinal = ordinal;
        file.Binary = binary;
        file.Result = TranslateFile(binary, ordinal, env_.Settings, env);
        file.Warnings = status.Take();
        file.StartTimeDefaulted = questions.startTimeDefaulted;
        // Other outcomes leave the flags alone, so the store ends up with those of the last
        // completed file.
        if (file.Result.outcome == TranslateOutcome::Completed && env_.Store) {
            env_.Store->ConductivityModuleFitted = file.Result.conductivityModuleFitted ? 1 : 0;
            env_.Store->Address49Fitted = file.Result.address49Fitted ? 1 : 0;
        }
        batch.Files.push_back(std::move(file));
        if (OnFileDone) {
            // The reference can become invalid when the next file is appended, so a callback has
            // to copy what it wants to keep.
            OnFileDone(batch.Files.back());
        }
    }
    // Also true when the stop came during the last file, with no file left to skip.
    batch.Stopped = stop_.Requested();
    return batch;
}

void TranslateBatch::RequestAbort() {
    if (!running_) {
        return;
    }
    stop_.Request();
}

} // namespace halvane::app
