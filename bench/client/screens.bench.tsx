import { availableParallelism, loadavg } from "node:os";
import type { ReactElement } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import type { AppDeps } from "../../client/core/boot/appDeps";
import { ServicesProvider } from "../../client/core/boot/ServicesProvider";
import { MemberProvider, type Member } from "../../client/core/frame/member";
import { I18nProvider } from "../../client/core/i18n/I18nProvider";
import { ok } from "../../client/core/result";
import type {
  Member as SchoolMember,
  RosterStudent,
} from "../../client/core/service";
import type {
  GradingItem,
  GradingQueue,
  GradingRow,
} from "../../client/core/service/catalogue/teacher";
import type { AttemptLedger } from "../../client/core/service/catalogue/teacherResults";
import type { PracticeSummary } from "../../client/core/service/catalogue/progress";
import type { AttemptRecord } from "../../client/core/service/catalogue/student";
import { assignmentsOf, entryOf } from "../../client/demo/assignments/state";
import { runGrading } from "../../client/demo/grading/operations";
import { demoApi, type DemoApi } from "../../client/demo/testing/demoApi";
import type { Persona } from "../../client/demo/world/types";
import { PeopleScreen } from "../../client/admin/people/PeopleScreen";
import { RosterScreen } from "../../client/admin/roster/RosterScreen";
import { ProgressScreen } from "../../client/student/progress/ProgressScreen";
import { LedgerScreen } from "../../client/teaching/assignments/LedgerScreen";
import {
  answersFor,
  questionChoices,
} from "../../client/teaching/grading/byQuestion";
import { GradingQueueScreen } from "../../client/teaching/grading/GradingQueueScreen";

// Screens at a school's scale: the grading queue of a class of 60 over a test of 20 questions,
// the attempt ledger of 60 students, the people list and the roster of 500, and Progress after
// 300 practice sessions. Each round mounts the screen over answers already in hand (the service's
// own time is not the screen's) until its rows are on the page, then times interactions from the
// event to the committed DOM. The answers' shapes come from the demo school, repeated to scale.
// Goals: first render under 100 ms, an interaction under 50 ms.

const rounds = Number(process.env.VX_BENCH_ROUNDS ?? 12);
const fmt = (v: number) => v.toFixed(1);
const sorted = (v: number[]) => [...v].sort((a, b) => a - b);
const median = (v: number[]) => sorted(v)[Math.floor(v.length / 2)]!;
const spread = (v: number[]) =>
  `median ${fmt(median(v))} ms (min ${fmt(sorted(v)[0]!)}, max ${fmt(sorted(v)[v.length - 1]!)})`;

const FIRST = [
  "Aarav",
  "Diya",
  "Ishaan",
  "Kavya",
  "Neha",
  "Omkar",
  "Pooja",
  "Rohan",
  "Sakshi",
  "Tanvi",
];
const LAST = [
  "Patil",
  "Joshi",
  "Kulkarni",
  "Deshmukh",
  "Shinde",
  "Pawar",
  "More",
  "Gaikwad",
];
const nameOf = (i: number) =>
  `${FIRST[i % FIRST.length]} ${LAST[(i * 7) % LAST.length]} ${i + 1}`;

/** The demo's api with some operations answering a fixed value, as a service that already has it. */
function answering(
  demo: DemoApi,
  fixed: Record<string, unknown>,
): AppDeps["api"] {
  const api = demo.api as unknown as Record<string, Record<string, unknown>>;
  const out: Record<string, Record<string, unknown>> = {};
  for (const [area, ops] of Object.entries(api)) {
    out[area] = { ...ops };
    for (const name of Object.keys(ops)) {
      const key = `${area}.${name}`;
      if (key in fixed)
        out[area]![name] = () =>
          Promise.resolve(ok(structuredClone(fixed[key])));
    }
  }
  return out as unknown as AppDeps["api"];
}

async function memberOf(demo: DemoApi): Promise<Member> {
  const me = await demo.api.session.me();
  if (!me.ok) throw new Error("the demo persona did not sign in");
  const m = me.value.memberships[0]!;
  return {
    membershipId: m.membershipId,
    schoolId: m.schoolId,
    schoolName: m.schoolName,
    role: m.role,
    capabilities: m.capabilities,
  };
}

interface Interaction {
  label: string;
  run(host: HTMLElement): void;
  /** The screen has answered: the top of its list is on the page. */
  done(host: HTMLElement): boolean;
  /** Every row is on the page, where a list fills in after its top. */
  whole?(host: HTMLElement): boolean;
}

