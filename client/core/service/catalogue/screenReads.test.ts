import { createApi, createMedia, type Api, type Media } from ".";
import type { Result } from "../../result";
import { fakeService, jsonResponse } from "../testService";

// What a screen cannot use is refused where the answer enters, once, rather than quietly left
// out by each screen that reads it.

const ENTRY = {
  id: "e1",
  trackKey: "xi-sop-web",
  sopKey: "xi-sop-web-sop1",
  version: 1,
  evidence: "Made a page.",
  practicalAssignmentId: null,
  status: "pending",
  reviewReason: null,
  submittedAt: "2026-07-01T05:00:00Z",
  reviewedAt: null,
};
const JOURNAL = {
  classroomId: "cls_11a",
  standard: 11,
  entries: [ENTRY],
  completeness: { met: false, total: 0, byTrack: {}, unmet: [] },
  pending: 1,
  signoff: null,
};
const PRACTICAL = {
  id: "prc_1",
  title: "Timetable",
  instructions: "Use rowspan.",
  closesAt: null,
  rubric: [],
  submittedAt: null,
  released: false,
  marks: null,
  awarded: null,
  max: null,
  correction: null,
};

const VIDEO = {
  id: "vid_1",
  title: "Tables",
  description: null,
  classLevel: 11,
  chapterKey: null,
  durationSeconds: 600,
  source: "youtube",
  thumbnail: null,
  playback: null,
  progress: null,
};

const RESULT = {
  assignmentId: "asg_1",
  title: "Unit test",
  closesAt: "2026-07-01T05:00:00Z",
  released: true,
  source: "class_test",
  awarded: 6,
  max: 8,
};

const PRACTICE = {
  id: "att_1",
  purpose: "practice",
  state: "submitted",
  revision: 1,
  writerEpoch: 0,
  items: [],
  answers: [],
};
const REVIEW = { attempt: PRACTICE, questions: [], feedback: [], objectiveMarks: 2 };

const TEST = {
  id: "asg_1",
  title: "Class test 1",
  instructions: "",
  opensAt: "2026-07-01T04:30:00Z",
  closesAt: "2026-07-02T04:30:00Z",
  durationMinutes: 60,
  extraMinutes: 0,
  attemptLimit: 1,
  attemptsUsed: 0,
  openAttemptId: null,
  items: 8,
  window: "open",
  boardRehearsal: false,
  heldSolutions: false,
  serverTime: "2026-07-01T05:00:00Z",
};

type Facades = { api: Api; media: Media };
type Case = [
  name: string,
  run: (f: Facades) => Promise<Result<unknown>>,
  sound: unknown,
  broken: unknown,
];

async function answer(body: unknown, run: Case[1]) {
  const { config } = fakeService(() => jsonResponse(200, body));
  return run({ api: createApi(config), media: createMedia(config, { put: vi.fn() }) });
}

const journals: Case[1] = ({ api }) => api.student.journals("sch_1");
const practicals: Case[1] = ({ api }) => api.student.practicals("sch_1");
const results: Case[1] = ({ api }) => api.student.results("sch_1");
const review: Case[1] = ({ api }) => api.attempts.result("sch_1", "att_1");
const selfCheck: Case[1] = ({ api }) =>
  api.attempts.selfAssess("sch_1", "att_1", { itemIndex: 0, awardedMarks: 1 });
const tests: Case[1] = ({ api }) => api.student.myAssignments("sch_1");
const start: Case[1] = ({ api }) => api.student.startAssignment("sch_1", "asg_1");
const practice: Case[1] = ({ api }) =>
  api.student.startPractice("sch_1", { mode: "chapter", chapterKeys: [], responseTypes: [] });
const videos: Case[1] = ({ media }) => media.gallery.list("sch_1");
const history: Case[1] = ({ api }) =>
  api.student.attemptHistory("sch_1", { purpose: "practice", state: "closed", limit: 10 });
const mine: Case[1] = ({ api }) => api.student.myAttempts("sch_1");
const PAGE = { attempts: [PRACTICE], nextAfter: "c1", serverTime: "2026-07-01T05:00:00Z" };

