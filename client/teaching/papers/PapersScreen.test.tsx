import { configure, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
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
    expect(
      within(screen.getByTestId("paper-pap_11_dbms")).getByText("Published"),
    ).toBeInTheDocument();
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
