import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { FileSaver } from "../../core/boot/files";
import type { JournalEntry, StudentJournal } from "../../core/service/catalogue/student";
import { fail, ok } from "../../core/result";
import { JournalScreen } from "./JournalScreen";
import type { JournalDeps } from "./journalDeps";

const entry = (
  id: string,
  sopKey: string,
  status: JournalEntry["status"],
  extra: Partial<JournalEntry> = {},
): JournalEntry => ({
  id,
  trackKey: sopKey.replace(/-sop\d+$/, ""),
  sopKey,
  version: 1,
  evidence: `Evidence of ${id}`,
  practicalAssignmentId: null,
  status,
  reviewReason: null,
  submittedAt: "2026-07-01T05:00:00Z",
  reviewedAt: null,
  ...extra,
});

const xi = (entries: JournalEntry[], over: Partial<StudentJournal> = {}): StudentJournal => ({
  classroomId: "cls_11a",
  standard: 11,
  entries,
  completeness: {
    met: false,
    total: 1,
    byTrack: {},
    unmet: ["tracks:1/4", "total:9/12", "bucket:xi-sop-dbms:1/3", "odd-code"],
  },
  pending: 1,
  signoff: null,
  ...over,
});

const SENT_BACK = entry("e2", "xi-sop-client-side-scripting-sop1", "changes_requested", {
  reviewReason: "Add the numbers you tried.",
  evidence: "<b>Even or odd</b>",
});
const JOURNAL = xi([
  entry("e1", "xi-sop-daily-computing-sop1", "accepted"),
  SENT_BACK,
  entry("e3", "xi-sop-web-designing-sop1", "pending"),
]);

type Student = JournalDeps["api"]["student"];

function setUp(
  over: Partial<Student> = {},
  journals: StudentJournal[] = [JOURNAL],
  files: FileSaver = { saveText: vi.fn(async (f) => ok({ saved: true, name: f.suggestedName })) },
) {
  const student = {
    journals: vi.fn<Student["journals"]>(async () => ok(journals)),
    submitJournalEntry: vi.fn<Student["submitJournalEntry"]>(async () => ok(undefined)),
    journalCsv: vi.fn<Student["journalCsv"]>(async () => ok('"SOP"\r\n"सराव"\r\n')),
    ...over,
  };
  const deps: JournalDeps = { schoolId: "sch_1", api: { student }, files };
  render(<JournalScreen deps={deps} />);
  return { ...student, files };
}

const card = () => within(screen.getByTestId("journal-cls_11a"));

