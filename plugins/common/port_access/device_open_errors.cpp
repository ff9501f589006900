/*
 * Turns an errno value into the sentence the user reads: the group of the device file is looked up
 * first, the error then picks the wording, and the finished text goes to the host's message
 * function.
 */
#include "plugins/common/port_access/device_open_errors.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "plugins/common/abi/plugin_support.h"

namespace hwl {

std::string GroupOwning(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  // getgrgid answers from static storage that a later call may overwrite, so the name leaves as a
  // std::string copy.
  const group* owner = ::getgrgid(st.st_gid);
  return owner != nullptr && owner->gr_name != nullptr ? owner->gr_name : std::string();
}

std::string DeviceOpenMessage(const std::string& path, int err, PortKind kind, const std::string& group) {
  switch (err) {
    case EACCES:
    case EPERM: {
      const std::string usual = kind == PortKind::Serial ? "dialout" : "lp";
      // For a node owned by group uucp both mentions say uucp; root or an unknown group gives
      // dialout or lp.
      const std::string name = group.empty() || group == "root" ? usual : group;
      return "Acc\xE8s refus\xE9 \xE0 " + path + " : ajoutez votre compte au groupe " + name +
             " (sudo usermod -aG " + name + " $USER), puis reconnectez-vous.";
    }
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "Le p\xE9riph\xE9rique " + path +
             " n'existe pas : branchez l'adaptateur ou choisissez un autre p\xE9riph\xE9rique dans ports.ini.";
    case EBUSY:
    case EWOULDBLOCK:
      return "Le p\xE9riph\xE9rique " + path +
             " est occup\xE9 : un autre programme (ou un pilote du syst\xE8me) l'utilise ; fermez-le puis recommencez.";
    default:
      return "Impossible d'ouvrir " + path + " : " + std::strerror(err) + ".";
  }
}

std::string DeviceOpenFailureText(const std::string& path, int err, PortKind kind) {
  return DeviceOpenMessage(path, err, kind, GroupOwning(path));
}

void TellHost(const std::string& text) { ShowHostMessage(text.c_str()); }

}  // namespace hwl
