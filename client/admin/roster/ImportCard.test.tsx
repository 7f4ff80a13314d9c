import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { fail, ok } from "../../core/result";
import type { Result } from "../../core/result";
import { renderAdminRosterInFrame } from "../../core/frame/testing/fixtures";
import type { Classroom, CredentialSlips, RosterBatch } from "../../core/service";
import { deferred } from "../../core/ui/testing/deferred";
import { classesOf } from "../../demo/classes/state";
import { demoSchool, SCHOOL } from "../../demo/people/testing";
import { ImportCard } from "./ImportCard";
import type { RosterImportDeps } from "./useRosterImport";

const ROOMS: Classroom[] = [
  {
    id: "cls_12b",
    academicYearId: "ay_2026",
    name: "XII-B",
    standard: 12,
    medium: "mr",
    teacherMembershipIds: [],
  },
  {
    id: "cls_11a",
    academicYearId: "ay_2026",
    name: "XI-A",
    standard: 11,
    medium: "en",
    teacherMembershipIds: ["mem_tch_1"],
  },
];

const FIVE = [
  "1, Kiran Pawar, 2010-02-11",
  "2, ऋतुजा माने, 2009-11-30",
  "3, Yash Kulkarni, 2010-05-19",
  "4, Aditi Sawant, 2010-01-07",
  "5, Harsh Gaikwad, 2009-03-02",
].join("\n");

type RosterCalls = RosterImportDeps["workspace"];

function demoDeps(school = demoSchool()): RosterImportDeps {
  const { stageRoster, checkRoster, commitRoster, slips } = school.admin.workspace;
  return { workspace: { stageRoster, checkRoster, commitRoster, slips } };
}

/** The demo's import with some of its calls replaced. */
const changed = (deps: RosterImportDeps, change: Partial<RosterCalls>): RosterImportDeps => ({
  ...deps,
  workspace: { ...deps.workspace, ...change },
});

function renderCard(deps: RosterImportDeps) {
  const print = vi.fn();
  const onCommitted = vi.fn();
  const view = render(
    <ImportCard
      deps={deps}
      schoolId={SCHOOL}
      classrooms={ROOMS}
      initialClassroomId={null}
      print={print}
      onCommitted={onCommitted}
    />,
  );
  return { ...view, print, onCommitted };
}

const paste = (text: string) =>
  fireEvent.change(screen.getByTestId("import-rows"), { target: { value: text } });
const click = (testId: string) => fireEvent.click(screen.getByTestId(testId));

/** The card as the admin's roster screen inside the frame, so leaving goes through its guard. */
async function renderCardInFrame(deps: RosterImportDeps) {
  const Roster = () => (
    <ImportCard
      deps={deps}
      schoolId={SCHOOL}
      classrooms={ROOMS}
      initialClassroomId={null}
      print={vi.fn()}
      onCommitted={vi.fn()}
    />
  );
  renderAdminRosterInFrame(Roster);
  // The frame reads the account and the school profile as it opens.
  await act(async () => {});
}

async function validateFive() {
  paste(FIVE);
  click("import-stage");
  await waitFor(() => expect(screen.getByTestId("import-check")).toBeEnabled());
  click("import-check");
  await waitFor(() => expect(screen.getByTestId("import-commit")).toBeEnabled());
}

async function commitFive() {
  await validateFive();
  click("import-commit");
  expect(screen.getByTestId("roster-commit-confirm")).toHaveTextContent(
    "Classroom: XII-B · 5 students",
  );
  click("roster-commit-confirm-confirm");
  await waitFor(() => expect(screen.getByTestId("import-slips")).toBeEnabled());
}

async function commitAndPrint() {
  await commitFive();
  click("import-slips");
  expect(screen.getByTestId("roster-slips-confirm")).toHaveTextContent(
    "5 accounts get new temporary passwords",
  );
  click("roster-slips-confirm-confirm");
  return screen.findByTestId("credential-slips");
}

