import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { I18nProvider } from "../../core/i18n/I18nProvider";
import { createDemoStore } from "../../core/store";
import { LabModeNotice, LabWarningDialog, useLabMonitorState } from "./LabNotice";
import { LabMonitor } from "./monitor";
import { fakeWindow, sequentialIds } from "./testing/fixtures";

function Player({ monitor }: { monitor: LabMonitor }) {
  const state = useLabMonitorState(monitor);
  return (
    <>
      <LabModeNotice state={state} />
      {state.warning && (
        <LabWarningDialog exits={state.exits} onReturn={() => void monitor.resume()} />
      )}
    </>
  );
}

function monitorOver(window = fakeWindow()) {
  const outbox = {
    add: async () => undefined,
    flush: async () => undefined,
  };
  return new LabMonitor({
    window,
    store: createDemoStore(),
    now: () => Date.now(),
    newId: sequentialIds(),
    outbox,
  });
}

describe("lab mode notice and warning", () => {
  it("tells the student, while the monitor runs, that it uses the full screen and watches nothing", async () => {
    const monitor = monitorOver();
    render(<Player monitor={monitor} />);
    expect(screen.queryByTestId("lab-mode")).not.toBeInTheDocument();

    await act(() => monitor.enter("sch_1", "att_1"));
    expect(screen.getByTestId("lab-mode")).toHaveTextContent(
      "Lab mode: this test uses the full screen.",
    );
    expect(screen.getByRole("note")).toHaveTextContent(
      "Lab mode is not proctoring; it does not watch your screen or camera.",
    );

    await act(() => monitor.exit());
    expect(screen.queryByTestId("lab-mode")).not.toBeInTheDocument();
  });

  it("warns with the count of exits and goes back to full screen from its one button", async () => {
    const window = fakeWindow();
    const monitor = monitorOver(window);
    render(<Player monitor={monitor} />);
    await act(() => monitor.enter("sch_1", "att_1"));
    await act(async () => {
      window.leave("resized");
      await monitor.settled();
    });

    const dialog = screen.getByRole("alertdialog", { name: "You left full screen" });
    expect(dialog).toHaveAttribute("data-testid", "lab-warning");
    expect(dialog).toHaveTextContent(
      "This is noted on this computer (1 time so far). Your answers are still being saved.",
    );
    const back = screen.getByRole("button", { name: "Return to full screen" });
    expect(back).toHaveFocus();

    await userEvent.click(back);
    expect(window.fullscreen).toBe(true);
    expect(screen.queryByTestId("lab-warning")).not.toBeInTheDocument();
  });

  it("speaks Marathi with Latin digits", async () => {
    render(
      <I18nProvider initialLocale="mr">
        <LabWarningDialog exits={3} onReturn={() => undefined} />
      </I18nProvider>,
    );
    expect(screen.getByTestId("lab-warning")).toHaveTextContent("आतापर्यंत 3 वेळा");
    expect(screen.getByRole("button")).toHaveTextContent("पूर्ण स्क्रीनवर परत जा");
  });
});
