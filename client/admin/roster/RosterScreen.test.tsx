import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { demoSchool, SCHOOL } from "../../demo/people/testing";
import type { RosterDeps } from "./RosterScreen";
import { RosterScreen } from "./RosterScreen";

function renderRoster(classroomId: string | null) {
  const school = demoSchool();
  const { schoolAdmin, workspace } = school.admin;
  const deps: RosterDeps = {
    api: {
      schoolAdmin: {
        classrooms: schoolAdmin.classrooms,
        academicYears: schoolAdmin.academicYears,
        students: schoolAdmin.students,
      },
    },
    workspace: {
      stageRoster: workspace.stageRoster,
      checkRoster: workspace.checkRoster,
      commitRoster: workspace.commitRoster,
      slips: workspace.slips,
    },
    print: vi.fn(),
  };
  render(<RosterScreen deps={deps} schoolId={SCHOOL} classroomId={classroomId} />);
  return school;
}

describe("roster", () => {
  it("opens on the route's class, offers only this year's sections and lists their students", async () => {
    renderRoster("cls_12a");
    const list = await screen.findByRole("list", { name: "XII-A" });
    expect(within(list).getByTestId("student-mem_stu_9")).toHaveTextContent(
      "Riya Patwardhan@riya.patwardhan · Roll 1 · XII-AActive",
    );
    expect(within(list).getByTestId("student-mem_stu_14")).toHaveTextContent("Deactivated");
    const options = within(screen.getByTestId("roster-class")).getAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual([
      "All classes",
      "XI-A",
      "XI-B",
      "XII-A",
      "XII-B",
    ]);
    fireEvent.change(screen.getByLabelText("Search students"), { target: { value: "NEHA" } });
    expect(within(list).getAllByRole("listitem")).toHaveLength(1);
  });

  it("shows the new students once their accounts are created", async () => {
    renderRoster("cls_12b");
    expect(await screen.findByText("No students in this class yet")).toBeInTheDocument();
    fireEvent.change(screen.getByTestId("import-rows"), {
      target: { value: "1, Kiran Pawar, 2010-02-11\n2, Om Kale, 2010-03-04" },
    });
    fireEvent.click(screen.getByTestId("import-stage"));
    await waitFor(() => expect(screen.getByTestId("import-check")).toBeEnabled());
    fireEvent.click(screen.getByTestId("import-check"));
    await waitFor(() => expect(screen.getByTestId("import-commit")).toBeEnabled());
    fireEvent.click(screen.getByTestId("import-commit"));
    fireEvent.click(screen.getByTestId("roster-commit-confirm-confirm"));
    const list = await screen.findByTestId("roster-list");
    expect(
      within(list)
        .getAllByRole("listitem")
        .map((item) => item.textContent),
    ).toEqual([
      "Kiran Pawar@kiran.pawar · Roll 1 · XII-BActive",
      "Om Kale@om.kale · Roll 2 · XII-BActive",
    ]);
  });
});
