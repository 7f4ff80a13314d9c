import { configure, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { assignmentsOf } from "../../demo/assignments/state";
import type { DemoApi } from "../../demo/testing/demoApi";
import { mountOnDemo, type Mounted } from "../../demo/testing/mount";
import { ClassTestsScreen } from "./ClassTestsScreen";

const CREATE = "POST /api/v1/schools/sch_demo/assignments";

async function openScreen(prepare: (demo: DemoApi) => void = () => undefined) {
  const mounted = await mountOnDemo((demo) => {
    prepare(demo);
    return <ClassTestsScreen route={{ name: "tests" }} navigate={vi.fn()} />;
  });
  await screen.findByTestId("new-test-form");
  return mounted;
}

// Fills the three steps for XI-A with the first XI paper, opening now.
async function fillForm(user: ReturnType<typeof userEvent.setup>, paperId = "pap_11_ut1") {
  await user.selectOptions(screen.getByTestId("pick-paper"), paperId);
  await user.click(screen.getByTestId("test-next"));
  await user.selectOptions(screen.getByTestId("pick-class"), "cls_11a");
  await screen.findByTestId("recipient-mem_stu_1");
}

const drafts = (demo: Mounted) =>
  assignmentsOf(demo.ws.world).entries.filter(
    (e) => e.createdBy === "mem_tch_1" && e.record.state === "draft",
  );

// Driven key by key over a whole demo school: slow on a busy machine, so longer limits.
configure({ asyncUtilTimeout: 5000 });

describe("the class tests screen", { timeout: 30000 }, () => {
  it("walks the three steps, saves a draft for the chosen students and publishes it", async () => {
    const user = userEvent.setup();
    const demo = await openScreen();
    expect(screen.getByTestId("test-need")).toHaveTextContent("Pick a paper to continue");
    expect(screen.getByTestId("test-next")).toBeDisabled();

    await fillForm(user);
    expect(screen.getByTestId("test-step")).toHaveTextContent("Step 2 of 3 · Who");
    expect(screen.getByTestId("recipients")).toHaveTextContent("4 of 4 students get this test");
    await user.click(screen.getByTestId("recipient-mem_stu_4"));
    expect(screen.getByTestId("recipients")).toHaveTextContent("3 of 4 students get this test");
    expect(screen.getByTestId("recipients-all")).toHaveTextContent("Select all");
    await user.click(screen.getByTestId("test-next"));

    await user.clear(screen.getByTestId("open-for"));
    await user.type(screen.getByTestId("open-for"), "1");
    await user.clear(screen.getByTestId("duration"));
    await user.type(screen.getByTestId("duration"), "61");
    expect(screen.getByTestId("test-need")).toHaveTextContent(
      "Make the test open at least as long as its time limit",
    );
    expect(screen.getByTestId("sched-window-short")).toBeInTheDocument();
    expect(screen.getByTestId("create-test")).toBeDisabled();
    await user.clear(screen.getByTestId("duration"));
    await user.type(screen.getByTestId("duration"), "45{Enter}");

    await screen.findByTestId("tests-notice");
    expect(screen.getByTestId("test-step")).toHaveTextContent("Step 1 of 3");
    const made = drafts(demo).find((e) => e.record.title === "XI Unit test 1")!;
    expect(made.record.recipients.map((r) => r.membershipId)).toEqual([
      "mem_stu_1",
      "mem_stu_2",
      "mem_stu_3",
    ]);
    expect(Date.parse(made.record.closesAt) - Date.parse(made.record.opensAt)).toBe(3600000);

    const row = await screen.findByTestId(`assignment-${made.record.id}`);
    await user.click(within(row).getByTestId(`publish-${made.record.id}`));
    expect(screen.getByTestId("publish-test-confirm")).toHaveTextContent(
      'Students on the list will see "XI Unit test 1" when it opens.',
    );
    expect(screen.queryByTestId("publish-closed-warning")).toBeNull();
    await user.click(screen.getByTestId("publish-test-confirm-confirm"));
    await waitFor(() =>
      expect(screen.getByTestId("tests-notice")).toHaveTextContent("Test published"),
    );
    expect(made.record.state).toBe("published");
  });

  it("locks a half-saved draft, finishes it on retry without a second class test, or lets it go", async () => {
    const user = userEvent.setup();
    const demo = await openScreen();
    await fillForm(user);
    await user.click(screen.getByTestId("test-next"));
    demo.failNext("PUT", "/recipients", 503, "SERVICE_UNAVAILABLE");
    await user.click(screen.getByTestId("create-test"));

    await screen.findByTestId("recipients-retry");
    expect(screen.getByTestId("duration")).toBeDisabled();
    expect(screen.queryByTestId("test-back")).toBeNull();
    await user.click(screen.getByTestId("create-test"));
    await screen.findByTestId("tests-notice");
    expect(demo.requests.filter((r) => r === CREATE)).toHaveLength(1);
    expect(
      drafts(demo).filter((e) => e.record.title === "XI Unit test 1")[0]!.record.recipients,
    ).toHaveLength(4);

    await user.type(screen.getByTestId("test-title"), "Second");
    await user.click(screen.getByTestId("test-next"));
    await user.click(screen.getByTestId("test-next"));
    demo.failNext("PUT", "/recipients", 503, "SERVICE_UNAVAILABLE");
    await user.click(screen.getByTestId("create-test"));
    await user.click(await screen.findByTestId("discard-draft"));
    expect(screen.queryByTestId("recipients-retry")).toBeNull();
    expect(screen.getByTestId("duration")).toBeEnabled();
    expect(demo.requests.filter((r) => r === CREATE)).toHaveLength(2);
  });

  it("warns when the paper's class level differs from the class's", async () => {
    const user = userEvent.setup();
    await openScreen();
    await fillForm(user, "pap_12_js");
    expect(screen.getByTestId("sched-level-mismatch")).toHaveTextContent(
      "This paper is for Class XII, but XI-A is Class XI.",
    );
    expect(screen.getByTestId("test-next")).toBeEnabled();
  });

  it("warns before publishing a draft whose window has already closed", async () => {
    const user = userEvent.setup();
    await openScreen((demo) => {
      const draft = assignmentsOf(demo.ws.world).entries.find(
        (e) => e.record.id === "asg_11a_sql",
      )!;
      draft.record.opensAt = new Date(Date.now() - 7200000).toISOString();
      draft.record.closesAt = new Date(Date.now() - 60000).toISOString();
    });
    await user.click(await screen.findByTestId("publish-asg_11a_sql"));
    expect(screen.getByTestId("publish-closed-warning")).toBeInTheDocument();
    await user.keyboard("{Escape}");
    expect(screen.queryByTestId("publish-test-confirm")).toBeNull();
  });
});
