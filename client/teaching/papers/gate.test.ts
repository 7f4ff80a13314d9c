import type { PaperView } from "../../core/service/catalogue/teacherAuthoring";
import { isPublishBlocked, staffConsolePath } from "./gate";

const view = (over: Partial<PaperView>): PaperView =>
  ({
    paper: { revision: 3 },
    issues: [],
    totalMarks: 25,
    choiceGroups: [],
    reviews: [],
    reviewRequired: false,
    ...over,
  }) as PaperView;

describe("the paper publish gate", () => {
  it.each<[string, Partial<PaperView>, boolean]>([
    ["a clean paper", {}, false],
    ["one finding", { issues: [{ code: "slot_missing" }] }, true],
    ["a second review required and none given", { reviewRequired: true }, true],
    [
      "an approval of an earlier revision",
      { reviewRequired: true, reviews: [{ decision: "approved", paperRevision: 2 }] },
      true,
    ],
    [
      "changes asked for this revision",
      { reviewRequired: true, reviews: [{ decision: "changes_requested", paperRevision: 3 }] },
      true,
    ],
    [
      "an approval of this revision",
      { reviewRequired: true, reviews: [{ decision: "approved", paperRevision: 3 }] },
      false,
    ],
  ])("%s", (_name, over, blocked) => {
    expect(isPublishBlocked(view(over))).toBe(blocked);
  });

  it("opens the staff console's papers tab, in Marathi when the interface is", () => {
    expect(staffConsolePath("sch/1 a", "en")).toBe("/admin/schools/sch%2F1%20a?tab=papers");
    expect(staffConsolePath("sch_demo", "mr")).toBe("/admin/schools/sch_demo?tab=papers&lang=mr");
  });
});
