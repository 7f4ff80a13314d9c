import { classesFor, draftProblem, newAnnouncement, parseDays, tabForKey } from "./announceForm";
import type { AnnounceDraft } from "./announceForm";
import type { Classroom } from "../service";

const DRAFT: AnnounceDraft = { classroomId: "c1", days: "7", en: "Hello", mr: "" };

describe("the display period", () => {
  it.each([
    ["07", null],
    ["7.5", null],
    ["0", null],
    ["31", null],
    ["", null],
    ["+7", null],
    ["1e1", null],
    ["30", 30],
    [" 12 ", 12],
    ["1", 1],
  ])("%j gives %s", (text, days) => {
    expect(parseDays(text)).toBe(days);
  });
});

describe("a draft", () => {
  it.each<[string, Partial<AnnounceDraft>, ReturnType<typeof draftProblem>]>([
    ["ready", {}, null],
    ["without a class", { classroomId: "" }, "not_ready"],
    ["with only spaces in English", { en: "   " }, "not_ready"],
    ["with only Marathi", { en: "", mr: "नमस्कार" }, "not_ready"],
    ["with invalid days (named first)", { days: "45", classroomId: "" }, "days"],
    ["with English over the limit", { en: "x".repeat(1001) }, "not_ready"],
  ])("%s", (_label, change, problem) => {
    expect(draftProblem({ ...DRAFT, ...change })).toBe(problem);
  });

  it("sends trimmed texts, a blank Marathi text as null and the end of the period", () => {
    const now = Date.parse("2026-10-29T06:30:00.000Z");
    expect(newAnnouncement({ ...DRAFT, en: "  Hello  ", mr: "   ", days: "2" }, now)).toEqual({
      text: { en: "Hello", mr: null },
      expiresAt: "2026-10-31T06:30:00.000Z",
    });
    expect(newAnnouncement({ ...DRAFT, mr: " नमस्कार " }, now)?.text.mr).toBe("नमस्कार");
    expect(newAnnouncement({ ...DRAFT, days: "0" }, now)).toBeNull();
  });
});

describe("classes and tabs", () => {
  const room = (id: string, teachers: string[]): Classroom => ({
    id,
    academicYearId: "y1",
    name: id,
    standard: 11,
    medium: "en",
    teacherMembershipIds: teachers,
  });
  const rooms = [room("a", ["m-t"]), room("b", ["m-other"]), room("c", [])];

  it("gives a teacher her own classes and a school admin every class", () => {
    expect(classesFor(rooms, { role: "teacher", membershipId: "m-t" }).map((r) => r.id)).toEqual([
      "a",
    ]);
    expect(classesFor(rooms, { role: "school_admin", membershipId: "m-a" })).toHaveLength(3);
  });

  it.each([
    ["Home", "mr", "en"],
    ["End", "en", "mr"],
    ["ArrowRight", "en", "mr"],
    ["ArrowLeft", "en", "mr"],
    ["ArrowRight", "mr", "en"],
    ["Tab", "en", null],
  ] as const)("%s from %s moves to %s", (key, from, to) => {
    expect(tabForKey(key, from)).toBe(to);
  });
});
