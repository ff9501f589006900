#pragma once
// Brokers that check who connects: a password file made with mosquitto_passwd, and a TLS
// listener whose certificate is signed by a test certificate authority made with openssl, all in
// the broker's own folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace velnoris::publish::test {

// Runs a program with its arguments (no shell), its output thrown away; true when it exits 0.
inline bool RunQuietly(const std::vector<std::string>& argv) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// "allow_anonymous false" and a password file holding `user` with `password`.
inline std::string PasswordListener(const test_support::TempFolder& folder, const std::string& user,
                                    const std::string& password) {
  const std::string file = folder.PathOf("broker.passwd");
  test_support::WriteBytes(file, "");
  ::chmod(file.c_str(), 0600);
  RunQuietly({"mosquitto_passwd", "-b", file, user, password});
  return "allow_anonymous false\npassword_file " + file + "\n";
}

// A certificate authority `name` (name.crt, name.key) in the folder.
inline bool MakeAuthority(const test_support::TempFolder& folder, const std::string& name) {
  return RunQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                     "/CN=Velnoris test " + name, "-keyout", folder.PathOf(name + ".key"),
                     "-out", folder.PathOf(name + ".crt")});
}

// The broker's certificate for the name "localhost", signed by the authority `ca`; the
// listener lines that use it. Empty when openssl failed.
inline std::string TlsListener(const test_support::TempFolder& folder, const std::string& ca) {
  const std::string key = folder.PathOf("server.key");
  const std::string request = folder.PathOf("server.csr");
  const std::string certificate = folder.PathOf("server.crt");
  const std::string extensions = folder.PathOf("server.ext");
  test_support::WriteBytes(extensions, "subjectAltName=DNS:localhost\n");
  const bool made =
      MakeAuthority(folder, ca) &&
      RunQuietly({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                  "-nodes", "-subj", "/CN=localhost", "-keyout", key, "-out", request}) &&
      RunQuietly({"openssl", "x509", "-req", "-in", request, "-CA", folder.PathOf(ca + ".crt"),
                  "-CAkey", folder.PathOf(ca + ".key"), "-CAcreateserial", "-days", "2",
                  "-extfile", extensions, "-out", certificate});
  if (!made) return {};
  return "allow_anonymous true\ncafile " + folder.PathOf(ca + ".crt") + "\ncertfile " +
         certificate + "\nkeyfile " + key + "\n";
}

}  // namespace velnoris::publish::test