interface Case {
  name: string;
  persona: Persona;
  prepare?(demo: DemoApi): void;
  fixed(demo: DemoApi, member: Member): Promise<Record<string, unknown>>;
  screen(member: Member): ReactElement;
  /** The screen is up with the top of its lists. */
  ready(host: HTMLElement): boolean;
  /** Every row is on the page. */
  whole?(host: HTMLElement): boolean;
  interactions: Interaction[];
}

const byId = (host: HTMLElement, id: string) =>
  host.querySelector<HTMLElement>(`[data-testid="${id}"]`);
const count = (host: HTMLElement, selector: string) =>
  host.querySelectorAll(selector).length;

// The way a person's typing reaches React: the value set natively, then an input event.
function type(input: HTMLInputElement | HTMLSelectElement, value: string) {
  const proto = Object.getPrototypeOf(input) as object;
  Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(input, value);
  input.dispatchEvent(
    new Event(input instanceof HTMLSelectElement ? "change" : "input", {
      bubbles: true,
    }),
  );
}

async function until(check: () => boolean, what: string) {
  const limit = performance.now() + 20000;
  while (!check()) {
    if (performance.now() > limit) throw new Error(`never showed: ${what}`);
    await new Promise((done) => setTimeout(done, 0));
  }
}

async function runCase(c: Case) {
  const demo = await demoApi(c.persona);
  c.prepare?.(demo);
  const member = await memberOf(demo);
  const deps = {
    api: answering(demo, await c.fixed(demo, member)),
    now: Date.now,
    store: {
      get: async () => null,
      set: async () => undefined,
      delete: async () => undefined,
    },
    shell: { openWeb: async () => undefined },
  } as unknown as AppDeps;
  const firsts: number[] = [];
  const firstCpu: number[] = [];
  const wholes: number[] = [];
  const steps = c.interactions.map(() => [] as number[]);
  const stepCpu = c.interactions.map(() => [] as number[]);
  const stepWhole = c.interactions.map(() => [] as number[]);
  const cpuSince = (from: NodeJS.CpuUsage) => {
    const used = process.cpuUsage(from);
    return (used.user + used.system) / 1000;
  };
  // One warm-up round: the first mount also pays for compiling the screen's code.
  for (let r = -1; r < rounds; r++) {
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    const cpu = process.cpuUsage();
    const start = performance.now();
    flushSync(() =>
      root.render(
        <I18nProvider initialLocale="en">
          <ServicesProvider deps={deps}>
            <MemberProvider member={member}>{c.screen(member)}</MemberProvider>
          </ServicesProvider>
        </I18nProvider>,
      ),
    );
    await until(() => c.ready(host), `${c.name} ready`);
    if (r >= 0) {
      firsts.push(performance.now() - start);
      firstCpu.push(cpuSince(cpu));
    }
    if (c.whole) {
      await until(() => c.whole!(host), `${c.name} whole`);
      if (r >= 0) wholes.push(performance.now() - start);
    }
    for (const [i, step] of c.interactions.entries()) {
      const stepStart = process.cpuUsage();
      const begin = performance.now();
      step.run(host);
      await until(() => step.done(host), `${c.name}: ${step.label}`);
      if (r >= 0) {
        steps[i]!.push(performance.now() - begin);
        stepCpu[i]!.push(cpuSince(stepStart));
      }
      if (step.whole) {
        await until(() => step.whole!(host), `${c.name}: ${step.label} whole`);
        if (r >= 0) stepWhole[i]!.push(performance.now() - begin);
      }
    }
    root.unmount();
    host.remove();
  }
  console.log(
    c.name === cases[0]!.name
      ? `${c.name} (${answers} answers by question)`
      : c.name,
  );
  // Processor time of this process alone beside the clock: on a shared machine the clock also
  // counts the time other processes held the cores.
  console.log(
    `  first render (${rounds}): ${spread(firsts)}; processor ${spread(firstCpu)} (goal < 100 ms)`,
  );
  if (c.whole) console.log(`    to the last row: ${spread(wholes)}`);
  for (const [i, step] of c.interactions.entries()) {
    console.log(
      `  ${step.label} (${rounds}): ${spread(steps[i]!)}; processor ${spread(stepCpu[i]!)} (goal < 50 ms)`,
    );
    if (step.whole)
      console.log(`    to the last row: ${spread(stepWhole[i]!)}`);
  }
}

// --- The grading queue: 60 students, 20 questions, a third still to mark by hand. ---

