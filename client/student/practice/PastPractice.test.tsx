import { useMemo } from "react";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { fail, ok, type Result } from "../../core/result";
import { createApi } from "../../core/service";
import { fakeService, jsonResponse } from "../../core/service/testService";
import { deferred } from "../../core/ui/testing/deferred";
import type { AttemptHistoryPage, AttemptHistoryQuery } from "../../core/service/catalogue/student";
import { useMember } from "../../core/frame/member";
import { useApi } from "../../core/service/useApi";
import { PastPractice, usePastPractice } from "./PastPractice";
import { attempt, fakeApi, renderStudent, renderStudentHook } from "./testing/harness";

function usePastDeps() {
  const api = useApi<{ student: "attemptHistory" }>();
  const { schoolId } = useMember();
  return useMemo(() => ({ api, schoolId }), [api, schoolId]);
}

function Past() {
  return <PastPractice deps={usePastDeps()} navigate={vi.fn()} />;
}

const rows = () => within(screen.getByTestId("practice-history")).queryAllByTestId(/^history-att/);
const ids = () => rows().map((r) => r.getAttribute("data-testid"));
const pageOf = (names: string[], nextAfter: string | null): Result<AttemptHistoryPage> =>
  ok({ attempts: names.map((n) => attempt(n)), nextAfter, serverTime: "" });

describe("past practice", () => {
  it("adds an older page, replacing a repeated attempt in place", async () => {
    const api = fakeApi({
      student: {
        attemptHistory: async (_s: string, q: AttemptHistoryQuery) =>
          q.after
            ? pageOf(["att_b", "att_c"], null)
            : pageOf(["att_a", "att_b"], "2026-07-07T10:20:00.000Z"),
      },
    });
    renderStudent(<Past />, api);
    await waitFor(() => expect(ids()).toEqual(["history-att_a", "history-att_b"]));
    fireEvent.click(screen.getByTestId("history-more"));
    await waitFor(() => expect(ids()).toEqual(["history-att_a", "history-att_b", "history-att_c"]));
    expect(screen.queryByTestId("history-more")).toBeNull();
  });

  it("keeps the cursor after a failed page", async () => {
    let calls = 0;
    const api = fakeApi({
      student: {
        attemptHistory: async (_s: string, q: AttemptHistoryQuery) => {
          if (!q.after) return pageOf(["att_a"], "c1");
          calls += 1;
          return calls === 1 ? fail("RATE_LIMITED", 429) : pageOf(["att_b"], null);
        },
      },
    });
    renderStudent(<Past />, api);
    fireEvent.click(await screen.findByTestId("history-more"));
    expect(await screen.findByRole("alert")).toHaveTextContent("Too many requests.");
    fireEvent.click(screen.getByTestId("history-more"));
    await waitFor(() => expect(ids()).toEqual(["history-att_a", "history-att_b"]));
    expect(api.student.attemptHistory).toHaveBeenLastCalledWith(
      "sch_demo",
      expect.objectContaining({ after: "c1" }),
    );
  });

  it("drops an older page that arrives after the first page was read again", async () => {
    const older = deferred<Result<AttemptHistoryPage>>();
    const api = fakeApi({
      student: {
        attemptHistory: async (_s: string, q: AttemptHistoryQuery) =>
          q.after ? older.promise : pageOf(["att_a"], "c1"),
      },
    });
    const { result } = renderStudentHook(() => usePastPractice(usePastDeps()), api);
    const hook = () => result.current;
    await waitFor(() => expect(hook().shown?.attempts).toHaveLength(1));
    let pending!: Promise<void>;
    act(() => {
      pending = hook().loadMore();
    });
    act(() => hook().reload());
    await waitFor(() => expect(hook().shown?.attempts.map((a) => a.id)).toEqual(["att_a"]));
    await act(async () => {
      older.resolve(pageOf(["att_z"], null));
      await pending;
    });
    expect(hook().shown?.attempts.map((a) => a.id)).toEqual(["att_a"]);
    expect(hook().shown?.cursor).toBe("c1");
  });

  it("shows its error with Try again for a page holding an attempt it cannot read", async () => {
    const broken = { ...attempt("att_b"), revision: "one" };
    let page: unknown = { attempts: [attempt("att_a"), broken], nextAfter: null };
    const { config } = fakeService(() =>
      jsonResponse(200, { ...(page as object), serverTime: "" }),
    );
    // Read by the catalogue itself, as the app reads it.
    renderStudent(<Past />, { ...fakeApi(), student: createApi(config).student });
    expect(await screen.findByRole("button", { name: "Try again" })).toBeInTheDocument();
    expect(rows()).toHaveLength(0);
    page = { attempts: [attempt("att_a")], nextAfter: null };
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await waitFor(() => expect(ids()).toEqual(["history-att_a"]));
  });
});
