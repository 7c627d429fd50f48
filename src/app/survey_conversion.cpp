/*
 * Runs one survey conversion in a fixed order: claim the gate, check that the input is a text data
 * file, convert, then collect the warnings shown meanwhile.
 */
#include "app/survey_conversion.h"

#include <optional>

#include "app/conversion_page_rules.h"

namespace halvane::app {

ConversionOptions ConversionOptionsFor(SurveyFormat format) {
    ConversionOptions options;
    if (auto message = SurveyFormatMessage(format)) {
        options.message = std::move(*message);
    }
    return options;
}

SurveyConversion ConvertToSurveyFormat(SurveyFormat format, const std::filesystem::path& input,
                                       const ConversionOptions& options, ConvertEnvironment& environment,
                                       OperationGate* gate) {
    SurveyConversion conversion;
    // Lives until the function returns, so the gate stays held through the input check and the
    // whole conversion.
    const OperationScope operation(gate, Operation::Convert);
    if (!operation.Granted()) {
        conversion.Refused = true;
        return conversion;
    }
    if (auto problem = NonDataFileProblem(input)) {
        conversion.Result.outcome = ConversionOutcome::Failed;
        conversion.Result.message = std::move(problem->message);
        conversion.NotDataFile = std::move(problem->pageText);
        return conversion;
    }
    WarningCountingStatus status(environment.status);
    // The same environment with only the status sink exchanged: the caller still sees each text,
    // while the warnings among them are counted on the way.
    ConvertEnvironment counted{status, environment.questions, environment.clock, environment.config,
                               environment.dataFolder};
    conversion.Result = ConvertSurveyFile(format, input, options, counted);
    conversion.Warnings = status.Counts();
    return conversion;
}

} // namespace halvane::app
