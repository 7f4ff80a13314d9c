import { configure, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { paperOf, papersOf } from "../../demo/papers/state";
import { mountOnDemo } from "../../demo/testing/mount";
import { PapersScreen } from "./PapersScreen";

const NOW = Date.parse("2026-12-11T06:00:00Z");

async function openPapers(locale: "en" | "mr" = "en", openWeb?: (path: string) => Promise<void>) {
  const mounted = await mountOnDemo(
    () => <PapersScreen route={{ name: "papers" }} navigate={vi.fn()} />,
    { locale, now: () => NOW, deps: () => (openWeb ? { shell: { openWeb } as never } : {}) },
  );
  await screen.findByTestId("paper-list");
  return mounted;
}

// Driven key by key over a whole demo school: slow on a busy machine, so longer limits.
configure({ asyncUtilTimeout: 5000 });

describe("the papers screen", { timeout: 30000 }, () => {
  it("keeps a paper with findings from publishing and sends the teacher to the staff console", async () => {
    const user = userEvent.setup();
    const demo = await openPapers("mr");
    await user.click(screen.getByTestId("paper-publish-pap_12_board"));
    const review = await screen.findByTestId("paper-review");
    expect(within(review).getByTestId("paper-review-issues")).toHaveTextContent(
      "एक जागा भरलेली नाही",
    );
    expect(within(review).getByTestId("paper-review-publish")).toBeDisabled();
    await user.click(within(review).getByTestId("paper-review-web"));
    expect(demo.opened).toEqual(["/admin/schools/sch_demo?tab=papers&lang=mr"]);
    expect(within(review).queryByTestId("web-not-in-demo")).not.toBeInTheDocument();
  });

  it("says in the demo that the staff console is not part of it", async () => {
    const user = userEvent.setup();
    await openPapers("en", () => Promise.reject("demo mode"));
    await user.click(screen.getByTestId("paper-publish-pap_12_board"));
    const review = await screen.findByTestId("paper-review");
    await user.click(within(review).getByTestId("paper-review-web"));
    expect(within(review).getByTestId("web-not-in-demo")).toHaveTextContent(
      "The staff console and the other pages of the service on the web are not part of the demo.",
    );
  });

  it("publishes a clean paper from its review", async () => {
    const user = userEvent.setup();
    await openPapers();
    await user.click(screen.getByTestId("paper-publish-pap_11_dbms"));
    const summary = await screen.findByTestId("paper-review-summary");
    expect(summary).toHaveTextContent(/^Class XI · 17 questions · 25 marks$/);
    expect(screen.getByText("The paper passes every check.")).toBeInTheDocument();
    await user.click(screen.getByTestId("paper-review-publish"));
    await waitFor(() =>
      expect(screen.getByTestId("papers-notice")).toHaveTextContent("Paper published"),
    );
    expect(screen.queryByTestId("paper-review")).toBeNull();
    // The list is read again after the publish; on a loaded machine the notice can come first.
    await waitFor(() =>
      expect(
        within(screen.getByTestId("paper-pap_11_dbms")).getByText("Published"),
      ).toBeInTheDocument(),
    );
  });

  it("lists the paper's questions in order with their marks, and prints the paper from its preview", async () => {
    const user = userEvent.setup();
    const printed: string[] = [];
    const print = vi.spyOn(window, "print").mockImplementation(() => {
      printed.push(document.querySelector("[data-print-paper]")?.textContent ?? "");
    });
    const demo = await openPapers();
    const paper = paperOf(papersOf(demo.ws.world), "pap_11_dbms")!;
    await user.click(screen.getByTestId("paper-publish-pap_11_dbms"));
    const list = await screen.findByTestId("paper-review-questions");
    const rows = within(list).getAllByRole("listitem");
    expect(rows).toHaveLength(17);
    const stems = paper.summary.items.map(
      (item) => paper.questions.find((q) => q.versionId === item.versionId)!.stem,
    );
    rows.forEach((row, i) => {
      const item = paper.summary.items[i]!;
      expect(row).toHaveAttribute("data-testid", `paper-question-${i + 1}`);
      expect(row.textContent).toContain(stems[i]!);
      expect(row).toHaveTextContent(new RegExp(`· ${item.marks} marks?$`));
    });
    expect(within(list).getAllByRole("heading", { level: 3 })[1]).toHaveTextContent("Section A");

    expect(screen.queryByTestId("paper-sheet")).toBeNull();
    await user.click(screen.getByTestId("paper-review-preview"));
    const sheet = screen.getByTestId("paper-sheet");
    expect(sheet).toHaveTextContent(paper.summary.title);
    expect(sheet).toHaveTextContent("Class XI · 17 questions · 25 marks");
    expect(within(sheet).getAllByTestId(/^paper-sheet-question-/)).toHaveLength(17);
    await user.click(screen.getByTestId("paper-print"));
    expect(print).toHaveBeenCalledTimes(1);
    expect(printed[0]).toContain(paper.summary.title);
    for (const stem of stems) expect(printed[0]).toContain(stem);
    // Publishing is still the teacher's step, after the preview.
    expect(screen.getByTestId("paper-review-publish")).toBeEnabled();
    await user.click(screen.getByTestId("paper-preview-close"));
    expect(screen.queryByTestId("paper-sheet")).toBeNull();
    print.mockRestore();
  });

  it("shows a published paper's questions for printing, and nothing that would change it", async () => {
    const user = userEvent.setup();
    await openPapers();
    expect(screen.queryByTestId("paper-view-pap_11_dbms")).toBeNull();
    await user.click(screen.getByTestId("paper-view-pap_11_ut1"));
    const review = await screen.findByTestId("paper-review");
    expect(await within(review).findByTestId("paper-review-questions")).toBeInTheDocument();
    expect(within(review).getByTestId("paper-review-preview")).toBeEnabled();
    expect(within(review).queryByTestId("paper-review-publish")).toBeNull();
    await user.click(within(review).getByRole("button", { name: "Close" }));
    expect(screen.queryByTestId("paper-review")).toBeNull();
  });

  it("shows an error with Try again when a question of the paper cannot be read", async () => {
    const user = userEvent.setup();
    const demo = await openPapers();
    const first = paperOf(papersOf(demo.ws.world), "pap_11_dbms")!.summary.items[0]!;
    demo.failNext("GET", `/question-versions/${first.versionId}`, 503, "SERVICE_UNAVAILABLE");
    await user.click(screen.getByTestId("paper-publish-pap_11_dbms"));
    const review = await screen.findByTestId("paper-review");
    const retry = await within(review).findByRole("button", { name: "Try again" });
    expect(within(review).getByTestId("paper-review-summary")).toBeInTheDocument();
    await user.click(retry);
    expect(await within(review).findByTestId("paper-review-questions")).toBeInTheDocument();
  });

  it("suggests a title from the chosen format and builds the paper as a draft", async () => {
    const user = userEvent.setup();
    const demo = await openPapers();
    expect(screen.getByTestId("create-paper")).toBeDisabled();
    await user.selectOptions(screen.getByTestId("format"), "fmt_board_11_unit");
    expect(screen.getByTestId("paper-title")).toHaveValue("XI Unit test, 11 Dec");
    await user.click(screen.getByTestId("create-paper"));
    await waitFor(() =>
      expect(screen.getByTestId("papers-notice")).toHaveTextContent("Paper built as a draft"),
    );
    // The list is read again after the build; the form returns with it.
    expect(await screen.findByTestId("paper-title")).toHaveValue("");
    expect(within(screen.getByTestId("paper-list")).getAllByRole("listitem")[0]).toHaveTextContent(
      "XI Unit test, 11 Dec",
    );
    expect(demo.requests.filter((r) => r === "POST /api/v1/schools/sch_demo/papers")).toHaveLength(
      1,
    );
  });
});