describe("answers a student's screen cannot use", () => {
  it.each<Case>([
    [
      "a journal without its classroom",
      journals,
      { journals: [JOURNAL] },
      { journals: [{ ...JOURNAL, classroomId: "" }] },
    ],
    [
      "a journal entry without its SOP",
      journals,
      { journals: [JOURNAL] },
      { journals: [{ ...JOURNAL, entries: [{ ...ENTRY, sopKey: "" }] }] },
    ],
    [
      "a practical without its id",
      practicals,
      { practicals: [PRACTICAL] },
      { practicals: [{ ...PRACTICAL, id: "" }] },
    ],
    ["a video without its id", videos, { items: [VIDEO] }, { items: [{ ...VIDEO, id: "" }] }],
    [
      "a video of a source the client cannot play",
      videos,
      { items: [VIDEO] },
      { items: [{ ...VIDEO, source: "dailymotion" }] },
    ],
    [
      "a result without its assignment",
      results,
      { results: [RESULT] },
      { results: [RESULT, { title: "x" }] },
    ],
    ["a result list holding null", results, { results: [RESULT] }, { results: [null] }],
    ["a practice review without its feedback", review, REVIEW, { ...REVIEW, feedback: null }],
    ["a practice review without its questions", review, REVIEW, { ...REVIEW, questions: 3 }],
    [
      "a practice review of an attempt in no known state",
      review,
      REVIEW,
      { ...REVIEW, attempt: { ...PRACTICE, state: "lost" } },
    ],
    ["a self-check answered by no review", selfCheck, REVIEW, { ok: true }],
    [
      "a class test without its id",
      tests,
      { assignments: [TEST] },
      { assignments: [{ ...TEST, id: "" }] },
    ],
    [
      "a class test in a window the client does not know",
      tests,
      { assignments: [TEST] },
      { assignments: [{ ...TEST, window: "paused" }] },
    ],
    [
      "a start answered without its attempt",
      start,
      { attempt: PRACTICE, questions: [], serverTime: "2026-07-01T05:00:00Z" },
      { questions: [], serverTime: "2026-07-01T05:00:00Z" },
    ],
    [
      "a practice history holding an attempt without its revision",
      history,
      PAGE,
      { ...PAGE, attempts: [PRACTICE, { ...PRACTICE, id: "att_2", revision: null }] },
    ],
    ["a practice history holding null", history, PAGE, { ...PAGE, attempts: [null] }],
    ["a practice history without its list", history, PAGE, { ...PAGE, attempts: undefined }],
    ["a practice history whose cursor is a number", history, PAGE, { ...PAGE, nextAfter: 7 }],
    [
      "a student's attempts holding one in no known state",
      mine,
      { attempts: [PRACTICE] },
      { attempts: [PRACTICE, { ...PRACTICE, id: "att_2", state: "lost" }] },
    ],
    [
      "a practice start answered without its attempt",
      practice,
      { attempt: PRACTICE, questions: [], serverTime: "2026-07-01T05:00:00Z" },
      { questions: [], serverTime: "2026-07-01T05:00:00Z" },
    ],
  ])("refuses %s", async (_, run, sound, broken) => {
    expect((await answer(sound, run)).ok).toBe(true);
    expect(await answer(broken, run)).toEqual({
      ok: false,
      error: expect.objectContaining({ code: "INTERNAL_ERROR" }),
    });
  });

  it("reads the mark totals a practice review leaves out as 0", async () => {
    const res = await answer(REVIEW, review);
    expect(res).toMatchObject({
      ok: true,
      value: {
        objectiveMarks: 2,
        objectiveMaxMarks: 0,
        selfAssessedMarks: 0,
        teacherAssessedMarks: 0,
      },
    });
  });

  it.each([null, undefined])("reads extra minutes sent as %s as none", async (extra) => {
    const res = await answer({ assignments: [{ ...TEST, extraMinutes: extra }] }, tests);
    expect(res).toMatchObject({ ok: true, value: [{ id: "asg_1", extraMinutes: 0 }] });
  });

  it.each<[string, unknown, unknown]>([
    [
      "with its time and reason",
      { correctedAt: "2026-07-03T10:00:00Z", reason: "Re-marked." },
      { correctedAt: "2026-07-03T10:00:00Z", reason: "Re-marked." },
    ],
    ["without a reason, as none", { correctedAt: "2026-07-03T10:00:00Z" }, null],
    ["worded as text, as none", "re-marked", null],
    ["left out, as none", undefined, null],
  ])("reads a released result's correction %s", async (_, correction, read) => {
    const released = { ...RESULT, items: [], correction };
    const res = await answer(released, ({ api }) => api.student.result("sch_1", "asg_1"));
    expect(res).toMatchObject({ ok: true, value: { correction: read } });
  });
});
