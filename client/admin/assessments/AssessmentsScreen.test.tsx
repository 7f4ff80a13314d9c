import { configure, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { mountOnDemo } from "../../demo/testing/mount";
import { AssessmentsScreen } from "./AssessmentsScreen";

// Driven key by key over a whole demo school: slow on a busy machine, so longer limits.
configure({ asyncUtilTimeout: 5000 });

describe("the administrators' assessments list", { timeout: 30000 }, () => {
  it("lists every class test newest first, searches title and class, and opens the marks report", async () => {
    const user = userEvent.setup();
    const navigate = vi.fn();
    await mountOnDemo(
      () => <AssessmentsScreen route={{ name: "assessments" }} navigate={navigate} />,
      {
        persona: "school_admin",
      },
    );
    await screen.findByTestId("admin-assessment-asg_12a_rev");
    const ids = () =>
      screen
        .getAllByTestId(/^admin-assessment-asg_[^-]+$/)
        .map((el) => el.dataset.testid!.slice(17));
    expect(ids()).toHaveLength(9);
    expect(ids().indexOf("asg_11b_db")).toBeLessThan(ids().indexOf("asg_12a_rev"));

    await user.type(screen.getByTestId("assessments-search"), "  xii-a ");
    expect(ids()).toEqual(["asg_12a_rev"]);
    await user.clear(screen.getByTestId("assessments-search"));
    await user.type(screen.getByTestId("assessments-search"), "nothing like this");
    expect(screen.getByText("No assessments yet")).toBeInTheDocument();

    await user.clear(screen.getByTestId("assessments-search"));
    await user.click(screen.getByTestId("admin-assessment-marks-asg_ct0"));
    expect(navigate).toHaveBeenCalledWith({ name: "reports", params: { assignmentId: "asg_ct0" } });
  });
});
