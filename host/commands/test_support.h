/*
 * Test helpers: an Opener double that records each URL and can be told to fail, and two prepared
 * host states. One has the API and sign-in settings filled in; the other sets only version and
 * platform.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/opener.h"
#include "startup/host_state.h"

namespace veridex::commands::testing {

// Records every URL it is asked to open; fails with `failure` when that is set.
class RecordingOpener : public platform::Opener {
 public:
  // The URL is recorded before the failure check, so a failing call still shows up in opened.
  std::expected<void, std::string> openUri(const std::string& url) override {
    opened.push_back(url);
    if (failure) return std::unexpected(*failure);
    return {};
  }
  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

inline startup::HostState configuredState() {
  startup::HostState state;
  state.version = "1.0.0";
  state.apiBaseUrl = "https://api.example.com";
  state.publishableKey = "pk_test_Y2xlcmsuZXhhbXBsZS5jb20k";
  state.clerkFrontendApi = "https://clerk.example.com";
  state.platform = "linux";
  return state;
}

inline startup::HostState demoState() {
  startup::HostState state;
  state.version = "1.0.0";
  state.platform = "linux";
  return state;
}

}  // namespace veridex::commands::testing
