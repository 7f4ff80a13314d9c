import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { webcrypto } from "node:crypto";
import { ok } from "../result";
import { createLaunchLinkGate } from "./launchLinks";
import { createSealedBoxFactory } from "./sealedBox";
import { createSignInFlow } from "./signInFlow";
import { fakeDeepLinks, fakeFlow, fakeWelcomeDeps } from "./testing/fakes";
import { WelcomeScreen } from "./WelcomeScreen";

describe("welcome screen", () => {
  it("shows the brand panel, the sign-in part, the notes and registration", async () => {
    const { deps } = fakeWelcomeDeps();
    render(<WelcomeScreen deps={deps} onSignedIn={() => undefined} />);
    expect(screen.getByTestId("welcome")).toBeInTheDocument();
    expect(
      screen.getByRole("heading", { level: 1, name: "Welcome to Veridex" }),
    ).toBeInTheDocument();
    expect(screen.getByText(/Version 1\.0\.0/)).toHaveTextContent("Version 1.0.0 · Up to date");
    expect(screen.getByRole("radiogroup", { name: "Language" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Sign in to Veridex" })).toBeInTheDocument();
    expect(screen.getByText(/always sign out when you finish/)).toBeInTheDocument();
    expect(screen.queryByTestId("demo-mark")).toBeNull();
    expect(screen.queryByTestId("welcome-offline")).toBeNull();

    await userEvent.click(screen.getByTestId("welcome-register"));
    expect(deps.shell.openWeb).toHaveBeenCalledWith("/apply");
  });

  it("says in the demo that registration is not part of it", async () => {
    const { deps } = fakeWelcomeDeps({
      demo: true,
      shell: { openWeb: vi.fn(() => Promise.reject("demo mode")) },
    });
    render(<WelcomeScreen deps={deps} onSignedIn={() => undefined} />);
    expect(screen.queryByTestId("web-not-in-demo")).toBeNull();
    await userEvent.click(screen.getByTestId("welcome-register"));
    expect(await screen.findByTestId("web-not-in-demo")).toHaveTextContent("not part of the demo");
  });

  it("warns while offline", () => {
    const { deps, setOnline } = fakeWelcomeDeps();
    render(<WelcomeScreen deps={deps} onSignedIn={() => undefined} />);
    act(() => setOnline(false));
    expect(screen.getByTestId("welcome-offline")).toHaveTextContent(
      "You're offline. Connect to the school network to sign in.",
    );
    act(() => setOnline(true));
    expect(screen.queryByTestId("welcome-offline")).toBeNull();
  });

  it("swaps the sign-in part for the invite explainer and back", async () => {
    const user = userEvent.setup();
    const { deps } = fakeWelcomeDeps();
    render(<WelcomeScreen deps={deps} onSignedIn={() => undefined} />);
    await user.click(screen.getByRole("button", { name: "I have an invite" }));
    const invite = screen.getByTestId("welcome-invite");
    expect(screen.getByTestId("sign-in")).not.toBeVisible();
    expect(screen.getByRole("heading", { name: "Activate your account" })).toHaveFocus();
    expect(invite.querySelectorAll("ol li")).toHaveLength(4);
    expect(invite).toHaveTextContent("Old temporary passwords stop working once replaced.");
    await user.click(screen.getByRole("button", { name: "Back to sign in" }));
    expect(screen.getByTestId("sign-in")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "I have an invite" })).toHaveFocus();
  });

  it("keeps a browser sign-in going while the invite explainer is read", async () => {
    const user = userEvent.setup();
    const flow = fakeFlow();
    const links = fakeDeepLinks();
    const { deps } = fakeWelcomeDeps({ signIn: flow, deepLinks: links });
    const onSignedIn = vi.fn();
    render(<WelcomeScreen deps={deps} onSignedIn={onSignedIn} />);
    await user.click(screen.getByRole("button", { name: "Sign in with the browser" }));
    await user.click(screen.getByRole("button", { name: "I have an invite" }));
    expect(flow.cancel).not.toHaveBeenCalled();

    // A callback that needs the person brings the sign-in part back into view.
    flow.handleOutcome = async () => "state_mismatch";
    await act(async () => links.open(["veridex://auth/callback?sealed=x&state=z"]));
    expect(screen.getByTestId("sign-in-error")).toBeVisible();
    await user.click(screen.getByRole("button", { name: "I have an invite" }));

    // The browser finishes while the explainer is open.
    flow.handleOutcome = async () => "signed_in";
    await act(async () => links.open(["veridex://auth/callback?sealed=x&state=y"]));
    expect(onSignedIn).toHaveBeenCalled();
  });

  it("carries the demo mark and the persona choice in demo mode", async () => {
    const choosePersona = vi.fn(async () => undefined);
    const onSignedIn = vi.fn();
    const { deps } = fakeWelcomeDeps({ demo: true, choosePersona });
    render(<WelcomeScreen deps={deps} onSignedIn={onSignedIn} />);
    expect(screen.getByTestId("demo-mark")).toHaveTextContent("Demo");
    await userEvent.click(screen.getByTestId("demo-persona-school_admin"));
    expect(choosePersona).toHaveBeenCalledWith("school_admin");
    expect(onSignedIn).toHaveBeenCalled();
  });

  it("handles the link that launched the app once, not on every return to the screen", async () => {
    const launch = "veridex://auth/callback?sealed=v1.AAA.BBB.CCC&state=abc";
    const deepLinks = fakeDeepLinks([launch]);
    const signIn = createSignInFlow({
      shell: { openWeb: async () => undefined },
      boxes: createSealedBoxFactory(webcrypto.subtle as SubtleCrypto),
      identity: {
        signInWithTicket: async () => ok({ status: "complete" }),
        completeSecondFactor: async () => ok("complete"),
      },
      random: { bytes: (n) => new Uint8Array(n) },
      now: () => 0,
    });
    const { deps } = fakeWelcomeDeps({ signIn, deepLinks });
    const gate = createLaunchLinkGate();

    const first = render(
      <WelcomeScreen deps={deps} onSignedIn={() => undefined} launchLinks={gate} />,
    );
    expect(await screen.findByTestId("sign-in-error")).toHaveTextContent(
      "No sign-in was started here. Start again.",
    );
    first.unmount();

    render(<WelcomeScreen deps={deps} onSignedIn={() => undefined} launchLinks={gate} />);
    await act(async () => undefined);
    expect(screen.queryByTestId("sign-in-error")).toBeNull();
    expect(deepLinks.current).toHaveBeenCalledTimes(1);
  });
});

describe("the web view's own crypto", () => {
  it("makes boxes with the default crypto of the test environment", async () => {
    const box = await createSealedBoxFactory().create();
    expect(box.publicKey).toHaveLength(87);
  });
});
