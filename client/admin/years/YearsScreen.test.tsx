import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { ok } from "../../core/result";
import { demoFacades, SCHOOL } from "../../demo/school/testing";
import { yearsOf } from "../../demo/years/state";
import type { YearsDeps } from "./yearsDeps";
import { YearsScreen } from "./YearsScreen";

type Change = Partial<YearsDeps["api"]["schoolAdmin"] & YearsDeps["workspace"]>;

// Most cases roll over a year whose tests are all closed and released.
function renderYears(change: Change = {}, year: "finished" | "as seeded" = "finished") {
  const school = demoFacades();
  if (year === "finished") yearsOf(school.world).openWork = () => [];
  const { api, workspace } = school.admin;
  let n = 0;
  const { academicYears = api.schoolAdmin.academicYears, ...rest } = change;
  const deps: YearsDeps = {
    api: { schoolAdmin: { academicYears, classrooms: api.schoolAdmin.classrooms } },
    workspace: {
      createYear: workspace.createYear,
      previewRollover: workspace.previewRollover,
      commitRollover: workspace.commitRollover,
      ...rest,
    },
    newKey: () => `op-${(n += 1)}`,
  };
  render(<YearsScreen deps={deps} schoolId={SCHOOL} />);
  return school;
}

const type = (testId: string, value: string) =>
  fireEvent.change(screen.getByTestId(testId), { target: { value } });

describe("academic years", () => {
  it("adds a year only with a label of 4 to 20 characters and an end after the start", async () => {
    renderYears();
    await screen.findByTestId("year-ay_2027");
    const save = screen.getByTestId("year-save");
    type("year-start", "2028-06-12");
    type("year-end", "2028-06-12");
    for (const label of [" 2k8 ", "x".repeat(21), "2028-29"]) {
      type("year-label", label);
      expect(save).toBeDisabled();
    }
    type("year-end", "2029-04-28");
    expect(save).toBeEnabled();

    // Overlapping the planned year: refused with the service's text, the input kept.
    type("year-start", "2028-01-01");
    fireEvent.click(save);
    expect(await screen.findByText("Some details are missing or not valid.")).toBeInTheDocument();
    expect(screen.getByTestId("year-label")).toHaveValue("2028-29");

    type("year-start", "2028-06-12");
    fireEvent.click(save);
    const added = await screen.findByText("2028-29", { selector: ".vx-admin-row__name" });
    expect(added.closest("li")).toHaveAttribute("data-status", "planned");
    expect(screen.getByTestId("year-label")).toHaveValue("");
  });

  it("asks for a second year before offering a rollover", async () => {
    const school = demoFacades();
    const one = await school.admin.api.schoolAdmin.academicYears(SCHOOL);
    renderYears({ academicYears: async () => ok(one.ok ? one.value.slice(1, 2) : []) });
    expect(
      await screen.findByText("Create a second academic year to roll over into."),
    ).toBeInTheDocument();
    expect(screen.queryByTestId("rollover")).toBeNull();
  });
});

