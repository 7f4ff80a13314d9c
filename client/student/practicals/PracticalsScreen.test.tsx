import { fireEvent, render, screen, within } from "@testing-library/react";
import { fail, ok, type Result } from "../../core/result";
import { deferred } from "../../core/ui/testing/deferred";
import type { PracticalSubmission, StudentPractical } from "../../core/service/catalogue/student";
import { PracticalsScreen, type PracticalsDeps } from "./PracticalsScreen";

const RUBRIC = [
  { key: "structure", label: "Table structure", max: 4 },
  { key: "spans", label: "rowspan and colspan", max: 3 },
];
const practical = (id: string, over: Partial<StudentPractical> = {}): StudentPractical => ({
  id,
  title: `Practical ${id}`,
  instructions: "Make the timetable.",
  closesAt: "2026-07-10T12:30:00Z",
  rubric: RUBRIC,
  submittedAt: null,
  released: false,
  marks: null,
  awarded: null,
  max: null,
  correction: null,
  ...over,
});
const SUBMITTED = { submittedAt: "2026-07-02T06:00:00Z" };

type Student = PracticalsDeps["api"]["student"];
type Submission = Result<PracticalSubmission>;
const SUBMISSION: PracticalSubmission = { submittedAt: "2026-07-02T06:00:00Z", late: false };

function setUp(lists: StudentPractical[][], submit: Student["submitPractical"]) {
  const practicals = vi.fn<Student["practicals"]>();
  for (const list of lists) practicals.mockResolvedValueOnce(ok({ practicals: list }));
  practicals.mockResolvedValue(ok({ practicals: lists.at(-1) ?? [] }));
  const student = { practicals, submitPractical: vi.fn(submit) };
  render(<PracticalsScreen deps={{ schoolId: "sch_1", api: { student } }} />);
  return student;
}

async function typeAndConfirm(id: string, evidence: string) {
  fireEvent.change(await screen.findByTestId(`evidence-${id}`), { target: { value: evidence } });
  fireEvent.click(screen.getByTestId(`submit-practical-${id}`));
  const dialog = screen.getByTestId("practical-confirm");
  expect(dialog).toHaveTextContent("Evidence can be submitted only once.");
  fireEvent.click(within(dialog).getByTestId("practical-confirm-submit"));
}

describe("the practicals screen", () => {
  it("shows each practical's state, and marks only once released", async () => {
    setUp(
      [
        [
          practical("open"),
          practical("sent", { ...SUBMITTED, late: true }),
          practical("marked", {
            ...SUBMITTED,
            released: true,
            marks: { structure: 4 },
            awarded: 4,
            max: 7,
            correction: {
              correctedAt: "2026-07-05T06:00:00Z",
              reason: "Entered under the wrong criterion.",
            },
          }),
          practical("free", { rubric: [], closesAt: null }),
        ],
      ],
      async () => ok(SUBMISSION),
    );
    const open = within(await screen.findByTestId("practical-open"));
    expect(open.getByTestId("practical-rubric-open")).toHaveTextContent("Table structure: — / 4");
    expect(open.getByTestId("submit-practical-open")).toBeDisabled();
    const sent = within(screen.getByTestId("practical-sent"));
    expect(sent.getByText(/Not released yet\./)).toHaveTextContent(
      /^Submitted .* Submitted late Not released yet\.$/,
    );
    expect(sent.queryByTestId("evidence-sent")).toBeNull();
    const marked = within(screen.getByTestId("practical-marked"));
    expect(marked.getByTestId("practical-rubric-marked")).toHaveTextContent(
      "Table structure: 4 / 4rowspan and colspan: — / 3",
    );
    expect(marked.getByTestId("practical-result-marked")).toHaveTextContent("Your marks: 4 / 7");
    expect(marked.getByText(/Reason: Entered under the wrong criterion\./)).toBeInTheDocument();
    const free = within(screen.getByTestId("practical-free"));
    expect(free.queryByTestId("practical-rubric-free")).toBeNull();
    expect(free.queryByText(/Closes/)).toBeNull();
  });

  it("submits through the confirmation and shows the late submission the answer reports", async () => {
    const deps = setUp([[practical("p1")], [practical("p1", SUBMITTED)]], async () =>
      ok({ submittedAt: SUBMITTED.submittedAt, late: true }),
    );
    await typeAndConfirm("p1", "Timetable with rowspan for the practical.");
    expect(await screen.findByText(/Submitted late/)).toBeInTheDocument();
    expect(deps.submitPractical).toHaveBeenCalledWith(
      "sch_1",
      "p1",
      "Timetable with rowspan for the practical.",
    );
    expect(screen.queryByTestId("practical-confirm")).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each<[string, Submission, string | null]>([
    ["an answer lost on the way, though the evidence landed", fail(null, null), null],
    ["a server fault after the evidence landed", fail("INTERNAL_ERROR", 500), null],
    [
      "evidence that had already arrived",
      fail("PRACTICAL_ALREADY_SUBMITTED", 409),
      "Your evidence had already reached your teacher.",
    ],
  ])("counts %s as submitted", async (_, answer, info) => {
    setUp([[practical("p1")], [practical("p1", SUBMITTED)]], async () => answer);
    await typeAndConfirm("p1", "My evidence");
    expect(await screen.findByText(/Not released yet\./)).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    if (info) expect(screen.getByRole("status")).toHaveTextContent(info);
    expect(screen.queryByTestId("evidence-p1")).toBeNull();
  });

  it("shows a refusal and keeps the typed evidence when nothing landed", async () => {
    const deps = setUp([[practical("p1")]], async () => fail("SERVICE_UNAVAILABLE", 503));
    await typeAndConfirm("p1", "My evidence");
    expect(await screen.findByRole("alert")).toHaveTextContent("The service is busy.");
    expect(screen.getByTestId("evidence-p1")).toHaveValue("My evidence");
    expect(screen.queryByTestId("practical-confirm")).toBeNull();
    expect(deps.practicals).toHaveBeenCalledTimes(2);
  });

  it("holds the confirmation open, Cancel included, while the submission is on its way", async () => {
    const pending = deferred<Submission>();
    setUp([[practical("p1")], [practical("p1", SUBMITTED)]], () => pending.promise);
    await typeAndConfirm("p1", "My evidence");
    expect(screen.getByTestId("practical-confirm-cancel")).toBeDisabled();
    expect(screen.getByTestId("practical-confirm-submit")).toHaveAttribute("aria-busy", "true");
    fireEvent.keyDown(screen.getByTestId("practical-confirm"), { key: "Escape" });
    expect(screen.getByTestId("practical-confirm")).toBeInTheDocument();
    pending.resolve(ok({ submittedAt: SUBMITTED.submittedAt, late: false }));
    expect(await screen.findByText(/Not released yet\./)).toBeInTheDocument();
  });

  it("says so when nothing is assigned", async () => {
    setUp([[]], async () => ok(SUBMISSION));
    expect(await screen.findByText("No practicals assigned.")).toBeInTheDocument();
  });
});
