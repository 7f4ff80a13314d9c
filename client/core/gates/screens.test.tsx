import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { account, membership } from "../boot/testing/fakeSession";
import { fail, ok } from "../result";
import { ActivationScreen } from "./ActivationScreen";
import { GateScreen } from "./GateScreen";
import { UpdateScreen } from "./UpdateScreen";

describe("gate screen", () => {
  it("offers the web, Try again and Sign out", () => {
    const openWeb = vi.fn(async () => undefined);
    const onRetry = vi.fn();
    const onSignOut = vi.fn();
    render(
      <GateScreen kind="web_only" openWeb={openWeb} onRetry={onRetry} onSignOut={onSignOut} />,
    );
    const gate = screen.getByTestId("gate-web_only");
    expect(gate).toHaveTextContent("Use Veridex on the web");
    fireEvent.click(within(gate).getByRole("button", { name: "Open Veridex on the web" }));
    fireEvent.click(within(gate).getByRole("button", { name: "Try again" }));
    fireEvent.click(within(gate).getByRole("button", { name: "Sign out" }));
    expect(openWeb).toHaveBeenCalledWith("/account");
    expect(onRetry).toHaveBeenCalled();
    expect(onSignOut).toHaveBeenCalled();
  });
});

function updateDeps(
  get: () => Promise<unknown>,
  pointer: string | null = '{"schoolId":"s1","attemptId":"a1"}',
) {
  return {
    api: { attempts: { get: vi.fn(get) } } as never,
    store: { get: vi.fn(async () => pointer) },
    identity: { isSignedIn: async () => true, tokens: { getToken: async () => "t" } },
    shell: { openWeb: vi.fn(async () => undefined) },
  };
}

// The role's pointer format is not the update screen's business: here it is plain JSON.
const readPointer = async (store: { get(key: string): Promise<string | null> }) => {
  const text = await store.get("pointer");
  return text === null ? null : (JSON.parse(text) as { schoolId: string; attemptId: string });
};

