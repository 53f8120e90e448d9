/*
 * Runs the openssl program through the shell to make a certificate and its unencrypted key.
 */
#include "support/server/test_certificate.h"

#include <cstdlib>
#include <stdexcept>

namespace orv::test {

TestCertificate::TestCertificate() {
  // The folder member exists before this body runs, so both paths are ready to be written.
  std::string const command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                              " -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
                              " -keyout '" + keyFile() + "' -out '" + certificateFile() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a test certificate");
}

}  // namespace orv::test
