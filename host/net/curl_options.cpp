#include "net/curl_options.h"

namespace veridex::net {

bool setGuardedRequest(CURL* easy, CURLU* url) {
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  set(CURLOPT_CURLU, url);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  // The host is the page's firewall: no proxy from the environment, no stored credentials.
  set(CURLOPT_PROXY, "");
  set(CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef VERIDEX_TEST_CA_FILE
  // Test builds: this file takes the place of the CA bundle; the system's CA directory still
  // applies, so the public roots stay trusted beside the test authority.
  set(CURLOPT_CAINFO, VERIDEX_TEST_CA_FILE);
#endif
  set(CURLOPT_VERBOSE, 0L);
  return ok;
}

}  // namespace veridex::net
