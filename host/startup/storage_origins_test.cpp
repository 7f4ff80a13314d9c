/*
 * Table-driven tests of storageTargets: each TargetsCase gives a service origin, a configured list
 * and the exact expected vector, and one parameterised test compares them. The cases cover an
 * empty list and demo mode. They also cover normalisation of case, default port and path, and
 * repeats including the service origin itself. The rest cover rejected entries and plain http on
 * loopback being kept.
 */
#include "startup/storage_origins.h"

#include <gtest/gtest.h>

namespace veridex::startup {
namespace {

using Origins = std::vector<std::string>;

struct TargetsCase {
  const char* name;
  std::optional<std::string> service;
  std::string configured;
  Origins expected;
};

class StorageTargets : public ::testing::TestWithParam<TargetsCase> {};

TEST_P(StorageTargets, AreTheServiceOriginAndTheNormalisedList) {
  EXPECT_EQ(storageTargets(GetParam().service, GetParam().configured), GetParam().expected);
}

const std::string kService = "https://svc.example.in";

// The last lambda turns each case's name into its test name, so names must stay unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageTargets,
    ::testing::Values(
        TargetsCase{"NothingConfigured", kService, "", {kService}},
        TargetsCase{"DemoModeHasNoStorage", std::nullopt, "https://files.example.in", {}},
        TargetsCase{"ListIsNormalised",
                    kService,
                    " https://Files.Example.in:443/bucket/ ,https://cdn.example.in:8443",
                    {kService, "https://files.example.in", "https://cdn.example.in:8443"}},
        TargetsCase{"RepeatsAndTheServiceAppearOnce",
                    kService,
                    "https://svc.example.in/x,https://a.example.in,https://A.example.in",
                    {kService, "https://a.example.in"}},
        TargetsCase{"UnsafeEntriesAreDropped",
                    kService,
                    "http://files.example.in,https://user@files.example.in,ftp://x.example.in,"
                    "https://0x7f.1,,not a url,https://ok.example.in",
                    {kService, "https://ok.example.in"}},
        TargetsCase{"LoopbackOverHttpIsKept",
                    kService,
                    "http://127.0.0.1:9000",
                    {kService, "http://127.0.0.1:9000"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veridex::startup
