import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { ComponentType } from "react";
import type { ScreenProps } from "../../core/frame/RouteScreen";
import type { QuestionBody } from "../../shared/model/types";
import type { Route } from "../../core/frame/routes";
import { bankArea } from "../../demo/bank/state";
import { runGrading } from "../../demo/grading/operations";
import { papersOf } from "../../demo/papers/state";
import { assignmentsOf, entryOf } from "../../demo/assignments/state";
import type { DemoApi } from "../../demo/testing/demoApi";
import { mountOnDemo } from "../../demo/testing/mount";
import { AttemptGradingScreen } from "./AttemptGradingScreen";
import { GradingQueueScreen } from "./GradingQueueScreen";

const SCHOOL = "sch_demo";

// A teaching screen as the sample teacher, with other capabilities when given.
function mount<R extends Route>(
  Screen: ComponentType<ScreenProps<R>>,
  params: R["params"],
  options: { capabilities?: string[]; prepare?: (demo: DemoApi) => void } = {},
) {
  const route = { name: "test", params } as R;
  return mountOnDemo((_demo) => <Screen route={route} navigate={vi.fn()} />, {
    prepare: (demo) => {
      if (options.capabilities)
        demo.ws.world.membership("mem_tch_1")!.capabilities = options.capabilities;
      options.prepare?.(demo);
    },
  });
}

describe("the grading queue screen", () => {
  it("offers to release students held at an earlier release, then says who is still held", async () => {
    // The closed databases test: Aarav's (absent) result went out earlier; two are marked since.
    await mount(GradingQueueScreen, { assignmentId: "asg_ct0", title: "" });
    const release = await screen.findByTestId("release-results");
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Grading queue");
    expect(release).toBeEnabled();
    fireEvent.click(release);
    const dialog = await screen.findByTestId("release-confirm");
    expect(dialog).toHaveTextContent(
      "2 Students whose test is fully marked (including marks entered from paper) will see their marks and feedback now. 1 Student is held until their work is marked and released.",
    );
    fireEvent.click(within(dialog).getByTestId("release-confirm-confirm"));
    expect(await screen.findByTestId("release-notice")).toHaveTextContent("2 released, 1 held");
    expect(await screen.findByTestId("release-done")).toHaveTextContent(
      "Results are released.1 Student is still held until their work is marked.",
    );
  });

  it("counts marks from paper as marks, and tells a teacher without release rights who releases", async () => {
    await mount(
      GradingQueueScreen,
      { assignmentId: "asg_11b_db", title: "Databases quick check" },
      { capabilities: ["content.author"] },
    );
    const tiles = await screen.findByTestId("queue-stats");
    expect(
      within(tiles)
        .getAllByRole("definition")
        .map((d) => d.textContent),
    ).toEqual(["0", "2", "1", "1"]);
    expect(tiles).toHaveTextContent("Marked on paper");
    expect(screen.getByTestId("release-not-allowed")).toBeInTheDocument();
    expect(screen.queryByTestId("release-results")).toBeNull();
    expect(within(screen.getByTestId("queue-mem_stu_7")).queryByRole("button")).toBeNull();
  });
});

describe("marking one student", () => {
  it("has nothing to mark before the grade run", async () => {
    await mount(AttemptGradingScreen, { assignmentId: "asg_ct1", membershipId: "mem_stu_2" });
    // Before the grade run there is nothing to mark.
    expect(
      await screen.findByText("Scores the closed attempts. Written answers still wait for you."),
    ).toBeInTheDocument();
  });

  it("answers another teacher's save with Use latest or Keep mine, never a silent overwrite", async () => {
    const demo = await mount(
      AttemptGradingScreen,
      { assignmentId: "asg_ct1", membershipId: "mem_stu_2" },
      {
        prepare: ({ ws }) => runGrading(ws.world, entryOf(assignmentsOf(ws.world), "asg_ct1")!),
      },
    );
    expect(await screen.findByTestId("counted-note")).toBeInTheDocument();
    expect(screen.getByTestId("not-counted-6")).toBeInTheDocument();
    expect(screen.queryByTestId("save-item-6")).toBeNull();

    fireEvent.change(screen.getByTestId("criterion-5-c1"), { target: { value: "2" } });
    fireEvent.change(screen.getByTestId("feedback-5"), { target: { value: "Name the cookie." } });
    // Another teacher marks the same answer meanwhile.
    const queue = await demo.api.teacher.gradingQueue(SCHOOL, "asg_ct1");
    const row = queue.ok ? queue.value.rows.find((r) => r.membershipId === "mem_stu_2")! : null;
    await demo.api.teacher.gradeItem(SCHOOL, "asg_ct1", row!.attemptId!, {
      expectedGeneration: row!.generation,
      itemIndex: 5,
      awarded: 1,
      feedback: "",
      criteria: [{ id: "c1", awarded: 1 }],
    });

    fireEvent.click(screen.getByTestId("save-item-5"));
    const keep = await screen.findByRole("button", { name: "Keep mine" });
    expect(screen.getByRole("button", { name: "Use latest" })).toBeInTheDocument();
    expect(screen.getByTestId("criterion-5-c1")).toHaveValue("2");
    await waitFor(() => expect(keep).toBeEnabled());
    fireEvent.click(keep);
    fireEvent.click(screen.getByTestId("save-item-5"));
    expect(await screen.findByText("Mark saved")).toBeInTheDocument();
    const after = await demo.api.teacher.gradingQueue(SCHOOL, "asg_ct1");
    expect(
      after.ok && after.value.rows.find((r) => r.membershipId === "mem_stu_2")!.items[5],
    ).toMatchObject({ awarded: 2, feedback: "Name the cookie." });
  });

  it("marks a written answer whose question has no rubric with one mark field", async () => {
    const demo = await mount(
      AttemptGradingScreen,
      { assignmentId: "asg_ct1", membershipId: "mem_stu_2" },
      {
        prepare: ({ ws }) => {
          // A written question kept from before rubrics were asked for.
          // Copies, not edits: the seeded questions are shared by every demo world.
          const bare = <B extends QuestionBody>(body: B): B =>
            body.type === "short_answer" || body.type === "programming"
              ? { ...body, criteria: [] }
              : body;
          for (const v of bankArea(ws.world).bank.versions.values())
            v.content = { ...v.content, body: bare(v.content.body) };
          for (const paper of papersOf(ws.world).papers)
            paper.questions = paper.questions.map((q) => ({ ...q, body: bare(q.body) }));
          runGrading(ws.world, entryOf(assignmentsOf(ws.world), "asg_ct1")!);
        },
      },
    );
    expect(await screen.findByTestId("counted-note")).toBeInTheDocument();
    const field = await screen.findByTestId("awarded-5");
    expect(screen.queryByTestId("criterion-5-c1")).toBeNull();
    fireEvent.change(field, { target: { value: "2" } });
    fireEvent.click(screen.getByTestId("save-item-5"));
    expect(await screen.findByText("Mark saved")).toBeInTheDocument();
    const after = await demo.api.teacher.gradingQueue(SCHOOL, "asg_ct1");
    expect(
      after.ok && after.value.rows.find((r) => r.membershipId === "mem_stu_2")!.items[5],
    ).toMatchObject({ status: "teacher", awarded: 2, criteria: [] });
  });
});
