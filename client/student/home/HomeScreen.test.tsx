import { fireEvent, render, screen, within } from "@testing-library/react";
import { fail, ok } from "../../core/result";
import type { ClassTestsDeps } from "../classTests/ClassTestsScreen";
import type { ClassTestSummary } from "../classTests/status";
import { membershipId, playerWorld, schoolId, settle } from "../player/testing/fixture";
import { HomeScreen } from "./HomeScreen";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const summary = (over: Partial<ClassTestSummary>): ClassTestSummary => ({
  id: "asg_ct1",
  title: "Class test 1",
  instructions: "Answer all.",
  opensAt: "2025-01-01T04:30:00Z",
  closesAt: "2099-01-02T04:30:00Z",
  durationMinutes: 60,
  extraMinutes: 0,
  attemptLimit: 1,
  attemptsUsed: 0,
  openAttemptId: null,
  items: 8,
  window: "open",
  boardRehearsal: false,
  heldSolutions: false,
  serverTime: "2025-01-01T05:00:00Z",
  ...over,
});

type Student = ClassTestsDeps["api"]["student"];

function setUp(list: ClassTestSummary[], over: Partial<Student> = {}) {
  const world = playerWorld();
  const navigate = vi.fn();
  const student = {
    myAssignments: vi.fn<Student["myAssignments"]>(async () => ok(list)),
    startAssignment: vi.fn<Student["startAssignment"]>(world.startAssignment),
    completeExamTour: vi.fn<Student["completeExamTour"]>(async () => ok(undefined)),
    ...over,
  };
  const deps: ClassTestsDeps = {
    api: { student },
    store: world.store,
    schoolId,
    membershipId,
  };
  render(<HomeScreen deps={deps} navigate={navigate} cards={<p>Practice cards</p>} />);
  return { deps: student, navigate };
}

describe("the student home", () => {
  it("offers the test under way before one closing sooner, and resumes it at once", async () => {
    const { navigate } = setUp([
      summary({ id: "soon", title: "Closes first", closesAt: "2098-01-01T04:30:00Z" }),
      summary({
        id: "running",
        title: "Under way",
        openAttemptId: "att_7",
        attemptsUsed: 1,
        extraMinutes: 0,
        items: 12,
      }),
      summary({ id: "later", window: "not_open" }),
    ]);
    await settle();
    const card = within(screen.getByTestId("next-up"));
    expect(card.getByRole("heading")).toHaveTextContent("Under way");
    expect(card.getByText("60 min")).toBeInTheDocument();
    expect(card.getByText("Questions: 12")).toBeInTheDocument();
    const stats = within(screen.getByTestId("home-stats"));
    expect(stats.getByText("Open now").nextSibling).toHaveTextContent("2");
    expect(stats.getByText("Coming up").nextSibling).toHaveTextContent("1");
    fireEvent.click(card.getByTestId("next-start"));
    expect(navigate).toHaveBeenCalledWith({
      name: "exam",
      params: { attemptId: "att_7", examMode: true },
    });
  });

  it("starts a new attempt only from the details dialog, as the class-tests list does", async () => {
    const { deps, navigate } = setUp([summary({ extraMinutes: 15 })]);
    await settle();
    expect(screen.getByTestId("next-up")).toHaveTextContent("75 min");
    fireEvent.click(screen.getByTestId("next-start"));
    expect(deps.startAssignment).not.toHaveBeenCalled();
    const dialog = screen.getByTestId("test-details");
    expect(dialog).toHaveTextContent("Attempts used: 0 of 1");
    fireEvent.click(within(dialog).getByTestId("details-start"));
    await settle();
    expect(deps.startAssignment).toHaveBeenCalledTimes(1);
    expect(navigate).toHaveBeenCalledWith(expect.objectContaining({ name: "exam" }));
  });

  it("shows a failed start's error", async () => {
    setUp([summary({})], { startAssignment: async () => fail("ATTEMPT_LIMIT_REACHED", 409) });
    await settle();
    fireEvent.click(screen.getByTestId("next-details"));
    fireEvent.click(screen.getByTestId("details-start"));
    await settle();
    expect(screen.getByRole("alert")).toBeInTheDocument();
  });

  it("says when nothing can be started, and still counts the tests", async () => {
    setUp([summary({ id: "done", attemptsUsed: 1 }), summary({ id: "soon", window: "not_open" })]);
    await settle();
    expect(screen.getByTestId("next-up")).toHaveTextContent(
      "No class test is ready to start. Try some practice or check back later.",
    );
    expect(screen.getByTestId("home-stats")).toHaveTextContent("Open now1Coming up1");
  });

  it("links to the other student screens and shows the practice cards", async () => {
    const { navigate } = setUp([]);
    await settle();
    const quick = within(screen.getByTestId("home-quick"));
    fireEvent.click(quick.getByRole("button", { name: "Progress" }));
    expect(navigate).toHaveBeenCalledWith({ name: "results" });
    fireEvent.click(quick.getByRole("button", { name: "Bookmarks" }));
    expect(navigate).toHaveBeenCalledWith({ name: "bookmarks" });
    expect(screen.getByText("Practice cards")).toBeInTheDocument();
  });
});
