import { fireEvent, screen, waitFor } from "@testing-library/react";
import { fail, ok } from "../../core/result";
import type { PracticeOptions } from "../../core/service/catalogue/student";
import { deferred } from "../../core/ui/testing/deferred";
import { PracticeScreen } from "./PracticeScreen";
import { attempt, fakeApi, okAsync, renderStudent } from "./testing/harness";

const options: PracticeOptions = {
  classLevel: 11,
  chapters: ["xi-c1-basics-of-it", "xi-c2-introduction-to-dbms"],
  chapterDefault: true,
  fullDefault: true,
  retryMistakesAvailable: false,
  weakChapters: ["xi-c2-introduction-to-dbms"],
  responseTypes: ["true_false"],
  examTourCompletedAt: null,
};

const view = (change: Record<string, unknown>) => ({
  attempt: attempt("att_new", { state: "in_progress", closedAt: null, ...change }),
  questions: [],
  serverTime: "2026-07-08T06:00:00.000Z",
});

const page = (attempts: unknown[] = []) => okAsync({ attempts, nextAfter: null, serverTime: "" });

describe("practice screen", () => {
  it("shows blocked modes with their reason and opens a chapter drill inside the frame", async () => {
    const api = fakeApi({
      student: {
        practiceOptions: okAsync(options),
        attemptHistory: page(),
        startPractice: okAsync(view({ mode: "chapter" })),
      },
    });
    const navigate = vi.fn();
    renderStudent(<PracticeScreen navigate={navigate} />, api);
    const retry = await screen.findByTestId("practice-retry");
    expect(retry).toBeDisabled();
    expect(retry).toHaveTextContent("Nothing to retry yet");
    expect(retry).toHaveTextContent("Not yet");
    expect(screen.getByTestId("practice-chapter-xi-c2-introduction-to-dbms")).toHaveTextContent(
      "Chapter practice: 2. Introduction to DBMS" + "Needs practice",
    );
    expect(screen.queryByTestId("practice-empty")).toBeNull();
    fireEvent.click(screen.getByTestId("practice-chapter-xi-c1-basics-of-it"));
    await waitFor(() =>
      expect(navigate).toHaveBeenCalledWith({
        name: "exam",
        params: { attemptId: "att_new", examMode: false },
      }),
    );
    expect(api.student.startPractice).toHaveBeenCalledWith("sch_demo", {
      mode: "chapter",
      chapterKeys: ["xi-c1-basics-of-it"],
      responseTypes: [],
    });
  });

  it("opens a timed full paper in exam mode and sends nothing for a second tap meanwhile", async () => {
    const started = deferred<ReturnType<typeof ok>>();
    const api = fakeApi({
      student: {
        practiceOptions: okAsync(options),
        attemptHistory: page(),
        startPractice: () => started.promise,
      },
    });
    const navigate = vi.fn();
    renderStudent(<PracticeScreen navigate={navigate} />, api);
    fireEvent.click(await screen.findByTestId("practice-full"));
    fireEvent.click(screen.getByTestId("practice-full"));
    expect(api.student.startPractice).toHaveBeenCalledTimes(1);
    started.resolve(ok(view({ mode: "full", expiresAt: "2026-07-08T06:40:00.000Z" })));
    await waitFor(() =>
      expect(navigate).toHaveBeenCalledWith({
        name: "exam",
        params: { attemptId: "att_new", examMode: true },
      }),
    );
  });

  it.each([
    ["CHAPTER_UNKNOWN", "This chapter is not in the curriculum."],
    ["TYPE_UNSUPPORTED", "This question type is not supported."],
    ["PAPER_NOT_PUBLISHED", "No practice paper is ready yet."],
    ["STUDENT_CLASS_REQUIRED", "You are not in a class yet"],
  ])("shows a start refused with %s and stays usable", async (code, text) => {
    const api = fakeApi({
      student: {
        practiceOptions: okAsync(options),
        attemptHistory: page(),
        startPractice: async () => fail(code, 409),
      },
    });
    const navigate = vi.fn();
    renderStudent(<PracticeScreen navigate={navigate} />, api);
    fireEvent.click(await screen.findByTestId("practice-chapter-xi-c1-basics-of-it"));
    expect(await screen.findByTestId("practice-start-error")).toHaveTextContent(text);
    expect(screen.getByTestId("practice-chapter-xi-c1-basics-of-it")).toBeEnabled();
    expect(navigate).not.toHaveBeenCalled();
  });

  it("says there is nothing to practise when chapters exist but chapter practice is off", async () => {
    const api = fakeApi({
      student: {
        practiceOptions: okAsync({
          ...options,
          chapterDefault: false,
          fullDefault: false,
          weakChapters: [],
          responseTypes: [],
        }),
        attemptHistory: page(),
      },
    });
    renderStudent(<PracticeScreen navigate={vi.fn()} />, api);
    expect(await screen.findByTestId("practice-empty")).toHaveTextContent(
      "Nothing to practise yet.",
    );
    expect(screen.queryByTestId("practice-chapters")).toBeNull();
  });

  it("resumes a timed full practice from the continue card in exam mode", async () => {
    const inProgress = attempt("att_full", {
      state: "in_progress",
      mode: "full",
      expiresAt: "2026-07-08T06:40:00.000Z",
      closedAt: null,
      items: [{}, {}] as never,
      answers: [
        { kind: "text", text: "  " },
        { kind: "boolean", value: true },
      ],
    });
    const api = fakeApi({
      student: {
        practiceOptions: okAsync(options),
        attemptHistory: async (_school: string, query: { state?: string | null }) =>
          ok({
            attempts: query.state === "in_progress" ? [inProgress] : [],
            nextAfter: null,
            serverTime: "",
          }),
      },
    });
    const navigate = vi.fn();
    renderStudent(<PracticeScreen navigate={navigate} />, api);
    const card = await screen.findByTestId("continue-practice");
    expect(card).toHaveTextContent("1 of 2 answered");
    fireEvent.click(card.querySelector("button")!);
    expect(navigate).toHaveBeenCalledWith({
      name: "exam",
      params: { attemptId: "att_full", examMode: true },
    });
  });
});
