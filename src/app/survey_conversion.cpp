#include "app/survey_conversion.h"

#include <optional>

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
    const OperationScope operation(gate, Operation::Convert);
    if (!operation.Granted()) {
        conversion.Refused = true;
        return conversion;
    }
    WarningCountingStatus status(environment.status);
    ConvertEnvironment counted{status, environment.questions, environment.clock, environment.config,
                               environment.dataFolder};
    conversion.Result = ConvertSurveyFile(format, input, options, counted);
    conversion.Warnings = status.Counts();
    return conversion;
}

} // namespace halvane::app
