import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { fail } from "../../core/result";
import { demoSchool, SCHOOL } from "../../demo/people/testing";
import type { AdminHomeDeps } from "./AdminHomeScreen";
import { AdminHomeScreen } from "./AdminHomeScreen";

function homeDeps(): AdminHomeDeps {
  const school = demoSchool();
  const api = school.admin.schoolAdmin;
  return {
    api: {
      schoolAdmin: {
        members: api.members,
        invitations: api.invitations,
        classrooms: api.classrooms,
        academicYears: api.academicYears,
      },
    },
    now: school.world.now,
  };
}

const tile = (id: string) => screen.getByTestId(`admin-stat-${id}`).firstChild?.textContent;

describe("school overview", () => {
  it("counts staff, students, this year's classes and invitations still open", async () => {
    render(<AdminHomeScreen deps={homeDeps()} schoolId={SCHOOL} />);
    expect(tile("staff")).toBe("–");
    await waitFor(() => expect(tile("invites")).toBe("1"));
    await waitFor(() => expect(tile("classes")).toBe("4"));
    expect([tile("staff"), tile("students")]).toEqual(["6", "14"]);
  });

  it("keeps a failed tile at a dash and offers to try again", async () => {
    const deps = homeDeps();
    const { schoolAdmin } = deps.api;
    const members = vi.fn(schoolAdmin.members).mockResolvedValueOnce(fail(null, null));
    const api = { schoolAdmin: { ...schoolAdmin, members } };
    render(<AdminHomeScreen deps={{ ...deps, api }} schoolId={SCHOOL} />);
    fireEvent.click(await screen.findByRole("button", { name: "Try again" }));
    await waitFor(() => expect(tile("staff")).toBe("6"));
    expect(screen.queryByRole("button", { name: "Try again" })).toBeNull();
  });
});
