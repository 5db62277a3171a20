/*
 * Tests two text parsers directly, with no connection opened: SplitHostPort on addresses to accept
 * or refuse, and ParseReport on reply lines.
 */
#include "modes/line_connection.h"

#include <gtest/gtest.h>

#include <string>

#include "modes/daemon_link.h"

namespace tletrack::cli {
namespace {

struct Address {
  const char* text;
  const char* host;
  int port;
};

TEST(LineConnectionTest, SplitsHostAndPort) {
  // 4533 is the default port handed in, so "[::1]" without a port yields it. Bare "::1" is a host
  // as a whole; a port after an IPv6 address needs the brackets.
  const Address cases[] = {
      {"localhost", "localhost", 4533},
      {"127.0.0.1:4000", "127.0.0.1", 4000},
      {"[::1]:4532", "::1", 4532},
      {"[::1]", "::1", 4533},
      {"::1", "::1", 4533},
      {"rotator.local:65535", "rotator.local", 65535},
  };
  for (const Address& c : cases) {
    std::string host, error;
    int port = 0;
    ASSERT_TRUE(SplitHostPort(c.text, 4533, &host, &port, &error)) << c.text << ": " << error;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(LineConnectionTest, RefusesAddressesThatAreNotHostAndPort) {
  for (const char* text : {"", ":4533", "host:", "host:0", "host:65536", "host:45x", "[::1",
                           "[]:4533", "[::1]4533", "host:123456"}) {
    std::string host, error;
    int port = 0;
    EXPECT_FALSE(SplitHostPort(text, 4533, &host, &port, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(LineConnectionTest, ReportLinesCarryTheirCode) {
  int code = 1;
  ASSERT_TRUE(ParseReport("RPRT 0", &code));
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(ParseReport("RPRT -11", &code));
  EXPECT_EQ(code, -11);
  // Matching is exact: lower case, a missing number or a trailing space makes the line no report.
  for (const char* line : {"RPRT", "RPRT ", "RPRT x", "RPRT -", "rprt 0", "RPRT 0 ", "0"}) {
    EXPECT_FALSE(ParseReport(line, &code)) << line;
  }
}

}  // namespace
}  // namespace tletrack::cli
