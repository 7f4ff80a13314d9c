/*
 * Table-driven checks of normaliseOrigin. Each row pairs an input with the origin expected back,
 * or with none when the input must be refused. A single parameterised test runs every row, and
 * PrintTo builds each row's printed name from its input with unusual bytes escaped, so a failing
 * row can be told apart. The rows cover origin reduction, plain HTTP only on loopback,
 * credentials, text that parsers read differently, numeric IPv4 forms, trailing dots, ports, empty
 * hosts and foreign schemes.
 */
#include "net/origin.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace veridex::net {
namespace {

// One row: the URL text, and the origin expected back, or nullopt when normaliseOrigin must refuse
// it.
struct OriginCase {
  std::string input;
  std::optional<std::string> origin;
};

// Test names carry the input, with anything but plain URL characters written as %XX.
void PrintTo(const OriginCase& c, std::ostream* out) {
  // Each escaped byte prints as % followed by its high and low nibbles. A space, 0x20, gives 0x20
  // >> 4 = 2 and 0x20 & 15 = 0, so it prints as %20.
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char ch : c.input) {
    // The loop variable is unsigned char, so std::isalnum never receives a negative value for
    // bytes above 0x7F, which would be undefined.
    bool plain = std::isalnum(ch) || ch == '.' || ch == ':' || ch == '/' || ch == '_' || ch == '-';
    if (plain) {
      *out << ch;
    } else {
      *out << '%' << hex[ch >> 4] << hex[ch & 15];
    }
  }
}

// Parameterised over OriginCase; every row of the table below becomes its own test instance.
class OriginTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OriginTest, Normalises) {
  // The raw input is streamed after the assertion so that a failing row shows it beside the
  // escaped name.
  EXPECT_EQ(normaliseOrigin(GetParam().input), GetParam().origin) << GetParam().input;
}

// Named so that rows expecting refusal read alike; it is an empty optional, never an empty string.
const std::optional<std::string> kNone = std::nullopt;

// Rows built with std::string(text, 34) keep the embedded NUL and the bytes after it, where the
// const char* constructor would stop at the NUL. Percent escapes and non-ASCII bytes in a host are
// expected to be refused, not decoded.
INSTANTIATE_TEST_SUITE_P(
    Table, OriginTest,
    ::testing::Values(
        // The origin is scheme, host and a non-default port; path, query and fragment go.
        OriginCase{"https://api.example.com", "https://api.example.com"},
        OriginCase{"https://api.example.com/v1/x?y=1#z", "https://api.example.com"},
        OriginCase{"https://api.example.com:8443/", "https://api.example.com:8443"},
        OriginCase{"https://api.example.com:443/", "https://api.example.com"},
        OriginCase{"HTTPS://API.Example.COM/Path", "https://api.example.com"},
        OriginCase{"https://api.example.com?q", "https://api.example.com"},
        // Plain HTTP only on loopback, keeping its port.
        OriginCase{"http://127.0.0.1:8080/api", "http://127.0.0.1:8080"},
        OriginCase{"http://localhost:3000", "http://localhost:3000"},
        OriginCase{"http://127.0.0.1:80/", "http://127.0.0.1"},
        OriginCase{"http://LOCALHOST/", "http://localhost"},
        OriginCase{"http://example.com/", kNone},
        OriginCase{"http://localhost.example.com/", kNone}, OriginCase{"http://127.0.0.2/", kNone},
        OriginCase{"http://[::1]/", kNone},
        // Credentials in any form.
        OriginCase{"https://user@api.example.com/", kNone},
        OriginCase{"https://user:pw@api.example.com/", kNone},
        OriginCase{"https://:pw@api.example.com/", kNone},
        OriginCase{"https://@api.example.com/", kNone},
        // Text a browser reads as a different URL than libcurl would.
        OriginCase{"https://evil.example\\@api.example.com/", kNone},
        OriginCase{"https:\\\\api.example.com/", kNone}, OriginCase{"https:api.example.com", kNone},
        OriginCase{"https:/api.example.com", kNone}, OriginCase{"https:///api.example.com", kNone},
        OriginCase{" https://api.example.com", kNone},
        OriginCase{"https://api.example.com ", kNone},
        OriginCase{"https://api.exa\tmple.com/", kNone},
        OriginCase{"https://api.example.com/\n", kNone},
        OriginCase{std::string("https://api.example.com\0.evil.com/", 34), kNone},
        OriginCase{"https://api.example.com/\x7f", kNone},
        OriginCase{"https://api.ex%61mple.com/", kNone},
        OriginCase{"https://b\xC3\xBC"
                   "cher.example/",
                   kNone},
        // IPv4 forms a browser rewrites are refused, never mapped.
        OriginCase{"https://0x7f.1/", kNone}, OriginCase{"http://0x7f.1/", kNone},
        OriginCase{"http://2130706433/", kNone}, OriginCase{"http://0177.0.0.1/", kNone},
        OriginCase{"http://127.1/", kNone}, OriginCase{"http://127.0.0.1./", kNone},
        OriginCase{"https://10.0.0.256/", kNone}, OriginCase{"https://api.example.123/", kNone},
        OriginCase{"https://192.168.1.20:8443/", "https://192.168.1.20:8443"},
        // A trailing dot is kept, as browsers do: it is not the same origin.
        OriginCase{"https://api.example.com./", "https://api.example.com."},
        OriginCase{"http://localhost./", kNone},
        // Ports.
        OriginCase{"https://api.example.com:/", kNone},
        OriginCase{"https://api.example.com:0443/", kNone},
        OriginCase{"https://api.example.com:65536/", kNone},
        OriginCase{"https://api.example.com:44a/", kNone},
        OriginCase{"http://localhost:443/", "http://localhost:443"},
        OriginCase{"https://api.example.com:80/", "https://api.example.com:80"},
        // Empty or odd hosts.
        OriginCase{"https://", kNone}, OriginCase{"https:///", kNone},
        OriginCase{"https://:443/", kNone}, OriginCase{"https://./", kNone},
        OriginCase{"https://a..b/", kNone},
        // Not absolute, or another scheme.
        OriginCase{"", kNone}, OriginCase{"/api/v1/me", kNone},
        OriginCase{"//api.example.com/", kNone}, OriginCase{"api.example.com", kNone},
        OriginCase{"ftp://api.example.com/", kNone}, OriginCase{"file:///etc/passwd", kNone},
        OriginCase{"javascript:alert('https://api.example.com')", kNone},
        OriginCase{"ws://localhost/", kNone}, OriginCase{"httpx://api.example.com/", kNone}));

}  // namespace
}  // namespace veridex::net