const STUDENTS = 60;
// Answers to mark by hand for the first question offered by question.
let answers = 0;
// The top of a list of cards: more than a tall window shows.
const TOP_CARDS = 16;
const QUESTIONS = 20;

async function gradingQueueOf(
  demo: DemoApi,
  member: Member,
): Promise<GradingQueue> {
  const base = await demo.api.teacher.gradingQueue(member.schoolId, "asg_ct1");
  if (!base.ok) throw new Error("no demo queue");
  const samples = base.value.rows.flatMap((r) => r.items);
  const rowSample = base.value.rows.find((r) => r.items.length > 0)!;
  const rows: GradingRow[] = Array.from({ length: STUDENTS }, (_, s) => {
    const items: GradingItem[] = Array.from({ length: QUESTIONS }, (_, i) => {
      const sample = samples[(s + i) % samples.length]!;
      const hand = i % 3 === 2;
      return {
        ...sample,
        index: i,
        counted: true,
        status: hand ? (s % 4 === 0 ? "teacher" : "pending") : "auto",
        awarded: hand && s % 4 !== 0 ? null : (s + i) % 3,
        max: 2,
        stem: `Question ${i + 1}: ${sample.stem}`,
      };
    });
    const pending = items.some((i) => i.status === "pending");
    return {
      ...rowSample,
      membershipId: `mem_s${s}`,
      displayName: nameOf(s),
      status: s % 15 === 14 ? "not_started" : pending ? "pending" : "graded",
      attemptId: `att_${s}`,
      generation: 1,
      awarded: 20,
      assessedMax: 40,
      pendingMax: pending ? 12 : 0,
      items: s % 15 === 14 ? [] : items,
    };
  });
  return { assignmentId: "asg_ct1", releasedAt: null, rows };
}

function ledgerOf(queue: GradingQueue): AttemptLedger {
  const day = Date.UTC(2026, 6, 1, 4);
  return {
    assignmentId: queue.assignmentId,
    revision: 3,
    rows: queue.rows.map((row, s) => ({
      membershipId: row.membershipId,
      attemptLimit: 1,
      retakeGrants: s % 10 === 0 ? 1 : 0,
      attempts:
        row.status === "not_started"
          ? []
          : Array.from({ length: s % 10 === 0 ? 2 : 1 }, (_, k) => ({
              attemptId: `${row.attemptId}_${k}`,
              ordinal: k + 1,
              state: "submitted" as const,
              validity:
                s % 29 === 5 && k === 0
                  ? ("void" as const)
                  : ("valid" as const),
              voidReason:
                s % 29 === 5 && k === 0 ? ("technical_issue" as const) : null,
              startedAt: new Date(day + k * 86400000).toISOString(),
              closedAt: new Date(day + k * 86400000 + 2400000).toISOString(),
            })),
    })),
  };
}

// --- People and roster of 500. ---

const PEOPLE = 500;
// The top of a long list: more rows than a tall window shows.
const TOP = 60;

async function peopleOf(
  demo: DemoApi,
  member: Member,
): Promise<SchoolMember[]> {
  const base = await demo.api.schoolAdmin.members(member.schoolId);
  if (!base.ok) throw new Error("no demo members");
  const student = base.value.find((m) => m.role === "student")!;
  const teacher = base.value.find((m) => m.role === "teacher")!;
  const extra = Array.from({ length: PEOPLE - base.value.length }, (_, i) => ({
    ...(i % 20 === 0 ? teacher : student),
    membershipId: `mem_x${i}`,
    appUserId: `usr_x${i}`,
    displayName: nameOf(i),
    username: `user${i + 1}`,
    status: i % 50 === 7 ? ("suspended" as const) : ("active" as const),
  }));
  return [...base.value, ...extra];
}

async function rosterOf(
  demo: DemoApi,
  member: Member,
): Promise<RosterStudent[]> {
  const rooms = await demo.api.schoolAdmin.classrooms(member.schoolId);
  if (!rooms.ok) throw new Error("no demo classes");
  const ids = rooms.value.map((r) => r.id);
  return Array.from({ length: PEOPLE }, (_, i) => ({
    membershipId: `mem_r${i}`,
    appUserId: `usr_r${i}`,
    displayName: nameOf(i),
    username: `stu${i + 1}`,
    status: i % 50 === 7 ? "suspended" : "active",
    rollNumber: (i % 60) + 1,
    classroomIds: [ids[i % ids.length]!],
  }));
}

// --- Progress after 300 practice sessions over a year. ---

const SESSIONS = 300;

