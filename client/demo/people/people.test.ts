import type { Result } from "../../core/result";
import { demoSchool, SCHOOL } from "./testing";

function refusedWith(result: Result<unknown>) {
  return result.ok ? null : { code: result.error.code, status: result.error.status };
}

async function revisionOf(api: ReturnType<typeof demoSchool>["admin"], membershipId: string) {
  const members = await api.schoolAdmin.members(SCHOOL);
  if (!members.ok) throw new Error("members");
  return members.value.find((m) => m.membershipId === membershipId)!.revision;
}

describe("demo people", () => {
  it("lists members of every role and status, and marks who may come back", async () => {
    const { admin } = demoSchool();
    const members = await admin.schoolAdmin.members(SCHOOL);
    if (!members.ok) throw new Error("members");
    const byId = new Map(members.value.map((m) => [m.membershipId, m]));
    expect(byId.get("mem_tch_3")).toMatchObject({ status: "suspended", role: "teacher" });
    expect(byId.get("mem_tch_5")).toMatchObject({ status: "deactivated", reactivatable: true });
    expect(byId.get("mem_stu_14")).toMatchObject({ status: "deactivated", reactivatable: false });
    expect(new Set(members.value.map((m) => m.role))).toEqual(
      new Set(["student", "teacher", "school_admin"]),
    );
  });

  it.each([
    ["a teacher", "usr_tch_1"],
    ["a student", "usr_stu_1"],
  ])("refuses every administration write from %s with 403", async (_, appUserId) => {
    const { as } = demoSchool();
    const api = as(appUserId);
    const writes = [
      api.schoolAdmin.issueInvitation(SCHOOL, {
        recipientEmail: "x@y",
        displayName: "X",
        role: "teacher",
      }),
      api.schoolAdmin.revokeInvitation(SCHOOL, "inv_1"),
      api.schoolAdmin.setMemberStatus(SCHOOL, "mem_tch_2", {
        status: "suspended",
        reason: "Left",
        expectedRevision: 1,
      }),
      api.schoolAdmin.changeMemberRole(SCHOOL, "mem_tch_2", {
        role: "student",
        reason: "Moved",
        expectedRevision: 1,
      }),
      api.workspace.changeCapabilities(SCHOOL, "mem_tch_2", {
        capabilities: [],
        reason: "Moved",
        expectedRevision: 1,
      }),
      api.schoolAdmin.members(SCHOOL),
    ];
    for (const result of await Promise.all(writes)) {
      expect(refusedWith(result)).toEqual({ code: "PERMISSION_DENIED", status: 403 });
    }
  });

  it("refuses the signed-in admin's own status, role and capability changes", async () => {
    const { admin } = demoSchool();
    const own = { reason: "Testing", expectedRevision: 1 };
    expect(
      refusedWith(
        await admin.schoolAdmin.setMemberStatus(SCHOOL, "mem_adm_1", {
          status: "suspended",
          ...own,
        }),
      ),
    ).toEqual({ code: "SELF_STATUS_CHANGE", status: 409 });
    expect(
      refusedWith(
        await admin.schoolAdmin.changeMemberRole(SCHOOL, "mem_adm_1", { role: "teacher", ...own }),
      ),
    ).toMatchObject({ status: 409 });
    expect(
      refusedWith(
        await admin.workspace.changeCapabilities(SCHOOL, "mem_adm_1", { capabilities: [], ...own }),
      ),
    ).toMatchObject({ status: 409 });
  });

  it("issues, trims and re-sends invitations, and revokes only open ones", async () => {
    const { admin } = demoSchool();
    const sent = await admin.schoolAdmin.issueInvitation(SCHOOL, {
      recipientEmail: "  neha.more@sahyadri-jc.example ",
      displayName: " Neha More ",
      role: "teacher",
    });
    expect(sent).toMatchObject({
      ok: true,
      value: { recipientEmail: "neha.more@sahyadri-jc.example", displayName: "Neha More" },
    });
    const again = await admin.schoolAdmin.issueInvitation(SCHOOL, {
      recipientEmail: "neha.more@sahyadri-jc.example",
      displayName: "Neha More",
      role: "teacher",
      capabilities: ["content.author"],
      classroomIds: ["cls_11a"],
    });
    expect(again).toMatchObject({ ok: true, value: { capabilities: ["content.author"] } });
    const list = await admin.schoolAdmin.invitations(SCHOOL);
    if (!list.ok || !sent.ok) throw new Error("invitations");
    // The older link stops working once a newer one is sent.
    expect(list.value.find((i) => i.id === sent.value.id)?.status).toBe("revoked");
    expect(refusedWith(await admin.schoolAdmin.revokeInvitation(SCHOOL, "inv_4"))).toEqual({
      code: "INVITATION_NOT_OPEN",
      status: 409,
    });
  });

  it.each([
    [
      "a malformed e-mail",
      { recipientEmail: "a@@b", displayName: "A", role: "teacher" },
      "VALIDATION_FAILED",
    ],
    [
      "a blank name",
      { recipientEmail: "a@b", displayName: "  ", role: "teacher" },
      "VALIDATION_FAILED",
    ],
  ] as const)("refuses an invitation with %s and keeps nothing", async (_, request, code) => {
    const { admin } = demoSchool();
    const before = await admin.schoolAdmin.invitations(SCHOOL);
    expect(refusedWith(await admin.schoolAdmin.issueInvitation(SCHOOL, request))?.code).toBe(code);
    expect(await admin.schoolAdmin.invitations(SCHOOL)).toEqual(before);
  });

  it("lets an administrator invite another, and points a staff manager to her", async () => {
    const { admin, as, world } = demoSchool();
    const request = {
      recipientEmail: "vaishali.jadhav@sahyadri-jc.example",
      displayName: "Vaishali Jadhav",
      role: "school_admin" as const,
    };
    expect(await admin.schoolAdmin.issueInvitation(SCHOOL, request)).toMatchObject({
      ok: true,
      value: { role: "school_admin", status: "open" },
    });
    // A second administrator who manages staff but does not administer the school.
    world.data.memberships.push({
      ...world.membership("mem_tch_4")!,
      membershipId: "mem_adm_2",
      role: "school_admin",
      capabilities: ["members.manage"],
    });
    world.data.memberships.find((m) => m.membershipId === "mem_tch_4")!.status = "deactivated";
    const staffManager = as("usr_tch_4");
    const before = await admin.schoolAdmin.invitations(SCHOOL);
    expect(
      refusedWith(
        await staffManager.schoolAdmin.issueInvitation(SCHOOL, {
          ...request,
          recipientEmail: "someone@sahyadri-jc.example",
        }),
      ),
    ).toEqual({ code: "SCHOOL_ADMIN_EXISTS", status: 409 });
    expect(await admin.schoolAdmin.invitations(SCHOOL)).toEqual(before);
  });

  it("suspends and reactivates with a reason and the current revision", async () => {
    const { admin, world } = demoSchool();
    const revision = await revisionOf(admin, "mem_tch_2");
    const change = { status: "suspended" as const, reason: "On leave", expectedRevision: revision };
    expect(
      refusedWith(
        await admin.schoolAdmin.setMemberStatus(SCHOOL, "mem_tch_2", { ...change, reason: " ab " }),
      ),
    ).toMatchObject({ code: "VALIDATION_FAILED" });
    expect(await admin.schoolAdmin.setMemberStatus(SCHOOL, "mem_tch_2", change)).toMatchObject({
      ok: true,
      value: { status: "suspended", revision: revision + 1 },
    });
    expect(
      refusedWith(await admin.schoolAdmin.setMemberStatus(SCHOOL, "mem_tch_2", change)),
    ).toEqual({ code: "REVISION_CONFLICT", status: 409 });
    expect(
      refusedWith(
        await admin.schoolAdmin.setMemberStatus(SCHOOL, "mem_stu_14", {
          status: "active",
          reason: "Asked to return",
          expectedRevision: await revisionOf(admin, "mem_stu_14"),
        }),
      ),
    ).toMatchObject({ status: 409 });
    expect(world.area("people", () => null)).toMatchObject({
      audit: [{ membershipId: "mem_tch_2", action: "suspend", reason: "On leave" }],
    });
  });

  it("moves a teacher to the student role, ending her teaching access", async () => {
    const { admin, world } = demoSchool();
    const result = await admin.schoolAdmin.changeMemberRole(SCHOOL, "mem_tch_2", {
      role: "student",
      reason: "Joined as a student",
      expectedRevision: await revisionOf(admin, "mem_tch_2"),
    });
    expect(result).toMatchObject({ ok: true, value: { role: "student", capabilities: [] } });
    expect(world.data.classrooms.some((c) => c.teacherMembershipIds.includes("mem_tch_2"))).toBe(
      false,
    );
    expect(
      refusedWith(
        await admin.schoolAdmin.changeMemberRole(SCHOOL, "mem_tch_3", {
          role: "student",
          reason: "Suspended teachers stay",
          expectedRevision: await revisionOf(admin, "mem_tch_3"),
        }),
      ),
    ).toEqual({ code: "ROLE_CHANGE_NOT_ALLOWED", status: 409 });
  });

  it("changes capabilities, recomputing two-step verification, and keeps an administrator", async () => {
    const { admin, as, world } = demoSchool();
    const changed = await admin.workspace.changeCapabilities(SCHOOL, "mem_tch_4", {
      capabilities: ["content.author", "grades.release"],
      reason: "Class teacher of XII-B",
      expectedRevision: await revisionOf(admin, "mem_tch_4"),
    });
    expect(changed).toMatchObject({ ok: true, value: { mfaRequired: true } });

    // A second administrator, who manages staff but does not administer the school, cannot take
    // the last administrator's rights away.
    world.data.memberships.push({
      ...world.membership("mem_tch_4")!,
      membershipId: "mem_adm_2",
      appUserId: "usr_tch_4",
      role: "school_admin",
      capabilities: ["members.manage", "students.manage"],
    });
    world.data.memberships.find((m) => m.membershipId === "mem_tch_4")!.status = "deactivated";
    const second = as("usr_tch_4");
    const before = await revisionOf(admin, "mem_adm_1");
    expect(
      refusedWith(
        await second.schoolAdmin.setMemberStatus(SCHOOL, "mem_adm_1", {
          status: "suspended",
          reason: "Handing over",
          expectedRevision: before,
        }),
      ),
    ).toEqual({ code: "LAST_ACTIVE_ADMIN", status: 409 });
    expect(await revisionOf(admin, "mem_adm_1")).toBe(before);
  });
});
