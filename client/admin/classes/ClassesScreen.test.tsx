import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { demoSchool, SCHOOL } from "../../demo/people/testing";
import type { ClassesDeps } from "./ClassesScreen";
import { ClassesScreen } from "./ClassesScreen";

function renderClasses(prepare?: (school: ReturnType<typeof demoSchool>) => void) {
  const school = demoSchool();
  prepare?.(school);
  const api = school.admin.schoolAdmin;
  const deps: ClassesDeps = {
    api: {
      schoolAdmin: {
        classrooms: api.classrooms,
        academicYears: api.academicYears,
        students: api.students,
        createClassroom: api.createClassroom,
      },
    },
  };
  const navigate = vi.fn();
  render(<ClassesScreen deps={deps} schoolId={SCHOOL} navigate={navigate} />);
  return { ...school, navigate };
}

const namesIn = (testId: string) =>
  within(screen.getByTestId(testId))
    .getAllByRole("listitem")
    .map((item) => item.getAttribute("data-testid"));

describe("classes and sections", () => {
  it("lists the current year's sections by level, XII first, with what each still needs", async () => {
    const { navigate } = renderClasses();
    await screen.findByTestId("classes-12");
    expect(screen.getByText(/for the current year\. · 2026-27$/)).toBeInTheDocument();
    const groups = screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent);
    expect(groups.slice(1)).toEqual(["Class XII", "Class XI"]);
    expect(namesIn("classes-12")).toEqual(["class-cls_12a", "class-cls_12b"]);
    expect(namesIn("classes-11")).toEqual(["class-cls_11a", "class-cls_11b"]);
    const xiiB = within(screen.getByTestId("class-cls_12b"));
    expect(xiiB.getByText("Marathi medium · 0 teachers · 0 students")).toBeInTheDocument();
    expect(xiiB.getByText("To do")).toBeInTheDocument();
    const xiiA = within(screen.getByTestId("class-cls_12a"));
    expect(xiiA.getByText("English medium · 1 teacher · 6 students")).toBeInTheDocument();
    expect(xiiA.queryByText("To do")).toBeNull();

    fireEvent.click(xiiB.getByRole("button", { name: "Open roster: XII-B" }));
    fireEvent.click(screen.getByTestId("class-cls_11a"));
    expect(navigate.mock.calls).toEqual([
      [{ name: "roster", params: { classroomId: "cls_12b" } }],
      [{ name: "roster", params: { classroomId: "cls_11a" } }],
    ]);
  });

  it("creates a section in the current year and keeps the name when it is taken", async () => {
    renderClasses();
    await screen.findByTestId("classes-11");
    const create = screen.getByTestId("class-create");
    expect(create).toBeDisabled();
    fireEvent.change(screen.getByTestId("class-name"), { target: { value: " xi-a " } });
    fireEvent.click(create);
    expect(
      await screen.findByText("A classroom with this name already exists for this academic year."),
    ).toBeInTheDocument();
    expect(screen.getByTestId("class-name")).toHaveValue(" xi-a ");

    fireEvent.change(screen.getByTestId("class-name"), { target: { value: " XI-C " } });
    fireEvent.change(screen.getByTestId("class-medium"), { target: { value: "semi" } });
    fireEvent.click(create);
    expect(await screen.findByText("XI-C created")).toBeInTheDocument();
    expect(screen.getByTestId("class-name")).toHaveValue("");
    await waitFor(() =>
      expect(within(screen.getByTestId("classes-11")).getByText("XI-C")).toBeInTheDocument(),
    );
  });

  it("keeps Create section disabled without a current year", async () => {
    renderClasses(({ world }) => {
      for (const year of world.data.academicYears) {
        if (year.status === "current") year.status = "closed";
      }
    });
    expect(await screen.findByText("No classes yet")).toBeInTheDocument();
    fireEvent.change(screen.getByTestId("class-name"), { target: { value: "XI-C" } });
    expect(screen.getByTestId("class-create")).toBeDisabled();
  });
});
