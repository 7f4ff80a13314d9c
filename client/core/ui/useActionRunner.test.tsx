import { act, render, renderHook, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { fail, ok } from "../result";
import type { Result } from "../result";
import { ActionErrorNotice } from "./ActionErrorNotice";
import { MemberScopeContext } from "./memberScope";
import type { MemberScope } from "./memberScope";
import { deferred } from "./testing/deferred";
import { useActionRunner } from "./useActionRunner";

function renderRunner(initialScope: MemberScope = "school-1/member-1") {
  let scope = initialScope;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <MemberScopeContext.Provider value={scope}>{children}</MemberScopeContext.Provider>
  );
  const utils = renderHook(() => useActionRunner(), { wrapper });
  const setScope = (next: MemberScope) => {
    scope = next;
    utils.rerender();
  };
  return { ...utils, setScope };
}

describe("action runner", () => {
  it("ignores a second action while one is pending", async () => {
    const { result } = renderRunner();
    const first = deferred<Result<string>>();
    const second = vi.fn(async () => ok("second"));

    let firstRun!: Promise<Result<string> | null>;
    act(() => {
      firstRun = result.current.run(() => first.promise);
    });
    expect(result.current.busy).toBe(true);
    let ignored: Result<string> | null | undefined;
    await act(async () => {
      ignored = await result.current.run(second);
    });
    expect(ignored).toBeNull();
    expect(second).not.toHaveBeenCalled();

    await act(async () => first.resolve(ok("first")));
    expect(await firstRun).toEqual(ok("first"));
    expect(result.current.busy).toBe(false);
    await act(async () => {
      await result.current.run(second);
    });
    expect(second).toHaveBeenCalledTimes(1);
  });

  it("keeps the last failure until the next action starts", async () => {
    const { result } = renderRunner();
    await act(async () => {
      await result.current.run(async () => fail("REVISION_CONFLICT", 409));
    });
    expect(result.current.error).toEqual({ code: "REVISION_CONFLICT", status: 409 });
    await act(async () => {
      await result.current.run(async () => ok(null));
    });
    expect(result.current.error).toBeNull();
  });

  it("turns a throwing action into an internal error", async () => {
    const { result } = renderRunner();
    let outcome: Result<never> | null = null;
    await act(async () => {
      outcome = await result.current.run(async (): Promise<Result<never>> => {
        throw new Error("boom");
      });
    });
    expect(outcome).toEqual(fail("INTERNAL_ERROR", null));
    expect(result.current.error?.code).toBe("INTERNAL_ERROR");
  });

  it("drops the outcome when the school or membership changes meanwhile", async () => {
    const { result, setScope } = renderRunner("school-1/member-1");
    const pending = deferred<Result<string>>();
    let run!: Promise<Result<string> | null>;
    act(() => {
      run = result.current.run(() => pending.promise);
    });
    setScope("school-2/member-9");
    expect(result.current.busy).toBe(false);
    await act(async () => pending.resolve(fail("NOT_FOUND", 404)));
    expect(await run).toBeNull();
    expect(result.current.error).toBeNull();
    const next = vi.fn(async () => ok(1));
    await act(async () => {
      await result.current.run(next);
    });
    expect(next).toHaveBeenCalled();
  });

  it("drops the outcome after the screen closed", async () => {
    const { result, unmount } = renderRunner();
    const pending = deferred<Result<string>>();
    let run!: Promise<Result<string> | null>;
    act(() => {
      run = result.current.run(() => pending.promise);
    });
    unmount();
    pending.resolve(ok("late"));
    expect(await run).toBeNull();
  });
});

function SaveCard({ action }: { action: () => Promise<Result<unknown>> }) {
  const runner = useActionRunner();
  return (
    <>
      <ActionErrorNotice error={runner.error} />
      <button type="button" disabled={runner.busy} onClick={() => void runner.run(action)}>
        save
      </button>
    </>
  );
}

describe("action error notice", () => {
  it.each([
    ["REVISION_CONFLICT", "Someone else changed this. Reload to see the latest version."],
    [null, "You are offline. Check the connection and try again."],
  ])("words the failure %j as a danger notice", async (code, text) => {
    const user = userEvent.setup();
    render(<SaveCard action={async () => fail(code, code ? 409 : null)} />);
    expect(screen.queryByRole("alert")).toBeNull();
    await user.click(screen.getByRole("button", { name: "save" }));
    const notice = screen.getByRole("alert");
    expect(notice).toHaveTextContent(text);
    expect(notice).toHaveClass("vx-notice", "vx-notice--danger");
  });
});
