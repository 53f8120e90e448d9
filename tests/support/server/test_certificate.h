#pragma once
// A throw-away self-signed certificate for 127.0.0.1 and localhost, made
// with the openssl program into a temporary folder.

#include <string>

#include "support/temp_dir.h"

namespace orv::test {

class TestCertificate {
 public:
  // Throws when the openssl program fails.
  TestCertificate();
  std::string certificateFile() const { return (dir_ / "cert.pem").string(); }
  std::string keyFile() const { return (dir_ / "key.pem").string(); }

 private:
  TempDir dir_;
};

}  // namespace orv::test
