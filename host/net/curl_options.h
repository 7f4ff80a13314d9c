#pragma once

#include <curl/curl.h>

namespace veridex::net {

// The options every request of the host carries, the relay's and the file road's alike: the
// request is made from the checked URL handle itself, only http and https, no redirect followed,
// no proxy from the environment, no netrc, peer and host verified, nothing written to the log.
// False when libcurl refuses one of them; nothing may be sent then.
bool setGuardedRequest(CURL* easy, CURLU* url);

}  // namespace veridex::net
