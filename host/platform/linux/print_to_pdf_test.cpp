/*
 * Checks settlePrintedFile in a fresh temporary directory. For a whole print the partial file
 * becomes print-1.pdf, and for a failed one it is removed. In both rounds no .part file is left
 * behind.
 */
#include "platform/linux/print_to_pdf.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace veridex::platform::gtk {
namespace {

TEST(Printing, AWholePrintTakesItsNameAndAFailedOneLeavesNoFile) {
  char pattern[] = "/tmp/vx-print-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  for (const bool failed : {false, true}) {
    const auto partial = dir / "print-1.pdf.part";
    const auto done = dir / "print-1.pdf";
    std::filesystem::remove(done);
    std::ofstream(partial) << "%PDF-1.5 cut off by a full disk";
    settlePrintedFile(partial, done, failed);
    EXPECT_FALSE(std::filesystem::exists(partial)) << failed;
    EXPECT_EQ(std::filesystem::exists(done), !failed);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace veridex::platform::gtk
