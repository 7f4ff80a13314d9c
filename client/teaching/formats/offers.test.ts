import type { Member } from "../../core/frame/member";
import type { FormatPlan, FormatVersion } from "../../core/service/catalogue/records";
import type { FormatView } from "../../core/service/catalogue/teacherFormats";
import { formatOffers } from "./offers";

const ALL = ["content.author", "content.review", "content.publish"];
const member = (capabilities: string[] = ALL): Member => ({
  membershipId: "m1",
  schoolId: "s1",
  schoolName: "School",
  role: "teacher",
  capabilities,
});
const plan = (valid = true): FormatPlan => ({
  valid,
  offeredMarks: 28,
  countedMarks: 25,
  chapters: {},
  diagnostics: [],
});

function view(version: Partial<FormatVersion>, reviews: string[] = []): FormatView {
  return {
    version: {
      state: "draft",
      revision: 2,
      compiledHash: null,
      compiledRevision: null,
      plan: null,
      ...version,
    } as FormatVersion,
    reviews: reviews.map((compiledHash) => ({ compiledHash, reviewedAt: "" })),
  };
}

const compiled = { compiledHash: "h2", compiledRevision: 2, plan: plan() };
const on = (offers: ReturnType<typeof formatOffers>) =>
  Object.entries(offers)
    .filter(([, v]) => v)
    .map(([k]) => k)
    .sort();

describe("what the format screen offers", () => {
  it.each<[string, FormatView, boolean, string[], string[]]>([
    ["an uncompiled draft", view({}), false, ALL, ["compile", "edit"]],
    ["a draft changed here", view(compiled), true, ALL, ["edit", "save"]],
    [
      "a compiled valid draft",
      view(compiled),
      false,
      ALL,
      ["approve", "compile", "edit", "showPlan"],
    ],
    [
      "…once approved",
      view(compiled, ["h2"]),
      false,
      ALL,
      ["compile", "edit", "publish", "showPlan"],
    ],
    [
      "…to an author without publishing rights",
      view(compiled, ["h2"]),
      false,
      ["content.author"],
      ["compile", "edit", "showPlan"],
    ],
    [
      "an approval of an earlier compile",
      view(compiled, ["h1"]),
      false,
      ALL,
      ["approve", "compile", "edit", "showPlan"],
    ],
    [
      "a compile of an older revision",
      view({ ...compiled, compiledRevision: 1 }),
      false,
      ALL,
      ["compile", "edit"],
    ],
    [
      "a draft compiled with errors",
      view({ ...compiled, plan: plan(false) }),
      false,
      ALL,
      ["compile", "edit", "showPlan"],
    ],
    [
      "a published version",
      view({ ...compiled, state: "published" }, ["h2"]),
      false,
      ALL,
      ["fork", "readiness", "setDefault", "showPlan"],
    ],
    [
      "…to a reviewer only",
      view({ ...compiled, state: "published" }),
      false,
      ["content.review"],
      ["showPlan"],
    ],
  ])("%s", (_name, v, changed, caps, expected) => {
    expect(on(formatOffers(v, changed, member(caps)))).toEqual(expected);
  });
});
