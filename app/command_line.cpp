/*
 * Turns the arguments into a CommandLine in one pass from left to right, then refuses options that
 * do not go together. A refusal is a French cp1252 text in the error field; the first one ends the
 * pass and skips the later checks. The helpers split off an option's value and convert it,
 * answering bad text with nullopt or false, and the parser picks the message. The usage text is
 * kept here in the same encoding.
 */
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
    // The next argument is taken even when it starts with "-". Moving i keeps the caller's loop
    // from reading the value again as an option.
    return args[++i];
  }
  // Relies on Matches having accepted the argument, so "=" follows the name: "--size=800x600"
  // gives "800x600", and "--size=" gives an empty string, not nullopt.
  return arg.substr(name.size() + 1);
}

bool Matches(const std::string& arg, const std::string& name) {
  // The "=" belongs to the prefix, so "--sizes" is not taken for "--size".
  return arg == name || arg.rfind(name + "=", 0) == 0;
}

std::optional<int> ParseSeconds(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Trailing text is caught by ptr ("10s" stops at the s), empty or overflowing text by ec. The
  // upper bound keeps the delay at 2,000,000,000 ms or less, under 2^31, because the terminal
  // platform compares ticks by their signed 32-bit difference.
  if (ec != std::errc() || ptr != end || value < 0 || value > 2000000) return std::nullopt;
  return value;
}

// "WxH", each from 16 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  const char* a = text.data();
  const auto [p1, e1] = std::from_chars(a, a + x, w);
  const auto [p2, e2] = std::from_chars(a + x + 1, a + text.size(), h);
  // Both halves must be numbers to their last character. "1280x720" splits at x = 4 into 1280 and
  // 720, while "x720", "1280x" and "10x20x30" fail.
  if (e1 != std::errc() || p1 != a + x || e2 != std::errc() || p2 != a + text.size()) return false;
  if (w < 16 || w > 16384 || h < 16 || h > 16384) return false;
  // Assigned only after every check, so a refused size leaves the caller's values as they were.
  width = w;
  height = h;
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    // An empty argument counts as a file, and testing it first keeps arg[0] meaningful. A lone "-"
    // ends up as an unknown option.
    if (optionsEnded || arg.empty() || arg[0] != '-') {
      line.files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (Matches(arg, "--seconds")) {
      const auto value = OptionValue(args, i, "--seconds");
      line.seconds = value ? ParseSeconds(*value) : std::nullopt;
      if (!line.seconds) line.error = "--seconds attend un nombre entier de secondes (0 \xE0 2000000).";
    } else if (arg == "--export") {
      // Two more arguments must follow: with three in all and i = 0, 2 >= 3 is false and both are
      // taken.
      if (i + 2 >= args.size()) {
        line.error = "--export attend un fichier de donn\xE9" "es et un fichier de sortie.";
      } else {
        line.exportData = args[++i];
        line.exportOutput = args[++i];
      }
    } else if (Matches(arg, "--size")) {
      const auto value = OptionValue(args, i, "--size");
      if (!value || !ParseSize(*value, line.exportWidth, line.exportHeight))
        line.error = "--size attend une taille LARGEURxHAUTEUR en pixels (16 \xE0 16384).";
    } else if (Matches(arg, "--csv-separator")) {
      const auto value = OptionValue(args, i, "--csv-separator");
      if (value && (*value == "," || *value == ";")) line.csvSeparator = (*value)[0];
      else line.error = "--csv-separator attend \",\" ou \";\".";
    } else if (Matches(arg, "--config")) {
      line.config = OptionValue(args, i, "--config");
      if (!line.config || line.config->empty()) line.error = "--config attend un fichier .hwc.";
    } else {
      line.error = "option inconnue : " + arg;
    }
  }
  // Checked after the loop so that the order of the options does not matter. The optionals are
  // tested for presence, so "--seconds 0" conflicts too.
  if (line.error.empty() && line.exportData && (line.headless || line.seconds || line.config))
    line.error = "--export ne se combine pas avec --headless, --seconds ni --config.";
  if (line.error.empty() && line.csvSeparator && !line.exportData)
    line.error = "--csv-separator ne sert qu'avec --export.";
  if (line.error.empty() && !line.files.empty() && (line.headless || line.exportData))
    line.error = "les fichiers ne s'ouvrent que dans la fen\xEAtre : ni avec --headless, ni avec --export.";
  return line;
}

std::string UsageText() {
  // A literal is split after an escape such as \xE9 when the next letter is a hex digit, which the
  // escape would otherwise absorb.
  return "Usage : velnoris [--config FICHIER.hwc] [FICHIER...]\n"
         "        velnoris [--config FICHIER.hwc] --headless [--seconds N]\n"
         "        velnoris --export FICHIER.dat SORTIE [--size LxH] [--csv-separator ,|;]\n"
         "        velnoris --help | --version\n"
         "\n"
         "  FICHIER...      dans la fen\xEAtre : le premier fichier de donn\xE9" "es est ouvert, les\n"
         "                  suivants ins\xE9r\xE9s, un fichier .hwc charg\xE9 comme configuration ;\n"
         "                  une fen\xEAtre d\xE9j\xE0 ouverte les re\xE7oit et cette commande se termine\n"
         "  --headless      acquisition sans fen\xEAtre avec le plugin enregistr\xE9 dans velnoris.ini ;\n"
         "                  une ligne d'\xE9tat par seconde sur la sortie standard, messages sur\n"
         "                  la sortie d'erreur ; Ctrl+C (SIGINT) ou SIGTERM arr\xEAte l'acquisition\n"
         "  --seconds N     arr\xEAte l'acquisition apr\xE8s N secondes\n"
         "  --config F      ouvre la configuration des entr\xE9" "es F apr\xE8s le d\xE9marrage,\n"
         "                  avec ou sans fen\xEAtre\n"
         "  --export D S    dessine le graphique du fichier de donn\xE9" "es D comme la fen\xEAtre\n"
         "                  (zoom \xE0 100 %) et l'\xE9" "crit dans S selon son extension : bmp, wmf,\n"
         "                  svg, pdf, png, ou csv (tableau des valeurs pour les tableurs)\n"
         "  --size LxH      taille du dessin en pixels (1280x720 par d\xE9" "faut)\n"
         "  --csv-separator S  s\xE9parateur des champs du csv : \",\" (d\xE9" "cimales \".\") ou \";\"\n"
         "                  (d\xE9" "cimales \",\") ; par d\xE9" "faut celui des tableurs de la langue\n"
         "  --help          affiche ce texte\n"
         "  --version       affiche la version\n"
         "\n"
         "Codes de sortie : 0 acquisition faite, 1 aucune acquisition possible (pas de plugin),\n"
         "2 ligne de commande refus\xE9" "e ou configuration des entr\xE9" "es illisible,\n"
         "3 acquisition faite mais une erreur a \xE9t\xE9 signal\xE9" "e.\n";
}

}  // namespace velnoris
