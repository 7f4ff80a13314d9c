import { readAccount } from "./catalogue/session";
import { readNotificationList } from "./catalogue/notifications";
import { UnreadableAnswer } from "./readers";

const ACCOUNT = {
  appUserId: "u1",
  accountKind: "student",
  displayName: "Asha Patil",
  username: "asha",
  preferredLocale: "mr",
  gate: null,
  consentState: null,
  currentNoticeId: null,
  memberships: [
    {
      membershipId: "m1",
      schoolId: "s1",
      schoolName: "Sahyadri",
      role: "student",
      capabilities: [],
    },
  ],
};

describe("reading an account", () => {
  it.each<[string, Record<string, unknown>, Partial<ReturnType<typeof readAccount>>]>([
    ["a whole record", {}, { displayName: "Asha Patil", gate: null, preferredLocale: "mr" }],
    ["no display name: the username", { displayName: null }, { displayName: "asha" }],
    ["an unknown language", { preferredLocale: "fr" }, { preferredLocale: null }],
    // A gate that cannot be read still keeps the account out of the app.
    ["a gate that is not text", { gate: 7 }, { gate: "UNREADABLE" }],
    [
      "a membership without ids is left out",
      { memberships: [{ role: "teacher" }, ...ACCOUNT.memberships, null] },
      { memberships: [{ ...ACCOUNT.memberships[0]! }] as never },
    ],
  ])("%s", (_name, change, expected) => {
    expect(readAccount({ ...ACCOUNT, ...change })).toMatchObject(expected);
  });

  it("without an id is unreadable", () => {
    expect(() => readAccount({ ...ACCOUNT, appUserId: "" })).toThrow(UnreadableAnswer);
  });
});

describe("reading notifications", () => {
  it("drops entries without an id and counts only a missing date as unread", () => {
    const list = readNotificationList({
      notifications: [
        { id: "n1", schoolId: "s1", kind: "result_released", createdAt: null, readAt: null },
        { schoolId: "s1" },
        "junk",
        { id: "n2", schoolId: "s1", kind: "x", params: "junk", readAt: 5 },
      ],
    });
    expect(list.notifications.map((entry) => [entry.id, entry.readAt, entry.createdAt])).toEqual([
      ["n1", null, ""],
      ["n2", "5", ""],
    ]);
  });
});
