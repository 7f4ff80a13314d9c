import { configure, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { mountOnDemo } from "../../demo/testing/mount";
import { TeacherHome } from "./TeacherHome";

// Driven key by key over a whole demo school: slow on a busy machine, so longer limits.
configure({ asyncUtilTimeout: 5000 });

describe("the teacher home", { timeout: 30000 }, () => {
  it("counts her classes and live tests, lists them, and leads to each task", async () => {
    const user = userEvent.setup();
    const navigate = vi.fn();
    await mountOnDemo(() => <TeacherHome route={{ name: "home" }} navigate={navigate} />);
    const stats = screen.getByTestId("teacher-stats");
    await within(stats).findByText("5");
    expect(within(stats).getByText("2")).toBeInTheDocument();
    expect(screen.getByTestId("class-cls_11a")).toHaveTextContent("Class XI");
    expect(screen.queryByTestId("class-cls_12a")).toBeNull();
    expect(screen.getByTestId("assignment-asg_11b_web")).toHaveTextContent("Cancelled");
    expect(screen.queryByTestId("open-ledger-asg_11a_sql")).toBeNull();

    await user.click(screen.getByTestId("open-ledger-asg_11b_db"));
    expect(navigate).toHaveBeenLastCalledWith({
      name: "ledger",
      params: { assignmentId: "asg_11b_db" },
    });
    await user.click(screen.getByTestId("home-schedule-test"));
    expect(navigate).toHaveBeenLastCalledWith({ name: "tests" });
  });

  it("keeps the authoring buttons from a teacher who does not author", async () => {
    await mountOnDemo(() => <TeacherHome route={{ name: "home" }} navigate={vi.fn()} />, {
      prepare: (demo) => {
        demo.ws.world.membership("mem_tch_1")!.capabilities = ["grades.release"];
      },
    });
    await screen.findByTestId("class-cls_11a");
    expect(screen.queryByTestId("home-new-question")).toBeNull();
    expect(screen.getByTestId("home-announce")).toBeInTheDocument();
  });
});
