import type {
  ResultSummary,
  StudentJournal,
  StudentPractical,
} from "../../core/service/catalogue/student";
import { componentSummary } from "./components";

const result = (assignmentId: string, released: boolean, awarded: number | null = 5) =>
  ({ assignmentId, released, awarded, max: 10 }) as ResultSummary;
const practical = (id: string, submittedAt: string | null, released: boolean) =>
  ({ id, submittedAt, released }) as StudentPractical;
const entry = (trackKey: string, sopKey: string) =>
  ({ trackKey, sopKey }) as StudentJournal["entries"][number];

describe("component summary", () => {
  it("counts each id once, the later record in the place of the first", () => {
    const summary = componentSummary(
      [result("a", false), result("b", true), result("a", true)],
      [
        practical("p1", null, false),
        practical("p2", "2026-07-01T10:00:00Z", true),
        practical("p1", "2026-07-02T10:00:00Z", false),
      ],
      [],
    );
    expect(summary.classTests).toEqual({ assigned: 2, released: 2, missed: 0 });
    expect(summary.practicals).toEqual({ assigned: 2, submitted: 2, released: 1 });
  });

  it("counts class tests as the results list shows them: released with marks, or missed", () => {
    const summary = componentSummary(
      [
        result("a", true),
        result("b", true, null),
        { ...result("c", false, null), missed: true },
        result("d", false, null),
      ],
      [],
      [],
    );
    expect(summary.classTests).toEqual({ assigned: 4, released: 1, missed: 2 });
  });

  it("counts tracks for Std 11, activities for Std 12, and entries outside the reference", () => {
    const xi = {
      classroomId: "cls_xi",
      standard: 11,
      entries: [
        entry("xi-sop-dbms", "xi-sop-dbms-sop3"),
        entry("xi-sop-dbms", "xi-sop-dbms-sop4"),
        entry("xi-sop-robotics", "xi-sop-robotics-sop1"),
        entry("xi-sop-dbms", "xi-sop-dbms-sop4"),
      ],
      completeness: {
        met: false,
        total: 3,
        byTrack: { "xi-sop-dbms": 2, "xi-sop-web-designing": 1, "xi-sop-daily-computing": 0 },
        unmet: ["tracks:2/4"],
      },
      pending: 0,
      signoff: null,
    } as StudentJournal;
    const xii = {
      classroomId: "cls_xii",
      standard: 12,
      entries: [],
      completeness: { met: true, total: 12, byTrack: {}, unmet: [] },
      pending: 0,
      signoff: { state: "signed" },
    } as StudentJournal;
    expect(componentSummary([], [], [xi, xii]).journals).toEqual([
      {
        classroomId: "cls_xi",
        standard: 11,
        unit: "tracks",
        accepted: 2,
        required: 4,
        requirementsMet: false,
        signedOff: false,
        outsideReference: 2,
      },
      {
        classroomId: "cls_xii",
        standard: 12,
        unit: "activities",
        accepted: 12,
        required: 12,
        requirementsMet: true,
        signedOff: true,
        outsideReference: 0,
      },
    ]);
  });
});
