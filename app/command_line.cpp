#include "app/command_line.h"

#include <charconv>

namespace velnoris {

namespace {

// "--name value" or "--name=value"; advances i past what it used.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       const std::string& name) {
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) return std::nullopt;
    return args[++i];
  }
  return arg.substr(name.size() + 1);
}

bool Matches(const std::string& arg, const std::string& name) {
  return arg == name || arg.rfind(name + "=", 0) == 0;
}

std::optional<int> ParseSeconds(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0 || value > 2000000) return std::nullopt;
  return value;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (Matches(arg, "--seconds")) {
      const auto value = OptionValue(args, i, "--seconds");
      line.seconds = value ? ParseSeconds(*value) : std::nullopt;
      if (!line.seconds) line.error = "--seconds attend un nombre entier de secondes (0 \xE0 2000000).";
    } else if (Matches(arg, "--config")) {
      line.config = OptionValue(args, i, "--config");
      if (!line.config || line.config->empty()) line.error = "--config attend un fichier .hwc.";
    } else {
      line.error = "option inconnue : " + arg;
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage : velnoris [--headless [--seconds N] [--config FICHIER.hwc]]\n"
         "        velnoris --help | --version\n"
         "\n"
         "  --headless      acquisition sans fen\xEAtre avec le plugin enregistr\xE9 dans velnoris.ini ;\n"
         "                  une ligne d'\xE9tat par seconde sur la sortie standard, messages sur\n"
         "                  la sortie d'erreur ; Ctrl+C (SIGINT) ou SIGTERM arr\xEAte l'acquisition\n"
         "  --seconds N     arr\xEAte l'acquisition apr\xE8s N secondes\n"
         "  --config F      charge la configuration des entr\xE9" "es F apr\xE8s le d\xE9marrage\n"
         "  --help          affiche ce texte\n"
         "  --version       affiche la version\n"
         "\n"
         "Codes de sortie : 0 acquisition faite, 1 aucune acquisition possible (pas de plugin),\n"
         "2 ligne de commande refus\xE9" "e ou configuration des entr\xE9" "es illisible,\n"
         "3 acquisition faite mais une erreur a \xE9t\xE9 signal\xE9" "e.\n";
}

}  // namespace velnoris