async function progressOf(demo: DemoApi, member: Member) {
  const [summary, attempts] = await Promise.all([
    demo.api.progress.summary(member.schoolId),
    demo.api.student.myAttempts(member.schoolId),
  ]);
  if (!summary.ok || !attempts.ok) throw new Error("no demo progress");
  const sample =
    attempts.value.find((a) => a.purpose === "practice") ?? attempts.value[0]!;
  const now = Date.now();
  const list: AttemptRecord[] = Array.from({ length: SESSIONS }, (_, i) => {
    const at = now - i * (365 / SESSIONS) * 86400000;
    return {
      ...sample,
      id: `att_p${i}`,
      purpose: "practice",
      startedAt: new Date(at - 1200000).toISOString(),
      closedAt: new Date(at).toISOString(),
    } as AttemptRecord;
  });
  const s = summary.value;
  const mocks = Array.from({ length: 40 }, (_, i) => ({
    attemptId: `att_m${i}`,
    closedAt: new Date(now - (40 - i) * 8 * 86400000).toISOString(),
    awarded: 20 + (i % 15),
    max: 40,
    percent: 50 + (i % 15) * 2.5,
    ungradedItems: i % 9 === 0 ? 1 : 0,
  }));
  const progress: PracticeSummary = {
    ...s,
    sessions: SESSIONS,
    mockTrend: mocks,
    chapters: s.chapters.map((c, i) => ({
      ...c,
      sessions: Math.round(SESSIONS / s.chapters.length),
      latest: mocks[i % mocks.length]!,
      best: mocks[(i + 3) % mocks.length]!,
    })),
  };
  return { "progress.summary": progress, "student.myAttempts": list };
}

