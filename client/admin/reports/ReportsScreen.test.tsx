import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { TextFile } from "../../core/boot/files";
import { ok } from "../../core/result";
import { mountOnDemo } from "../../demo/testing/mount";
import { adminFigureText } from "../../core/reports/reportFigures";
import { ReportsScreen } from "./ReportsScreen";

function mount(params: Record<string, string> = {}) {
  const saved: TextFile[] = [];
  const files = {
    saveText: async (file: TextFile) => {
      saved.push(file);
      return ok({ saved: true, name: file.suggestedName });
    },
  };
  const mounted = mountOnDemo(
    () => <ReportsScreen route={{ name: "reports", params }} navigate={vi.fn()} />,
    { persona: "school_admin", deps: () => ({ files }) },
  );
  return { mounted, saved };
}

const reportReads = (requests: string[]) =>
  requests.filter((r) => r.endsWith("/reports/class-marks")).length;

describe("the admin's reports", () => {
  it("lists only published tests and reads nothing until one is chosen", async () => {
    const { mounted } = mount({ assignmentId: "asg_11a_sql" });
    const pick = await screen.findByTestId("report-pick");
    const options = within(pick)
      .getAllByRole("option")
      .map((o) => (o as HTMLOptionElement).value);
    expect(options[0]).toBe("");
    expect(options).toContain("asg_ct0");
    // A draft and a cancelled test have no marks to report.
    expect(options).not.toContain("asg_11a_sql");
    expect(options).not.toContain("asg_11b_web");
    expect(pick).toHaveValue("");
    expect(screen.getByText("Publish a class test to see its marks here")).toBeInTheDocument();
    expect(screen.queryByTestId("report-export")).toBeNull();
    expect(reportReads((await mounted).requests)).toBe(0);
  });

  it("shows the summary by the admin's number rule and downloads the class marks file", async () => {
    const { mounted, saved } = mount({ assignmentId: "asg_12a_rev" });
    const demo = await mounted;
    const summary = await screen.findByTestId("report-summary");
    const report = await demo.api.schoolAdmin.classMarks("sch_demo", "asg_12a_rev");
    if (!report.ok) throw new Error("no report");
    const s = report.value.summary;
    expect(within(summary).getByTestId("report-pending")).toHaveTextContent(String(s.pending));
    expect(within(summary).getByTestId("report-mean")).toHaveTextContent(
      `Mean${adminFigureText(s.mean)}`,
    );
    expect(screen.getByText("Fewer than five marks: treat the summary with care.")).toBeVisible();
    const row = screen.getByTestId("report-row-mem_stu_9");
    expect(row).toHaveTextContent("Grading");

    fireEvent.click(screen.getByTestId("report-export"));
    expect(await screen.findByRole("status")).toHaveTextContent(
      "Saved as class-marks-asg_12a_rev.csv",
    );
    expect(saved[0]!.text).toMatch(/^assignment_id,asg_12a_rev\r\n/);
    expect(saved[0]!.contentType).toBe("text/csv;charset=utf-8");
  });

  it("reads another test when the choice changes", async () => {
    const { mounted } = mount();
    const pick = await screen.findByTestId("report-pick");
    fireEvent.change(pick, { target: { value: "asg_ct0" } });
    await screen.findByTestId("report-summary");
    expect(screen.getByTestId("report-range")).toHaveTextContent(/^Range\d+(\.\d)?–\d+(\.\d)?$/);
    await waitFor(async () => expect(reportReads((await mounted).requests)).toBe(1));
  });
});
