/*
 * Tests save_file through FileRoad::run with a scripted dialog: the chosen path gets the text byte
 * for byte, a cancelled dialog answers saved false with the suggested name, a save directory takes
 * the reduced name with no dialog at all, and bad names, oversize text and write failures come
 * back as "save: ..." error texts.
 */
#include "files/file_road.h"

#include <gtest/gtest.h>

#include "files/test_support.h"
#include "store/test_vault.h"

namespace veridex::files {
namespace {

using store::testing::readBytes;
using store::testing::TempDir;
using testing::Awaited;

// A save dialog that answers as told and remembers what it was asked.
class ScriptedDialog final : public platform::SaveDialog {
 public:
  // The path handed back to the road; left empty, the dialog answers as a cancel would.
  std::optional<std::filesystem::path> answer;
  std::vector<platform::SaveChoice> asked;
  // chosen is called right inside choose, so the road gets its answer before choose returns.
  void choose(const platform::SaveChoice& choice, platform::SaveChosen chosen) override {
    asked.push_back(choice);
    chosen(answer);
  }
};

struct Saving {
  TempDir dir;
  std::shared_ptr<ScriptedDialog> dialog = std::make_shared<ScriptedDialog>();
  std::unique_ptr<FileRoad> road;

  // With withSaveDirectory the files land at the temp dir's root, beside "data"; the event sink is
  // null, and the dereference assumes create succeeded.
  explicit Saving(bool withSaveDirectory = false) {
    FileRoadOptions options;
    options.dataDir = dir.path() / "data";
    if (withSaveDirectory) options.saveDirectory = dir.path();
    road = std::move(*FileRoad::create(std::move(options), dialog, nullptr));
  }

  // Waits on awaited.get() for the single reply of one save_file command.
  CommandResult save(std::string name, std::string text,
                     std::string type = "text/csv;charset=utf-8") {
    Awaited awaited;
    road->run("save_file", Json{{"suggestedName", name}, {"contentType", type}, {"text", text}},
              awaited.reply());
    return awaited.get();
  }
};

// Holds bytes outside ASCII and newlines, so any re-encoding or line-ending change would show in
// the bytes read back.
const std::string kCsv =
    "\xef\xbb\xbf"
    "Roll,Name,Marks\n1,\xe0\xa4\x86\xe0\xa4\xb0\xe0\xa4\xb5,18\n";

TEST(SaveFile, WritesTheChosenFileByteForByte) {
  Saving saving;
  saving.dialog->answer = saving.dir.path() / "my marks.csv";
  auto answer = saving.save("class-marks-asg_1.csv", kCsv);
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, (Json{{"saved", true}, {"name", "my marks.csv"}}));
  EXPECT_EQ(readBytes(saving.dir.path() / "my marks.csv"), kCsv);
  ASSERT_EQ(saving.dialog->asked.size(), 1u);
  EXPECT_EQ(saving.dialog->asked[0].suggestedName, "class-marks-asg_1.csv");
  EXPECT_EQ(saving.dialog->asked[0].contentType, "text/csv;charset=utf-8");
}

TEST(SaveFile, ACancelledDialogSavesNothing) {
  Saving saving;
  auto answer = saving.save("journal.csv", kCsv);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, (Json{{"saved", false}, {"name", "journal.csv"}}));
}

// "Slips XI-A.csv" is written as "Slips_XI-A.csv": the space becomes an underscore, and asked
// stays empty because no dialog is shown.
TEST(SaveFile, ATestBuildsDirectoryTakesTheReducedName) {
  Saving saving(true);
  auto answer = saving.save("Slips XI-A.csv", kCsv);
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, (Json{{"saved", true}, {"name", "Slips_XI-A.csv"}}));
  EXPECT_EQ(readBytes(saving.dir.path() / "Slips_XI-A.csv"), kCsv);
  EXPECT_TRUE(saving.dialog->asked.empty());
}

// The names cover a parent-directory path, a reserved device name, an absolute path, a leading dot
// and the empty name; the text is then one byte over kMaxSavedBytes.
TEST(SaveFile, BadNamesAndOversizeTextAreRefusedBeforeAnyDialog) {
  Saving saving(true);
  for (const char* name : {"../../x", "con.csv", "/etc/passwd", ".hidden", ""}) {
    auto answer = saving.save(name, kCsv);
    ASSERT_FALSE(answer.has_value()) << name;
    EXPECT_EQ(answer.error(), "save: invalid name") << name;
  }
  auto big = saving.save("big.csv", std::string(kMaxSavedBytes + 1, 'x'));
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error(), "save: too large");
  // Afterwards the temp dir may hold only "data", so no refused save left a file behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(saving.dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"data"});
}

// The parent folder does not exist, so the write fails; only the "save: " prefix is pinned.
TEST(SaveFile, AWriteFailureIsAnErrorText) {
  Saving saving;
  saving.dialog->answer = saving.dir.path() / "missing-folder" / "x.csv";
  auto answer = saving.save("x.csv", kCsv);
  ASSERT_FALSE(answer.has_value());
  EXPECT_TRUE(answer.error().starts_with("save: ")) << answer.error();
}

}  // namespace
}  // namespace veridex::files