const cases: Case[] = [
  {
    name: `grading queue: ${STUDENTS} students, ${QUESTIONS} questions`,
    persona: "teacher",
    prepare: ({ ws }) =>
      void runGrading(ws.world, entryOf(assignmentsOf(ws.world), "asg_ct1")!),
    fixed: async (demo, member) => {
      const queue = await gradingQueueOf(demo, member);
      answers = answersFor(queue, questionChoices(queue)[0]!.index).length;
      return { "teacher.gradingQueue": queue };
    },
    screen: () => (
      <GradingQueueScreen
        route={{
          name: "grading",
          params: { assignmentId: "asg_ct1", title: "XI Unit test" },
        }}
        navigate={() => undefined}
      />
    ),
    ready: (host) =>
      count(host, '[data-testid="queue-list"] > li') === STUDENTS,
    interactions: [
      {
        label: "search a name",
        run: (host) =>
          type(host.querySelector('input[type="search"]')!, "kavya"),
        done: (host) =>
          count(host, '[data-testid="queue-list"] > li') === STUDENTS / 10,
      },
      {
        label: "by question",
        run: (host) => byId(host, "grading-view-question")!.click(),
        done: (host) =>
          count(host, '[data-testid^="by-question-answer-"]') >=
          Math.min(TOP_CARDS, answers),
        whole: (host) =>
          count(host, '[data-testid^="by-question-answer-"]') === answers,
      },
      {
        label: "back to by student",
        run: (host) => byId(host, "grading-view-student")!.click(),
        done: (host) => byId(host, "queue-list") !== null,
      },
    ],
  },
  {
    name: `attempt ledger: ${STUDENTS} students`,
    persona: "teacher",
    fixed: async (demo, member) => {
      const queue = await gradingQueueOf(demo, member);
      return {
        "teacher.gradingQueue": queue,
        "teacherResults.attemptLedger": ledgerOf(queue),
      };
    },
    screen: () => (
      <LedgerScreen
        route={{ name: "ledger", params: { assignmentId: "asg_ct1" } }}
        navigate={() => undefined}
      />
    ),
    ready: (host) =>
      count(host, '[data-testid^="ledger-mem_s"]') >= TOP_CARDS &&
      (byId(host, "ledger-mem_s0")?.textContent ?? "").includes(nameOf(0)),
    whole: (host) =>
      count(host, '[data-testid^="ledger-mem_s"]') === STUDENTS &&
      (byId(host, `ledger-mem_s${STUDENTS - 1}`)?.textContent ?? "").includes(
        nameOf(STUDENTS - 1),
      ),
    interactions: [
      {
        label: "open an extension",
        run: (host) => byId(host, "extend-mem_s30")!.click(),
        done: (host) => byId(host, "extend-minutes-mem_s30") !== null,
      },
    ],
  },
  {
    name: `people: ${PEOPLE} members`,
    persona: "school_admin",
    fixed: async (demo, member) => ({
      "schoolAdmin.members": await peopleOf(demo, member),
    }),
    screen: (member) => {
      const { schoolAdmin, workspace } = currentApi!;
      return (
        <PeopleScreen
          deps={{
            members: (id) => schoolAdmin.members(id),
            invitations: (id) => schoolAdmin.invitations(id),
            issueInvitation: (id, r) => schoolAdmin.issueInvitation(id, r),
            revokeInvitation: (id, i) => schoolAdmin.revokeInvitation(id, i),
            setMemberStatus: (id, m, r) =>
              schoolAdmin.setMemberStatus(id, m, r),
            changeMemberRole: (id, m, r) =>
              schoolAdmin.changeMemberRole(id, m, r),
            changeCapabilities: (id, m, r) =>
              workspace.changeCapabilities(id, m, r),
            now: Date.now,
          }}
          schoolId={member.schoolId}
          membershipId={member.membershipId}
        />
      );
    },
    ready: (host) =>
      count(host, '[data-testid^="member-"]') >= TOP &&
      byId(host, "invite-list") !== null,
    whole: (host) => count(host, '[data-testid^="member-"]') === PEOPLE,
    interactions: [
      {
        label: "search a name",
        run: (host) =>
          type(byId(host, "people-toolbar")!.querySelector("input")!, "kavya"),
        done: (host) => count(host, '[data-testid^="member-"]') < PEOPLE / 5,
      },
      {
        label: "clear the search",
        run: (host) =>
          type(byId(host, "people-toolbar")!.querySelector("input")!, ""),
        done: (host) => count(host, '[data-testid^="member-"]') >= TOP,
        whole: (host) => count(host, '[data-testid^="member-"]') === PEOPLE,
      },
      {
        label: "filter by role",
        run: (host) =>
          type(
            byId(host, "people-toolbar")!.querySelector("select")!,
            "teacher",
          ),
        done: (host) => count(host, '[data-testid^="member-"]') < PEOPLE / 5,
      },
    ],
  },
  {
    name: `roster: ${PEOPLE} students`,
    persona: "school_admin",
    fixed: async (demo, member) => ({
      "schoolAdmin.students": await rosterOf(demo, member),
    }),
    screen: (member) => {
      const { schoolAdmin } = currentApi!;
      const none = () => Promise.resolve(ok(null as never));
      return (
        <RosterScreen
          deps={{
            classrooms: (id) => schoolAdmin.classrooms(id),
            academicYears: (id) => schoolAdmin.academicYears(id),
            students: (id, room) => schoolAdmin.students(id, room),
            stage: none,
            check: none,
            commit: none,
            slips: none,
            print: () => undefined,
          }}
          schoolId={member.schoolId}
          classroomId={null}
        />
      );
    },
    ready: (host) => count(host, '[data-testid="roster-list"] > li') >= TOP,
    whole: (host) => count(host, '[data-testid="roster-list"] > li') === PEOPLE,
    interactions: [
      {
        label: "search a name",
        run: (host) =>
          type(
            byId(host, "admin-roster")!.querySelector('input[type="search"]')!,
            "kavya",
          ),
        done: (host) =>
          count(host, '[data-testid="roster-list"] > li') === PEOPLE / 10,
      },
      {
        label: "clear the search",
        run: (host) =>
          type(
            byId(host, "admin-roster")!.querySelector('input[type="search"]')!,
            "",
          ),
        done: (host) => count(host, '[data-testid="roster-list"] > li') >= TOP,
        whole: (host) =>
          count(host, '[data-testid="roster-list"] > li') === PEOPLE,
      },
    ],
  },
  {
    name: `progress: ${SESSIONS} practice sessions`,
    persona: "student",
    fixed: (demo, member) => progressOf(demo, member),
    screen: () => <ProgressScreen navigate={() => undefined} />,
    ready: (host) =>
      byId(host, "home-week-count") !== null &&
      host.querySelector('[data-testid="progress-panel"] table') !== null &&
      byId(host, "results")!.querySelector('[aria-busy="true"]') === null,
    interactions: [],
  },
];

let currentApi: AppDeps["api"] | null = null;

it("screens at a school's scale", async () => {
  for (const c of cases) {
    const wrapped: Case = {
      ...c,
      fixed: async (demo, member) => {
        const fixed = await c.fixed(demo, member);
        currentApi = answering(demo, fixed);
        return fixed;
      },
    };
    await runCase(wrapped);
  }
  console.log(
    `  load average at the end: ${loadavg()[0]!.toFixed(1)} on ${availableParallelism()} cores`,
  );
});
