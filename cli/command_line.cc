#include "cli/command_line.h"

#include <iostream>
#include <string>

#include "version/kit_version.h"

namespace cli {

void SetUpApp(CLI::App& app, std::string_view program) {
  app.name(std::string(program));
  app.set_version_flag("--version", version::VersionLine(program));
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {  // --help, --version
    return app.exit(done);
  } catch (const CLI::ParseError& error) {
    // One line: CLI11's own report of a usage error spans several.
    std::cerr << app.get_name() << ": " << error.what() << " (see --help)\n";
    return kUsageError;
  }
  return std::nullopt;
}

}  // namespace cli