describe("roster import card", () => {
  it("checks, validates, commits and prints slips for five students", async () => {
    const { print, onCommitted } = renderCard(demoDeps());
    expect(screen.getByTestId("import-stage")).toBeDisabled();
    const slips = await commitAndPrint();
    expect(onCommitted).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("import-status")).toHaveTextContent("Batch status: Accounts created");
    const region = slips.querySelector("[data-print-only-region]")!;
    expect(within(region as HTMLElement).getAllByRole("listitem")).toHaveLength(5);
    expect(region).toHaveTextContent(/Username: kiran\.pawarTemporary password: \w{4}-\w{4}-\w{4}/);
    // Each slip names the class and roll number, so a stack of them can be sorted and handed out.
    expect(screen.getByTestId("slip-1")).toHaveTextContent(/^Kiran PawarClass: XII-B · Roll 1/);
    expect(screen.getByTestId("slip-class-5")).toHaveTextContent("Class: XII-B · Roll 5");

    // Once sent, the commit fixes the text and class until a new import starts.
    expect(screen.getByTestId("import-rows")).toHaveAttribute("readonly");
    expect(screen.getByTestId("import-class")).toBeDisabled();
    expect(screen.getByTestId("import-stage")).toBeDisabled();

    document.title = "Veridex";
    print.mockImplementation(() => expect(document.title).toBe("Credential slips"));
    click("slips-print");
    expect(print).toHaveBeenCalledTimes(1);
    act(() => void window.dispatchEvent(new Event("afterprint")));
    expect(document.title).toBe("Veridex");

    click("import-reset");
    expect(screen.queryByTestId("credential-slips")).toBeNull();
    expect(screen.getByTestId("import-rows")).toHaveValue("");
  });

  it("lists invalid rows, and the jump button selects the row's line", async () => {
    renderCard(demoDeps());
    const text = "1, Kiran Pawar, 2010-02-11\r\n\r\n2, Om, 2010-02-30\n\n  3a, @#$, 2010-01-01  \n";
    paste(text);
    click("import-stage");
    await waitFor(() => expect(screen.getByTestId("import-check")).toBeEnabled());
    expect(
      screen.getByText('Select "Validate" to check every row before creating accounts.'),
    ).toBeInTheDocument();
    click("import-check");
    const blocked = await screen.findByTestId("import-blocked");
    expect(blocked).toHaveTextContent("Accounts can't be created yet: 2 rows need fixing.");
    expect(blocked).toHaveTextContent(
      "Row 3 (@#$): no free username could be made from this name.",
    );
    expect(screen.getByTestId("import-rows")).toHaveAttribute("aria-invalid", "true");
    expect(screen.getByTestId("import-commit")).toBeDisabled();

    click("jump-row-3");
    const area = screen.getByTestId("import-rows") as HTMLTextAreaElement;
    expect(document.activeElement).toBe(area);
    // The text box reads its line breaks back as line feeds; the selection follows its value.
    expect(area.value.slice(area.selectionStart, area.selectionEnd)).toBe(
      "  3a, @#$, 2010-01-01  ",
    );
  });

  it("reads a spreadsheet's cells and says what it will send before anything is checked", async () => {
    const deps = demoDeps();
    const stage = vi.fn(deps.workspace.stageRoster);
    renderCard(changed(deps, { stageRoster: stage }));
    paste(
      [
        "Roll No\tName\tDate of birth",
        "1\tअनुष्का पवार\t14/05/2009",
        "\t\t",
        "2\tSharma, Priya\t04-06-2009",
        "3\tOm Kale\t2009-01-09",
        "",
      ].join("\r\n"),
    );
    const read = screen.getByTestId("import-read");
    expect(read).toHaveTextContent(
      "3 rows will be checked. The heading line was skipped. 1 empty row was skipped.",
    );
    expect(screen.getByTestId("import-dates")).toHaveTextContent(
      "2 dates of birth will be sent as YYYY-MM-DD, for example 14/05/2009 as 2009-05-14.",
    );
    expect(screen.getByTestId("import-dates")).toHaveTextContent("Row 2: 04-06-2009 as 2009-06-04");

    click("import-stage");
    await waitFor(() => expect(screen.getByTestId("import-check")).toBeEnabled());
    expect(stage.mock.calls[0]![1].rows).toEqual([
      { rollNumber: 1, displayName: "अनुष्का पवार", dateOfBirth: "2009-05-14" },
      { rollNumber: 2, displayName: "Sharma, Priya", dateOfBirth: "2009-06-04" },
      { rollNumber: 3, displayName: "Om Kale", dateOfBirth: "2009-01-09" },
    ]);
    click("import-check");
    await waitFor(() => expect(screen.getByTestId("import-commit")).toBeEnabled());
  });

  it("names a row without a name by its roll number, and jumps to it past skipped lines", async () => {
    renderCard(demoDeps());
    const text = "Roll\tName\tDOB\n1\tKiran Pawar\t11/02/2010\n\t\t\n7\t\t01/01/2010\n";
    paste(text);
    click("import-stage");
    await waitFor(() => expect(screen.getByTestId("import-check")).toBeEnabled());
    click("import-check");
    const blocked = await screen.findByTestId("import-blocked");
    expect(blocked).toHaveTextContent(
      "Row 2 (roll 7): the name is missing or longer than 80 characters.",
    );
    click("jump-row-2");
    const area = screen.getByTestId("import-rows") as HTMLTextAreaElement;
    expect(area.value.slice(area.selectionStart, area.selectionEnd)).toBe("7\t\t01/01/2010");
  });

  it("offers Check rows only once the text holds a row", () => {
    renderCard(demoDeps());
    paste("Roll, Name, Date of birth\n,,\n");
    expect(screen.getByTestId("import-stage")).toBeDisabled();
    expect(screen.getByTestId("import-read")).toHaveTextContent("0 rows will be checked.");
  });

  it.each([
    [
      "a UTF-8 CSV with a byte-order mark",
      () => new File(['\uFEFFRoll,Name,DOB\r\n1,"Sharma, Priya",14/05/2009\r\n'], "class.CSV"),
      // A text box keeps its line breaks as line feeds.
      'Roll,Name,DOB\n1,"Sharma, Priya",14/05/2009\n',
      "1 row will be checked. The heading line was skipped.",
    ],
    [
      "a workbook with date cells",
      () =>
        new File(
          [readFileSync(resolve(import.meta.dirname, "testdata/roster.xlsx"))],
          "roster.xlsx",
        ),
      "Roll No\tName\tDate of birth\n1\tअनुष्का पवार\t2009-05-14\n\t\t\n2\tSharma, Priya\t2010-01-01",
      "2 rows will be checked. The heading line was skipped. 1 empty row was skipped.",
    ],
  ])("fills the text box from %s, for the office to check", async (_case, file, text, read) => {
    renderCard(demoDeps());
    fireEvent.change(screen.getByTestId("import-file"), { target: { files: [file()] } });
    expect(await screen.findByTestId("import-file-read")).toHaveTextContent(
      `Rows from ${file().name} are in the box. Check them, then select "Check rows".`,
    );
    expect(screen.getByTestId("import-rows")).toHaveValue(text);
    expect(screen.getByTestId("import-read")).toHaveTextContent(read);
    expect(screen.getByTestId("import-stage")).toBeEnabled();
  });

  it.each([
    ["another kind of file", new File(["1, Om"], "class.txt"), "Choose a .csv or .xlsx file."],
    ["an empty file", new File([], "class.csv"), "This file has no rows."],
    [
      "a file over 10 MB",
      new File([new Uint8Array(10 * 1024 * 1024 + 1)], "class.csv"),
      "This file is larger than 10 MB.",
    ],
    [
      "a CSV that is not UTF-8",
      new File([new Uint8Array([0x31, 0x2c, 0xe9])], "class.csv"),
      "This file could not be read.",
    ],
    [
      "a workbook that is not one",
      new File(["1, Om"], "class.xlsx"),
      "This file could not be read.",
    ],
  ])("refuses %s and keeps the text", async (_case, file, problem) => {
    renderCard(demoDeps());
    paste(FIVE);
    fireEvent.change(screen.getByTestId("import-file"), { target: { files: [file] } });
    expect(await screen.findByTestId("import-file-problem")).toHaveTextContent(problem);
    expect(screen.getByTestId("import-rows")).toHaveValue(FIVE);
  });

  it("ignores a stage answer that arrives after the text was edited", async () => {
    const late = deferred<Result<RosterBatch>>();
    const real = demoDeps();
    const stage = vi.fn(real.workspace.stageRoster).mockImplementationOnce(() => late.promise);
    renderCard(changed(real, { stageRoster: stage }));
    paste("1, Old Name, 2010-01-01");
    click("import-stage");
    expect(screen.getByTestId("import-check")).toBeDisabled();
    paste(FIVE);
    expect(screen.getByTestId("import-stage")).toBeEnabled();
    click("import-stage");
    await waitFor(() => expect(screen.getByTestId("import-check")).toBeEnabled());
    late.resolve(
      ok({
        id: "imp_old",
        classroomId: "cls_12b",
        status: "validated",
        revision: 2,
        createdAt: "2026-07-01T00:00:00Z",
        totals: { rows: 1 },
        rows: [],
      }),
    );
    await act(async () => {});
    expect(stage.mock.calls.at(-1)![1].rows).toHaveLength(5);
    expect(screen.getByTestId("import-status")).toHaveTextContent("Not ready");
    expect(screen.getByTestId("import-commit")).toBeDisabled();
  });

  it("discards a validated batch when the text changes", async () => {
    renderCard(demoDeps());
    await validateFive();
    paste(`${FIVE}\n6, Om Kale, 2010-01-01`);
    expect(screen.queryByTestId("import-status")).toBeNull();
    expect(screen.getByTestId("import-commit")).toBeDisabled();
    expect(screen.getByTestId("import-check")).toBeDisabled();
  });

  it("prints slips for the accounts of a partial batch and lists the rows left out", async () => {
    const school = demoSchool();
    classesOf(school.world).partialCommit = true;
    const deps = demoDeps(school);
    const slips = vi.fn(deps.workspace.slips);
    renderCard(changed(deps, { slips }));
    await validateFive();
    click("import-commit");
    click("roster-commit-confirm-confirm");
    const failed = await screen.findByTestId("import-failed");
    expect(failed).toHaveTextContent("2 rows have no account:");
    expect(failed).toHaveTextContent(
      "Row 4 (Aditi Sawant): no free username could be made from this name.",
    );
    expect(screen.getByTestId("import-status")).toHaveTextContent("Some accounts created");
    click("import-slips");
    expect(screen.getByTestId("roster-slips-confirm")).toHaveTextContent(
      "3 accounts get new temporary passwords",
    );
    click("roster-slips-confirm-confirm");
    const region = await screen.findByTestId("credential-slips");
    expect(within(region).getAllByRole("listitem")).toHaveLength(3);
    expect(slips).toHaveBeenCalledWith(SCHOOL, expect.any(String), [1, 2, 3]);
  });

  it.each([
    ["commit", "import-commit"],
    ["slips", "import-slips"],
  ])("says the outcome is unknown when a %s gets no answer", async (which) => {
    const deps = demoDeps();
    const lost = async (): Promise<Result<never>> => fail(null, null);
    renderCard(changed(deps, which === "commit" ? { commitRoster: lost } : { slips: lost }));
    await validateFive();
    click("import-commit");
    click("roster-commit-confirm-confirm");
    if (which === "slips") {
      await waitFor(() => expect(screen.getByTestId("import-slips")).toBeEnabled());
      click("import-slips");
      click("roster-slips-confirm-confirm");
    }
    expect(
      await screen.findByText(
        "We couldn't confirm whether that worked. Check before trying again.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByTestId("import-rows")).toHaveAttribute("readonly");
  });

  it("leaves no password in the page once the card is gone", async () => {
    const slipsSeen: CredentialSlips[] = [];
    const deps = demoDeps();
    const { unmount } = renderCard(
      changed(deps, {
        slips: async (school, id, rows) => {
          const result = await deps.workspace.slips(school, id, rows);
          if (result.ok) slipsSeen.push(result.value);
          return result;
        },
      }),
    );
    await commitAndPrint();
    const password = slipsSeen[0]!.slips[0]!.temporaryPassword;
    expect(document.body.innerHTML).toContain(password);
    unmount();
    expect(document.body.innerHTML).not.toContain(password);
  });

  it.each([
    ["no slips were asked for", false],
    ["the slips are shown but not printed", true],
  ])(
    "asks before a new import when %s; Cancel keeps the import, Start new begins afresh",
    async (_case, withSlips) => {
      renderCard(demoDeps());
      if (withSlips) await commitAndPrint();
      else await commitFive();

      click("import-reset");
      expect(screen.getByTestId("roster-reset-confirm")).toHaveTextContent(
        "Start a new import?The credential slips for these accounts have not been printed.",
      );
      click("roster-reset-confirm-cancel");
      expect(screen.queryByTestId("roster-reset-confirm")).toBeNull();
      expect(screen.getByTestId("import-rows")).toHaveValue(FIVE);
      expect(screen.getByTestId("import-rows")).toHaveAttribute("readonly");
      expect(screen.getByTestId("import-status")).toHaveTextContent("Accounts created");
      expect(screen.queryByTestId("credential-slips") !== null).toBe(withSlips);

      click("import-reset");
      click("roster-reset-confirm-confirm");
      expect(screen.queryByTestId("roster-reset-confirm")).toBeNull();
      expect(screen.queryByTestId("credential-slips")).toBeNull();
      expect(screen.queryByTestId("import-status")).toBeNull();
      expect(screen.getByTestId("import-rows")).toHaveValue("");
      expect(screen.getByTestId("import-rows")).not.toHaveAttribute("readonly");
    },
  );
});

describe("leaving the roster import", () => {
  it.each(["commit", "slips"] as const)(
    "asks while the %s request runs, then warns of the unprinted slips",
    async (which) => {
      const deps = demoDeps();
      const answer = deferred<void>();
      // The service acts at once; only its answer is held back.
      const held =
        <A extends unknown[], T>(send: (...args: A) => Promise<T>) =>
        async (...args: A) => {
          const result = await send(...args);
          await answer.promise;
          return result;
        };
      await renderCardInFrame(
        changed(
          deps,
          which === "commit"
            ? { commitRoster: held(deps.workspace.commitRoster) }
            : { slips: held(deps.workspace.slips) },
        ),
      );
      if (which === "commit") {
        await validateFive();
        click("import-commit");
        click("roster-commit-confirm-confirm");
      } else {
        await commitFive();
        click("import-slips");
        click("roster-slips-confirm-confirm");
      }
      expect(screen.getByTestId(`import-${which}`)).toHaveAttribute("aria-busy", "true");

      click("nav-people");
      expect(screen.getByTestId("leave-confirm")).toHaveTextContent(
        "A request is still running. If you leave now, you will not see its result.",
      );
      click("leave-confirm-cancel");
      expect(screen.getByTestId("roster-import")).toBeInTheDocument();

      await act(async () => answer.resolve());
      expect(screen.getByTestId(`import-${which}`)).not.toHaveAttribute("aria-busy");
      click("nav-people");
      expect(screen.getByTestId("leave-confirm")).toHaveTextContent(
        "The credential slips for the new accounts have not been printed.",
      );
      click("leave-confirm-confirm");
      expect(screen.queryByTestId("roster-import")).toBeNull();
      // The new route reads the unread count; let it land before the frame goes.
      await act(async () => {});
    },
  );
});
