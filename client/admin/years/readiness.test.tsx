import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { AcademicYear, Classroom } from "../../core/service/catalogue/records";
import type { Member } from "../../core/service/catalogue/schoolAdmin";
import { demoFacades, SCHOOL } from "../../demo/school/testing";
import { ReadinessChecklist } from "./ReadinessChecklist";
import { consolePath, readinessItems, type ReadinessSnapshot } from "./readiness";

const YEARS: AcademicYear[] = [
  { id: "y1", label: "2025-26", startsOn: "2025-06-15", endsOn: "2026-04-30", status: "closed" },
  { id: "y2", label: "2026-27", startsOn: "2026-06-15", endsOn: "2027-04-30", status: "current" },
];

const room = (id: string, year: string, standard: 11 | 12, teachers: string[] = []): Classroom => ({
  id,
  academicYearId: year,
  name: id,
  standard,
  medium: "en",
  teacherMembershipIds: teachers,
});

const SNAPSHOT: ReadinessSnapshot = {
  years: YEARS,
  classrooms: [room("a", "y2", 12, ["t"]), room("old", "y1", 11)],
  curriculumLevels: [12],
  publishedFormats: 0,
  members: [{ role: "student", status: "active" } as Member],
  consentPending: 2,
};

const summary = (snapshot: ReadinessSnapshot) =>
  Object.fromEntries(readinessItems(snapshot).map((i) => [i.key, [i.done, i.count]]));

describe("readiness checklist", () => {
  it("judges the steps on this year's classes only", () => {
    expect(summary(SNAPSHOT)).toEqual({
      year: [true, 0],
      xi: [false, 0],
      xii: [true, 1],
      curriculum: [true, 0],
      formats: [false, 0],
      teachers: [true, 0],
      students: [true, 1],
      consent: [false, 2],
    });
  });

  it.each([
    [
      "no current year",
      { years: [YEARS[0]!, { ...YEARS[1]!, status: "planned" as const }] },
      "year",
      [false, 0],
    ],
    ["a level without a curriculum", { curriculumLevels: [11] }, "curriculum", [false, 1]],
    ["no classes this year", { classrooms: [room("old", "y1", 11)] }, "teachers", [false, 0]],
    [
      "a class without a teacher",
      { classrooms: [room("a", "y2", 12), room("b", "y2", 12, ["t"])] },
      "teachers",
      [false, 1],
    ],
  ])("marks %s", (_case, change, key, expected) => {
    expect(summary({ ...SNAPSHOT, ...change })[key]).toEqual(expected);
  });

  it("leaves out consent when the pending count is unknown, and the bank without a figure", () => {
    expect(Object.keys(summary({ ...SNAPSHOT, consentPending: null }))).not.toContain("consent");
    expect(Object.keys(summary(SNAPSHOT))).not.toContain("bank");
  });

  it("reads the demo school, opens routes and the web console", async () => {
    const school = demoFacades();
    const { api, workspace } = school.admin;
    const opened: string[] = [];
    const navigate = vi.fn();
    const openWeb = vi.fn(async (path: string) => void opened.push(path));
    render(
      <ReadinessChecklist
        deps={{
          api: {
            schoolAdmin: {
              academicYears: api.schoolAdmin.academicYears,
              classrooms: api.schoolAdmin.classrooms,
              members: api.schoolAdmin.members,
            },
          },
          workspace: {
            curriculumLevels: workspace.curriculumLevels,
            publishedFormats: workspace.publishedFormats,
            consents: workspace.consents,
          },
          openWeb,
        }}
        schoolId={SCHOOL}
        navigate={navigate}
      />,
    );
    const list = await screen.findByTestId("admin-readiness");
    expect(screen.getByRole("heading", { level: 2 }).textContent).toMatch(
      /^School readiness: \d of 8 done$/,
    );
    const teachers = within(screen.getByTestId("readiness-teachers"));
    expect(teachers.getByText("1 classroom has no Teacher")).toBeInTheDocument();
    expect(teachers.getByText("To do")).toBeInTheDocument();
    expect(within(list).getByTestId("readiness-consent")).toHaveTextContent(
      "3 Students await guardian consent",
    );

    fireEvent.click(within(screen.getByTestId("readiness-teachers")).getByRole("button"));
    expect(navigate).toHaveBeenCalledWith({ name: "classes" });
    const press = (key: string) =>
      act(async () =>
        fireEvent.click(within(screen.getByTestId(`readiness-${key}`)).getByRole("button")),
      );
    await press("formats");
    expect(opened).toEqual([consolePath(SCHOOL, "formats", "en")]);

    openWeb.mockRejectedValueOnce(new Error("no browser"));
    await press("curriculum");
    expect(screen.getByText("Something went wrong. Try again later.")).toBeInTheDocument();

    // The demo has no web console: the row says so instead of doing nothing.
    openWeb.mockRejectedValueOnce("demo mode");
    await press("formats");
    expect(screen.getByTestId("web-not-in-demo")).toBeInTheDocument();
    expect(screen.queryByText("Something went wrong. Try again later.")).toBeNull();
  });

  it("writes the console address with the tab and the Marathi interface", () => {
    expect(consolePath("sch/1", "curricula", "mr")).toBe(
      "/admin/schools/sch%2F1?tab=curricula&lang=mr",
    );
  });
});
