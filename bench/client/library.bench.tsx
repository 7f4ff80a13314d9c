import {
  act,
  fireEvent,
  render,
  screen,
  waitFor,
} from "@testing-library/react";
import { I18nProvider } from "../../client/core/i18n/I18nProvider";
import { ok } from "../../client/core/result";
import type {
  QuestionListEntry,
  QuestionPage,
} from "../../client/core/service";
import { questionTypes } from "../../client/shared/model/types";
import type { LibraryApi } from "../../client/teaching/library/deps";
import { QuestionBankScreen } from "../../client/teaching/library/QuestionBankScreen";

// The question bank with 5,000 questions: from mounting the route to the list on screen (the
// service answering 100 questions a page, as the demo does), then one filter or search change
// (event to committed DOM). The goal for a filter is under 100 ms.

const total = 5000;
const pageSize = 100;
const rounds = Number(process.env.VX_BENCH_ROUNDS ?? 20);

const states = [
  "published",
  "published",
  "draft",
  "in_review",
  "superseded",
] as const;
const entries: QuestionListEntry[] = Array.from({ length: total }, (_, i) => ({
  questionId: `q_${i}`,
  classLevel: i % 2 === 0 ? 11 : 12,
  chapterKey: "xi-c2-introduction-to-dbms",
  type: questionTypes[i % questionTypes.length]!,
  stem: `Question ${i}: which SQL command ${i % 3 === 0 ? "removes a table" : "adds a row"} in a school database of students and their marks?`,
  latestVersionId: `v_${i}`,
  latestState: states[i % states.length]!,
  currentVersionId: `v_${i}`,
  versions: 1,
  missingOutcomes: false,
  retired: false,
  revision: 1,
}));

function page(after: string | null): QuestionPage {
  const start = after === null ? 0 : Number(after);
  const next = start + pageSize;
  return {
    questions: entries.slice(start, next),
    nextAfter: next < total ? String(next) : null,
    totals: {
      policy: null,
      eligibleQuestions: 0,
      publishedVersions: 0,
      retiredQuestions: 0,
      draftQuestions: 0,
    },
  };
}

const api = {
  teacherAuthoring: {
    questions: (_school: string, p?: { after?: string | null } | null) =>
      Promise.resolve(ok(page(p?.after ?? null))),
  },
} as unknown as LibraryApi;

const member = {
  membershipId: "m1",
  schoolId: "s1",
  schoolName: "Sahyadri Junior College",
  role: "teacher" as const,
  capabilities: ["content.author"],
};

const fmt = (v: number) => v.toFixed(1);
const median = (v: number[]) =>
  [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)]!;
const max = (v: number[]) => Math.max(...v);

it("question bank figures", async () => {
  const t0 = performance.now();
  render(
    <I18nProvider initialLocale="en">
      <QuestionBankScreen api={api} member={member} navigate={() => {}} />
    </I18nProvider>,
  );
  await waitFor(() => screen.getByTestId("question-q_0"), {
    interval: 1,
    timeout: 60000,
  });
  const first = performance.now() - t0;

  const timed = (f: () => void, settled: () => void) => {
    const start = performance.now();
    act(f);
    settled();
    return performance.now() - start;
  };
  const filters: number[] = [];
  const searches: number[] = [];
  for (let r = 0; r < rounds; r++) {
    for (const f of ["review", "draft", "published", "all"]) {
      filters.push(
        timed(
          () => fireEvent.click(screen.getByTestId(`question-filter-${f}`)),
          () => screen.getByTestId("question-count"),
        ),
      );
    }
    const query = `question ${(r * 37) % total}:`;
    searches.push(
      timed(
        () =>
          fireEvent.change(screen.getByTestId("question-search"), {
            target: { value: query },
          }),
        () => screen.getByTestId("question-count"),
      ),
    );
    timed(
      () =>
        fireEvent.change(screen.getByTestId("question-search"), {
          target: { value: "" },
        }),
      () => screen.getByTestId("question-count"),
    );
  }

  console.log(
    `question bank, ${total} questions (${total / pageSize} pages of ${pageSize})`,
  );
  console.log(`  first render, every page read: ${fmt(first)} ms`);
  console.log(
    `  filter change (${filters.length}): median ${fmt(median(filters))} ms, max ${fmt(max(filters))} ms (goal < 100 ms)`,
  );
  console.log(
    `  search change (${searches.length}): median ${fmt(median(searches))} ms, max ${fmt(max(searches))} ms`,
  );
});
