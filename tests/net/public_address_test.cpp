/*
 * Checks the classification of IP addresses as publicly reachable or not, one table row per
 * address. Each text address is turned into raw network-order bytes, which go to both the
 * yes-or-no check and the lookup of the most specific special range. The two answers are compared
 * separately, because lying in a special range does not by itself make an address non-public. The
 * prefixes found are gathered along the way, so that the end of the test can tell whether the rows
 * reached the whole range table.
 */
#include "net/public_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>
#include <string>
#include <vector>

namespace {

// The address in network byte order, as a socket holds it.
std::vector<std::uint8_t> bytesOf(std::string const& text) {
  // Sixteen bytes hold either family, so inet_pton has room whichever call succeeds; an IPv4
  // result is then cut to its 4 bytes.
  std::vector<std::uint8_t> bytes(16);
  if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) {
    bytes.resize(4);
  } else if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) {
    // Not fatal: the bad text is reported and the remaining rows still run.
    ADD_FAILURE() << text;
  }
  return bytes;
}

// One row for every range of the table, at its edges where an edge can be
// got wrong, and the public addresses just beside them.
TEST(PublicAddress, OnlyGloballyReachableAddresses) {
  struct {
    char const* address;
    bool isPublic;
    char const* range;  // the prefix of the most specific range, "" for none
  } const cases[] = {
      {"8.8.8.8", true, ""},
      {"0.255.255.255", false, "0.0.0.0/8"},
      {"0.0.0.0", false, "0.0.0.0/32"},
      {"10.1.2.3", false, "10.0.0.0/8"},
      {"100.64.0.1", false, "100.64.0.0/10"},
      {"100.127.255.255", false, "100.64.0.0/10"},
      {"100.128.0.1", true, ""},
      {"127.255.0.9", false, "127.0.0.0/8"},
      {"169.254.169.254", false, "169.254.0.0/16"},
      {"172.31.255.255", false, "172.16.0.0/12"},
      {"172.32.0.1", true, ""},
      {"192.0.0.7", false, "192.0.0.0/29"},
      {"192.0.0.8", false, "192.0.0.8/32"},
      {"192.0.0.11", false, "192.0.0.0/24"},
      {"192.0.0.170", false, "192.0.0.170/32"},
      {"192.0.0.171", false, "192.0.0.171/32"},
      {"192.0.0.9", true, "192.0.0.9/32"},
      {"192.0.0.10", true, "192.0.0.10/32"},
      {"192.0.2.2", false, "192.0.2.0/24"},
      {"192.0.3.1", true, ""},
      {"192.31.196.255", true, "192.31.196.0/24"},
      {"192.52.193.1", true, "192.52.193.0/24"},
      {"192.88.99.1", false, "192.88.99.0/24"},
      {"192.88.99.2", false, "192.88.99.2/32"},
      {"192.175.48.53", true, "192.175.48.0/24"},
      {"192.168.1.1", false, "192.168.0.0/16"},
      {"198.18.0.1", false, "198.18.0.0/15"},
      {"198.19.255.254", false, "198.18.0.0/15"},
      {"198.20.0.1", true, ""},
      {"198.51.100.7", false, "198.51.100.0/24"},
      {"203.0.113.9", false, "203.0.113.0/24"},
      {"224.0.0.1", false, "224.0.0.0/4"},
      {"239.255.255.255", false, "224.0.0.0/4"},
      {"240.0.0.1", false, "240.0.0.0/4"},
      {"255.255.255.255", false, "255.255.255.255/32"},
      {"2a00:1450:4007::64", true, ""},
      {"::", false, "::/128"},
      {"::1", false, "::1/128"},
      {"::1:0:0:1", false, "::/64"},  // nothing public begins with 64 zero bits
      {"64:ff9b:1::a00:1", false, "64:ff9b:1::/48"},
      {"100::1", false, "100::/64"},
      {"100:0:0:1::", false, "100:0:0:1::/64"},
      {"100:0:0:1:ffff:ffff:ffff:ffff", false, "100:0:0:1::/64"},
      {"100:0:0:2::1", true, ""},
      {"2001:1ff::1", false, "2001::/23"},
      {"2001:200::1", true, ""},
      {"2001::5efe:7f00:1", false, "2001::/32"},
      {"2001:1::1", true, "2001:1::1/128"},
      {"2001:1::2", true, "2001:1::2/128"},
      {"2001:1::3", true, "2001:1::3/128"},
      {"2001:1::4", false, "2001::/23"},
      {"2001:2::1", false, "2001:2::/48"},
      {"2001:3::1", true, "2001:3::/32"},
      {"2001:4:112::1", true, "2001:4:112::/48"},
      {"2001:10::1", false, "2001:10::/28"},
      {"2001:20::1", true, "2001:20::/28"},
      {"2001:30::1", true, "2001:30::/28"},
      {"2001:db8::1", false, "2001:db8::/32"},
      {"2620:4f:8000::1", true, "2620:4f:8000::/48"},
      {"3fff:fff::1", false, "3fff::/20"},
      {"3fff:1000::1", true, ""},
      {"5f00::1", false, "5f00::/16"},
      {"fd12:3456::1", false, "fc00::/7"},
      {"febf::1", false, "fe80::/10"},
      {"fec0::1", false, "fec0::/10"},
      {"ff02::1", false, "ff00::/8"},
      // An IPv4 address carried in an IPv6 one counts as itself.
      {"::ffff:127.0.0.1", false, "127.0.0.0/8"},
      {"::ffff:192.0.2.1", false, "192.0.2.0/24"},
      {"::ffff:8.8.8.8", true, "::ffff:0:0/96"},
      {"::127.0.0.1", false, "::/96"},
      {"::8.8.8.8", true, "::/96"},
      {"::ffff:0:10.0.0.1", false, "::ffff:0:0:0/96"},
      {"::ffff:0:8.8.8.8", true, "::ffff:0:0:0/96"},
      {"64:ff9b::127.0.0.1", false, "64:ff9b::/96"},
      {"64:ff9b::198.51.100.1", false, "64:ff9b::/96"},
      {"64:ff9b::8.8.8.8", true, "64:ff9b::/96"},
      {"2002:7f00:1::1", false, "2002::/16"},
      {"2002:cb00:7101::1", false, "2002::/16"},  // 203.0.113.1
      {"2002:808:808::1", true, "2002::/16"},
  };
  std::set<std::string_view> covered;
  for (auto const& c : cases) {
    std::vector<std::uint8_t> const bytes = bytesOf(c.address);
    EXPECT_EQ(orv::online::isPublicAddress(bytes), c.isPublic) << c.address;
    auto const* range = orv::online::specialRange(bytes);
    // A null range stands for no match and is compared as "", as for 8.8.8.8.
    EXPECT_EQ(range ? range->prefix : "", c.range) << c.address;
    if (range) {
      covered.insert(range->prefix);
      EXPECT_FALSE(range->reason.empty());
    }
  }
  // Counts what the lookup returned, not what the rows expect. A range added to the table without
  // a row makes the right side larger by one.
  EXPECT_EQ(covered.size(), orv::online::specialRanges().size()) << "a range of the table without a row here";

  // Parentheses matter: eight bytes of value 1, where braces would give the two bytes 8 and 1.
  std::vector<std::uint8_t> const odd(8, 1);
  EXPECT_FALSE(orv::online::isPublicAddress(odd)) << "neither IPv4 nor IPv6";
  EXPECT_FALSE(orv::online::isPublicAddress({}));
}

}  // namespace
