import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { I18nProvider } from "../../core/i18n/I18nProvider";
import { demoSchool, SCHOOL } from "../../demo/people/testing";
import type { PeopleDeps } from "./PeopleScreen";
import { PeopleScreen } from "./PeopleScreen";

// A second administrator who manages staff but does not administer the school.
function addStaffManager(world: ReturnType<typeof demoSchool>["world"]) {
  world.data.memberships.push({
    ...world.membership("mem_tch_4")!,
    membershipId: "mem_adm_2",
    role: "school_admin",
    capabilities: ["members.manage"],
  });
  world.data.memberships.find((m) => m.membershipId === "mem_tch_4")!.status = "deactivated";
}

function renderPeople(as: "usr_adm_1" | "usr_tch_4" = "usr_adm_1", locale: "en" | "mr" = "en") {
  const school = demoSchool();
  if (as === "usr_tch_4") addStaffManager(school.world);
  const api = school.as(as);
  const deps: PeopleDeps = {
    api: {
      schoolAdmin: {
        members: api.schoolAdmin.members,
        invitations: api.schoolAdmin.invitations,
        issueInvitation: api.schoolAdmin.issueInvitation,
        revokeInvitation: api.schoolAdmin.revokeInvitation,
        setMemberStatus: api.schoolAdmin.setMemberStatus,
        changeMemberRole: api.schoolAdmin.changeMemberRole,
      },
    },
    workspace: { changeCapabilities: api.workspace.changeCapabilities },
    now: school.world.now,
  };
  const membershipId = as === "usr_adm_1" ? "mem_adm_1" : "mem_adm_2";
  render(
    <I18nProvider initialLocale={locale}>
      <PeopleScreen deps={deps} schoolId={SCHOOL} membershipId={membershipId} />
    </I18nProvider>,
  );
  return school;
}

const row = (testId: string) => within(screen.getByTestId(testId));
const buttonsOf = (testId: string) =>
  row(testId)
    .queryAllByRole("button")
    .map((button) => button.textContent);

async function ready() {
  await screen.findByTestId("member-mem_tch_1");
  await screen.findByTestId("invite-list");
}

