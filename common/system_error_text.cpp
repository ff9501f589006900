/*
 * Turns an errno value into a French cp1252 phrase through one switch, and appends that phrase to
 * a caller's message as its closing reason.
 */
#include "common/system_error_text.h"

#include <cerrno>

namespace velnoris {

std::string SystemErrorText(int errorNumber) {
  // The phrases carry no final period, because WithSystemReason adds it.
  switch (errorNumber) {
    case ENOSPC: return "le disque est plein";
    case EDQUOT: return "le quota de disque est atteint";
    case EFBIG: return "le fichier d\xE9passe la taille permise";
    case ENOENT: return "le dossier n'existe pas";
    case ENOTDIR: return "un \xE9l\xE9ment du chemin n'est pas un dossier";
    case EISDIR: return "c'est un dossier";
    case EACCES:
    case EPERM: return "acc\xE8s refus\xE9";
    case EROFS: return "le disque est en lecture seule";
    case ETXTBSY:
    case EBUSY: return "le fichier est en cours d'utilisation";
    case ENAMETOOLONG: return "le nom est trop long";
    case ELOOP: return "trop de liens symboliques dans le chemin";
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "e" would join \xE9.
    case EIO: return "erreur d'entr\xE9" "e-sortie du disque";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case ENOMEM: return "m\xE9moire insuffisante";
    case EXDEV: return "le fichier est sur un autre disque";
    case ENXIO:
    case ENODEV: return "ce n'est pas un fichier ordinaire";
    default: return "erreur syst\xE8me " + std::to_string(errorNumber);
  }
}

std::string WithSystemReason(const std::string& message, int errorNumber) {
  if (errorNumber == 0) return message;
  // "Echec" with ENOSPC gives "Echec : le disque est plein.", so message should come without its
  // own period.
  return message + " : " + SystemErrorText(errorNumber) + ".";
}

}  // namespace velnoris
