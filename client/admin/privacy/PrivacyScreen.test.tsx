import { fireEvent, render, screen, within } from "@testing-library/react";
import { demoFacades, SCHOOL } from "../../demo/school/testing";
import type { PrivacyDeps } from "./PrivacyScreen";
import { PrivacyScreen } from "./PrivacyScreen";

function renderPrivacy() {
  const school = demoFacades();
  const { api, workspace } = school.admin;
  const decide = vi.fn(workspace.decideDataRequest);
  const deps: PrivacyDeps = {
    api: { schoolAdmin: { members: api.schoolAdmin.members } },
    workspace: { dataRequests: workspace.dataRequests, decideDataRequest: decide },
  };
  render(<PrivacyScreen deps={deps} schoolId={SCHOOL} />);
  return { school, decide };
}

async function open(requestId: string, action: "Complete" | "Refuse") {
  const row = within(await screen.findByTestId(`privacy-${requestId}`));
  fireEvent.click(row.getByRole("button", { name: new RegExp(`^${action}`) }));
  return screen.getByTestId("privacy-decision");
}

const reason = (text: string) =>
  fireEvent.change(screen.getByTestId("privacy-reason"), { target: { value: text } });

describe("privacy requests", () => {
  it("completes a deletion only after a danger confirmation naming the student", async () => {
    const { decide } = renderPrivacy();
    await open("dreq_3", "Complete");
    expect(screen.getByTestId("privacy-save")).toBeDisabled();
    reason("  Verified with the guardian in the office. ");
    fireEvent.click(screen.getByTestId("privacy-save"));

    const dialog = within(screen.getByTestId("privacy-delete"));
    expect(dialog.getByText("Delete the data of Tanvi Bhosale?")).toBeInTheDocument();
    fireEvent.click(dialog.getByRole("button", { name: "Cancel" }));
    expect(decide).not.toHaveBeenCalled();

    fireEvent.click(screen.getByTestId("privacy-save"));
    fireEvent.click(
      within(screen.getByTestId("privacy-delete")).getByRole("button", {
        name: "Delete the data of Tanvi Bhosale",
      }),
    );
    const row = within(await screen.findByTestId("privacy-dreq_3"));
    expect(await row.findByText("Completed")).toBeInTheDocument();
    expect(decide).toHaveBeenCalledWith(SCHOOL, "dreq_3", {
      decision: "complete",
      reason: "Verified with the guardian in the office.",
    });
    expect(screen.queryByTestId("privacy-decision")).toBeNull();
  });

  it("keeps the reason when someone else decided the request first", async () => {
    const { school } = renderPrivacy();
    await open("dreq_1", "Refuse");
    reason("The student asked in person to cancel it.");
    await school.admin.workspace.decideDataRequest(SCHOOL, "dreq_1", {
      decision: "complete",
      reason: "Copy handed over.",
    });
    fireEvent.click(screen.getByTestId("privacy-save"));
    expect(await screen.findByText("This request has already been decided.")).toBeInTheDocument();
    expect(screen.getByTestId("privacy-reason")).toHaveValue(
      "The student asked in person to cancel it.",
    );
  });
});
