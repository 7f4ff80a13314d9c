import type { Id } from "../../core/service/catalogue/records";
import { assignmentsOf, closesAtFor, entryOf } from "../assignments/state";
import { bankOf } from "../bank";
import { papersOf } from "../papers/state";
import type { KeyLookup } from "../practice/grading";
import type { DemoWorld } from "../world/world";
import { DemoResults, type ClassTests } from "./operations";

// Class tests come from the school's assignments: what was published (or later cancelled) to a
// student; cancelled ones never have a result.
function classTestsOf(world: DemoWorld): ClassTests {
  const visible = (id: Id, membershipId: Id) => {
    const entry = entryOf(assignmentsOf(world), id);
    if (!entry || entry.record.state !== "published") return null;
    return entry.record.recipients.some((r) => r.membershipId === membershipId) ? entry : null;
  };
  return {
    info: (id, membershipId) => {
      const entry = visible(id, membershipId);
      if (!entry) return null;
      return {
        title: entry.record.title,
        closesAt: new Date(closesAtFor(entry, membershipId)).toISOString(),
        heldSolutions: entry.record.heldSolutions,
        source: "online",
        voided: (attemptId) => entry.voids.has(attemptId),
      };
    },
    givenTo: (membershipId) =>
      assignmentsOf(world)
        .entries.filter((e) => visible(e.record.id, membershipId))
        .map((e) => e.record.id),
  };
}

// The key of an item: the bank's version, else the paper's copy, else the attempt seed's.
export function keysOf(world: DemoWorld): KeyLookup {
  const bank = bankOf(world);
  return (item) => {
    const v = bank.version(item.versionId);
    if (v) return { body: v.body, explanation: v.explanation };
    const fromPaper = papersOf(world)
      .papers.flatMap((p) => p.questions)
      .find((q) => q.versionId === item.versionId);
    const q =
      fromPaper ?? world.attempts.seed.questions.find((x) => x.versionId === item.versionId);
    return q ? { body: q.body, explanation: "" } : null;
  };
}

/** The school's class-test results; the world seeds them (the sample student's earlier tests). */
export function resultsOf(world: DemoWorld): DemoResults {
  return world.area("results", (w) => new DemoResults(w.attempts, keysOf(w), classTestsOf(w)));
}
