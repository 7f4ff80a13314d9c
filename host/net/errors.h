/*
 * Error texts the relay gives back to the page. Tests compare replies against these exact strings,
 * and kHeaderNotAllowed is a prefix that the refused header's name follows.
 */
#pragma once

namespace veridex::net::errors {

inline constexpr const char* kInvalidRequest = "bridge: invalid argument request";
inline constexpr const char* kUrlNotAllowed = "net: url not allowed";
inline constexpr const char* kOriginNotAllowed = "net: origin not allowed";
inline constexpr const char* kMethodNotAllowed = "net: method not allowed";
inline constexpr const char* kHeaderNotAllowed = "net: header not allowed: ";
inline constexpr const char* kOffline = "net: offline";
inline constexpr const char* kTooLarge = "net: response too large";

}  // namespace veridex::net::errors
