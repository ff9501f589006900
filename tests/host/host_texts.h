#pragma once
// The host's user texts as the tests expect them (cp1252).
#include <string>

namespace velnoris::host_test {

inline const std::string kNotFound = "Le plugin specifi\xE9 n'existe pas :\r";
inline const std::string kLoadFailed = "Le chargement du plugin a \xE9" "chou\xE9.";
inline const std::string kNoPlugin = "Aucun plugin n'est actuellement charg\xE9.";
inline const std::string kLabelsFault =
    "La fonction de test interne du plugin a \xE9" "chou\xE9" "e.\r"
    "Un message va maintenant vous indiquer l'erreur g\xE9n\xE9r\xE9" "e par Windows.";

}  // namespace velnoris::host_test
