import type { Invitation, Member } from "../../core/service/catalogue/schoolAdmin";
import {
  capabilityPreview,
  invitationView,
  isValidEmail,
  isValidStatusReason,
  memberActions,
  openInvitationCount,
  toggleCapability,
} from "./rules";

const NOW = Date.parse("2026-07-10T06:00:00Z");
const PAST = "2026-07-01T00:00:00Z";
const FUTURE = "2026-07-20T00:00:00Z";

function invitation(status: Invitation["status"], expiresAt: string): Invitation {
  return {
    id: "inv_1",
    recipientEmail: "a@b",
    displayName: "A",
    role: "teacher",
    classroomIds: [],
    capabilities: [],
    status,
    expiresAt,
  };
}

describe("invitation actions", () => {
  it.each([
    ["open", FUTURE, "open", "revoke"],
    ["open", PAST, "expired", "resend"],
    ["revoked", FUTURE, "revoked", "resend"],
    ["revoked", PAST, "revoked", "resend"],
    ["consumed", PAST, "consumed", null],
    ["consumed", FUTURE, "consumed", null],
    ["reserved", PAST, "reserved", null],
    ["reserved", FUTURE, "reserved", null],
  ] as const)("%s expiring %s shows %s and offers %s", (status, at, shown, action) => {
    expect(invitationView(invitation(status, at), NOW)).toEqual({ shown, action });
  });

  it("counts only open invitations that have not expired", () => {
    const list = [
      invitation("open", FUTURE),
      invitation("open", PAST),
      invitation("revoked", FUTURE),
      invitation("consumed", FUTURE),
    ];
    expect(openInvitationCount(list, NOW)).toBe(1);
  });
});

function member(over: Partial<Member>): Member {
  return {
    membershipId: "mem_x",
    appUserId: "usr_x",
    displayName: "X",
    username: "x",
    role: "teacher",
    status: "active",
    capabilities: [],
    mfaRequired: false,
    revision: 1,
    ...over,
  };
}

describe("member row actions", () => {
  it.each([
    ["an active teacher", {}, { status: "suspend", roleTarget: "student", editAccess: true }],
    [
      "an active student",
      { role: "student" },
      { status: "suspend", roleTarget: "teacher", editAccess: false },
    ],
    [
      "another school admin",
      { role: "school_admin" },
      { status: "suspend", roleTarget: null, editAccess: true },
    ],
    [
      "a suspended teacher",
      { status: "suspended" },
      { status: "reactivate", roleTarget: null, editAccess: false },
    ],
    [
      "a deactivated member the service may bring back",
      { status: "deactivated", reactivatable: true },
      { status: "reactivate", roleTarget: null, editAccess: false },
    ],
    [
      "an account closed by a privacy deletion",
      { role: "student", status: "deactivated" },
      { status: null, roleTarget: null, editAccess: false },
    ],
    [
      "the signed-in admin's own row",
      { membershipId: "mem_me", role: "school_admin" },
      { status: null, roleTarget: null, editAccess: false },
    ],
  ] as const)("%s", (_, over, actions) => {
    expect(memberActions(member(over as Partial<Member>), "mem_me")).toEqual(actions);
  });
});

describe("capability preview", () => {
  it("grants release with the two-step warning, and shows nothing once unticked again", () => {
    const current = ["content.author"];
    const ticked = toggleCapability(current, "grades.release");
    expect(capabilityPreview(current, ticked)).toEqual({
      added: ["grades.release"],
      removed: [],
      mfa: true,
    });
    expect(capabilityPreview(current, toggleCapability(ticked, "grades.release"))).toBeNull();
  });

  it("warns for any change while a two-step capability stays ticked", () => {
    const current = ["content.review", "content.author"];
    expect(capabilityPreview(current, ["content.review"])).toEqual({
      added: [],
      removed: ["content.author"],
      mfa: true,
    });
  });

  it("lists additions in the order ticked and removals in the current order", () => {
    const current = ["students.manage", "members.manage", "content.author"];
    let edited = toggleCapability(current, "content.author");
    edited = toggleCapability(edited, "content.publish");
    edited = toggleCapability(edited, "school.admin");
    edited = toggleCapability(edited, "students.manage");
    expect(capabilityPreview(current, edited)).toEqual({
      added: ["content.publish", "school.admin"],
      removed: ["students.manage", "content.author"],
      mfa: true,
    });
  });
});

describe("form checks", () => {
  it.each([
    ["a@b", true],
    ["  meera@sahyadri.example  ", true],
    ["a b@c", false],
    ["a@@b", false],
    ["a@b@c", false],
    ["@b", false],
    ["a@", false],
    ["", false],
  ])("e-mail %j is %s", (text, valid) => {
    expect(isValidEmail(text)).toBe(valid);
  });

  it.each([
    ["ab", false],
    ["  ab  ", false],
    ["abc", true],
    ["x".repeat(500), true],
    ["x".repeat(501), false],
  ])("status reason %j is %s", (text, valid) => {
    expect(isValidStatusReason(text)).toBe(valid);
  });
});
