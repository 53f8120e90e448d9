#include "net/public_host.h"

#include <gtest/gtest.h>

TEST(PublicHost, OnlyHostsOnThePublicInternet) {
  struct {
    char const* url;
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
      {"http://1.2.3/", true},          // not a dotted IPv4 address: a name
      {"http://256.1.1.1/", true},      // likewise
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
      {"http://user:pw@192.168.1.1/", false},
      {"http://radio.example.com@127.0.0.1/", false},
      {"http://user@radio.example.com/", true},
      {"http://192.168.1.1?x=radio.example.com", false},
      {"http://192.168.1.1#radio.example.com", false},
  };
  for (auto const& c : cases) EXPECT_EQ(orv::online::isPublicHost(c.url), c.isPublic) << c.url;
}