describe("the journal screen", () => {
  it("shows progress, what is still needed and each entry's status", async () => {
    setUp();
    expect(await screen.findByTestId("journal-progress")).toHaveTextContent(
      "1 accepted activity. 1 waiting for review.",
    );
    expect(screen.getByTestId("student-journal-unmet")).toHaveTextContent(
      "Still needed: SOP tracks: 1 of 4, Activities: 9 of 12, DBMS: 1 of 3, odd-code",
    );
    expect(screen.getByTestId("journal-entry-e2")).toHaveTextContent(
      "Client side scripting · SOP 1 — Changes requested: Add the numbers you tried.",
    );
    expect(within(screen.getByTestId("journal-entry-e1")).getByRole("button")).toBeDisabled();
    expect(screen.getByTestId("journal-sop")).toHaveValue("xi-sop-daily-computing-sop2");
  });

  it("resends a sent-back entry with its version, clears the draft and shows the fresh journal", async () => {
    const fresh = xi([
      entry("e1", "xi-sop-daily-computing-sop1", "accepted"),
      entry("e4", SENT_BACK.sopKey, "pending", { version: 2, evidence: "Tried 7 and 12." }),
      entry("e3", "xi-sop-web-designing-sop1", "pending"),
    ]);
    const journals = vi
      .fn<Student["journals"]>()
      .mockResolvedValueOnce(ok([JOURNAL]))
      .mockResolvedValue(ok([fresh]));
    const deps = setUp({ journals });
    fireEvent.click(within(await screen.findByTestId("journal-entry-e2")).getByRole("button"));
    const before = screen.getByTestId("journal-cls_11a");
    const current = screen.getByTestId("journal-current");
    expect(current).toHaveTextContent("version 1");
    expect(current).toHaveTextContent("Teacher's note: Add the numbers you tried.");
    expect(current.querySelector("pre")?.textContent).toBe("<b>Even or odd</b>");
    const text = screen.getByTestId("journal-evidence");
    expect(text).toHaveValue("<b>Even or odd</b>");
    fireEvent.change(text, { target: { value: "Tried 7 and 12." } });
    fireEvent.click(screen.getByTestId("journal-save"));
    await waitFor(() => expect(screen.getByTestId("journal-entry-e4")).toBeInTheDocument());
    expect(deps.submitJournalEntry).toHaveBeenCalledWith("sch_1", "cls_11a", {
      trackKey: "xi-sop-client-side-scripting",
      sopKey: SENT_BACK.sopKey,
      evidence: "Tried 7 and 12.",
      expectedVersion: 1,
      practicalAssignmentId: null,
    });
    // The SOP is now waiting: no text area; the card stayed in place while the list was re-read.
    expect(screen.getByTestId("journal-current")).toHaveTextContent("version 2");
    expect(screen.queryByTestId("journal-evidence")).toBeNull();
    expect(screen.getByTestId("journal-cls_11a")).toBe(before);
  });

  it("keeps the draft, shows the error and the re-read journal when a save is refused", async () => {
    const journals = vi.fn<Student["journals"]>().mockResolvedValue(ok([JOURNAL]));
    setUp({ journals, submitJournalEntry: async () => fail("REVISION_CONFLICT", 409) });
    const text = await screen.findByTestId("journal-evidence");
    fireEvent.change(text, { target: { value: "Made folders and a ZIP file." } });
    fireEvent.click(screen.getByTestId("journal-save"));
    expect(await card().findByRole("alert")).toHaveTextContent("Someone else changed this.");
    expect(journals).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId("journal-evidence")).toHaveValue("Made folders and a ZIP file.");
  });

  it("cannot send blank evidence or evidence over 20000 characters", async () => {
    setUp();
    const text = await screen.findByTestId("journal-evidence");
    expect(screen.getByTestId("journal-save")).toBeDisabled();
    fireEvent.change(text, { target: { value: "   " } });
    expect(screen.getByTestId("journal-save")).toBeDisabled();
    fireEvent.change(text, { target: { value: "📊".repeat(16000) } });
    expect(card().getByText("16,000 of 20,000 characters")).toBeInTheDocument();
    expect(screen.getByTestId("journal-save")).toBeEnabled();
    fireEvent.change(text, { target: { value: "अ".repeat(20001) } });
    expect(screen.getByTestId("journal-save")).toBeDisabled();
    expect(text).toHaveAttribute("aria-invalid", "true");
  });

  it("offers no editor in a signed-off journal and disables its entries", async () => {
    setUp({}, [xi([SENT_BACK], { signoff: { state: "signed" } })]);
    await screen.findByTestId("journal-cls_11a");
    expect(card().getByText("Signed off")).toBeInTheDocument();
    expect(within(screen.getByTestId("journal-entry-e2")).getByRole("button")).toBeDisabled();
    expect(screen.queryByTestId("journal-sop")).toBeNull();
    expect(screen.queryByTestId("journal-evidence")).toBeNull();
  });

  it("saves the export unchanged under a safe name and says so", async () => {
    const deps = setUp();
    fireEvent.click(await screen.findByTestId("journal-export-cls_11a"));
    expect(await card().findByRole("status")).toHaveTextContent("Saved journal-cls_11a.csv.");
    expect(deps.files.saveText).toHaveBeenCalledWith({
      suggestedName: "journal-cls_11a.csv",
      contentType: "text/csv;charset=utf-8",
      text: '"SOP"\r\n"सराव"\r\n',
    });
  });

  it.each<[string, Partial<Student>, FileSaver | undefined]>([
    [
      "the export read fails",
      { journalCsv: async () => fail<string>("INTERNAL_ERROR", 502) },
      undefined,
    ],
    ["saving the file fails", {}, { saveText: async () => fail("INTERNAL_ERROR", null) }],
  ])("reports the error when %s", async (_, over, files) => {
    setUp(over, [JOURNAL], files);
    fireEvent.click(await screen.findByTestId("journal-export-cls_11a"));
    expect(await card().findByRole("alert")).toHaveTextContent("Something went wrong");
  });

  it("says so when the student is in no class", async () => {
    setUp({}, []);
    expect(await screen.findByText("You are not in a class yet.")).toBeInTheDocument();
  });
});
