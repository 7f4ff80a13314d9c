import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { fail, ok } from "../result";
import type { Result } from "../result";
import { MemberScopeContext } from "./memberScope";
import type { MemberScope } from "./memberScope";
import { createReadMemory, ReadMemoryContext } from "./readMemory";
import type { ReadMemory } from "./readMemory";
import { ScreenReadView } from "./ScreenReadView";
import { deferred } from "./testing/deferred";
import type { Deferred } from "./testing/deferred";
import { useScreenRead } from "./useScreenRead";

function Screen({ read, filter }: { read: () => Promise<Result<string>>; filter: string }) {
  const { state, reload } = useScreenRead(read, [filter]);
  return (
    <>
      <ScreenReadView state={state} reload={reload}>
        {(value) => <p data-testid="value">{value}</p>}
      </ScreenReadView>
      <button type="button" data-testid="reload" onClick={reload} />
    </>
  );
}

function setup(scope: MemberScope = "school-1/member-1") {
  const reads: Deferred<Result<string>>[] = [];
  const read = () => {
    const next = deferred<Result<string>>();
    reads.push(next);
    return next.promise;
  };
  const view = (nextScope: MemberScope, filter = "all") => (
    <MemberScopeContext.Provider value={nextScope}>
      <Screen read={read} filter={filter} />
    </MemberScopeContext.Provider>
  );
  const utils = render(view(scope));
  const settle = async (index: number, result: Result<string>) => {
    await act(async () => reads[index]?.resolve(result));
  };
  return {
    ...utils,
    reads,
    settle,
    rerender: (s: MemberScope, f?: string) => utils.rerender(view(s, f)),
  };
}

describe("screen read", () => {
  it("shows loading, then the value", async () => {
    const { settle } = setup();
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
    await settle(0, ok("ready"));
    expect(screen.getByTestId("value")).toHaveTextContent("ready");
  });

  it("shows only the second of two quick reloads, whichever settles first", async () => {
    const user = userEvent.setup();
    const { reads, settle } = setup();
    await settle(0, ok("first"));
    await user.click(screen.getByTestId("reload"));
    await user.click(screen.getByTestId("reload"));
    expect(reads).toHaveLength(3);
    await settle(2, ok("second"));
    await settle(1, ok("overtaken"));
    expect(screen.getByTestId("value")).toHaveTextContent("second");

    await user.click(screen.getByTestId("reload"));
    await user.click(screen.getByTestId("reload"));
    await settle(3, ok("overtaken"));
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
    await settle(4, ok("latest"));
    expect(screen.getByTestId("value")).toHaveTextContent("latest");
  });

  it("drops a read started for another school or membership", async () => {
    const { reads, settle, rerender } = setup("school-1/member-1");
    rerender("school-2/member-7");
    expect(reads).toHaveLength(2);
    await settle(0, ok("old school"));
    expect(screen.queryByTestId("value")).toBeNull();
    await settle(1, ok("new school"));
    expect(screen.getByTestId("value")).toHaveTextContent("new school");
  });

  it("reads again when its inputs change", async () => {
    const { reads, settle, rerender } = setup();
    await settle(0, ok("all"));
    rerender("school-1/member-1", "open");
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
    await settle(1, ok("open only"));
    expect(reads).toHaveLength(2);
    expect(screen.getByTestId("value")).toHaveTextContent("open only");
  });

  it("applies nothing after the screen closed", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { settle, unmount, container } = setup();
    unmount();
    await settle(0, ok("late"));
    expect(container).toBeEmptyDOMElement();
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });

  it.each([["PERMISSION_DENIED"], ["forbidden"]])(
    "shows only the no-access note for %s",
    async (code) => {
      const { settle } = setup();
      await settle(0, fail(code, 403));
      expect(screen.getByTestId("permission-note")).toHaveTextContent(
        "Your role cannot open this section. Ask your school admin if you need it.",
      );
      expect(screen.queryByRole("button", { name: "Try again" })).toBeNull();
    },
  );

  it.each([
    [fail("NOT_FOUND", 404), "We couldn't find that."],
    [fail(null, null), "You are offline. Check the connection and try again."],
    [fail("SOMETHING_NEW", 500), "Something went wrong. Try again later."],
  ])("words the failure %j and offers a retry", async (result, text) => {
    const user = userEvent.setup();
    const { reads, settle } = setup();
    await settle(0, result);
    expect(screen.getByRole("alert")).toHaveTextContent(text);
    await user.click(screen.getByRole("button", { name: "Try again" }));
    expect(reads).toHaveLength(2);
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
  });

  it.each([
    ["rejects", (): Promise<Result<string>> => Promise.reject(new TypeError("boom"))],
    [
      "throws",
      (): Promise<Result<string>> => {
        throw new TypeError("boom");
      },
    ],
  ])("treats a read that %s as a client fault, not as offline", async (_how, read) => {
    render(<Screen read={read} filter="all" />);
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Something went wrong. Try again later.",
    );
  });
});

function Remembered({ read, name }: { read: () => Promise<Result<string>>; name?: string }) {
  const { state, reload } = useScreenRead(read, [], name === undefined ? {} : { remember: name });
  return (
    <ScreenReadView state={state} reload={reload}>
      {(value) => <p data-testid="value">{value}</p>}
    </ScreenReadView>
  );
}

describe("remembered screen read", () => {
  function visits(memory: ReadMemory | null, name?: string) {
    const reads: Deferred<Result<string>>[] = [];
    const read = () => {
      const next = deferred<Result<string>>();
      reads.push(next);
      return next.promise;
    };
    const open = (scope: MemberScope = "school-1/member-1") =>
      render(
        <ReadMemoryContext.Provider value={memory}>
          <MemberScopeContext.Provider value={scope}>
            <Remembered read={read} name={name} />
          </MemberScopeContext.Provider>
        </ReadMemoryContext.Provider>,
      );
    const settle = async (index: number, result: Result<string>) => {
      await act(async () => reads[index]?.resolve(result));
    };
    return { reads, open, settle };
  }

  it("shows the last value at once when the screen opens again, then the fresh one", async () => {
    const { reads, open, settle } = visits(createReadMemory(), "list");
    const first = open();
    await settle(0, ok("monday"));
    first.unmount();

    open();
    expect(screen.getByTestId("value")).toHaveTextContent("monday");
    expect(screen.queryByRole("status")).toBeNull();
    expect(reads).toHaveLength(2);
    await settle(1, ok("tuesday"));
    expect(screen.getByTestId("value")).toHaveTextContent("tuesday");
  });

  it.each([
    ["the read is not named", createReadMemory(), undefined, "school-1/member-1"],
    ["there is no frame memory", null, "list", "school-1/member-1"],
    ["another member opens it", createReadMemory(), "list", "school-1/member-2"],
  ])("starts from loading when %s", async (_case, memory, name, scope) => {
    const { open, settle } = visits(memory, name);
    const first = open();
    await settle(0, ok("monday"));
    first.unmount();

    open(scope);
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
  });

  it("forgets a value whose re-read failed", async () => {
    const { open, settle } = visits(createReadMemory(), "list");
    const first = open();
    await settle(0, ok("monday"));
    first.unmount();
    const second = open();
    await settle(1, fail("UNAVAILABLE", 503));
    second.unmount();

    open();
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
  });
});
