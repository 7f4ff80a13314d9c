import { fireEvent, render, screen, within } from "@testing-library/react";
import { demoFacades, SCHOOL } from "../../demo/school/testing";
import type { ConsentDeps } from "./ConsentScreen";
import { ConsentScreen } from "./ConsentScreen";

// Half past one at night in India, still the evening before in UTC.
const NOW = Date.parse("2026-08-10T20:00:00Z");

function renderConsent() {
  const school = demoFacades();
  const { workspace } = school.admin;
  const attest = vi.fn(workspace.attestConsent);
  const deps: ConsentDeps = {
    workspace: {
      consents: workspace.consents,
      attestConsent: attest,
      withdrawConsent: workspace.withdrawConsent,
    },
    now: () => NOW,
  };
  render(<ConsentScreen deps={deps} schoolId={SCHOOL} />);
  return { school, attest };
}

const type = (testId: string, value: string) =>
  fireEvent.change(screen.getByTestId(testId), { target: { value } });

describe("guardian consent screen", () => {
  it("records a consent from a form preset to a mother's signed form on India's date, keeping it through a refusal", async () => {
    const { attest } = renderConsent();
    const row = within(await screen.findByTestId("consent-mem_stu_3"));
    fireEvent.click(row.getByRole("button", { name: "Record consent" }));
    expect(screen.getByTestId("consent-relationship")).toHaveDisplayValue("Mother");
    expect(screen.getByTestId("consent-method")).toHaveDisplayValue("Signed form");
    expect(screen.getByTestId("consent-date")).toHaveValue("2026-08-11");

    type("consent-guardian", "Milind Gokhale");
    type("consent-mobile", "1234567890");
    type("consent-relationship", "father");
    type("consent-method", "in_person");
    type("consent-date", "2026-08-12");
    expect(screen.getByText("The date cannot be later than today.")).toBeInTheDocument();
    expect(screen.getByTestId("consent-record-save")).toBeDisabled();
    type("consent-date", "2026-08-11");

    // Ten digits, but no Indian mobile: the service's words, the form as it was.
    fireEvent.click(screen.getByTestId("consent-record-save"));
    expect(
      await screen.findByText("Enter a 10-digit Indian mobile number for the guardian."),
    ).toBeInTheDocument();
    expect(screen.getByTestId("consent-guardian")).toHaveValue("Milind Gokhale");

    type("consent-mobile", "9822011185");
    fireEvent.click(screen.getByTestId("consent-record-save"));
    expect(await row.findByText("Consent recorded")).toBeInTheDocument();
    expect(row.getByText(/\*{6}1185/)).toBeInTheDocument();
    expect(screen.queryByTestId("consent-record")).toBeNull();
    expect(document.body.innerHTML).not.toContain("9822011185");
    expect(attest).toHaveBeenLastCalledWith(SCHOOL, "mem_stu_3", {
      noticeVersionId: expect.any(String),
      guardian: { name: "Milind Gokhale", relationship: "father", mobile: "9822011185" },
      method: "in_person",
      attestedOn: "2026-08-11",
      evidenceRef: null,
    });
  });

  it("adds a withdrawal as a new record, which puts the student back to pending", async () => {
    renderConsent();
    const row = within(await screen.findByTestId("consent-mem_stu_1"));
    fireEvent.click(row.getByRole("button", { name: "Record withdrawal" }));
    expect(screen.getByTestId("consent-withdraw-method")).toHaveDisplayValue("Signed form");
    expect(screen.getByTestId("consent-withdraw-save")).toBeDisabled();
    type("consent-withdraw-method", "phone_call");
    type("consent-reason", "   ");
    expect(screen.getByTestId("consent-withdraw-save")).toBeDisabled();
    type("consent-reason", "The family moved to Nashik.");
    fireEvent.click(screen.getByTestId("consent-withdraw-save"));
    expect(await row.findByText("Consent pending")).toBeInTheDocument();
    expect(row.getByRole("button", { name: "Record consent" })).toBeInTheDocument();
  });
});
