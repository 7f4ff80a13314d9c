import { screen, waitFor, within } from "@testing-library/react";
import { createMemoryWindow } from "../../core/boot/windows";
import { createDemoStore } from "../../core/store";
import { mountOnDemo } from "../../demo/testing/mount";
import { playerRouteScreens } from "./routes";
import { keepStartedView } from "./startHandoff";

const REHEARSAL = "asg_11a_rehearsal";

describe("a board rehearsal in the demo school", () => {
  it("opens the player on its reading preview, with a block for each section", async () => {
    const Exam = playerRouteScreens().exam!;
    let attemptId = "";
    await mountOnDemo(
      () => (
        <Exam
          route={{ name: "exam", params: { attemptId, examMode: true } }}
          navigate={() => undefined}
        />
      ),
      {
        persona: "student",
        deps: (demo) => {
          const started = demo.ws.world.attempts.start("sch_demo", REHEARSAL, "mem_stu_1");
          const view = started.body as Parameters<typeof keepStartedView>[2];
          attemptId = view.attempt.id;
          keepStartedView("sch_demo", "mem_stu_1", view);
          return {
            store: createDemoStore(),
            window: createMemoryWindow(),
            connectivity: { isOnline: () => true, subscribe: () => () => undefined },
          };
        },
      },
    );
    expect(await screen.findByTestId("rehearsal-preview")).toHaveTextContent(
      /^Board rehearsal: read the paper now\. Answers open in (10:00|9:\d\d)\.?/,
    );
    const panel = await screen.findByTestId("rehearsal-blocks");
    expect(within(panel).getByText("Board rehearsal")).toBeInTheDocument();
    await waitFor(() =>
      expect(
        within(panel)
          .getAllByTestId(/^block-/)
          .map((row) => row.getAttribute("data-testid")),
      ).toEqual(["block-A", "block-B"]),
    );
    expect(within(panel).getByTestId("submit-block-A")).toBeDisabled();
  });
});