describe("rollover panel", () => {
  it("previews, confirms and commits, then shows the new enrollments and years", async () => {
    const school = renderYears();
    await screen.findByTestId("rollover-map-cls_11a");
    expect(screen.getByTestId("rollover-from")).toHaveDisplayValue("2026-27");
    expect(screen.getByTestId("rollover-to")).toHaveDisplayValue("2027-28");
    expect(screen.getByTestId("rollover-commit")).toBeDisabled();

    type("rollover-map-cls_11a", "cls_2027_12a");
    fireEvent.click(screen.getByTestId("rollover-preview-btn"));
    const preview = await screen.findByTestId("rollover-preview");
    expect(within(preview).getAllByText("Promoted to the next class")).toHaveLength(4);
    expect(within(preview).getAllByText("Leaves the school")).toHaveLength(4);

    fireEvent.click(screen.getByTestId("rollover-commit"));
    const dialog = await screen.findByTestId("rollover-confirm");
    // Those who leave or graduate are not counted among those who move.
    expect(dialog).toHaveTextContent("4 Students move into the classes of 2027-28.");
    fireEvent.click(screen.getByTestId("rollover-confirm-confirm"));
    expect(await screen.findByText("Rollover committed: 4 new enrollments.")).toBeInTheDocument();
    await waitFor(() =>
      expect(screen.getByTestId("year-ay_2027")).toHaveAttribute("data-status", "current"),
    );
    expect(school.world.membership("mem_stu_1")!.classroomIds).toEqual(["cls_2027_12a"]);
    expect(screen.getByTestId("rollover-commit")).toBeDisabled();
  });

  it("shows the new roll numbers of students merged into one class before the commit", async () => {
    renderYears();
    await screen.findByTestId("rollover-map-cls_11b");
    type("rollover-map-cls_11a", "cls_2027_12a");
    type("rollover-map-cls_11b", "cls_2027_12a");
    fireEvent.click(screen.getByTestId("rollover-preview-btn"));
    await screen.findByTestId("rollover-preview");
    expect(screen.getByTestId("rollover-renumbered-mem_stu_5")).toHaveTextContent(
      "Roll 1 becomes roll 5",
    );
    expect(screen.queryByTestId("rollover-renumbered-mem_stu_1")).toBeNull();
    expect(screen.getByTestId("rollover-commit")).toBeEnabled();
  });

  it("shows a conflict and keeps the commit closed", async () => {
    renderYears();
    await screen.findByTestId("rollover-map-cls_12a");
    type("rollover-map-cls_12a", "cls_2027_11a");
    fireEvent.click(screen.getByTestId("rollover-preview-btn"));
    expect(await screen.findByText("Conflicts: XII-A cannot go down to XI-A")).toBeInTheDocument();
    expect(screen.getByTestId("rollover-commit")).toBeDisabled();
  });

  it("lists what the year still holds open and keeps the commit closed", async () => {
    renderYears({}, "as seeded");
    await screen.findByTestId("rollover-map-cls_11a");
    type("rollover-map-cls_11a", "cls_2027_12a");
    fireEvent.click(screen.getByTestId("rollover-preview-btn"));
    const open = await screen.findByTestId("rollover-open-work");
    expect(open).toHaveTextContent(
      "2026-27 still has open work. Finish it, or release its results, before you commit the rollover:",
    );
    expect(
      within(open).getByText("XI · XI-A: Class test: HTML, SQL and PHP is still open for Students"),
    ).toBeInTheDocument();
    expect(
      within(open).getByText(/^XI · XI-A: Unit test: SQL queries, \d+ results? not released$/),
    ).toBeInTheDocument();
    expect(screen.getByTestId("rollover-commit")).toBeDisabled();
  });

  it("locks the plan when the commit's outcome is unknown", async () => {
    renderYears({
      commitRollover: async () => ({ ok: false, error: { code: null, status: null } }),
    });
    await screen.findByTestId("rollover-map-cls_11a");
    fireEvent.click(screen.getByTestId("rollover-preview-btn"));
    await screen.findByTestId("rollover-preview");
    fireEvent.click(screen.getByTestId("rollover-commit"));
    fireEvent.click(await screen.findByTestId("rollover-confirm-confirm"));
    expect(await screen.findByTestId("rollover-unknown")).toBeInTheDocument();
    expect(screen.getByTestId("rollover-map-cls_11a")).toBeDisabled();
    expect(screen.getByTestId("rollover-commit")).toBeEnabled();
    // Nothing was committed: the check finds the school as the preview saw it.
    fireEvent.click(screen.getByTestId("rollover-check"));
    await waitFor(() => expect(screen.queryByTestId("rollover-unknown")).toBeNull());
    expect(screen.getByTestId("rollover-map-cls_11a")).toBeEnabled();
  });
});
