import { render, renderHook } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import type { AppDeps } from "../../../core/boot/appDeps";
import { ServicesProvider } from "../../../core/boot/ServicesProvider";
import { MemberProvider, type Member } from "../../../core/frame/member";
import { fail, ok, type Result } from "../../../core/result";
import { createDemoStore } from "../../../core/store";
import type { AttemptRecord } from "../../../core/service/catalogue/records";
import type { ApiSlice } from "../../../core/service";

export const member: Member = {
  membershipId: "mem_stu_1",
  schoolId: "sch_demo",
  schoolName: "Sahyadri Junior College",
  role: "student",
  capabilities: [],
};

// The operations the practice, results and progress screens call between them.
type Api = ApiSlice<{
  student:
    | "practiceOptions"
    | "startPractice"
    | "attemptHistory"
    | "myAttempts"
    | "results"
    | "result"
    | "practicals"
    | "journals"
    | "reportQuestion";
  attempts: "result" | "selfAssess";
  bookmarks: "list" | "set";
  progress: "summary";
}>;
// Loosely typed on purpose: a test gives only the replies it needs, often as plain objects.
type Overrides = { [G in keyof Api]?: Record<string, (...args: never[]) => unknown> };

const refused = async () => fail("NOT_FOUND", 404);

/** Every student operation refuses unless the test gives it; each is a spy. */
export function fakeApi(overrides: Overrides = {}): Api {
  const group = <G extends keyof Api>(name: G, ops: string[]): Api[G] => {
    const given = (overrides[name] ?? {}) as Record<string, unknown>;
    return Object.fromEntries(
      ops.map((op) => [op, vi.fn((given[op] as (...args: unknown[]) => unknown) ?? refused)]),
    ) as unknown as Api[G];
  };
  return {
    student: group("student", [
      "practiceOptions",
      "startPractice",
      "attemptHistory",
      "myAttempts",
      "results",
      "result",
      "practicals",
      "journals",
      "reportQuestion",
    ]),
    attempts: group("attempts", ["result", "selfAssess"]),
    bookmarks: group("bookmarks", ["list", "set"]),
    progress: group("progress", ["summary"]),
  };
}

export function renderStudent(
  ui: ReactElement,
  api: Api,
  { now = () => Date.parse("2026-07-08T06:00:00.000Z"), store = createDemoStore() } = {},
) {
  const deps = { api, store, now } as unknown as AppDeps;
  const view = render(
    <ServicesProvider deps={deps}>
      <MemberProvider member={member}>{ui}</MemberProvider>
    </ServicesProvider>,
  );
  return { ...view, store };
}

export function attempt(id: string, change: Partial<AttemptRecord> = {}): AttemptRecord {
  return {
    id,
    purpose: "practice",
    mode: "chapter",
    state: "submitted",
    startedAt: "2026-07-07T10:00:00.000Z",
    expiresAt: null,
    closedAt: "2026-07-07T10:20:00.000Z",
    revision: 1,
    writerEpoch: 0,
    items: [],
    answers: [],
    choiceGroups: [],
    countMarked: [],
    ...change,
  };
}

export const okAsync =
  <T,>(value: T) =>
  async (): Promise<Result<T>> =>
    ok(value);

export function renderStudentHook<T>(hook: () => T, api: Api) {
  const deps = {
    api,
    store: createDemoStore(),
    now: () => Date.parse("2026-07-08T06:00:00.000Z"),
  } as unknown as AppDeps;
  return renderHook(hook, {
    wrapper: ({ children }: { children: ReactNode }) => (
      <ServicesProvider deps={deps}>
        <MemberProvider member={member}>{children}</MemberProvider>
      </ServicesProvider>
    ),
  });
}
