#include "net/public_host.h"

#include <gtest/gtest.h>

#include <string>

TEST(PublicHost, OnlyHostsOnThePublicInternet) {
  struct {
    std::string url;
    bool isPublic;
  } const cases[] = {
      {"http://radio.example.com:8000/live", true},
      {"https://Stream.Example.org/a?b=c", true},
      {"http://8.8.8.8/", true},
      {"http://172.15.0.1/", true},
      {"http://172.32.0.1/", true},
      {"http://100.63.255.255/", true},
      {"http://100.128.0.1/", true},
      {"http://169.253.1.1/", true},
      {"http://223.255.255.255/", true},
      {"http://192.169.0.1/", true},
      {"http://256.1.1.1/", false},     // four numbers, the first beyond 223
      {"http://10.example.com/", true},
      {"http://my.localhost.example/", true},
      {"http://", false},
      {"http://:8000/", false},
      {"http://localhost:8000/", false},
      {"http://LocalHost/", false},
      {"http://[::1]:8000/", false},
      {"http://[2001:db8::1]/", false},
      {"http://radio/", false},
      {"http://printer.local/", false},
      {"http://a.localhost/", false},
      {"http://box.internal/", false},
      {"http://nas.lan/", false},
      {"http://router.HOME/", false},
      {"http://0.1.2.3/", false},
      {"http://10.0.0.1/", false},
      {"http://127.0.0.1:8000/", false},
      {"http://169.254.10.10/", false},
      {"http://172.16.0.1/", false},
      {"http://172.31.255.255/", false},
      {"http://192.168.1.20/", false},
      {"http://100.64.0.1/", false},
      {"http://100.127.1.1/", false},
      {"http://224.0.0.1/", false},
      {"http://255.255.255.255/", false},
      // Documentation and benchmarking ranges, in every form.
      {"http://192.0.2.2/a16", false},
      {"http://198.18.0.1/", false},
      {"http://198.51.100.1:8000/", false},
      {"http://203.0.113.7/", false},
      {"http://0xcb.0.0x71.7/", false},  // 203.0.113.7
      {"http://203.0.28935/", false},    // 203.0.113.7 in three parts
      {"http://203.0.29959/", true},     // 203.0.117.7
      {"http://192.0.2.2.nip.io/", false},
      {"http://300.1.2.3.example.com/", false},
      {"http://user:pw@192.168.1.1/", false},
      {"http://radio.example.com@127.0.0.1/", false},
      {"http://user@radio.example.com/", true},
      {"http://192.168.1.1?x=radio.example.com", false},
      {"http://192.168.1.1#radio.example.com", false},
      // Only the two schemes, and not too long.
      {"HTTP://RADIO.EXAMPLE.COM:8000/live", true},
      {"ftp://radio.example.com/", false},
      {"radio.example.com/live", false},
      {"http://radio.example.com/" + std::string(1000 - 25, 'a'), true},
      {"http://radio.example.com/" + std::string(1001 - 25, 'a'), false},
      // A trailing dot is the same host to a resolver.
      {"http://localhost./", false},
      {"http://nas.local./", false},
      {"http://127.0.0.1./", false},
      {"http://radio.example.com./", true},
      // Numeric hosts as resolvers read them.
      {"http://127.1/", false},
      {"http://10.1/", false},
      {"http://0x7f.0.0.1/", false},
      {"http://0177.0.0.1/", false},
      // Leading zeros of any length, as inet_aton reads them.
      {"http://0000000000000177.0.0.1/", false},
      {"http://0x00000000000007f.1/", false},
      {"http://00000000000000000000000000000000012.1/", false},  // 10.0.0.1
      {"http://0x0000000000000000000000000000000c0a80101/", false},  // 192.168.1.1 as one number
      {"http://0x000000000000000000000000000000008080808.x/", true},  // no address: a name
      {"http://0x100000000.1/", true},                            // past 32 bits: no address
      {"http://0000000000000010.0.0.1/", true},                   // 8.0.0.1
      {"http://0xc0.0xa8.1.1/", false},
      {"http://3232235777./", false},  // 192.168.1.1 as one number, with a dot
      {"http://1.2.3/", true},         // 1.2.0.3
      {"http://8.8.8.8/", true},
      // Text after four decimal numbers does not make them a name.
      {"http://127.0.0.1.nip.io/", false},
      // A zone or an escape has no place in a public host.
      {"http://radio%2eexample.com/", false},
      {"http://radio.example.com%25eth0/", false},
      // IDNA maps full-width and circled digits and the ideographic full
      // stop to ASCII ones: a host that is not plain ASCII is refused.
      {"http://\uff11\uff12\uff17.\uff10.\uff10.\uff11:18082/", false},
      {"http://127\u30020.0.1/", false},
      {"http://\u2460\u2461\u2466.0.0.1/", false},
      {"http://radio.\u00e9t\u00e9.fr/", false},
      {"http://xn--t-9fa.fr/live", true},
  };
  for (auto const& c : cases) EXPECT_EQ(orv::online::isPublicHost(c.url), c.isPublic) << c.url;
}
