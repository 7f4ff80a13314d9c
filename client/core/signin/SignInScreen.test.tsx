import { act, render, screen, waitFor } from "@testing-library/react";
import { useLayoutEffect } from "react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../ui/testing/deferred";
import { createLaunchLinkGate } from "./launchLinks";
import { SignInScreen } from "./SignInScreen";
import type { CallbackOutcome } from "./signInFlow";
import { fakeDeepLinks, fakeFlow } from "./testing/fakes";

function setup(options: { demo?: boolean; launch?: string[] } = {}) {
  const signIn = fakeFlow();
  const deepLinks = fakeDeepLinks(options.launch);
  const choosePersona = vi.fn(async () => undefined);
  const onSignedIn = vi.fn();
  const deps = { demo: options.demo ?? false, signIn, deepLinks, choosePersona };
  const view = render(
    <SignInScreen deps={deps} onSignedIn={onSignedIn} launchLinks={createLaunchLinkGate()} />,
  );
  return { signIn, deepLinks, choosePersona, onSignedIn, view, user: userEvent.setup() };
}

let t: ReturnType<typeof setup>;

describe("sign-in screen", () => {
  beforeEach(() => {
    t = setup();
  });

  it("starts in the idle state with the texts that are always shown", () => {
    expect(screen.getByRole("heading", { name: "Sign in to Veridex" })).toBeInTheDocument();
    expect(screen.getByText(/never asks for your password/)).toBeInTheDocument();
    expect(screen.getByText(/Only existing school accounts can sign in/)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Sign in with the browser" })).toBeEnabled();
  });

  it("waits for the browser after start, and cancel returns to idle", async () => {
    await t.user.click(screen.getByRole("button", { name: "Sign in with the browser" }));
    expect(screen.getByText("Finish signing in in your browser…")).toBeInTheDocument();
    expect(screen.getByText("When the page says Done, come back here.")).toBeInTheDocument();
    await t.user.click(screen.getByRole("button", { name: "Open the browser again" }));
    expect(t.signIn.start).toHaveBeenCalledTimes(2);
    await t.user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(t.signIn.cancel).toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Sign in with the browser" })).toBeInTheDocument();
  });

  it("runs one action at a time and shows it busy", async () => {
    const opened = deferred<"waiting">();
    t.signIn.startOutcome = () => opened.promise;
    const button = screen.getByRole("button", { name: "Sign in with the browser" });
    await t.user.click(button);
    expect(button).toBeDisabled();
    expect(button).toHaveAttribute("aria-busy", "true");
    await act(async () => opened.resolve("waiting"));
    expect(t.signIn.start).toHaveBeenCalledTimes(1);
    expect(screen.getByText("Finish signing in in your browser…")).toBeInTheDocument();
  });

  it("says so when the browser cannot be opened", async () => {
    t.signIn.startOutcome = async () => "open_failed";
    await t.user.click(screen.getByRole("button", { name: "Sign in with the browser" }));
    expect(screen.getByTestId("sign-in-error")).toHaveTextContent(
      "The browser could not be opened.",
    );
  });

  it.each<[CallbackOutcome, string]>([
    ["no_pending", "No sign-in was started here. Start again."],
    ["expired", "That sign-in took too long. Start again."],
    ["state_mismatch", "That sign-in did not come from this app. Start again."],
    ["malformed", "The sign-in link was not valid. Start again."],
    ["failed", "Sign-in could not be completed. Try again."],
  ])("shows %s from a deep link and returns to idle", async (outcome, text) => {
    await t.user.click(screen.getByRole("button", { name: "Sign in with the browser" }));
    t.signIn.handleOutcome = async () => outcome;
    await act(async () => t.deepLinks.open(["veridex://auth/callback?x"]));
    expect(await screen.findByTestId("sign-in-error")).toHaveTextContent(text);
    expect(screen.getByRole("button", { name: "Sign in with the browser" })).toBeInTheDocument();
  });

  it("tells the session root when a deep link signs the user in", async () => {
    t.signIn.handleOutcome = async () => "signed_in";
    await act(async () => t.deepLinks.open(["veridex://auth/callback?x"]));
    await waitFor(() => expect(t.onSignedIn).toHaveBeenCalledTimes(1));
  });

  it("cancels the flow when left and drops outcomes that arrive later", async () => {
    const late = deferred<CallbackOutcome>();
    t.signIn.handleOutcome = () => late.promise;
    await act(async () => t.deepLinks.open(["veridex://auth/callback?x"]));
    t.view.unmount();
    expect(t.signIn.cancel).toHaveBeenCalled();
    await act(async () => late.resolve("signed_in"));
    expect(t.onSignedIn).not.toHaveBeenCalled();
  });

  describe("code step", () => {
    async function reachCode(offered: ("totp" | "backup_code")[]) {
      t.signIn.offered = offered;
      t.signIn.handleOutcome = async () => "needs_code";
      await act(async () => t.deepLinks.open(["veridex://auth/callback?x"]));
      await screen.findByRole("heading", { name: "Enter your authenticator code" });
    }

    it("shows the first offered strategy and switches, clearing the field", async () => {
      await reachCode(["backup_code", "totp"]);
      const backup = screen.getByLabelText("Backup code");
      expect(backup).toHaveAttribute("maxLength", "32");
      await t.user.type(backup, "abcd-efgh");
      await t.user.click(screen.getByRole("button", { name: "Use the authenticator app instead" }));
      const totp = screen.getByLabelText("Authenticator code");
      expect(totp).toHaveValue("");
      expect(totp).toHaveAttribute("inputMode", "numeric");
      expect(totp).toHaveAttribute("maxLength", "6");
    });

    it("offers no switch with a single strategy and needs six characters", async () => {
      await reachCode(["totp"]);
      expect(screen.queryByRole("button", { name: /instead/ })).toBeNull();
      const submit = screen.getByRole("button", { name: "Finish signing in" });
      await t.user.type(screen.getByLabelText("Authenticator code"), "12345");
      expect(submit).toBeDisabled();
      await t.user.type(screen.getByLabelText("Authenticator code"), "6");
      expect(submit).toBeEnabled();
      await t.user.click(submit);
      expect(t.signIn.submitCode).toHaveBeenCalledWith("totp", "123456");
      expect(t.onSignedIn).toHaveBeenCalled();
    });

    it("stays on the code after a wrong code and goes back to idle after a failure", async () => {
      await reachCode(["totp"]);
      await t.user.type(screen.getByLabelText("Authenticator code"), "000000");
      t.signIn.codeOutcome = async () => "wrong_code";
      await t.user.click(screen.getByRole("button", { name: "Finish signing in" }));
      expect(screen.getByTestId("sign-in-error")).toHaveTextContent(
        "That code did not work. Check it and try again.",
      );
      expect(screen.getByLabelText("Authenticator code")).toBeInTheDocument();

      t.signIn.codeOutcome = async () => "failed";
      await t.user.click(screen.getByRole("button", { name: "Finish signing in" }));
      expect(screen.getByTestId("sign-in-error")).toHaveTextContent(
        "Sign-in could not be completed. Try again.",
      );
      expect(screen.getByRole("button", { name: "Sign in with the browser" })).toBeInTheDocument();
    });
  });
});

describe("sign-in screen in demo mode", () => {
  it("offers the three personas and signs in with the chosen one", async () => {
    t = setup({ demo: true });
    expect(screen.queryByRole("button", { name: "Sign in with the browser" })).toBeNull();
    expect(screen.getByTestId("demo-persona-student")).toHaveTextContent("Student");
    expect(screen.getByTestId("demo-persona-teacher")).toHaveTextContent("Teacher");
    expect(screen.getByTestId("demo-persona-school_admin")).toHaveTextContent("School admin");
    await t.user.click(screen.getByTestId("demo-persona-teacher"));
    expect(t.choosePersona).toHaveBeenCalledWith("teacher");
    expect(t.onSignedIn).toHaveBeenCalledTimes(1);
    expect(t.deepLinks.current).not.toHaveBeenCalled();
  });

  it("keeps a choice made after the screen is drawn but before its effects have run", async () => {
    const choosePersona = vi.fn(async () => undefined);
    const onSignedIn = vi.fn();
    // A layout effect of a later sibling runs after the commit and before the screen's effects,
    // where a click on the page's own copy of the welcome can land.
    function ClickAtCommit() {
      useLayoutEffect(() => screen.getByTestId("demo-persona-student").click(), []);
      return null;
    }
    const deps = { demo: true, signIn: fakeFlow(), deepLinks: fakeDeepLinks(), choosePersona };
    render(
      <>
        <SignInScreen deps={deps} onSignedIn={onSignedIn} launchLinks={createLaunchLinkGate()} />
        <ClickAtCommit />
      </>,
    );
    await waitFor(() => expect(onSignedIn).toHaveBeenCalledTimes(1));
    expect(choosePersona).toHaveBeenCalledWith("student");
    expect(screen.getByTestId("demo-persona-teacher")).not.toHaveAttribute("aria-busy", "true");
  });
});
