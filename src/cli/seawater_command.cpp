/*
 * Offers sea-water equations as subcommands of "seawater", with no instrument involved. All of
 * them bind to one shared options object, in which numbers stay as text until a callback runs. The
 * callback converts them with NumberValue, brings the temperature to ITS-90 where one is taken,
 * calls the equation and hands the result to PrintResult.
 */
#include "cli/seawater_command.h"

#include "seawater/seawater.h"

#include <memory>

namespace halvane::cli {
namespace {

// The option texts of one invocation; only the options of the chosen command are filled.
struct SeawaterOptions {
    // Numbers are held as typed, since AddNumberOption binds to text; NumberValue converts them
    // once a callback needs them.
    std::string temperature;
    std::string pressure;
    std::string salinity;
    std::string conductivity;
    std::string latitude;
    // Stands when --formula is not given, and is shown in the help as the default.
    std::string formula{kDefaultSoundVelocityFormula};
    bool ipts68 = false;
    bool json = false;

    // Temperature for the equations, which take ITS-90.
    double Its90Temperature() const {
        // Converted only when called, after parsing, so --ipts68 works whether it comes before or
        // after --temperature.
        const double typed = NumberValue(temperature);
        return ipts68 ? Its90FromIpts68(typed) : typed;
    }
};

// Gives each equation its own --json flag, all bound to the same member. The returned subcommand
// belongs to seawater; the caller adds the options and the callback.
CLI::App* AddCommand(CLI::App& seawater, const std::string& name, const std::string& description,
                     SeawaterOptions& options) {
    CLI::App* command = seawater.add_subcommand(name, description);
    command->add_flag("--json", options.json, "Print {\"value\": x} instead of the number alone");
    return command;
}

// Keeps the scale flag together with the temperature, so that a command taking one cannot lack the
// other.
void AddTemperatureOptions(CLI::App& command, SeawaterOptions& options) {
    AddNumberOption(command, "--temperature", options.temperature,
                    "Temperature, degC (ITS-90 unless --ipts68)");
    command.add_flag("--ipts68", options.ipts68, "The temperature is on the IPTS-68 scale");
}

CLI::Validator FormulaName() {
    return CLI::Validator(
        [](std::string& name) -> std::string {
            // CLI11 reads an empty result as acceptance and any other text as the error to show.
            if (IsSoundVelocityFormula(name)) {
                return {};
            }
            std::string message = "unknown formula '" + name + "'; choose one of";
            // The view is made a std::string first because the + used here does not join a string
            // literal and a string_view.
            for (std::string_view known : kSoundVelocityFormulas) {
                message += " \"" + std::string(known) + "\"";
            }
            return message;
        },
        "");
}

} // namespace

void AddSeawaterCommands(CLI::App& app, CliContext& context) {
    // Each callback holds a copy of this pointer, which keeps the options alive after this
    // function returns.
    auto options = std::make_shared<SeawaterOptions>();
    CLI::App* seawater =
        app.add_subcommand("seawater", "Sea-water equations (PSS-78, EOS-80, sound speed, depth)");
    // Exactly one equation per run, which is why the subcommands can share the same option members
    // without disturbing each other.
    seawater->require_subcommand(1);

    CLI::App* soundSpeed = AddCommand(*seawater, "sound-speed", "Speed of sound, m/s", *options);
    AddTemperatureOptions(*soundSpeed, *options);
    AddNumberOption(*soundSpeed, "--pressure", options->pressure, "Sea pressure, dbar");
    AddNumberOption(*soundSpeed, "--salinity", options->salinity, "Practical salinity");
    AddNumberOption(*soundSpeed, "--latitude", options->latitude, "Latitude, degrees");
    soundSpeed->add_option("--formula", options->formula, "Speed-of-sound formula")
        ->type_name("NAME")
        ->check(FormulaName())
        ->capture_default_str();
    soundSpeed->callback([options, &context] {
        // The inputs are passed by position and are all numbers, so swapping two would compile and
        // give a wrong speed.
        PrintResult(context,
                    SoundVelocity(options->Its90Temperature(), NumberValue(options->pressure),
                                  NumberValue(options->salinity), NumberValue(options->latitude),
                                  options->formula),
                    options->json);
    });

    CLI::App* salinity = AddCommand(*seawater, "salinity", "Practical salinity from conductivity", *options);
    AddTemperatureOptions(*salinity, *options);
    AddNumberOption(*salinity, "--pressure", options->pressure, "Sea pressure, dbar");
    AddNumberOption(*salinity, "--conductivity", options->conductivity, "Conductivity, mS/cm");
    salinity->callback([options, &context] {
        // Conductivity is passed on in mS/cm as typed; no ratio to a standard is formed here.
        PrintResult(context,
                    PracticalSalinity(options->Its90Temperature(), NumberValue(options->pressure),
                                      NumberValue(options->conductivity)),
                    options->json);
    });

    CLI::App* conductivity =
        AddCommand(*seawater, "conductivity", "Conductivity in mS/cm from practical salinity", *options);
    AddNumberOption(*conductivity, "--salinity", options->salinity, "Practical salinity");
    AddTemperatureOptions(*conductivity, *options);
    AddNumberOption(*conductivity, "--pressure", options->pressure, "Sea pressure, dbar");
    conductivity->callback([options, &context] {
        // Salinity comes first here, ahead of temperature and pressure, unlike in the other
        // equations that start with the temperature.
        PrintResult(context,
                    ConductivityFromSalinity(NumberValue(options->salinity), options->Its90Temperature(),
                                             NumberValue(options->pressure)),
                    options->json);
    });

    CLI::App* densityAnomaly =
        AddCommand(*seawater, "density-anomaly", "In-situ density minus 1000, kg/m^3 (EOS-80)", *options);
    AddTemperatureOptions(*densityAnomaly, *options);
    AddNumberOption(*densityAnomaly, "--pressure", options->pressure, "Sea pressure, dbar");
    AddNumberOption(*densityAnomaly, "--salinity", options->salinity, "Practical salinity");
    densityAnomaly->callback([options, &context] {
        // The result is an anomaly, so a density of 1027 kg/m^3 is printed as 27.
        PrintResult(context,
                    DensityAnomaly(options->Its90Temperature(), NumberValue(options->pressure),
                                   NumberValue(options->salinity)),
                    options->json);
    });

    // Takes only pressure and latitude, so the temperature options and their scale flag are left
    // out.
    CLI::App* depth = AddCommand(*seawater, "depth", "UNESCO standard depth, m", *options);
    AddNumberOption(*depth, "--pressure", options->pressure, "Sea pressure, dbar");
    AddNumberOption(*depth, "--latitude", options->latitude, "Latitude, degrees");
    depth->callback([options, &context] {
        PrintResult(context, UnescoDepth(NumberValue(options->pressure), NumberValue(options->latitude)),
                    options->json);
    });
}

} // namespace halvane::cli