describe("update screen", () => {
  it("shows a dash for an unknown minimum and nothing to finish without a pointer", async () => {
    const deps = updateDeps(async () => ok({}), null);
    render(
      <UpdateScreen
        minimum=""
        deps={deps}
        readPointer={readPointer}
        onSignOut={vi.fn()}
        onSessionEnded={vi.fn()}
      />,
    );
    expect(screen.getByTestId("update-required")).toHaveTextContent("Install version — or later.");
    await vi.waitFor(() => expect(screen.queryByRole("status")).toBeNull());
    expect(screen.queryByTestId("finish-open-attempt")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Get the latest version" }));
    expect(deps.shell.openWeb).toHaveBeenCalledWith("/");
  });

  it("offers to finish an open test, and continuing opens the finish-only view", async () => {
    const deps = updateDeps(async () => ok({ attempt: { id: "a1" } }));
    const FinishView = ({ found }: { found: { pointer: { attemptId: string } } }) => (
      <p>finishing {found.pointer.attemptId}</p>
    );
    render(
      <UpdateScreen
        minimum="2.0.0"
        deps={deps}
        readPointer={readPointer}
        onSignOut={vi.fn()}
        onSessionEnded={vi.fn()}
        FinishView={FinishView}
      />,
    );
    expect(await screen.findByTestId("finish-open-attempt")).toHaveTextContent(
      "Finish your open test",
    );
    fireEvent.click(screen.getByTestId("finish-continue"));
    expect(await screen.findByText("finishing a1")).toBeInTheDocument();
  });

  it("a failing check shows its error with a retry; an ended session signs out", async () => {
    const get = vi
      .fn()
      .mockResolvedValueOnce(fail("SERVICE_UNAVAILABLE", 503))
      .mockResolvedValue(fail("UNAUTHENTICATED", 401));
    const deps = updateDeps(get);
    const onSessionEnded = vi.fn();
    render(
      <UpdateScreen
        minimum="2.0.0"
        deps={deps}
        readPointer={readPointer}
        onSignOut={vi.fn()}
        onSessionEnded={onSessionEnded}
      />,
    );
    fireEvent.click(await screen.findByTestId("retry-open-attempt"));
    await vi.waitFor(() => expect(onSessionEnded).toHaveBeenCalled());
  });

  it("an attempt other than the pointer's is not offered", async () => {
    const deps = updateDeps(async () => ok({ attempt: { id: "other" } }));
    render(
      <UpdateScreen
        minimum="2.0.0"
        deps={deps}
        readPointer={readPointer}
        onSignOut={vi.fn()}
        onSessionEnded={vi.fn()}
      />,
    );
    expect(await screen.findByTestId("retry-open-attempt")).toBeInTheDocument();
    expect(screen.queryByTestId("finish-open-attempt")).toBeNull();
  });
});

const NOTICE = {
  id: "n1",
  version: 3,
  title: { en: "Notice <b>title</b>", mr: "सूचना" },
  body: { en: "<img src=x onerror=alert(1)>\nSecond line", mr: "मजकूर" },
  effectiveOn: "2025-06-01",
  contentHash: "h",
  requiresFreshConsent: false,
};

function activationApi(overrides: Record<string, unknown> = {}) {
  return {
    account: {
      notice: vi.fn(async () => ok(NOTICE)),
      acceptNotice: vi.fn(async () => ok(undefined)),
    },
    session: { me: vi.fn(async () => ok(account({ gate: null }))) },
    ...overrides,
  } as never as {
    account: { notice: ReturnType<typeof vi.fn>; acceptNotice: ReturnType<typeof vi.fn> };
    session: { me: ReturnType<typeof vi.fn> };
  };
}

const noticeStudent = account({
  gate: "NOTICE_ACCEPTANCE_REQUIRED",
  currentNoticeId: "n1",
  consentState: "acceptance_required",
  memberships: [membership("m1", "student", "s1")],
});

describe("activation screen", () => {
  it("accepts the notice, shown as text, then saves the language and finishes", async () => {
    const api = activationApi();
    const onChooseLocale = vi.fn(async () => ok(undefined));
    const onDone = vi.fn();
    render(
      <ActivationScreen
        account={noticeStudent}
        deps={{ api: api as never, shell: { openWeb: vi.fn(async () => undefined) } }}
        onChooseLocale={onChooseLocale}
        onDone={onDone}
        onSignOut={vi.fn()}
      />,
    );
    const card = await screen.findByTestId("activation-notice");
    expect(within(card).getByText(/onerror=alert/)).toBeInTheDocument();
    expect(card.querySelector("img")).toBeNull();
    expect(api.account.notice).toHaveBeenCalledWith("s1", "n1");

    const accept = within(card).getByRole("button", { name: "Accept and continue" });
    expect(accept).toBeDisabled();
    fireEvent.click(within(card).getByRole("checkbox"));
    fireEvent.click(accept);
    await screen.findByTestId("activation-preferences");
    expect(api.account.acceptNotice).toHaveBeenCalledWith("n1", "en");

    fireEvent.click(screen.getByRole("button", { name: "Save and finish" }));
    await screen.findByTestId("activation-done");
    expect(onChooseLocale).toHaveBeenCalledWith("en");
    fireEvent.click(screen.getByRole("button", { name: "Go to my home" }));
    expect(onDone).toHaveBeenCalled();
  });

  it("a notice that cannot load shows the problem and a retry", async () => {
    const api = activationApi();
    api.account.notice.mockResolvedValueOnce(fail(null, null));
    render(
      <ActivationScreen
        account={noticeStudent}
        deps={{ api: api as never, shell: { openWeb: vi.fn(async () => undefined) } }}
        onChooseLocale={vi.fn()}
        onDone={vi.fn()}
        onSignOut={vi.fn()}
      />,
    );
    expect(await screen.findByTestId("activation-problem")).toHaveTextContent("You're offline.");
    fireEvent.click(screen.getByTestId("activation-notice-retry"));
    expect(await screen.findByRole("checkbox")).toBeInTheDocument();
    expect(screen.queryByTestId("activation-problem")).toBeNull();
  });

  it("a language save that fails or is dropped shows its problem", async () => {
    const onChooseLocale = vi
      .fn()
      .mockResolvedValueOnce(fail("RATE_LIMITED", 429))
      .mockResolvedValueOnce(null);
    render(
      <ActivationScreen
        account={account({ gate: null })}
        deps={{ api: activationApi() as never, shell: { openWeb: vi.fn(async () => undefined) } }}
        onChooseLocale={onChooseLocale}
        onDone={vi.fn()}
        onSignOut={vi.fn()}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Save and finish" }));
    expect(await screen.findByTestId("activation-problem")).toHaveTextContent("Too many tries");
    fireEvent.click(screen.getByRole("button", { name: "Save and finish" }));
    await vi.waitFor(() =>
      expect(screen.getByTestId("activation-problem")).toHaveTextContent(
        "Something went wrong on our side.",
      ),
    );
    expect(screen.queryByTestId("activation-done")).toBeNull();
  });

  it("a hand-off checks again on request and moves on once the gate is gone", async () => {
    const api = activationApi();
    const openWeb = vi.fn(async () => undefined);
    render(
      <ActivationScreen
        account={account({ gate: "MFA_ENROLLMENT_REQUIRED" })}
        deps={{ api: api as never, shell: { openWeb } }}
        onChooseLocale={vi.fn()}
        onDone={vi.fn()}
        onSignOut={vi.fn()}
      />,
    );
    const handoff = screen.getByTestId("activation-handoff-mfa");
    fireEvent.click(within(handoff).getByRole("button", { name: "Open the website" }));
    expect(openWeb).toHaveBeenCalledWith("/account");
    fireEvent.click(within(handoff).getByRole("button", { name: "I've finished, check again" }));
    expect(await screen.findByTestId("activation-preferences")).toBeInTheDocument();
  });
});
