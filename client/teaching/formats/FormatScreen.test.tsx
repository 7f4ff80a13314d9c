import { configure, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { formatsOf } from "../../demo/formats/state";
import { mountOnDemo } from "../../demo/testing/mount";
import { FormatScreen } from "./FormatScreen";

const DRAFT = "fmt_school_11_edit";
const CELL = "cell-s3-xi-c2-introduction-to-dbms";

async function openFormat(versionId = DRAFT, navigate = vi.fn()) {
  const mounted = await mountOnDemo(() => (
    <FormatScreen route={{ name: "format", params: { versionId } }} navigate={navigate} />
  ));
  await screen.findByTestId("format-matrix");
  return { ...mounted, navigate };
}

const stored = (demo: Awaited<ReturnType<typeof openFormat>>, id = DRAFT) =>
  formatsOf(demo.ws.world).formats.find((f) => f.version.id === id)!.version;

// Driven key by key over a whole demo school: slow on a busy machine, so longer limits.
configure({ asyncUtilTimeout: 5000 });

describe("the format screen", { timeout: 30000 }, () => {
  it("keeps 7.5 or -1 as typed key by key, shows the cell invalid and holds the save, then saves a valid cell", async () => {
    const user = userEvent.setup();
    const demo = await openFormat();
    const cell = screen.getByTestId(CELL);
    expect(screen.getByTestId("format-compile")).toBeEnabled();
    expect(cell).toHaveValue("0");

    // "-1" typed over a 1 stays "-1": never filtered into 11.
    await user.clear(cell);
    await user.type(cell, "1");
    await user.tripleClick(cell);
    await user.keyboard("-1");
    expect(cell).toHaveValue("-1");
    expect(cell).toHaveAttribute("aria-invalid", "true");
    await user.clear(cell);
    await user.type(cell, "7.5");
    expect(cell).toHaveValue("7.5");
    expect(cell).toHaveAttribute("aria-invalid", "true");
    expect(cell).toHaveAccessibleDescription("Enter whole marks from 0 to 99 in every cell.");
    expect(screen.getByTestId("format-matrix-invalid")).toBeInTheDocument();
    expect(screen.queryByTestId("format-compile")).toBeNull();
    expect(screen.getByTestId("format-save")).toBeDisabled();
    await user.clear(cell);
    await user.type(cell, "100");
    expect(cell).toHaveValue("100");
    expect(screen.getByTestId("format-save")).toBeDisabled();
    expect(demo.requests.filter((r) => r.startsWith("PUT"))).toEqual([]);

    // Back to the service's own value: nothing is invalid or changed any more.
    await user.clear(cell);
    await user.type(cell, "0");
    expect(cell).not.toHaveAttribute("aria-invalid");
    expect(screen.queryByTestId("format-matrix-invalid")).toBeNull();
    expect(screen.getByTestId("format-compile")).toBeEnabled();

    // Move one mark from Cyber Law to DBMS, so the row still adds up.
    await user.clear(cell);
    await user.paste("1");
    const law = screen.getByTestId("cell-s3-xi-c4-cyber-law");
    await user.clear(law);
    expect(law).toHaveValue("");
    await user.click(screen.getByTestId("format-save"));

    await screen.findByTestId("format-notice");
    expect(stored(demo).definition.sections[2]!.chapterOffered).toEqual({
      "xi-c1-basics-of-it": 2,
      "xi-c2-introduction-to-dbms": 1,
      "xi-c3-impressive-web-designing": 1,
    });
    expect(stored(demo).definition.sections[2]!.code).toBe("C");
    expect(await screen.findByTestId("format-not-compiled")).toBeInTheDocument();

    await user.click(screen.getByTestId("format-compile"));
    await waitFor(() =>
      expect(screen.getByTestId("format-plan")).toHaveTextContent(
        "Compiled: valid, 25 counted marks.",
      ),
    );
    expect(screen.getByTestId("format-ranges")).toHaveTextContent(
      "Introduction to DBMS: Offered 8 · Counted (depends on choice) 5–8",
    );
    await user.click(screen.getByTestId("format-approve"));
    await screen.findByText("Compiled version approved.");
    await user.click(screen.getByTestId("format-publish"));
    await screen.findByText("Format published.");
    expect(stored(demo).state).toBe("published");
    expect(screen.getByTestId("format-fork")).toBeInTheDocument();
  });

  it("shows diagnostics as text and leaves a failed save's cells as typed", async () => {
    const user = userEvent.setup();
    const demo = await openFormat("fmt_school_11_errors");
    expect(screen.getByTestId("format-plan")).toHaveTextContent("Compiled with errors.");
    expect(
      within(screen.getByTestId("format-diagnostics")).getAllByRole("listitem")[0],
    ).toHaveTextContent("Error: CELL_NOT_WHOLE_ITEMS s6 xi-c2-introduction-to-dbms");

    demo.failNext("PUT", `/format-versions/fmt_school_11_errors`, 409, "REVISION_CONFLICT");
    const cell = screen.getByTestId("cell-s6-xi-c2-introduction-to-dbms");
    await user.clear(cell);
    await user.type(cell, "3");
    await user.click(screen.getByTestId("format-save"));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Someone else changed this. Reload to see the latest version.",
    );
    expect(cell).toHaveValue("3");
  });

  it("offers the default only after a readiness check, and asks first when the bank falls short", async () => {
    const user = userEvent.setup();
    const demo = await openFormat("fmt_board_12_unit");
    expect(screen.queryByTestId("format-default")).toBeNull();
    expect(
      screen.getByText("Check readiness for this version before using it as the default."),
    ).toBeInTheDocument();
    await user.click(screen.getByTestId("format-readiness"));
    expect(await screen.findByTestId("format-readiness-state")).toHaveTextContent(
      "Not ready: some cells are short.",
    );
    await user.click(screen.getByTestId("format-default"));
    await user.click(screen.getByTestId("format-default-confirm-cancel"));
    expect(demo.requests.some((r) => r.endsWith("/format-defaults"))).toBe(false);
    await user.click(screen.getByTestId("format-default"));
    await user.click(screen.getByTestId("format-default-confirm-confirm"));
    await screen.findByText("This format is now the default for its slot.");
    expect(formatsOf(demo.ws.world).defaults.find((d) => d.classLevel === 12)).toMatchObject({
      versionId: "fmt_board_12_unit",
      revision: 3,
    });
  });

  it("opens the new school copy after forking", async () => {
    const user = userEvent.setup();
    const { navigate } = await openFormat("fmt_board_11_unit");
    await user.click(screen.getByTestId("format-fork"));
    await waitFor(() => expect(navigate).toHaveBeenCalledTimes(1));
    expect(navigate.mock.calls[0]![0]).toMatchObject({
      name: "format",
      params: { versionId: expect.stringMatching(/^fmt_/) },
    });
  });
});
