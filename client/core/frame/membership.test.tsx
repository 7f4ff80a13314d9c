import { fireEvent, screen } from "@testing-library/react";
import { createDemoStore } from "../store";
import type { KeyValueStore } from "../store";
import type { Member } from "./member";
import { decideMembership, MEMBERSHIP_KEY, pickMembership } from "./membership";
import { MembershipChoice } from "./MembershipChoice";
import { ADMIN, renderInEnglish, STUDENT, TEACHER } from "./testing/fixtures";

const OTHER_SCHOOL: Member = {
  ...TEACHER,
  membershipId: "m-other",
  schoolId: "s2",
  schoolName: "Konkan Vidyalaya",
};

describe("picking a membership without asking", () => {
  const two = [TEACHER, OTHER_SCHOOL];
  it.each<[string, readonly Member[], string | null, string | null]>([
    ["the stored one", two, "m-other", "m-other"],
    ["none stored, two: ask", two, null, null],
    ["stale stored id, two: ask", two, "m-gone", null],
    ["stale stored id, one: that one", [TEACHER], "m-gone", "m-teacher"],
    ["none stored, one: that one", [TEACHER], null, "m-teacher"],
    ["no memberships", [], "m-teacher", null],
  ])("%s", (_name, memberships, stored, picked) => {
    expect(pickMembership(memberships, stored)?.membershipId ?? null).toBe(picked);
  });
});

describe("deciding the membership", () => {
  let store: KeyValueStore;
  beforeEach(() => {
    store = createDemoStore();
  });

  it("stores the chosen membership and restores it on the next start", async () => {
    const memberships = [TEACHER, OTHER_SCHOOL];
    expect(await decideMembership({ memberships, store })).toEqual({
      kind: "choose",
      memberships,
    });

    const tracked: Promise<unknown>[] = [];
    const chosen = await decideMembership({
      memberships,
      store,
      selectedId: "m-other",
      track: (task) => {
        const running = task();
        tracked.push(running);
        return running;
      },
    });
    expect(chosen).toEqual({ kind: "member", member: OTHER_SCHOOL });
    expect(tracked).toHaveLength(1);
    expect(await store.get(MEMBERSHIP_KEY)).toBe("m-other");

    expect(await decideMembership({ memberships, store })).toEqual({
      kind: "member",
      member: OTHER_SCHOOL,
    });
  });

  it("falls back to the choice when the stored membership is gone", async () => {
    await store.set(MEMBERSHIP_KEY, "m-gone");
    const decision = await decideMembership({ memberships: [TEACHER, OTHER_SCHOOL], store });
    expect(decision.kind).toBe("choose");
  });

  it("forgets the stored choice when the user switches school", async () => {
    await store.set(MEMBERSHIP_KEY, "m-other");
    const decision = await decideMembership({
      memberships: [TEACHER, OTHER_SCHOOL],
      store,
      forceChoice: true,
    });
    expect(decision.kind).toBe("choose");
    expect(await store.get(MEMBERSHIP_KEY)).toBeNull();
  });

  it("does not store a picked id that is no longer among the memberships", async () => {
    const decision = await decideMembership({
      memberships: [TEACHER],
      store,
      selectedId: "m-gone",
    });
    expect(decision.kind).toBe("choose");
    expect(await store.get(MEMBERSHIP_KEY)).toBeNull();
  });

  it("treats an unreadable store as no stored choice", async () => {
    const broken: KeyValueStore = {
      ...store,
      get: () => Promise.reject(new Error("vault: locked")),
    };
    expect(await decideMembership({ memberships: [TEACHER], store: broken })).toEqual({
      kind: "member",
      member: TEACHER,
    });
  });
});

describe("the choose-school screen", () => {
  it("offers each membership by school and role and answers the chosen id", () => {
    const onChoose = vi.fn();
    const tricky: Member = { ...ADMIN, membershipId: "m-x", schoolName: "<b>Bold</b> & Co" };
    renderInEnglish(
      <MembershipChoice memberships={[STUDENT, TEACHER, tricky]} onChoose={onChoose} demo />,
    );

    expect(screen.getByTestId("choose-school")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Choose a school" })).toBeInTheDocument();
    const buttons = screen.getAllByRole("button").map((button) => button.textContent);
    expect(buttons).toEqual([
      "Sahyadri Junior College · Student",
      "Sahyadri Junior College · Teacher",
      "<b>Bold</b> & Co · School admin",
    ]);
    expect(document.querySelector("b")).toBeNull();
    expect(screen.getByTestId("demo-mark")).toHaveTextContent("Demo");

    fireEvent.click(screen.getByTestId("choose-school-m-x"));
    expect(onChoose).toHaveBeenCalledWith("m-x");
  });
});
