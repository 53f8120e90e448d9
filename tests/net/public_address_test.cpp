#include "net/public_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The address in network byte order, as a socket holds it.
std::vector<std::uint8_t> bytesOf(std::string const& text) {
  std::vector<std::uint8_t> bytes(16);
  if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) {
    bytes.resize(4);
  } else if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) {
    ADD_FAILURE() << text;
  }
  return bytes;
}

TEST(PublicAddress, OnlyAddressesOnThePublicInternet) {
  struct {
    char const* address;
    bool isPublic;
  } const cases[] = {
      {"8.8.8.8", true},
      {"192.0.2.2", true},
      {"172.32.0.1", true},
      {"100.128.0.1", true},
      {"0.0.0.0", false},
      {"10.1.2.3", false},
      {"127.0.0.1", false},
      {"127.255.0.9", false},
      {"169.254.169.254", false},
      {"172.16.0.1", false},
      {"192.168.1.1", false},
      {"100.64.0.1", false},
      {"224.0.0.1", false},
      {"255.255.255.255", false},
      {"2a00:1450:4007::64", true},
      {"2001:db8::1", true},
      {"::", false},
      {"::1", false},
      {"fc00::1", false},
      {"fd12:3456::1", false},
      {"fe80::1", false},
      {"febf::1", false},
      {"fec0::1", false},
      {"ff02::1", false},
      {"2001::5efe:7f00:1", false},  // Teredo
      {"64:ff9b:1::a00:1", false},   // local NAT64
      // An IPv4 address carried in an IPv6 one counts as itself.
      {"::ffff:127.0.0.1", false},
      {"::ffff:192.168.1.1", false},
      {"::ffff:8.8.8.8", true},
      {"::127.0.0.1", false},
      {"::8.8.8.8", true},
      {"::ffff:0:10.0.0.1", false},
      {"64:ff9b::127.0.0.1", false},
      {"64:ff9b::8.8.8.8", true},
      {"2002:7f00:1::1", false},
      {"2002:c0a8:101::1", false},
      {"2002:808:808::1", true},
      {"::1:0:0:1", false},  // nothing public begins with 80 zero bits
  };
  for (auto const& c : cases) EXPECT_EQ(orv::online::isPublicAddress(bytesOf(c.address)), c.isPublic) << c.address;

  std::vector<std::uint8_t> const odd(8, 1);
  EXPECT_FALSE(orv::online::isPublicAddress(odd)) << "neither IPv4 nor IPv6";
  EXPECT_FALSE(orv::online::isPublicAddress({}));
}

}  // namespace