describe("people and invites", () => {
  it("offers each row only the actions its member and invitation allow", async () => {
    renderPeople();
    await ready();
    expect(buttonsOf("member-mem_adm_1")).toEqual([]);
    expect(buttonsOf("member-mem_tch_1")).toEqual([
      "Suspend",
      "Change role",
      "Edit access for Meera Kulkarni",
    ]);
    expect(buttonsOf("member-mem_tch_3")).toEqual(["Reactivate"]);
    expect(buttonsOf("member-mem_tch_5")).toEqual(["Reactivate"]);
    expect(buttonsOf("member-mem_stu_14")).toEqual([]);
    expect(buttonsOf("member-mem_stu_1")).toEqual(["Suspend", "Change role"]);
    expect(row("member-mem_tch_1").getByText("2FA")).toBeInTheDocument();

    expect(buttonsOf("invite-inv_1")).toEqual(["Revoke"]);
    expect(row("invite-inv_2").getByText("Expired")).toBeInTheDocument();
    expect(buttonsOf("invite-inv_2")).toEqual(["Send again"]);
    expect(buttonsOf("invite-inv_3")).toEqual(["Send again"]);
    expect(buttonsOf("invite-inv_4")).toEqual([]);
    expect(buttonsOf("invite-inv_5")).toEqual([]);
  });

  it("filters by role with counts and searches names and user names", async () => {
    renderPeople();
    await ready();
    const filter = screen.getByLabelText("Filter by role");
    expect(
      within(filter)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["All (20)", "School admin (1)", "Teacher (5)", "Student (14)"]);
    fireEvent.change(screen.getByLabelText("Search people"), { target: { value: " POOJA " } });
    expect(screen.queryByTestId("staff-group")).toBeNull();
    expect(within(screen.getByTestId("student-group")).getAllByRole("listitem")).toHaveLength(1);
    fireEvent.change(filter, { target: { value: "teacher" } });
    expect(screen.getByText("No one matches this search")).toBeInTheDocument();
  });

  it("sends an invitation once the name and e-mail are valid, and keeps the input when refused", async () => {
    renderPeople();
    await ready();
    const send = screen.getByTestId("invite-send");
    fireEvent.change(screen.getByTestId("invite-name"), { target: { value: " Neha More " } });
    fireEvent.change(screen.getByTestId("invite-email"), { target: { value: "a b@c" } });
    expect(send).toBeDisabled();
    fireEvent.change(screen.getByTestId("invite-email"), { target: { value: " a@b " } });
    expect(send).toBeEnabled();

    fireEvent.click(send);
    expect(await screen.findByTestId("admin-notice")).toHaveTextContent("Invitation sent to a@b");
    expect(screen.getByTestId("invite-name")).toHaveValue("");
    await waitFor(() => expect(screen.getByTestId("invite-list")).toHaveTextContent("Neha More"));
  });

  it("invites a second school admin, as the school's administrator", async () => {
    renderPeople();
    await ready();
    fireEvent.change(screen.getByTestId("invite-name"), { target: { value: "Vaishali Jadhav" } });
    fireEvent.change(screen.getByTestId("invite-email"), {
      target: { value: "vj@school.example" },
    });
    fireEvent.change(screen.getByTestId("invite-role"), { target: { value: "school_admin" } });
    fireEvent.click(screen.getByTestId("invite-send"));
    expect(await screen.findByTestId("admin-notice")).toHaveTextContent(
      "Invitation sent to vj@school.example",
    );
    await waitFor(() =>
      expect(screen.getByTestId("invite-list")).toHaveTextContent("Vaishali Jadhav"),
    );
  });

  it("tells a staff manager who may invite an admin, and keeps the input", async () => {
    renderPeople("usr_tch_4");
    await ready();
    fireEvent.change(screen.getByTestId("invite-name"), { target: { value: "Vaishali Jadhav" } });
    fireEvent.change(screen.getByTestId("invite-email"), {
      target: { value: "vj@school.example" },
    });
    fireEvent.change(screen.getByTestId("invite-role"), { target: { value: "school_admin" } });
    fireEvent.click(screen.getByTestId("invite-send"));
    expect(
      await within(screen.getByTestId("invite-form")).findByText(
        "Only an administrator with School administration access can invite another school admin. Ask them to send this invitation.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByTestId("invite-email")).toHaveValue("vj@school.example");
  });

  it("sends an expired invitation again with its capabilities and classes", async () => {
    const { admin } = renderPeople();
    await ready();
    fireEvent.click(row("invite-inv_2").getByRole("button", { name: "Send again" }));
    expect(await screen.findByTestId("admin-notice")).toHaveTextContent(
      "Invitation sent to nikhil.bhave@sahyadri-jc.example",
    );
    const list = await admin.schoolAdmin.invitations(SCHOOL);
    expect(list.ok && list.value[0]).toMatchObject({
      recipientEmail: "nikhil.bhave@sahyadri-jc.example",
      status: "open",
      capabilities: ["content.author", "grades.release"],
      classroomIds: ["cls_11b"],
    });
  });

  it("revokes an open invitation after confirming", async () => {
    renderPeople();
    await ready();
    fireEvent.click(row("invite-inv_1").getByRole("button", { name: "Revoke" }));
    const dialog = screen.getByTestId("revoke-confirm");
    expect(dialog).toHaveTextContent(
      "Revoke the invitation for snehal.deshpande@sahyadri-jc.example?",
    );
    fireEvent.click(within(dialog).getByTestId("revoke-confirm-confirm"));
    expect(await screen.findByTestId("admin-notice")).toHaveTextContent("Invitation revoked");
    await waitFor(() => expect(buttonsOf("invite-inv_1")).toEqual(["Send again"]));
  });

  it("suspends with a reason of at least three letters, and keeps the dialog on a stale member", async () => {
    const { world } = renderPeople();
    await ready();
    fireEvent.click(row("member-mem_tch_2").getByRole("button", { name: "Suspend" }));
    const dialog = screen.getByTestId("status-change");
    expect(dialog).toHaveTextContent("Suspend Rohan Deshpande?");
    const confirm = within(dialog).getByTestId("status-change-confirm");
    fireEvent.change(screen.getByTestId("status-reason"), { target: { value: "  ab  " } });
    expect(confirm).toBeDisabled();
    fireEvent.change(screen.getByTestId("status-reason"), { target: { value: "On leave" } });
    expect(confirm).toBeEnabled();

    world.membership("mem_tch_2")!.revision += 1;
    fireEvent.click(confirm);
    expect(
      await within(dialog).findByText(
        "Someone else changed this. Reload to see the latest version.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByTestId("status-reason")).toHaveValue("On leave");

    world.membership("mem_tch_2")!.revision -= 1;
    fireEvent.click(confirm);
    expect(await screen.findByTestId("admin-notice")).toHaveTextContent(
      "Rohan Deshpande is now Suspended",
    );
    expect(screen.queryByTestId("status-change")).toBeNull();
    await waitFor(() => expect(buttonsOf("member-mem_tch_2")).toEqual(["Reactivate"]));
  });

  // The title asks a question; a button label (an imperative) before "?" does not in Marathi.
  it.each([
    ["mem_tch_2", "निलंबित करा", "Rohan Deshpande यांना निलंबित करायचे?"],
    ["mem_tch_3", "पुन्हा सक्रिय करा", "Prakash Waghmare यांना पुन्हा सक्रिय करायचे?"],
  ])("asks in Marathi before %s is changed by %j", async (member, button, question) => {
    renderPeople("usr_adm_1", "mr");
    await ready();
    fireEvent.click(row(`member-${member}`).getByRole("button", { name: button }));
    expect(within(screen.getByTestId("status-change")).getByRole("heading")).toHaveTextContent(
      question,
    );
  });

  it("previews a capability change and saves it with a reason", async () => {
    const { world } = renderPeople();
    await ready();
    fireEvent.click(
      row("member-mem_tch_4").getByRole("button", { name: "Edit access for स्वाती साळुंखे" }),
    );
    const save = screen.getByTestId("capability-save");
    fireEvent.click(screen.getByTestId("cap-grades.release"));
    const preview = screen.getByTestId("capability-preview");
    expect(preview).toHaveTextContent("Will grant: Release results");
    expect(preview).toHaveTextContent("Two-step verification will be required for this member.");
    fireEvent.click(screen.getByTestId("cap-grades.release"));
    expect(screen.queryByTestId("capability-preview")).toBeNull();
    expect(save).toBeDisabled();

    fireEvent.click(screen.getByTestId("cap-grades.release"));
    fireEvent.click(screen.getByTestId("cap-content.author"));
    expect(screen.getByTestId("capability-preview")).toHaveTextContent(
      "Will remove: Author questions and formats",
    );
    expect(save).toBeDisabled();
    fireEvent.change(screen.getByTestId("capability-reason"), {
      target: { value: "Marks XII-B practicals" },
    });
    fireEvent.click(save);
    await waitFor(() => expect(screen.queryByTestId("capability-editor")).toBeNull());
    expect(world.membership("mem_tch_4")).toMatchObject({
      capabilities: ["grades.release"],
      mfaRequired: true,
    });
    await waitFor(() => expect(row("member-mem_tch_4").getByText("2FA")).toBeInTheDocument());
  });

  it("changes a role in two steps, and Back keeps the reason", async () => {
    renderPeople();
    await ready();
    fireEvent.click(row("member-mem_stu_13").getByRole("button", { name: "Change role" }));
    const panel = screen.getByTestId("role-change");
    expect(panel).toHaveTextContent("Pooja Kamble will become a Teacher.");
    expect(screen.getByTestId("role-change-continue")).toBeDisabled();
    fireEvent.change(screen.getByTestId("role-change-reason"), {
      target: { value: "Joined the staff " },
    });
    fireEvent.click(screen.getByTestId("role-change-continue"));
    expect(panel).toHaveTextContent("Change Pooja Kamble to Teacher? Reason: Joined the staff.");
    fireEvent.click(within(panel).getByRole("button", { name: "Back" }));
    expect(screen.getByTestId("role-change-reason")).toHaveValue("Joined the staff ");
    fireEvent.click(screen.getByTestId("role-change-continue"));
    fireEvent.click(screen.getByTestId("role-change-confirm"));
    expect(await screen.findByTestId("admin-notice")).toHaveTextContent(
      "Pooja Kamble is now a Teacher.",
    );
    await waitFor(() =>
      expect(
        within(screen.getByTestId("staff-group")).getByText("Pooja Kamble"),
      ).toBeInTheDocument(),
    );
  });
});
