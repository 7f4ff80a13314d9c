#include "platform/page_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veridex::platform {
namespace {

// Each step is a call of one document or a commit of a new main-frame load.
struct Step {
  const char* document;  // nullptr: a load commits
  bool admitted = true;
};

TEST(PageDocuments, RefusesEveryDocumentSeenBeforeTheLastCommit) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"theCurrentDocumentCallsAgain", {{"old"}, {"old"}, {"old"}}},
      {"theOldDocumentAfterAReload", {{"old"}, {nullptr}, {"old", false}}},
      {"theNewDocumentAfterAReload", {{"old"}, {nullptr}, {"new"}, {"new"}, {"old", false}}},
      // The late call of the old page comes after the new page's first.
      {"interleaved", {{"old"}, {nullptr}, {"new"}, {"old", false}, {"new"}}},
      {"goneForGood", {{"first"}, {nullptr}, {"second"}, {nullptr}, {nullptr}, {"first", false}}},
      {"theNewPageGoesInTurn", {{"first"}, {nullptr}, {"second"}, {nullptr}, {"second", false}}},
      // A page that never called before the commit cannot be told from the new one; the bridge
      // script keeps such a page's last calls from leaving it.
      {"silentUntilTheCommit", {{nullptr}, {"silent"}}},
      {"twoDocumentsBeforeOneCommit", {{"a"}, {"b"}, {nullptr}, {"a", false}, {"b", false}}},
  };
  for (const Case& c : cases) {
    PageDocuments documents;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (step.document == nullptr) {
        documents.loadCommitted();
        continue;
      }
      EXPECT_EQ(documents.admit(step.document), step.admitted) << c.name << ", step " << i;
    }
  }
}

TEST(PageDocuments, RemembersTheDocumentsOfTheLastLoads) {
  PageDocuments documents;
  const std::size_t loads = PageDocuments::kRememberedGone + 50;
  for (std::size_t i = 0; i < loads; ++i) {
    ASSERT_TRUE(documents.admit("page " + std::to_string(i)));
    documents.loadCommitted();
  }
  for (std::size_t i = loads - PageDocuments::kRememberedGone; i < loads; ++i) {
    EXPECT_FALSE(documents.admit("page " + std::to_string(i))) << i;
  }
}

TEST(PageDocuments, KnowsTheScriptsNames) {
  EXPECT_TRUE(isDocumentId("0123456789abcdef0123456789abcdef"));
  const char* refused[] = {"", "0123456789abcdef0123456789abcde",
                           "0123456789abcdef0123456789abcdef0", "0123456789ABCDEF0123456789abcdef",
                           "0123456789abcdef0123456789abcdeg"};
  for (const char* id : refused) EXPECT_FALSE(isDocumentId(id)) << id;
}

}  // namespace
}  // namespace veridex::platform
